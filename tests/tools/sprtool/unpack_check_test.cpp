// unpack_check_test.cpp -- unpack then pack gives the same bank; check names the frames a bank lacks
#include "formats/gif_writer.h"
#include "game/pose_frames.h"
#include "tests/image/bank_files.h"
#include "tests/tools/sprtool/command_result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn {
namespace {

// A file that cannot be opened gives an empty vector rather than an error, so a comparison against
// it simply fails.
std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Unpacks `bank` into a folder, packs the manifest into another and compares the bank and palette
// files byte for byte.
void ExpectRoundTrip(const std::string &bankPath, const std::string &name)
{
    // Unpack and pack each get their own folder, so the packed bank and palette never overwrite
    // the files unpack wrote.
    const std::string unpacked = test::BankFolder(name + "_unpacked");
    const std::string packed = test::BankFolder(name + "_packed");
    // The packed bank keeps the source's file name, so PaletteFileName gives matching palette
    // names on both sides.
    const std::string bankName = std::filesystem::path(bankPath).filename().string();
    const test::CommandResult unpack = test::Capture([&](std::ostream &out, std::ostream &err) {
        return RunSprtool({ "unpack", bankPath, unpacked }, out, err);
    });
    // An ASSERT in a void helper returns only from this helper; the calling test carries on with
    // its next case.
    ASSERT_EQ(unpack.code, kExitDone) << unpack.err;
    EXPECT_EQ(unpack.err, "");
    const test::CommandResult pack = test::Capture([&](std::ostream &out, std::ostream &err) {
        // Pack reads the bank.txt manifest that unpack wrote, with the pictures it wrote beside
        // it.
        return RunSprtool({ "pack", unpacked + "bank.txt", packed + bankName }, out, err);
    });
    ASSERT_EQ(pack.code, kExitDone) << pack.err;
    EXPECT_EQ(ReadFile(packed + bankName), ReadFile(bankPath)) << bankName;
    const std::string palette = PaletteFileName(bankPath);
    // The palette files are found by the same naming rule on each side and must also match byte
    // for byte.
    EXPECT_EQ(ReadFile(PaletteFileName(packed + bankName)), ReadFile(palette)) << palette;
}

TEST(Unpack, PackMakesTheGamesBanksAgainByteForByte)
{
    for (const char *name : { "GRUNDA.SPR", "GRUNDAB.SPR" }) {
        SCOPED_TRACE(name);
        const std::string bank = std::string(TARN_BINARY_DIR) + "/data/" + name;
        // The banks come from the build's data folder, so the test fails rather than skips when
        // they were not written.
        ASSERT_TRUE(std::filesystem::exists(bank)) << "the build writes the game's data";
        ExpectRoundTrip(bank, std::string("Unpack") + name);
    }
}

// Every kind of frame pack writes: plain and run-length, with and without a palette, on a second
// palette, a frame that uses every colour of its palette and transparency, and a picture frame.
TEST(Unpack, PackMakesEveryKindOfFrameAgain)
{
    const std::string folder = test::BankFolder("UnpackKinds");
    std::vector<SprFrameSpec> frames(7);
    frames[0] = test::DrawnFrame({ ".12.", "3..4" });
    // Frame 1 is left absent, so the round trip must also keep a gap in the frame numbering.
    frames[1].present = false;
    frames[2] = test::DrawnFrame({ "0123", "3210" }, 4);
    frames[3] = test::DrawnFrame({ "a.b.", "..cz" }, 1);
    frames[4] = test::DrawnFrame({ "0.1", "2.3" }, 21, 1);
    frames[5] = test::DrawnFrame({ "0123.", "....." }, 3);
    // The picture frame is 2 x 1 with key index 1, the same size as the scene.gif written below.
    frames[6].type = FRAME_PICTURE;
    frames[6].width = 2;
    frames[6].height = 1;
    frames[6].keyIndex = 1;
    frames[6].pictureName = "scene.gif";
    test::WriteBytes(folder + "KINDS.SPR", WriteSpr(frames));
    PaletteSpec plain, shaded;
    plain.colours = test::TestColours(5, 2);
    shaded.colours = test::TestColours(4, 3);
    shaded.shaded = true;
    test::WriteBytes(folder + "KINDS.PAL", WritePal({ plain, shaded }));
    IndexedPicture scene;
    scene.width = 2;
    scene.height = 1;
    scene.pixels = { 0, 1 };
    scene.palette = test::TestColours(2, 4);
    // The scene picture is written next to KINDS.SPR, where the picture frame's name is looked up.
    test::WriteBytes(folder + "scene.gif", WriteGif(scene));
    ExpectRoundTrip(folder + "KINDS.SPR", "UnpackKinds");
}

TEST(Unpack, RefusesABankThatDoesNotLoad)
{
    const test::CommandResult result = test::Capture([](std::ostream &out, std::ostream &err) {
        // A bank path that cannot exist makes the load fail; unpack must refuse it in a single
        // error line.
        return RunUnpack("/nonexistent/X.SPR", test::BankFolder("UnpackNothing"), out, err);
    });
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_TRUE(result.OneErrorLine()) << result.err;
}

// A fighter drawn as the game needs it: every pose frame of one size, the scene 640 x 200.
std::vector<SprFrameSpec> FullFighter()
{
    std::vector<SprFrameSpec> frames(51);
    // Every record starts absent, so only the pose ranges and the scene end up present.
    for (SprFrameSpec &frame : frames)
        frame.present = false;
    for (const PoseFrames &pose : kPoseFrames)
        for (int32_t sprite = pose.first; sprite <= pose.last; ++sprite)
            frames[static_cast<size_t>(sprite)] = test::DrawnFrame({ "01", "10", "11" });
    // The scene slot is reset to a default record before it becomes a picture frame, so nothing
    // set earlier carries over.
    frames[kSceneSprite] = SprFrameSpec {};
    frames[kSceneSprite].type = FRAME_PICTURE;
    frames[kSceneSprite].width = kSceneWidth;
    frames[kSceneSprite].height = kSceneHeight;
    frames[kSceneSprite].pictureName = "scene.gif";
    return frames;
}

test::CommandResult Check(const std::string &bank)
{
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunSprtool({ "check", bank }, out, err); });
}

