// input_file.h -- files read in binary mode: reads, moves relative to the position, the size
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tarn {

// A file opened for reading without text translation. Reads past the end give fewer bytes, never
// an error; the caller decides what a short read means.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    ~InputFile();

    // Opens `path`; false when it cannot be opened for reading.
    bool Open(const char *path);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    // Copies up to `count` bytes from the position into `out` and moves past them; gives how many
    // arrived (fewer at the end or when the system fails a read).
    size_t Read(void *out, size_t count);
    // Moves the position by `offset` bytes, backwards when negative; false when the system refuses.
    bool Move(int64_t offset);
    // The offset of the position from the start; 0 when closed.
    uint64_t Position() const;
    // The file's length in bytes, taken when it was opened; kUnknownSize when it has none that
    // can be measured (a pipe or a device).
    uint64_t Size() const { return size; }

    static constexpr uint64_t kUnknownSize = UINT64_MAX;

private:
    std::FILE *file = nullptr;
    uint64_t size = kUnknownSize;
};

} // namespace tarn
