// sound_calls.h -- the game's sound calls: music load, volume and position, and the sound-effect
// bank with its effects
#pragma once

#include "engine/io/byte_source.h"
#include "engine/music/sfx_bank.h"
#include "engine/sound/sound_system.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {

// The music player the calls drive: the XM loader's and player's entry points, gathered so that
// the calls can be built and tested without them. Every entry must be set.
struct MusicPlayer {
    // Reads a module from `source`, positioned at its first byte, into `module`; false with
    // `reason` set (and the module left empty) when the file is refused.
    bool (*load)(Mixer &mixer, ByteSource &source, XmModule &module, std::string &reason);
    // Starts a loaded module in the first free player slot; the slot, or -1.
    int32_t (*attach)(Mixer &mixer, XmModule &module);
    // Writes the song position, pattern number and row of the module in `slot`; writes nothing
    // when the slot is empty. Called with the sound mutex held.
    void (*getPosition)(Mixer &mixer, int32_t slot, int32_t &position, int32_t &pattern, int32_t &row);
    // Stores volume 0..64 as the global volume of the module in `slot`, if there is one.
    void (*setVolume)(Mixer &mixer, int32_t slot, int32_t volume);
};

// The XM player of this program.
const MusicPlayer &XmMusicPlayer();

// `name` inside the data folder `dataDir` (the name alone when the folder is empty).
std::string DataFilePath(std::string_view dataDir, std::string_view name);

// Every call does nothing (and gives its "no sound" result) while `sound.initialised` is 0.
// Game thread only. Refused files add a line to `sound.refusals`.

// Loads the module at `path` into `sound.music` and starts it in mixer slot 0 at the last music
// volume set. Nothing happens when the file cannot be opened or is refused, or while a module is
// already playing (the load would write into the record the streaming thread is playing).
void LoadMusic(SoundSystem &sound, const std::string &path);
void LoadMusic(SoundSystem &sound, const MusicPlayer &player, const std::string &path);
// Sets the music's global volume, clamped to 0..64; remembered for a module loaded later.
void SetMusicVolume(SoundSystem &sound, int32_t volume);
void SetMusicVolume(SoundSystem &sound, const MusicPlayer &player, int32_t volume);
// The music's song position and next row; -1 and -1 without sound or without music.
void GetMusicPosition(SoundSystem &sound, int32_t &position, int32_t &row);
void GetMusicPosition(SoundSystem &sound, const MusicPlayer &player, int32_t &position, int32_t &row);

// Reads the effect bank at `path`; null without sound or when the file cannot be opened, read or
// held. Effects the bank would refuse to play are reported once, here.
std::unique_ptr<SfxBank> LoadSoundEffects(SoundSystem &sound, const std::string &path);
// Starts effect `index` of `bank` on the lowest free voice: the voice 0..31; -1 without sound,
// when every voice is busy or when the bank refuses the effect; 0 (and nothing played) for a null
// bank. Pan 0..256 (128 the centre) or 0xFFFF for surround, volume 0..64. Does not take the mutex.
int32_t PlaySoundEffect(SoundSystem &sound, const SfxBank *bank, int32_t index, uint16_t pan, int16_t volume);
// Releases the bank; voices play from its memory, so only after SoundStop. A null bank is ignored.
void FreeSoundEffects(SoundSystem &sound, std::unique_ptr<SfxBank> &bank);

} // namespace tarn
