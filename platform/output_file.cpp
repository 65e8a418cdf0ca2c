// output_file.cpp -- checked writes with the system's reason for a failure
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

namespace tarn {

OutputFile::~OutputFile()
{
    if (file)
        std::fclose(file);
}

// Only the first failure's message is kept. An errno of 0 means the C library gave a short count
// without a system reason.
bool OutputFile::Fail(const char *verb)
{
    if (error.empty()) {
        const int code = errno;
        error = std::string("cannot ") + verb + " '" + path
            + "': " + (code ? std::strerror(code) : "the write was cut short");
    }
    return false;
}

bool OutputFile::Create(const std::string &name, size_t bufferBytes)
{
    if (file)
        Close();
    path = name;
    error.clear();
    // errno is cleared before each library call so a stale value is never reported as this file's
    // reason.
    errno = 0;
    file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail("create");
    if (bufferBytes != 0) {
        buffer = std::make_unique<char[]>(bufferBytes);
        // setvbuf must precede any I/O on the stream. The buffer is a member, so it outlives the
        // stream: the destructor body closes the file before members are destroyed.
        std::setvbuf(file, buffer.get(), _IOFBF, bufferBytes);
    }
    return true;
}

bool OutputFile::Write(const void *data, size_t bytes)
{
    // After any failure, every further operation returns false without touching the file.
    if (!file || !error.empty())
        return false;
    errno = 0;
    if (bytes != 0 && std::fwrite(data, 1, bytes, file) != bytes)
        return Fail("write");
    return true;
}

bool OutputFile::Seek(uint64_t offset)
{
    if (!file || !error.empty())
        return false;
    errno = 0;
    // The buffered bytes are written first: their failure is the one to report.
    if (std::fflush(file) != 0)
        return Fail("write");
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        return Fail("write");
    return true;
}

bool OutputFile::Flush()
{
    if (!file || !error.empty())
        return false;
    errno = 0;
    return std::fflush(file) == 0 ? true : Fail("write");
}

bool OutputFile::Close()
{
    // A repeated Close succeeds only if a file was created and nothing failed; an object never
    // created returns false because its path is empty.
    if (!file)
        return error.empty() && !path.empty();
    errno = 0;
    // fclose runs even when the flush fails, so the handle is always released, and Fail keeps the
    // earlier reason.
    const bool flushed = std::fflush(file) == 0;
    if (!flushed)
        Fail("write");
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed)
        Fail("write");
    return error.empty();
}

bool WriteWholeFile(const std::string &path, std::span<const uint8_t> bytes, std::string &error)
{
    OutputFile out;
    // The chain stops at the first failing step; an unclosed file is then closed by the
    // destructor.
    const bool ok = out.Create(path) && out.Write(bytes) && out.Close();
    error = ok ? std::string() : out.Error();
    return ok;
}

} // namespace tarn
