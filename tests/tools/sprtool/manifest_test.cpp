// manifest_test.cpp -- the pack manifest's lines: what they give, and the line and reason they are refused with
#include "tools/sprtool/manifest.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(Manifest, ReadsPalettesAndFramesWithTheirOptions)
{
    // The text mixes CRLF and LF line ends, a blank line, full-line and trailing comments, a
    // leading tab, quoted names with spaces, hex numbers, the top frame number 65535 and no final
    // newline.
    const char *text = "# a bank\r\n"
                       "\n"
                       "palette 0 colours.gif\r\n"
                       "palette 0x1 \"dark colours.pcx\" shaded   # comment after the words\n"
                       "\tframe 0 hero.gif\n"
                       "frame 0x10 \"walk 1.pcx\" type 21 palette 1 transparent 0xFF\n"
                       "frame 65535 scene.gif type 8"; // no newline at the end
    Manifest manifest;
    ManifestError error;
    // On failure the error gives the 1-based line and a reason.
    ASSERT_TRUE(ParseManifest(text, manifest, error)) << error.line << ": " << error.reason;

    ASSERT_EQ(manifest.palettes.size(), 2u);
    EXPECT_EQ(manifest.palettes[0].file, "colours.gif");
    EXPECT_FALSE(manifest.palettes[0].shaded);
    EXPECT_EQ(manifest.palettes[1].file, "dark colours.pcx");
    EXPECT_TRUE(manifest.palettes[1].shaded);
    EXPECT_EQ(manifest.palettes[1].line, 4);

    ASSERT_EQ(manifest.frames.size(), 3u);
    const ManifestFrame &plain = manifest.frames[0];
    EXPECT_EQ(plain.number, 0u);
    // A frame line with no options gives type 5, palette 0 and transparent -1, which means no
    // transparent index.
    EXPECT_EQ(plain.type, 5); // the run-length frame the game draws
    EXPECT_EQ(plain.palette, 0u);
    EXPECT_EQ(plain.transparent, -1);
    const ManifestFrame &full = manifest.frames[1];
    // Hex frame numbers are read, so 0x10 becomes 16.
    EXPECT_EQ(full.number, 16u);
    EXPECT_EQ(full.file, "walk 1.pcx");
    EXPECT_EQ(full.type, 21);
    EXPECT_EQ(full.palette, 1u);
    EXPECT_EQ(full.transparent, 255);
    EXPECT_EQ(full.line, 6);
    EXPECT_EQ(manifest.frames[2].number, 65535u);
    EXPECT_EQ(manifest.frames[2].type, 8);
}

TEST(Manifest, RefusesWithTheLineAndReason)
{
    struct Case {
        const char *text;
        int line;
        const char *reason;
    };
    // Each text is refused at the first bad line. Numbers must be entirely digits or hex with at
    // least one digit after 0x, and within their range. A repeated frame also names the line it
    // first appeared on. Palettes must come in order, counting up from 0 with no gaps or repeats.
    const Case cases[] = {
        { "frames 0 a.gif", 1, "unknown line 'frames' (expected palette or frame)" },
        { "# header\nframe 0", 2, "missing file name" },
        { "frame", 1, "missing frame number" },
        { "frame 65536 a.gif", 1, "frame number '65536' is not a number from 0 to 65535" },
        { "frame 12a a.gif", 1, "frame number '12a' is not a number from 0 to 65535" },
        { "frame 0x a.gif", 1, "frame number '0x' is not a number from 0 to 65535" },
        { "frame -1 a.gif", 1, "frame number '-1' is not a number from 0 to 65535" },
        { "frame 0 a.gif\nframe 1 b.gif\nframe 0 c.gif", 3, "frame 0 is given twice (first on line 1)" },
        { "frame 0 a.gif transparent", 1, "missing transparent" },
        { "frame 0 a.gif transparent 256", 1, "transparent '256' is not a number from 0 to 255" },
        { "frame 0 a.gif palette 1 palette 2", 1, "'palette' given twice" },
        { "frame 0 a.gif key 3", 1, "unexpected 'key' (a frame line takes transparent, palette and type)" },
        { "frame 0 a.gif type 7", 1, "frame type 7 is not one of 0, 1, 2, 3, 4, 5, 8, 20, 21" },
        { "frame 0 \"a.gif", 1, "a quoted file name is not closed" },
        { "frame 0 \"\"", 1, "missing file name" },
        { "palette 1 a.gif", 1, "palette 1 is out of order: palettes are numbered 0, 1, 2... and the next is 0" },
        { "palette 0 a.gif\npalette 0 b.gif", 2,
            "palette 0 is out of order: palettes are numbered 0, 1, 2... and the next is 1" },
        { "palette 256 a.gif", 1, "palette number '256' is not a number from 0 to 255" },
        { "palette 0 a.gif shaded shaded", 1, "unexpected 'shaded' (a palette line takes only 'shaded')" },
        { "palette 0 a.gif bright", 1, "unexpected 'bright' (a palette line takes only 'shaded')" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Manifest manifest;
        ManifestError error;
        // A refused parse must report both the line and the exact reason.
        EXPECT_FALSE(ParseManifest(c.text, manifest, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.reason, c.reason);
    }
}

} // namespace
} // namespace tarn
