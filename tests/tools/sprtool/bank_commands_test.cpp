// bank_commands_test.cpp -- sprtool info and sheet on banks the loader refuses, in whole or in part
#include "tests/image/bank_files.h"
#include "tests/tools/sprtool/command_result.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarn {
namespace {

// Runs sprtool info on a bank and keeps its exit code, stdout and stderr.
test::CommandResult Info(const std::string &bank)
{
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunInfo(bank, out, err); });
}

test::CommandResult Sheet(const std::string &bank, const std::string &bmp)
{
    // Runs sprtool sheet with 0 as its third argument and captures what it writes.
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunSheet(bank, bmp, 0, out, err); });
}

TEST(BankCommands, UnreadableBanksAreRefusedInOneLine)
{
    const std::string folder = test::BankFolder("BankCommandsUnreadable");
    // Two bytes are too few for the frame offset table, so this bank opens but cannot be read.
    test::WriteBytes(folder + "SHORT.SPR", { 2, 0 });
    const struct {
        std::string bank;
        const char *reason;
    } cases[] = {
        { folder + "MISSING.SPR", "the sprite bank file cannot be opened" },
        { folder + "SHORT.SPR", "the frame offset table is malformed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bank);
        // Both commands must refuse the same way: the refused exit code, nothing on stdout, and
        // exactly one stderr line naming the bank and the reason.
        for (const test::CommandResult &result : { Info(c.bank), Sheet(c.bank, folder + "sheet.bmp") }) {
            EXPECT_EQ(result.code, kExitRefused);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "sprtool: " + c.bank + ": " + c.reason + "\n");
        }
    }
    // A bank that cannot be read leaves no sheet file behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "sheet.bmp"));
}

// A bank that loads in part still gets its table and its sheet, and the first problem as the one
// line of the refusal.
TEST(BankCommands, BanksLoadedInPartAreListedAndDrawnThenRefused)
{
    const std::string folder = test::BankFolder("BankCommandsInPart");
    // Frame 0 is a type 8 picture frame naming GONE.GIF, which is never written, so the bank loads
    // only in part.
    SprFrameSpec picture;
    picture.type = 8;
    picture.width = picture.height = 4;
    picture.pictureName = "GONE.GIF";
    test::WriteBytes(folder + "PART.SPR", WriteSpr({ picture, test::DrawnFrame({ "1.", ".1" }) }));
    // A PART.PAL beside the bank gives the drawn frame its palette.
    test::WriteBytes(folder + "PART.PAL", WritePal({ PaletteSpec { false, test::TestColours(4) } }));

    const test::CommandResult info = Info(folder + "PART.SPR");
    EXPECT_EQ(info.code, kExitRefused);
    // The table still lists the picture frame, with the reason it was not loaded.
    EXPECT_NE(info.out.find("    0     8      4       4        -  picture GONE.GIF at 0,0 key 0, slot 0: not loaded, "
                            "the picture file cannot be opened\n"),
        std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("    1     5      2       2        0  run-length"), std::string::npos) << info.out;
    // Stderr carries the first problem found, with the picture named after the bank.
    EXPECT_EQ(info.err, "sprtool: " + folder + "PART.SPR: picture GONE.GIF: the picture file cannot be opened\n");

    const test::CommandResult sheet = Sheet(folder + "PART.SPR", folder + "sheet.bmp");
    EXPECT_EQ(sheet.code, kExitRefused);
    EXPECT_TRUE(sheet.OneErrorLine());
    // The sheet is written even though the command ends refused.
    EXPECT_TRUE(std::filesystem::exists(folder + "sheet.bmp"));

    // Without its palette file the frames stay, and info says the file is missing.
    std::filesystem::remove(folder + "PART.PAL");
    // The bank's frames still load without the palette file, and info reports the missing file in
    // its output.
    const test::CommandResult noPalette = Info(folder + "PART.SPR");
    EXPECT_EQ(noPalette.code, kExitRefused);
    EXPECT_NE(noPalette.out.find("palette file " + folder + "PART.PAL: cannot be read\n"), std::string::npos);
}

TEST(BankCommands, SheetThatCannotBeWrittenIsRefused)
{
    const std::string folder = test::BankFolder("BankCommandsUnwritable");
    test::WriteBytes(folder + "ONE.SPR", WriteSpr({ test::DrawnFrame({ "1" }, 1) }));
    // The folder does not exist, so creating the file fails and the system's error text ends the
    // line.
    const std::string bmp = folder + "no/such/folder/sheet.bmp";
    const test::CommandResult sheet = Sheet(folder + "ONE.SPR", bmp);
    EXPECT_EQ(sheet.code, kExitRefused);
    EXPECT_EQ(sheet.err, "sprtool: cannot create '" + bmp + "': No such file or directory\n");
    EXPECT_EQ(sheet.out, "") << "no success message for a lost file";

    // A full disk shows only when the bytes reach it.
    if (!std::filesystem::is_character_file("/dev/full"))
        GTEST_SKIP() << "/dev/full is not a character device on this machine";
    // On /dev/full the open succeeds and only the write fails, so the refusal shows that write
    // errors are checked, not only the open.
    const test::CommandResult full = Sheet(folder + "ONE.SPR", "/dev/full");
    EXPECT_EQ(full.code, kExitRefused);
    EXPECT_EQ(full.err, "sprtool: cannot write '/dev/full': No space left on device\n");
    EXPECT_EQ(full.out, "");
}

} // namespace
} // namespace tarn
