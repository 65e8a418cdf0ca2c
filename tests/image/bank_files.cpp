// bank_files.cpp -- folders and files for the sprite bank tests
#include "tests/image/bank_files.h"

#include <cstdio>
#include <filesystem>

namespace tarn::test {

std::string BankFolder(const std::string &name)
{
    const std::filesystem::path folder = std::filesystem::path(TARN_BINARY_DIR) / "test_banks" / name;
    std::error_code error;
    // Leftovers from an earlier run are removed first; both calls report through `error` instead
    // of throwing, so a failure shows up later when a file cannot be written.
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string() + "/";
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *out = std::fopen(path.c_str(), "wb");
    // If the file cannot be opened, nothing is written and no error is reported.
    if (!out)
        return;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

std::vector<std::array<uint8_t, 3>> TestColours(size_t count, uint32_t seed)
{
    std::vector<std::array<uint8_t, 3>> colours(count);
    // The seed is scrambled first, so nearby seeds do not start the generator at nearby states.
    uint32_t state = seed * 2654435761u + 1;
    for (auto &colour : colours)
        for (auto &channel : colour) {
            state = state * 1664525u + 1013904223u;
            // Each channel takes the top byte of a linear congruential step.
            channel = static_cast<uint8_t>(state >> 24);
        }
    return colours;
}

SprFrameSpec DrawnFrame(const std::vector<std::string> &rows, uint8_t type, uint8_t palette)
{
    SprFrameSpec frame;
    frame.type = type;
    frame.palette = palette;
    frame.height = static_cast<uint16_t>(rows.size());
    frame.width = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    for (const std::string &row : rows)
        for (char c : row)
            frame.cells.push_back(c == '.' ? kTransparent : c <= '9' ? c - '0' : c - 'a' + 10);
    return frame;
}

} // namespace tarn::test
