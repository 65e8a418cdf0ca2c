// sound_calls.cpp -- the game's sound calls over the sound system, the music player and the
// effect bank
#include "engine/music/sound_calls.h"

#include "engine/music/xm_error.h"
#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"

#include <algorithm>
#include <mutex>

namespace tarn {
namespace {

// A record whose device failed after it took the format has no mixer: the calls then act as
// without sound.
bool HasMixer(const SoundSystem &sound) { return sound.initialised && sound.mixer; }

// The XM loader and player behind the music calls.
const MusicPlayer kXmMusicPlayer {
    [](ByteSource &source, XmModule &module, std::string &reason) {
        XmError error {};
        if (XmLoad(source, module, &error))
            return true;
        reason = DescribeXmError(error);
        return false;
    },
    [](Mixer &mixer, XmModule &module) { return AttachPlayer(mixer, module); },
    [](const XmModule &module, int32_t &position, int32_t &pattern, int32_t &row) {
        uint32_t p = 0, q = 0, r = 0;
        if (!GetPlayerPosition(module, p, q, r))
            return;
        position = static_cast<int32_t>(p);
        pattern = static_cast<int32_t>(q);
        row = static_cast<int32_t>(r);
    },
    [](XmModule &module, int32_t volume) { SetPlayerVolume(module, volume); },
};

} // namespace

const MusicPlayer &XmMusicPlayer() { return kXmMusicPlayer; }

std::string DataFilePath(std::string_view dataDir, std::string_view name)
{
    std::string path(dataDir);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

void LoadMusic(SoundSystem &sound, GameMusic &music, const std::string &path)
{
    LoadMusic(sound, music, XmMusicPlayer(), path);
}

void LoadMusic(SoundSystem &sound, GameMusic &music, const MusicPlayer &player, const std::string &path)
{
    if (!HasMixer(sound))
        return;
    // The load writes into the record without the mutex; once it plays, the streaming thread
    // reads it in every block.
    if (music.module.playing) {
        sound.refusals.push_back(path + ": music is already playing");
        return;
    }
    FileSource file;
    if (!file.Open(path.c_str())) {
        sound.refusals.push_back(path + ": cannot be opened");
        return;
    }
    // A refused module is never attached: its orders and patterns are gone.
    std::string reason;
    if (!player.load(file, music.module, reason)) {
        sound.refusals.push_back(path + ": " + reason);
        return;
    }
    {
        std::lock_guard lock(sound.mutex);
        player.attach(*sound.mixer, music.module); // the one module of the game lands in slot 0
    }
    SetMusicVolume(sound, music, player, music.volume);
}

void SetMusicVolume(SoundSystem &sound, GameMusic &music, int32_t volume)
{
    SetMusicVolume(sound, music, XmMusicPlayer(), volume);
}

void SetMusicVolume(SoundSystem &sound, GameMusic &music, const MusicPlayer &player, int32_t volume)
{
    if (!sound.initialised)
        return;
    volume = std::clamp(volume, 0, 64);
    // No mutex: the module's global volume is one atomic word.
    if (sound.mixer)
        player.setVolume(music.module, volume);
    music.volume = volume;
}

void GetMusicPosition(SoundSystem &sound, const GameMusic &music, int32_t &position, int32_t &row)
{
    GetMusicPosition(sound, music, XmMusicPlayer(), position, row);
}

void GetMusicPosition(
    SoundSystem &sound, const GameMusic &music, const MusicPlayer &player, int32_t &position, int32_t &row)
{
    position = -1;
    row = -1;
    if (!HasMixer(sound))
        return;
    int32_t pattern = -1;
    std::lock_guard lock(sound.mutex);
    player.getPosition(music.module, position, pattern, row);
}

std::unique_ptr<SfxBank> LoadSoundEffects(SoundSystem &sound, const std::string &path)
{
    if (!sound.initialised)
        return nullptr;
    std::string reason;
    std::unique_ptr<SfxBank> bank = ReadSfxBank(path, reason);
    if (!bank) {
        sound.refusals.push_back(reason);
        return nullptr;
    }
    const std::string refused = DescribeRefusedEffects(*bank);
    if (!refused.empty())
        sound.refusals.push_back(path + ": " + refused);
    return bank;
}

int32_t PlaySoundEffect(SoundSystem &sound, const SfxBank *bank, int32_t index, uint16_t pan, int16_t volume)
{
    if (!sound.initialised)
        return -1;
    if (!bank)
        return 0;
    SampleRecord record;
    if (!sound.mixer || !bank->Effect(index, record))
        return -1;
    // PlaySample copies the record into a free voice and publishes it without the mutex.
    return sound.mixer->PlaySample(&record, pan, volume);
}

void StopSoundEffects(SoundSystem &sound, const SfxBank *bank)
{
    if (!sound.initialised || !bank || !sound.mixer || !sound.thread.joinable())
        return;
    const uint8_t *begin = bank->bytes.get();
    std::lock_guard lock(sound.mutex);
    sound.mixer->StopVoicesIn(begin, begin + bank->size);
}

void FreeSoundEffects(SoundSystem &sound, std::unique_ptr<SfxBank> &bank)
{
    if (!sound.initialised || !bank)
        return;
    // Voices play from the bank's memory. Freed before SoundStop, any voice still playing from it
    // is silenced first, under the mutex so that no block is mixing it meanwhile.
    if (sound.mixer && sound.thread.joinable()) {
        const uint8_t *begin = bank->bytes.get();
        std::lock_guard lock(sound.mutex);
        sound.mixer->StopVoicesIn(begin, begin + bank->size);
    }
    bank.reset();
}

} // namespace tarn
