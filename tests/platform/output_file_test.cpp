// output_file_test.cpp -- files checked to their end: the failure, its reason, and nothing removed
#include "formats/bmp_writer.h"
#include "formats/wav_writer.h"
#include "platform/output_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tarn {
namespace {

// A device that takes no byte: writes fail with "No space left on device", at the first buffered
// write that reaches it or at the close.
bool HaveFullDevice()
{
    struct stat info { };
    return stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode);
}

// Every writer of the programs' files, with the line it gives for a file it could not finish.
TEST(OutputFile, AFullDiskIsReportedWithTheFileAndTheReason)
{
    if (!HaveFullDevice())
        GTEST_SKIP() << "/dev/full is not a character device on this machine";
    const std::vector<uint8_t> small(100, 7), large(1 << 20, 7);
    const uint16_t pixels[4] = {};
    const FrameView frame { reinterpret_cast<const uint8_t *>(pixels), 2, 2, 4 };
    const struct {
        const char *name;
        std::function<bool(std::string &)> write;
    } writers[] = {
        { "small whole file", [&](std::string &e) { return WriteWholeFile("/dev/full", small, e); } },
        { "large whole file", [&](std::string &e) { return WriteWholeFile("/dev/full", large, e); } },
        { "BMP", [&](std::string &e) { return WriteBmp("/dev/full", frame, e); } },
        { "WAV",
            [&](std::string &e) {
                WavFileWriter wav;
                const bool ok = wav.Open("/dev/full", {}) && wav.Write(small.data(), small.size()) && wav.Close();
                e = wav.Error();
                return ok;
            } },
    };
    for (const auto &w : writers) {
        std::string error;
        EXPECT_FALSE(w.write(error)) << w.name;
        EXPECT_EQ(error, "cannot write '/dev/full': No space left on device") << w.name;
        ASSERT_TRUE(HaveFullDevice()) << w.name << ": a failed write must not remove the path";
    }
}

TEST(OutputFile, AnUnwritablePathIsNamed)
{
    std::string error;
    EXPECT_FALSE(WriteWholeFile("/nonexistent/dir/x.bin", std::vector<uint8_t>(4), error));
    EXPECT_EQ(error, "cannot create '/nonexistent/dir/x.bin': No such file or directory");
    OutputFile file;
    EXPECT_FALSE(file.Write("x", 1)) << "not open";
    EXPECT_FALSE(file.Close());
}

TEST(OutputFile, WritesSeeksAndClosesAWholeFile)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarn_output_file.bin";
    OutputFile file;
    ASSERT_TRUE(file.Create(path.string()));
    ASSERT_TRUE(file.Write("abcdef", 6));
    ASSERT_TRUE(file.Seek(2));
    ASSERT_TRUE(file.Write("XY", 2));
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_TRUE(file.Close()) << "a second close keeps the first one's result";
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
    std::filesystem::remove(path);
}

// A file given its own buffer, made again while open and written past the buffer's size: every
// byte arrives in order, and the full-disk report still comes at the close.
TEST(OutputFile, AGatheringBufferKeepsEveryByteAndEveryFailure)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarn_output_buffered.bin";
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    OutputFile file;
    ASSERT_TRUE(file.Create(path.string(), 64));
    ASSERT_TRUE(file.Write("lost", 4));
    ASSERT_TRUE(file.Create(path.string(), 256));
    for (size_t at = 0; at < bytes.size(); at += 100)
        ASSERT_TRUE(file.Write(bytes.data() + at, 100));
    ASSERT_TRUE(file.Close()) << file.Error();
    std::vector<uint8_t> read(bytes.size());
    std::FILE *in = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fread(read.data(), 1, read.size() + 1, in), bytes.size());
    std::fclose(in);
    EXPECT_EQ(read, bytes);
    std::filesystem::remove(path);

    if (!HaveFullDevice())
        GTEST_SKIP() << "/dev/full is not a character device on this machine";
    ASSERT_TRUE(file.Create("/dev/full", 1 << 16));
    EXPECT_TRUE(file.Write(bytes.data(), 100)) << "gathered, not yet written";
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Error(), "cannot write '/dev/full': No space left on device");
}

} // namespace
} // namespace tarn
