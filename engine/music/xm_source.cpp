// xm_source.cpp -- module bytes from a descriptor or from memory
#include "engine/music/xm_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

size_t XmFileSource::Read(uint8_t *out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, out + done, count - done);
        // A read interrupted by a signal is retried rather than taken as the end of the data.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero (end of file) or any other error ends the loop, so the caller sees only a short
        // count.
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

bool XmFileSource::Skip(uint64_t count)
{
    // For a pipe or other non-regular descriptor Remaining gives UINT64_MAX, so this never refuses
    // and lseek alone decides.
    if (count > Remaining()) {
        return false;
    }
    return ::lseek(fd, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

uint64_t XmFileSource::Remaining() const
{
    struct stat info { };
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return UINT64_MAX;
    }
    // A position already past the file's size gives 0 rather than wrapping.
    return info.st_size > at ? static_cast<uint64_t>(info.st_size - at) : 0;
}

size_t XmMemorySource::Read(uint8_t *out, size_t count)
{
    const size_t n = std::min(count, size - position);
    if (n > 0) {
        std::memcpy(out, data + position, n);
    }
    position += n;
    return n;
}

bool XmMemorySource::Skip(uint64_t count)
{
    // An over-long skip parks the position at the end, so later reads return 0 bytes.
    if (count > size - position) {
        position = size;
        return false;
    }
    position += static_cast<size_t>(count);
    return true;
}

} // namespace tarn
