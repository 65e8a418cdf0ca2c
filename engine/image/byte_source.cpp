// byte_source.cpp -- file and memory byte sources for the picture readers
#include "engine/image/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tarn {

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const char *path)
{
    Close();
    file = std::fopen(path, "rb");
    return file != nullptr;
}

void FileSource::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

size_t FileSource::Read(uint8_t *out, size_t count) { return file ? std::fread(out, 1, count, file) : 0; }

void FileSource::MoveBack(size_t count)
{
    if (file && count > 0)
        std::fseek(file, -static_cast<long>(count), SEEK_CUR);
}

uint64_t FileSource::Position() const
{
    if (!file)
        return 0;
    const long at = std::ftell(file);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

size_t MemorySource::Read(uint8_t *out, size_t count)
{
    const size_t n = std::min(count, size - position);
    if (n > 0)
        std::memcpy(out, data + position, n);
    position += n;
    return n;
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
