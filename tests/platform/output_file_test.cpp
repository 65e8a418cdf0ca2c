// output_file_test.cpp -- files checked to their end: the failure, its reason, and nothing removed
#include "formats/bmp_writer.h"
#include "formats/wav_writer.h"
#include "platform/output_file.h"

#include <sys/stat.h>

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

} // namespace
} // namespace tarn
