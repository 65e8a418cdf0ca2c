// sound_calls_test.cpp -- the game's sound calls on the headless sound output, with a stand-in
// music player
#include "engine/music/sound_calls.h"

#include "formats/sfx_writer.h"
#include "platform/headless/headless_audio.h"
#include "tests/sfx/tone_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace tarn {
namespace {

// Test cases run in parallel processes: each writes files of its own.
std::string WriteTempFile(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path
        = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return path;
}

const std::vector<uint8_t> kToneFile { 'T', 'O', 'N', 'E' };

// Effect 0 short and unlooped, 1 a looped 8-bit saw, 2 a looped 16-bit square at half the rate.
std::vector<SfxEffectSpec> Effects()
{
    std::vector<SfxEffectSpec> effects(3);
    effects[0].data.assign(300, 50);
    effects[1].format = LOOP_FORWARD;
    for (int i = 0; i < 200; ++i)
        effects[1].data.push_back(static_cast<uint8_t>(i - 100));
    effects[1].loopStart = 100;
    effects[1].loopLength = 100;
    effects[1].rate = 30000;
    effects[2].format = SAMPLE_16BIT | LOOP_PINGPONG;
    for (int i = 0; i < 128; ++i) {
        const int16_t v = i < 64 ? 9000 : -9000;
        effects[2].data.push_back(static_cast<uint8_t>(v));
        effects[2].data.push_back(static_cast<uint8_t>(v >> 8));
    }
    effects[2].loopLength = 256;
    effects[2].rate = 11025;
    return effects;
}

struct SoundCallsFixture : ::testing::Test {
    HeadlessPlatform platform;
    HeadlessAudioDevice &device = *platform.audio;
    GameMusic music; // before `sound`: it outlives the streaming thread
    SoundSystem sound;
    const MusicPlayer &tone = TonePlayer();
    std::string tonePath = WriteTempFile("tarn_tone.xm", kToneFile);
    std::string bankPath = WriteTempFile("tarn_sfx.dat", WriteSfx(Effects()));

    void Start() { ASSERT_EQ(SoundInit(sound, device, platform.system), 1); }
    uint64_t Refills()
    {
        std::lock_guard lock(sound.mutex);
        return sound.refills;
    }
    // Moves virtual time on until the device has asked for `count` refills in all, and waits
    // until the streaming thread has done them; it then waits for the next notification.
    void PlayUntilRefill(uint64_t count)
    {
        while (Refills() < count) {
            if (device.Played().size() / sound.blockBytes + 1 >= count)
                sound.event->WaitForResets(count, [] { return false; });
            else
                platform.clock.SleepMs(1);
        }
    }
};

TEST_F(SoundCallsFixture, WithoutSoundEveryCallGivesItsSilentResult)
{
    device.failOpen = true;
    ASSERT_EQ(SoundInit(sound, device, platform.system), 0);
    std::unique_ptr<SfxBank> bank = SfxBankFromBytes(WriteSfx(Effects()));
    const int loadsBefore = ToneLoads();
    LoadMusic(sound, music, tone, tonePath);
    EXPECT_EQ(ToneLoads(), loadsBefore);
    SetMusicVolume(sound, music, tone, 10);
    EXPECT_EQ(music.volume, 64);
    int32_t position = 5, row = 5;
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(LoadSoundEffects(sound, bankPath), nullptr);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 1, 128, 64), -1);
    EXPECT_EQ(PlaySoundEffect(sound, nullptr, 1, 128, 64), -1);
    FreeSoundEffects(sound, bank);
    EXPECT_NE(bank, nullptr);
    EXPECT_EQ(sound.refusals.size(), 1u); // only the device's
}

// A device that failed after it took the format leaves the record initialised without a mixer.
TEST_F(SoundCallsFixture, WithoutAMixerTheCallsDoNothing)
{
    sound.initialised = 1;
    music.volume = 64;
    std::unique_ptr<SfxBank> bank = SfxBankFromBytes(WriteSfx(Effects()));
    LoadMusic(sound, music, tone, tonePath);
    EXPECT_EQ(music.module.playing, 0);
    int32_t position = 5, row = 5;
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 1, 128, 64), -1);
    SetMusicVolume(sound, music, tone, 100);
    EXPECT_EQ(music.volume, 64);
    sound.initialised = 0;
}

TEST_F(SoundCallsFixture, MusicVolumeIsClampedAndAppliesToMusicLoadedLater)
{
    Start();
    const struct {
        int32_t set, stored;
    } cases[] = { { 100, 64 }, { -5, 0 }, { 64, 64 }, { 0, 0 }, { 40, 40 } };
    for (const auto &c : cases) {
        SetMusicVolume(sound, music, tone, c.set);
        EXPECT_EQ(music.volume, c.stored) << c.set;
    }
    LoadMusic(sound, music, tone, tonePath);
    ASSERT_EQ(music.module.mixerSlot, 0); // the one module of the game, in slot 0
    ASSERT_NE(sound.mixer->Client(0), nullptr);
    EXPECT_EQ(music.module.globalVolume.load(), 40u);
    SetMusicVolume(sound, music, tone, 1000);
    EXPECT_EQ(music.module.globalVolume.load(), 64u);
}

