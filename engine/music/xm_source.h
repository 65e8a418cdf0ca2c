// xm_source.h -- where a module's bytes come from: an open file descriptor or a block of memory
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// A forward-only sequence of bytes. Reads past the end give fewer bytes, never an error.
class XmSource {
public:
    virtual ~XmSource() = default;
    // Copies up to `count` bytes into `out` and moves past them; gives how many arrived.
    virtual size_t Read(uint8_t *out, size_t count) = 0;
    // Moves `count` bytes forward; false when that passes the end.
    virtual bool Skip(uint64_t count) = 0;
    // Bytes left to read, or UINT64_MAX when the source cannot tell.
    virtual uint64_t Remaining() const = 0;
};

// An open descriptor, read with plain reads and moved with seeks relative to its position. The
// caller opens it without text translation and closes it.
class XmFileSource final : public XmSource {
public:
    explicit XmFileSource(int fd)
        : fd(fd)
    {
    }
    size_t Read(uint8_t *out, size_t count) override;
    bool Skip(uint64_t count) override;
    uint64_t Remaining() const override;

private:
    int fd;
};

// Bytes already in memory; the memory must outlive the source.
class XmMemorySource final : public XmSource {
public:
    XmMemorySource(const uint8_t *data, size_t size)
        : data(data)
        , size(size)
    {
    }
    size_t Read(uint8_t *out, size_t count) override;
    bool Skip(uint64_t count) override;
    uint64_t Remaining() const override { return size - position; }

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

} // namespace tarn
