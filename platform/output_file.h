// output_file.h -- files written to their end: every write, the flush and the close are checked
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace tarn {

// A file the program makes for the user. A full disk or an unwritable path shows up at a write,
// at the flush or only at the close; the first failure is kept with the system's reason, so that
// the program can say which file was lost and why instead of reporting success.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    // Closes the file if it is still open (its result is then lost: call Close to know it).
    ~OutputFile();

    // Creates or truncates `path` for writing; false with Error() set when it cannot be. With
    // `bufferBytes`, writes are gathered in a buffer of that size even when the path is a
    // terminal (which is otherwise written line by line).
    bool Create(const std::string &path, size_t bufferBytes = 0);
    // Appends bytes; false once anything has failed.
    bool Write(const void *data, size_t bytes);
    bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
    // Moves the write position to `offset` bytes from the start (for headers written last).
    bool Seek(uint64_t offset);
    // Pushes buffered bytes to the system now, so a failure is known before the file is closed.
    bool Flush();
    // Flushes and closes; false when anything failed since Create. A second call returns the
    // first one's result.
    bool Close();

    bool IsOpen() const { return file != nullptr; }
    // "cannot write 'PATH': REASON" after a failure, else empty.
    const std::string &Error() const { return error; }

private:
    bool Fail(const char *verb);

    std::FILE *file = nullptr;
    std::unique_ptr<char[]> buffer;
    std::string path;
    std::string error;
};

// Writes `bytes` as the whole of `path`; false with `error` set ("cannot write 'PATH': REASON").
bool WriteWholeFile(const std::string &path, std::span<const uint8_t> bytes, std::string &error);

} // namespace tarn
