// module_info_test.cpp -- names made readable and JSON-safe, and the --info description of a module
#include "engine/music/song_end.h"
#include "engine/music/xm_loader.h"
#include "engine/sound/mixer.h"
#include "formats/xm_writer.h"
#include "tools/xmplay/module_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tarn {
namespace {

// DisplayName cuts trailing spaces and everything from the first NUL, turns control bytes such as
// tab and ESC into '.', and reads bytes above 0x7F as Latin-1, writing each as two UTF-8 bytes:
// 0xE9 becomes C3 A9.
TEST(ModuleInfo, NamesBecomeReadableText)
{
    // The cases are std::string so that "lead\0junk" keeps its embedded NUL through the explicit
    // length of 9.
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        { "Bass drum   ", "Bass drum" }, { std::string("lead\0junk", 9), "lead" }, { "tab\there\x1b", "tab.here." },
        { "caf\xe9 \xff", "caf\xc3\xa9 \xc3\xbf" }, // Latin-1 é and ÿ as UTF-8
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayName(c.raw.data(), c.raw.size()), c.shown) << c.raw;
}

TEST(ModuleInfo, JsonStringsEscapeEveryByteThatNeedsIt)
{
    const struct {
        std::string raw;
        std::string json;
    } cases[] = {
        { "plain", "\"plain\"" },
        { "a\"b\\c", "\"a\\\"b\\\\c\"" },
        { "\x01\n\x1f", "\"\\u0001\\u000a\\u001f\"" },
        { "\xe9\x80\xff", "\"\\u00e9\\u0080\\u00ff\"" },
        { std::string("\0", 1), "\"\\u0000\"" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonString(c.raw), c.json);
}

// A module whose names hold quotes, control bytes and Latin-1 letters, with one sample of each
// loop kind and a 16-bit one.
XmModuleSpec AwkwardModule()
{
    XmModuleSpec song;
    // The quote, backslash, 0x01 and Latin-1 0xE9 exercise both the readable table, where 0x01
    // shows as '.', and the JSON escaping.
    song.name = "say \"hi\"\\\x01\xe9";
    song.channels = 2;
    // Pattern 0 appears twice, and restart 1 points into the middle of the three orders.
    song.orders = { 0, 1, 0 };
    song.restart = 1;
    song.patterns.resize(2);
    song.patterns[0].rows = 8;
    song.patterns[1].rows = 32;
    XmInstrumentSpec instrument;
    instrument.name = "ins\ttab\xff";
    // Loop types 0, 1 and 2 show up as none, forward and pingpong in the table and the JSON.
    for (uint8_t loop = 0; loop < 3; ++loop) {
        XmSampleSpec sample;
        sample.name = "s\"" + std::to_string(loop);
        sample.data.assign(100, 10);
        sample.loopType = loop;
        sample.loopStart = 10;
        // The unlooped sample has length 0; the others loop from 10 to 60, which lies inside the
        // 100 samples.
        sample.loopLength = loop ? 50 : 0;
        // Only the pingpong sample is 16-bit, and its length must still read as 100 samples, not
        // 200 bytes.
        sample.sixteenBit = loop == 2;
        instrument.samples.push_back(sample);
    }
    song.instruments.push_back(instrument);
    return song;
}

// Writes the spec to XM bytes and loads them back. A failed load is reported through EXPECT_EQ
// rather than ending the test, and the destructor releases the module with XmFree.
struct LoadedModule {
    LoadedModule(const XmModuleSpec &spec)
        : bytes(WriteXm(spec))
    {
        MemorySource source(bytes.data(), bytes.size());
        EXPECT_EQ(XmLoad(source, module), 1);
    }
    ~LoadedModule() { XmFree(module); }
    std::vector<uint8_t> bytes;
    Mixer mixer { MIXER_16BIT | MIXER_STEREO, kInfoRate, 0, nullptr, 64 };
    XmModule module;
};

TEST(ModuleInfo, TableListsOrdersPatternsAndEachSamplesLoopKind)
{
    LoadedModule loaded(AwkwardModule());
    // 44100 × 75 + 22050 = 3329550 frames, which is 75.5 s or 1:15.50; a Repeat end adds "the song
    // returns to a row".
    const SongLength length { 44100 * 75 + 22050, SongEndKind::Repeat };
    const std::string text = DescribeModule("awkward.xm", loaded.module, length);
    for (const char *expected : { "name         say \"hi\"\\.\xc3\xa9\n", "orders       3, restart at 1\n",
             "length       3329550 frames at 44100 Hz, 75.500 s (1:15.50); the song returns to a row",
             "  000:   0   1   0\n", "    1    32", "    1  ins.tab\xc3\xbf", " none ", " forward ", " pingpong ",
             "      100    16  pingpong" }) // the 16-bit sample: 100 samples, not 200 bytes
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
}

TEST(ModuleInfo, JsonParsesAndKeepsTheNameBytes)
{
    // std::system returns nonzero when python3 cannot run, and the test is then skipped rather
    // than failed.
    if (std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no python3 to parse the JSON";
    LoadedModule loaded(AwkwardModule());
    // The quote in the file name checks the escaping of the "file" field; 1234 frames with a Stop
    // end should read back as "stop" and 1234 / 44100 seconds.
    const std::string json = DescribeModuleJson("awk\"ward.xm", loaded.module, { 1234, SongEndKind::Stop });
    // Python reads it back and compares the fields that escaping and the tables could get wrong.
    std::FILE *python = popen("python3 -c 'import json,sys; d=json.load(sys.stdin); "
                              "assert d[\"name\"] == \"say \\\"hi\\\"\\\\\\u0001\\u00e9\", d[\"name\"]; "
                              "assert d[\"file\"] == \"awk\\\"ward.xm\"; "
                              "assert d[\"orders\"] == [0, 1, 0] and d[\"restartPosition\"] == 1; "
                              "assert [p[\"rows\"] for p in d[\"patterns\"]] == [8, 32]; "
                              "s = d[\"instruments\"][0][\"samples\"]; "
                              "assert [x[\"loop\"] for x in s] == [\"none\", \"forward\", \"pingpong\"], s; "
                              "assert s[2][\"bits\"] == 16 and s[2][\"length\"] == 100; "
                              "n = d[\"length\"]; assert n[\"frames\"] == 1234 and n[\"end\"] == \"stop\"; "
                              "assert abs(n[\"seconds\"] - 1234 / 44100) < 1e-6'",
        "w");
    ASSERT_NE(python, nullptr);
    // Any failed assert makes Python exit nonzero, so pclose returns nonzero, and the JSON is
    // printed to help diagnose it.
    std::fputs(json.c_str(), python);
    EXPECT_EQ(pclose(python), 0) << json;
}

} // namespace
} // namespace tarn
