// wav_writer_test.cpp -- a WAV file written block by block carries the final sizes in its header
#include "formats/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tarn {
namespace {

TEST(WavWriter, BlocksFollowTheHeaderAndCloseWritesTheSizes)
{
    // The process id keeps runs of this test in separate processes from writing over one another's
    // file.
    const std::filesystem::path path
        = std::filesystem::temp_directory_path() / ("wav_writer_" + std::to_string(::getpid()) + ".wav");
    const uint8_t first[6] = { 1, 2, 3, 4, 5, 6 }, second[2] = { 7, 8 };
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), { 22050, 1, 16 }));
    ASSERT_TRUE(writer.Write(first, sizeof first));
    ASSERT_TRUE(writer.Write(second, sizeof second));
    // Close must leave the final sizes in the header: 44 header bytes plus 8 data bytes make the
    // 52-byte file.
    ASSERT_TRUE(writer.Close());

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    // The file is read into memory before it is removed, so a failing check below does not leave
    // it in the temporary directory.
    std::filesystem::remove(path);
    const std::array<uint8_t, 44> header = WavHeader({ 22050, 1, 16 }, 8);
    ASSERT_EQ(file.size(), 52u);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    // The sizes here are below 256, so checking the low byte of each little-endian field is
    // enough.
    EXPECT_EQ(file[4], 44u); // RIFF size: 36 + 8
    EXPECT_EQ(file[40], 8u); // data size
    EXPECT_EQ(file[28] | file[29] << 8, 44100); // bytes a second: 22050 × 2
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST(WavWriter, FailuresAreReported)
{
    WavFileWriter writer;
    // Open fails on a path whose directory does not exist. Write and Close on the writer that
    // never opened also return false rather than acting on a missing file.
    EXPECT_FALSE(writer.Open("/nonexistent/dir/x.wav", {}));
    const uint8_t byte = 0;
    EXPECT_FALSE(writer.Write(&byte, 1)); // not open
    EXPECT_FALSE(writer.Close());
}

} // namespace
} // namespace tarn
