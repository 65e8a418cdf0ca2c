// bmp_file.h -- reading back fields and pixels of the 24-bit BMP files the writer makes, in a folder of their own
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarn::test {

inline uint32_t U32At(const std::vector<uint8_t> &bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline uint16_t U16At(const std::vector<uint8_t> &bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The blue, green, red bytes of pixel (x, y) of a bottom-up 24-bit BMP.
inline std::array<uint8_t, 3> BmpPixel(const std::vector<uint8_t> &bmp, int x, int y)
{
    const uint32_t width = U32At(bmp, 18), height = U32At(bmp, 22);
    const size_t rowBytes = (width * 3 + 3) & ~3u;
    const size_t at = U32At(bmp, 10) + (height - 1 - static_cast<uint32_t>(y)) * rowBytes + static_cast<size_t>(x) * 3;
    return { bmp[at], bmp[at + 1], bmp[at + 2] };
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const char *name)
        : path(
            std::filesystem::temp_directory_path() / (std::string("tarn-") + name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

} // namespace tarn::test
