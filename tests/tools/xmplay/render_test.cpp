// render_test.cpp -- --render's output: formats, lengths, rounds and caps, refusals, and every
// corpus module ending where the reference player ends it
#include "engine/music/xm_loader.h"
#include "engine/sound/mixer.h"
#include "formats/xm_writer.h"
#include "tests/music/xm_reference.h"
#include "tools/xmplay/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <vector>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Files of this process only: CTest runs the cases side by side.
fs::path TestFile(const std::string &name)
{
    const fs::path dir = fs::temp_directory_path() / ("xmplay_render_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

std::vector<uint8_t> ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
}
uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// One pattern of 16 rows at speed 6, 125 BPM, with a looped square note from the first row: 16 ×
// 6 ticks of 882 frames at 44100 Hz, of 441 at 22050 Hz.
fs::path TinySong()
{
    XmModuleSpec song;
    song.channels = 2;
    song.orders = { 0 };
    song.patterns.resize(1);
    song.patterns[0].rows = 16;
    song.Cell(0, 0, 0) = { XmNote(4, 0), 1, 0, 0, 0 };
    XmInstrumentSpec instrument;
    instrument.sampleMap.fill(0);
    XmSampleSpec sample;
    for (int i = 0; i < 64; ++i)
        sample.data.push_back(i < 32 ? 100 : -100);
    sample.loopType = 1;
    sample.loopLength = 64;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    const fs::path path = TestFile("tiny.xm");
    const std::vector<uint8_t> bytes = WriteXm(song);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return path;
}

TEST(Render, SettingsGiveTheirFormatAndLength)
{
    const fs::path song = TinySong();
    const fs::path wav = TestFile("out.wav");
    const struct {
        RenderSettings settings;
        uint64_t frames;
        uint16_t channels, bits;
        SongEndKind end;
    } cases[] = {
        { {}, 16 * 6 * 882, 2, 16, SongEndKind::Repeat },
        { { 22050, true, true, 1, 0 }, 16 * 6 * 441, 1, 8, SongEndKind::Repeat },
        { { 44100, true, false, 3, 0 }, 3 * 16 * 6 * 882, 1, 16, SongEndKind::Repeat },
        { { 44100, false, true, 1, 0.5 }, 22050, 2, 8, SongEndKind::Limit },
        { { 22050, false, false, 2, 1000 }, 2 * 16 * 6 * 441, 2, 16, SongEndKind::Repeat },
    };
    for (const auto &c : cases) {
        const RenderResult result = RenderToWav(song.string(), wav.string(), c.settings);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.frames, c.frames);
        EXPECT_EQ(result.end, c.end);
        const std::vector<uint8_t> file = ReadFile(wav);
        const uint32_t frameBytes = c.channels * c.bits / 8u;
        ASSERT_EQ(file.size(), 44 + c.frames * frameBytes);
        EXPECT_EQ(U32(file, 4), file.size() - 8);
        EXPECT_EQ(U16(file, 22), c.channels);
        EXPECT_EQ(U32(file, 24), c.settings.rate);
        EXPECT_EQ(U16(file, 34), c.bits);
        EXPECT_EQ(U32(file, 40), c.frames * frameBytes);
        // The note sounds: some sample away from silence (0, or 128 for 8-bit).
        const uint8_t silence = c.bits == 8 ? 128 : 0;
        EXPECT_TRUE(std::any_of(file.begin() + 44, file.end(), [&](uint8_t b) { return b != silence && b != 0xFF; }));
    }
}

TEST(Render, RefusedModulesAndUnwritableOutputsSayWhy)
{
    const fs::path notModule = TestFile("not.xm");
    std::ofstream(notModule) << "Extended Module: but nothing after it";
    // A file without the signature is named as such, whatever the loader would make of it: a
    // tiny module with one byte of its signature changed, and a file shorter than the signature.
    const fs::path wrongSignature = TestFile("wrong.xm");
    std::vector<char> tiny;
    {
        std::ifstream in(TinySong(), std::ios::binary);
        tiny.assign(std::istreambuf_iterator<char>(in), {});
    }
    tiny[9] = 'm';
    std::ofstream(wrongSignature, std::ios::binary).write(tiny.data(), std::streamsize(tiny.size()));
    const fs::path shortFile = TestFile("short.xm");
    std::ofstream(shortFile) << "Extended";
    const struct {
        std::string module, wav, reason;
    } cases[] = {
        { "/nonexistent/song.xm", TestFile("a.wav").string(), "/nonexistent/song.xm: " },
        { notModule.string(), TestFile("a.wav").string(), "not.xm: " },
        { wrongSignature.string(), TestFile("a.wav").string(), "wrong.xm: not an XM module" },
        { shortFile.string(), TestFile("a.wav").string(), "short.xm: not an XM module" },
        { TinySong().string(), "/nonexistent/dir/a.wav", "cannot create '/nonexistent/dir/a.wav'" },
    };
    for (const auto &c : cases) {
        const RenderResult result = RenderToWav(c.module, c.wav, {});
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

TEST(Render, ProgressReportsTheMeasuredTotalAndReachesIt)
{
    uint64_t lastDone = 0, total = 0;
    int calls = 0;
    const RenderResult result
        = RenderToWav(TinySong().string(), TestFile("p.wav").string(), {}, [&](uint64_t done, uint64_t songTotal) {
              EXPECT_GE(done, lastDone);
              lastDone = done;
              total = songTotal;
              ++calls;
          });
    ASSERT_TRUE(result.ok);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(total, result.frames);
    EXPECT_EQ(lastDone, result.frames);
}

const fs::path kXmDir = fs::path(TARN_CORPUS_DIR) / "xm";

// A render stops exactly where the song's length is measured, and that is where the reference
// player ends the song, give or take a tick (criticalmass, which holds its last row at speed 0,
// ends at that row's start here and at its end there: three ticks).
TEST(Render, EveryCorpusModuleRendersToTheReferenceLength)
{
    if (!fs::is_directory(kXmDir))
        GTEST_SKIP() << "no XM corpus at " << kXmDir;
    const std::map<std::string, double> reference = test::ReadXmReferenceSeconds((kXmDir / "reference.tsv").string());
    ASSERT_FALSE(reference.empty());
    const fs::path wav = TestFile("corpus.wav");
    for (const auto &[file, seconds] : reference) {
        const std::string path = (kXmDir / file).string();
        const RenderResult result = RenderToWav(path, wav.string(), {});
        ASSERT_TRUE(result.ok) << file << ": " << result.error;

        Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, 0, nullptr, 4);
        XmModule module;
        ASSERT_EQ(XmLoadFile(path.c_str(), module), 1);
        const SongLength length = PlayToEnd(mixer, module, 1, RenderFrameLimit({}));
        EXPECT_EQ(result.frames, length.frames) << file;
        const double tickFrames = module.tickSamples / 2.0;
        const double ticks = std::fabs(double(result.frames) - seconds * 44100) / tickFrames;
        EXPECT_LE(ticks, file == "criticalmass-data--lg-criti.xm" ? 3.01 : 1.0) << file;
        EXPECT_EQ(fs::file_size(wav), 44 + result.frames * 4) << file;
        XmFree(module);
    }
}

} // namespace
} // namespace tarn