TEST_F(SoundCallsFixture, PositionIsMinusOneUntilMusicPlays)
{
    Start();
    int32_t position = 5, row = 5;
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(row, -1);

    LoadMusic(sound, music, tone, ::testing::TempDir() + "no_such_tema.xm");
    LoadMusic(sound, music, tone, WriteTempFile("tarn_not_tone.xm", { 'N', 'O', 'P', 'E' }));
    ASSERT_EQ(sound.refusals.size(), 2u);
    EXPECT_NE(sound.refusals[0].find("no_such_tema.xm: cannot be opened"), std::string::npos);
    EXPECT_NE(sound.refusals[1].find("tarn_not_tone.xm: not a tone file"), std::string::npos);
    EXPECT_EQ(sound.mixer->Client(0), nullptr); // a refused module is never attached
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(row, -1);

    // Started, the module is at its first row until the first block mixes it.
    LoadMusic(sound, music, tone, tonePath);
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(row, 0);
    PlayUntilRefill(4);
    GetMusicPosition(sound, music, tone, position, row);
    EXPECT_GT(position * kToneRowsPerPattern + row, 0);
}

TEST_F(SoundCallsFixture, MusicIsNotLoadedAgainWhilePlaying)
{
    Start();
    LoadMusic(sound, music, tone, tonePath);
    const int loads = ToneLoads();
    LoadMusic(sound, music, tone, tonePath);
    EXPECT_EQ(ToneLoads(), loads);
    ASSERT_EQ(sound.refusals.size(), 1u);
    EXPECT_NE(sound.refusals[0].find("already playing"), std::string::npos);
}

TEST_F(SoundCallsFixture, TheDefaultPlayerIsTheXmPlayer)
{
    Start();
    LoadMusic(sound, music, tonePath);
    int32_t position = 5, row = 5;
    GetMusicPosition(sound, music, position, row);
    SetMusicVolume(sound, music, 20);
    EXPECT_EQ(music.volume, 20);
    // A tone file is not an XM module, whichever XM player this build has.
    EXPECT_EQ(position, -1);
    EXPECT_EQ(sound.refusals.size(), 1u);
}

TEST_F(SoundCallsFixture, EffectsPlayFromTheBankOnTheLowestFreeVoices)
{
    Start();
    std::unique_ptr<SfxBank> bank = LoadSoundEffects(sound, bankPath);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(sound.refusals.empty());
    EXPECT_EQ(PlaySoundEffect(sound, nullptr, 1, 128, 64), 0);
    EXPECT_EQ(sound.mixer->VoiceAt(0).flags.load(), 0u); // nothing played for a null bank

    // The same effect twice takes two voices playing the same data.
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 1, 0, 64), 0);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 1, kSurroundPan, 32), 1);
    const Voice &first = sound.mixer->VoiceAt(0);
    const Voice &second = sound.mixer->VoiceAt(1);
    const uint8_t *data = bank->bytes.get() + SfxRecordOffset(Effects(), 1) + kSfxHeaderBytes;
    EXPECT_EQ(first.data, data);
    EXPECT_EQ(second.data, data);
    EXPECT_EQ(second.flags.load(), VOICE_ACTIVE | VOICE_SURROUND);
    EXPECT_EQ(first.loopEnd, 200u);
    EXPECT_EQ(first.stepFrac, uint32_t(30000.0 / 44100.0 * 65536.0));

    // Outside the table: refused, no voice taken.
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 3, 128, 64), -1);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), -1, 128, 64), -1);
    EXPECT_EQ(sound.mixer->VoiceAt(2).flags.load(), 0u);

    // Every voice busy: dropped.
    for (int i = 2; i < kEffectVoices; ++i)
        EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 2, 128, 64), i);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 0, 128, 64), -1);
    SoundStop(sound);
    FreeSoundEffects(sound, bank);
    EXPECT_EQ(bank, nullptr);
}

TEST_F(SoundCallsFixture, BankProblemsAreRecordedOnce)
{
    Start();
    EXPECT_EQ(LoadSoundEffects(sound, ::testing::TempDir() + "no_such_sfx.dat"), nullptr);
    std::vector<SfxEffectSpec> effects = Effects();
    effects[2].rate = 0;
    std::unique_ptr<SfxBank> bank = LoadSoundEffects(sound, WriteTempFile("tarn_bad_sfx.dat", WriteSfx(effects)));
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(sound.refusals.size(), 2u);
    EXPECT_NE(sound.refusals[0].find("no_such_sfx.dat: cannot be opened"), std::string::npos);
    EXPECT_NE(sound.refusals[1].find("tarn_bad_sfx.dat: 1 of 3 effects refused, first effect 2: sample rate 0"),
        std::string::npos)
        << sound.refusals[1];
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 2, 128, 64), -1);
    EXPECT_EQ(PlaySoundEffect(sound, bank.get(), 1, 128, 64), 0);
    EXPECT_EQ(sound.refusals.size(), 2u); // playing records nothing
}

