// byte_source.h -- where a picture's bytes come from: an open file or a block of memory
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tarn {

// A position in a sequence of bytes that the readers move forward and, when they refuse a file,
// back. Reads past the end give fewer bytes, never an error.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to `count` bytes from the position into `out` and moves past them; gives how many
    // arrived (fewer only at the end).
    virtual size_t Read(uint8_t *out, size_t count) = 0;
    // Moves the position back by `count` bytes, never more than were read since it was opened.
    virtual void MoveBack(size_t count) = 0;
    // The offset of the position from the start.
    virtual uint64_t Position() const = 0;
    // The next bytes, at most `capacity`, moving past them: points `data` at them (in `scratch`,
    // or in the source's own memory where it has the bytes already) and gives their count, 0 at
    // the end. The bytes stay valid until the next call.
    virtual size_t Fill(const uint8_t *&data, uint8_t *scratch, size_t capacity)
    {
        data = scratch;
        return Read(scratch, capacity);
    }
};

// A file opened for reading in binary mode.
class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    // Opens `path`; false when it cannot be opened for reading.
    bool Open(const char *path);
    void Close();

    size_t Read(uint8_t *out, size_t count) override;
    void MoveBack(size_t count) override;
    uint64_t Position() const override;

private:
    std::FILE *file = nullptr;
};

// Bytes already in memory, read in place; the memory must outlive the source.
class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t *data, size_t size)
        : data(data)
        , size(size)
    {
    }

    size_t Read(uint8_t *out, size_t count) override;
    void MoveBack(size_t count) override;
    uint64_t Position() const override { return position; }
    size_t Fill(const uint8_t *&chunk, uint8_t *scratch, size_t capacity) override;

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

} // namespace tarn
