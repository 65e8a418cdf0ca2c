// input_file.cpp -- binary reads through the C library's buffered files
#include "platform/input_file.h"

namespace tarn {

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const char *path)
{
    Close();
    file = std::fopen(path, "rb");
    if (!file)
        return false;
    // A file that cannot be positioned at its end has no size to report; it is read all the same.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end >= 0)
            size = static_cast<uint64_t>(end);
    }
    if (std::fseek(file, 0, SEEK_SET) != 0)
        size = kUnknownSize;
    return true;
}

void InputFile::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    size = kUnknownSize;
}

size_t InputFile::Read(void *out, size_t count) { return file && count ? std::fread(out, 1, count, file) : 0; }

bool InputFile::Move(int64_t offset)
{
    if (!file)
        return false;
    return offset == 0 || std::fseek(file, static_cast<long>(offset), SEEK_CUR) == 0;
}

uint64_t InputFile::Position() const
{
    if (!file)
        return 0;
    const long at = std::ftell(file);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

} // namespace tarn