// Freed while the streaming thread still runs, the bank takes its voices with it.
TEST_F(SoundCallsFixture, FreeingTheBankBeforeStopSilencesItsVoices)
{
    Start();
    std::unique_ptr<SfxBank> bank = LoadSoundEffects(sound, bankPath);
    ASSERT_EQ(PlaySoundEffect(sound, bank.get(), 1, 128, 64), 0);
    FreeSoundEffects(sound, bank);
    EXPECT_EQ(bank, nullptr);
    EXPECT_EQ(sound.mixer->VoiceAt(0).flags.load(), 0u);
    PlayUntilRefill(3);
}

// Music and effects through the streaming thread and the headless device give exactly the bytes
// of the same calls on a mixer driven by hand: the start-up block, then one block per refill,
// the start-up's second block having been refilled before it was played.
TEST_F(SoundCallsFixture, PlayedOutputIsTheMixersBlocksInOrder)
{
    Start();
    std::vector<uint8_t> out(sound.blockBytes);
    Mixer reference(sound.mixerFlags, sound.format.sampleRate, kEffectVoices, out.data(), sound.blockBytes);
    XmModule referenceMusic;
    std::vector<uint8_t> expected;
    auto mixReference = [&] {
        reference.MixBlock();
        expected.insert(expected.end(), out.begin(), out.end());
    };
    mixReference(); // the first half at start-up
    reference.MixBlock(); // the second half, refilled before it plays
    mixReference(); // the first refill

    std::unique_ptr<SfxBank> bank = LoadSoundEffects(sound, bankPath);
    LoadMusic(sound, music, tone, tonePath);
    SetMusicVolume(sound, music, tone, 50);
    PlaySoundEffect(sound, bank.get(), 1, 40, 64);
    FileSource file;
    ASSERT_TRUE(file.Open(tonePath.c_str()));
    std::string reason;
    ASSERT_TRUE(tone.load(file, referenceMusic, reason));
    tone.attach(reference, referenceMusic);
    tone.setVolume(referenceMusic, 50);
    SampleRecord effect;
    ASSERT_TRUE(bank->Effect(1, effect));
    reference.PlaySample(&effect, 40, 64);

    PlayUntilRefill(5);
    for (int i = 2; i <= 5; ++i)
        mixReference();
    PlaySoundEffect(sound, bank.get(), 2, kSurroundPan, 50);
    PlaySoundEffect(sound, bank.get(), 0, 200, 30);
    ASSERT_TRUE(bank->Effect(2, effect));
    reference.PlaySample(&effect, kSurroundPan, 50);
    ASSERT_TRUE(bank->Effect(0, effect));
    reference.PlaySample(&effect, 200, 30);
    PlayUntilRefill(12);
    for (int i = 6; i <= 12; ++i)
        mixReference();

    // Played: the start-up block and refills 1..10; refills 11 and 12 are still in the buffer.
    std::vector<uint8_t> played = device.Played();
    ASSERT_EQ(played.size(), 11u * sound.blockBytes);
    expected.resize(played.size());
    for (size_t block = 0; block < 11; ++block) {
        const size_t at = block * sound.blockBytes;
        EXPECT_TRUE(std::equal(played.begin() + at, played.begin() + at + sound.blockBytes, expected.begin() + at))
            << "block " << block;
    }
    // Not silence: the comparison means something.
    EXPECT_NE(std::count(played.begin() + 2 * sound.blockBytes, played.end(), 0), played.size() - 2 * sound.blockBytes);
    SoundStop(sound);
    SoundShutdown(sound);
    reference.Release();
}

// The game thread's calls against the streaming thread, which refills while the game goes on:
// positions only move forward, the volume and the effects reach the mixer, and TSan sees every
// shared field behind the mutex or an atomic.
TEST_F(SoundCallsFixture, GameCallsRaceTheStreamingThreadSafely)
{
    Start();
    std::unique_ptr<SfxBank> bank = LoadSoundEffects(sound, bankPath);
    LoadMusic(sound, music, tone, tonePath);
    int32_t last = 0;
    int played = 0;
    for (int frame = 0; frame < 600; ++frame) {
        int32_t position, row;
        GetMusicPosition(sound, music, tone, position, row);
        const int32_t at = position * kToneRowsPerPattern + row;
        EXPECT_GE(at, last);
        last = at;
        SetMusicVolume(sound, music, tone, frame % 70);
        if (PlaySoundEffect(sound, bank.get(), frame % 3, uint16_t(frame % 257), 64) >= 0)
            ++played;
        platform.clock.SleepMs(3);
    }
    EXPECT_GT(last, 0);
    EXPECT_GT(played, 0);
    EXPECT_GT(Refills(), 20u);
    SoundStop(sound);
    FreeSoundEffects(sound, bank);
}

} // namespace
} // namespace tarn
