// picture_command_test.cpp -- sprtool picture against the corpus reference table and small pictures
#include "formats/gif_writer.h"
#include "formats/pcx_writer.h"
#include "tests/image/bank_files.h"
#include "tests/image/image_references.h"
#include "tests/tools/sprtool/command_result.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace tarn {
namespace {

std::string Hex32(uint32_t value)
{
    // Nine bytes hold the eight hex digits plus the terminating null that snprintf writes, and
    // %08x pads with zeros, so 0x1f prints as "0000001f", the form the picture command uses for
    // its checksums.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

test::CommandResult Picture(const std::string &path)
{
    // Runs the picture command with both streams captured, so a test can compare the exit code,
    // standard output and standard error separately.
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunPicture(path, out, err); });
}

TEST(PictureCommand, EveryCorpusPictureGivesTheReferenceFigures)
{
    const std::filesystem::path corpus = TARN_CORPUS_DIR;
    const std::filesystem::path table = corpus / "images-reference.tsv";
    // Without the reference table the test is skipped rather than failed, so a build that has no
    // picture corpus still passes.
    if (!std::filesystem::exists(table))
        GTEST_SKIP() << "no picture corpus at " << corpus << " (images-reference.tsv missing)";
    const std::vector<test::ImageReference> references = test::ReadImageReferences(table.string());
    ASSERT_FALSE(references.empty());
    for (const test::ImageReference &r : references) {
        SCOPED_TRACE(r.file);
        const std::string path = (corpus / r.file).string();
        const test::CommandResult result = Picture(path);
        // A picture the table marks as not accepted must be refused with exactly one error line
        // that starts with the tool prefix and its path, and nothing on standard output.
        if (!r.accepted) {
            EXPECT_EQ(result.code, kExitRefused);
            EXPECT_TRUE(result.OneErrorLine()) << result.err;
            // rfind with a start position of 0 matches only at the very start, so this checks that
            // the error begins with the prefix.
            EXPECT_EQ(result.err.rfind("sprtool: " + path + ": ", 0), 0u) << result.err;
            EXPECT_EQ(result.out, "");
            continue;
        }
        EXPECT_EQ(result.code, kExitDone) << result.err;
        // The expected format follows the corpus layout: files under gif/ must report gif, and
        // every other accepted file must report pcx.
        const bool gif = r.file.rfind("gif/", 0) == 0;
        // The whole output is compared, so the eight key-value lines must appear in exactly this
        // order with nothing before or after them.
        EXPECT_EQ(result.out,
            "file " + path + "\nformat " + (gif ? "gif" : "pcx") + "\nwidth " + std::to_string(r.width)
                + "\nvisible_width " + std::to_string(r.visibleWidth) + "\nheight " + std::to_string(r.height)
                + "\nbits " + std::to_string(r.bits) + "\npixels_crc32 " + Hex32(r.pixelsCrc) + "\npalette_crc32 "
                + Hex32(r.paletteCrc) + "\n");
    }
}

// The visible width comes from the PCX header's edges, not from the padded line length.
TEST(PictureCommand, PcxLinesPaddedToAnEvenLengthShowTheirVisibleWidth)
{
    const std::string folder = test::BankFolder("PictureCommandPadding");
    IndexedPicture picture;
    picture.width = 5;
    picture.height = 2;
    // Ten indexes fill five columns by two rows, all within the sixteen-colour palette.
    picture.pixels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    picture.palette = test::TestColours(16);
    test::WriteBytes(folder + "odd.pcx", WritePcx(picture));
    test::WriteBytes(folder + "odd.gif", WriteGif(picture));

    const test::CommandResult pcx = Picture(folder + "odd.pcx");
    EXPECT_EQ(pcx.code, kExitDone);
    // The PCX stores each five-column line padded to six, so width reports the stored 6 while
    // visible_width keeps 5.
    EXPECT_NE(pcx.out.find("format pcx\nwidth 6\nvisible_width 5\nheight 2\nbits 8\n"), std::string::npos) << pcx.out;
    const test::CommandResult gif = Picture(folder + "odd.gif");
    EXPECT_EQ(gif.code, kExitDone);
    // The GIF has no line padding, so both widths are 5, and the expected bits are 4 rather than
    // the PCX's 8.
    EXPECT_NE(gif.out.find("format gif\nwidth 5\nvisible_width 5\nheight 2\nbits 4\n"), std::string::npos) << gif.out;
}

TEST(PictureCommand, RefusesMissingAndForeignFilesInOneLine)
{
    const std::string folder = test::BankFolder("PictureCommandRefusals");
    test::WriteBytes(folder + "notes.txt", { 'h', 'e', 'l', 'l', 'o' });
    const struct {
        std::string path;
        const char *reason;
    } cases[] = {
        { folder + "missing.gif", "the picture file cannot be opened" },
        { folder + "notes.txt", "neither a GIF nor a PCX picture" },
    };
    for (const auto &c : cases) {
        const test::CommandResult result = Picture(c.path);
        EXPECT_EQ(result.code, kExitRefused);
        // The whole refusal is one line: prefix, path, the reason from the case, and a newline.
        EXPECT_EQ(result.err, "sprtool: " + c.path + ": " + c.reason + "\n");
    }
}

} // namespace
} // namespace tarn
