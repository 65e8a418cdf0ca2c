// byte_source.h -- where a picture's or a module's bytes come from: a file or a block of memory
#pragma once

#include "platform/input_file.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

// A position in a sequence of bytes that the readers move forward and, when they refuse a file,
// back. Reads past the end give fewer bytes, never an error.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to `count` bytes from the position into `out` and moves past them; gives how many
    // arrived (fewer only at the end).
    virtual size_t Read(uint8_t *out, size_t count) = 0;
    // Moves `count` bytes forward; false when that passes the end.
    virtual bool Skip(uint64_t count) = 0;
    // Moves the position back by `count` bytes, never more than were read since it was opened.
    virtual void MoveBack(size_t count) = 0;
    // The offset of the position from the start.
    virtual uint64_t Position() const = 0;
    // Bytes left to read, or UINT64_MAX when the source cannot tell.
    virtual uint64_t Remaining() const = 0;
    // The next bytes, at most `capacity`, moving past them: points `data` at them (in `scratch`,
    // or in the source's own memory where it has the bytes already) and gives their count, 0 at
    // the end. The bytes stay valid until the next call.
    virtual size_t Fill(const uint8_t *&data, uint8_t *scratch, size_t capacity)
    {
        data = scratch;
        return Read(scratch, capacity);
    }
};

// A file read through the platform, opened in binary mode.
class FileSource final : public ByteSource {
public:
    // Opens `path`; false when it cannot be opened for reading.
    bool Open(const char *path) { return file.Open(path); }
    void Close() { file.Close(); }

    size_t Read(uint8_t *out, size_t count) override { return file.Read(out, count); }
    bool Skip(uint64_t count) override;
    void MoveBack(size_t count) override;
    uint64_t Position() const override { return file.Position(); }
    uint64_t Remaining() const override;

private:
    InputFile file;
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
    bool Skip(uint64_t count) override;
    void MoveBack(size_t count) override;
    uint64_t Position() const override { return position; }
    uint64_t Remaining() const override { return size - position; }
    size_t Fill(const uint8_t *&chunk, uint8_t *scratch, size_t capacity) override;

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

} // namespace tarn
