// standard_output.cpp -- the last flush of standard output, with its reason when it fails
#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

namespace tarn {

namespace {

// The errors a write to a file, pipe or device gives; a value of errno that is one of these was most
// likely left by the failed write itself.
bool IsWriteError(int code)
{
    return code == ENOSPC || code == EPIPE || code == EIO || code == EFBIG || code == EDQUOT || code == EBADF;
}

} // namespace

int FinishStandardOutput(const char *program, int status)
{
    // A write that failed before now (a buffer that filled up and was pushed out) leaves only the
    // error flag behind; errno as it is on arrival is its reason if it is a write's error at all.
    const int earlier = errno;
    // std::cout writes through stdout's buffer (the streams are synchronised): the C flush reaches
    // the system, and comes first so that its errno is the one kept; flushing the C++ stream after
    // it only brings the stream's own failure flag.
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int code = flushFailed ? errno : earlier;
    std::cout.flush();
    const bool streamFailed = !std::cout;
    if (!flushFailed && !std::ferror(stdout) && !streamFailed)
        return status;
    std::string line = std::string(program) + ": cannot write standard output";
    if (code != 0 && (flushFailed || IsWriteError(code)))
        line += ": " + std::generic_category().message(code);
    std::fprintf(stderr, "%s\n", line.c_str());
    return status == 0 ? 1 : status;
}

} // namespace tarn
