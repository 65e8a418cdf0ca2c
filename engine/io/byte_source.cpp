// byte_source.cpp -- file and memory byte sources for the picture readers and the module loader
#include "engine/io/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tarn {

bool FileSource::Skip(uint64_t count)
{
    if (count > Remaining())
        return false;
    return file.Move(static_cast<int64_t>(count));
}

void FileSource::MoveBack(size_t count) { file.Move(-static_cast<int64_t>(count)); }

uint64_t FileSource::Remaining() const
{
    const uint64_t size = file.Size();
    if (size == InputFile::kUnknownSize)
        return UINT64_MAX;
    const uint64_t at = file.Position();
    return size > at ? size - at : 0;
}

size_t MemorySource::Read(uint8_t *out, size_t count)
{
    const size_t n = std::min(count, size - position);
    if (n > 0)
        std::memcpy(out, data + position, n);
    position += n;
    return n;
}

bool MemorySource::Skip(uint64_t count)
{
    if (count > size - position) {
        position = size;
        return false;
    }
    position += static_cast<size_t>(count);
    return true;
}

void MemorySource::MoveBack(size_t count) { position -= std::min(count, position); }

size_t MemorySource::Fill(const uint8_t *&chunk, uint8_t *, size_t capacity)
{
    // The bytes are handed out in place, in pieces no larger than a file read would give, so the
    // position after a decode is the same as with a file.
    const size_t n = std::min(capacity, size - position);
    chunk = data + position;
    position += n;
    return n;
}

} // namespace tarn