TEST(Check, NamesTheMissingAndMisfitFramesOfEachPose)
{
    const std::string folder = test::BankFolder("CheckMissing");
    std::vector<SprFrameSpec> frames = FullFighter();
    frames[13].present = frames[14].present = false; // two jump frames
    frames[50].present = false; // the knock-out's last
    frames[30] = test::DrawnFrame({ "011", "101" }); // a punch of another size
    frames[35].type = 4; // a plain frame the game does not draw
    // The scene record claims 320 x 200 and the picture below matches it, so the only fault is the
    // width against the required 640.
    frames[kSceneSprite].width = 320;
    test::WriteBytes(folder + "HERO.SPR", WriteSpr(frames));
    PaletteSpec palette;
    palette.colours = test::TestColours(2);
    test::WriteBytes(folder + "HERO.PAL", WritePal({ palette }));
    IndexedPicture scene;
    scene.width = 320;
    scene.height = 200;
    scene.pixels.assign(320 * 200, 1);
    scene.palette = test::TestColours(2);
    test::WriteBytes(folder + "scene.gif", WriteGif(scene));

    const test::CommandResult result = Check(folder + "HERO.SPR");
    // Six of the 36 drawn frames fail: 13, 14, 24, 30, 35 and 50; the 36 is the nine pose ranges
    // (3+5+2+6+5+4+2+2+6 = 35) plus the scene.
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_EQ(
        result.err, "sprtool: " + folder + "HERO.SPR: 6 of the 36 frames the game draws are missing or unusable\n");
    // A table of poses with their sprite ranges comes first, then one detail line per faulty frame
    // in frame-number order.
    EXPECT_EQ(result.out,
        "bank " + folder
            + "HERO.SPR: fighter frames of 2 x 3, the scene 640 x 200 (drawn from the first fighter's bank only)\n"
              "pose                      sprites  missing or unusable\n"
              "idle                         9-11  -\n"
              "walk                          2-6  -\n"
              "crouch                        0-1  -\n"
              "jump                        12-17  13, 14\n"
              "first attack                29-33  30\n"
              "second attack               25-28  -\n"
              "hit by the first attack     36-37  -\n"
              "hit by the second attack    34-35  35\n"
              "knock-out                   45-50  50\n"
              "scene                          24  24\n"
              "frame 13 (jump): missing\n"
              "frame 14 (jump): missing\n"
              "frame 24 (scene): is 320 x 200, not 640 x 200 (the screen plus the scroll range)\n"
              "frame 30 (first attack): is 3 x 2, the other fighter frames 2 x 3: frames are placed by their "
              "top-left corner, so the fighter would jump\n"
              "frame 35 (hit by the second attack): has type 4, which the game does not draw (use 5 or 21)\n"
              "frame 50 (knock-out): missing\n");
}

// A bank whose frame table points past its end: the first reason and how many frames it costs,
// not a line for every frame.
TEST(Check, ADamagedBankGivesTheFirstReasonAndACount)
{
    const std::string folder = test::BankFolder("CheckDamaged");
    std::vector<uint8_t> bank = WriteSpr(FullFighter());
    // Entries 1 to 39 of the frame table, four bytes each from offset 4, become 0xFF so they point
    // past the file's end; frame 0 and frames 40 to 50 keep theirs.
    for (size_t frame = 1; frame < 40; ++frame)
        std::fill_n(bank.begin() + long(4 * frame), 4, uint8_t { 0xFF });
    test::WriteBytes(folder + "HERO.SPR", bank);
    PaletteSpec palette;
    palette.colours = test::TestColours(2);
    test::WriteBytes(folder + "HERO.PAL", WritePal({ palette }));

    const test::CommandResult result = Check(folder + "HERO.SPR");
    EXPECT_EQ(result.code, kExitRefused);
    // 29 of the drawn frames lie in 1 to 39: 1, 2-6, 9-17, 24, 25-37, which is 1+5+9+1+13.
    EXPECT_EQ(result.err,
        "sprtool: " + folder
            + "HERO.SPR: 29 of the 36 frames the game draws are missing or unusable: a frame record runs past the "
              "end of the file (39 frames left out)\n");
    // Everything before the first line that starts with "frame " is dropped; only the first
    // damaged frame gets its own line and the other 28 are counted.
    const std::string details = result.out.substr(result.out.find("\nframe ") + 1);
    EXPECT_EQ(details, "frame 1 (crouch): missing\nand 28 more frames the match draws are missing or unusable\n");
}

TEST(Check, TheGamesBanksHaveEveryFrame)
{
    for (const char *name : { "GRUNDA.SPR", "GRUNDAB.SPR" }) {
        SCOPED_TRACE(name);
        const test::CommandResult result = Check(std::string(TARN_BINARY_DIR) + "/data/" + name);
        EXPECT_EQ(result.code, kExitDone) << result.out << result.err;
        // The game's own banks must pass the check and report fighter frames of 105 x 104.
        EXPECT_NE(result.out.find("fighter frames of 105 x 104"), std::string::npos) << result.out;
    }
}

} // namespace
} // namespace tarn
