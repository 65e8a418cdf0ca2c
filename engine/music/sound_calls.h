// sound_calls.h -- the game's sound calls: music load, volume and position, and the sound-effect
// bank with its effects
#pragma once

#include "engine/io/byte_source.h"
#include "engine/music/sfx_bank.h"
#include "engine/music/xm_module.h"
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
    bool (*load)(ByteSource &source, XmModule &module, std::string &reason);
    // Starts a loaded module in the first free slot of `mixer`; the slot, or -1.
    int32_t (*attach)(Mixer &mixer, XmModule &module);
    // Writes the song position, pattern number and row of `module`; writes nothing when it is in
    // no mixer slot. Called with the sound mutex held.
    void (*getPosition)(const XmModule &module, int32_t &position, int32_t &pattern, int32_t &row);
    // Stores volume 0..64 as the global volume of `module`, if it is in a mixer slot.
    void (*setVolume)(XmModule &module, int32_t volume);
};

// The game's music: its one module, attached to mixer slot 0 once loaded, and the volume it plays
// at. The streaming thread mixes the module: the record must outlive it (declare it before the
// SoundSystem, or stop the sound first).
struct GameMusic {
    XmModule module;
    int32_t volume = 64; // last music volume set, 0..64
};

// The XM player of this program.
const MusicPlayer &XmMusicPlayer();

// `name` inside the data folder `dataDir` (the name alone when the folder is empty).
std::string DataFilePath(std::string_view dataDir, std::string_view name);

// Every call does nothing (and gives its "no sound" result) while `sound.initialised` is 0.
// Game thread only. Refused files add a line to `sound.refusals`.

// Loads the module at `path` into `music.module` and starts it in mixer slot 0 at the last music
// volume set. Nothing happens when the file cannot be opened or is refused, or while a module is
// already playing (the load would write into the record the streaming thread is playing).
void LoadMusic(SoundSystem &sound, GameMusic &music, const std::string &path);
void LoadMusic(SoundSystem &sound, GameMusic &music, const MusicPlayer &player, const std::string &path);
// Sets the music's global volume, clamped to 0..64; remembered for a module loaded later.
void SetMusicVolume(SoundSystem &sound, GameMusic &music, int32_t volume);
void SetMusicVolume(SoundSystem &sound, GameMusic &music, const MusicPlayer &player, int32_t volume);
// The music's song position and next row; -1 and -1 without sound or without music.
void GetMusicPosition(SoundSystem &sound, const GameMusic &music, int32_t &position, int32_t &row);
void GetMusicPosition(
    SoundSystem &sound, const GameMusic &music, const MusicPlayer &player, int32_t &position, int32_t &row);

// Reads the effect bank at `path`; null without sound or when the file cannot be opened, read or
// held. Effects the bank would refuse to play are reported once, here.
std::unique_ptr<SfxBank> LoadSoundEffects(SoundSystem &sound, const std::string &path);
// Starts effect `index` of `bank` on the lowest free voice: the voice 0..31; -1 without sound,
// when every voice is busy or when the bank refuses the effect; 0 (and nothing played) for a null
// bank. Pan 0..256 (128 the centre) or 0xFFFF for surround, volume 0..64. Does not take the mutex.
int32_t PlaySoundEffect(SoundSystem &sound, const SfxBank *bank, int32_t index, uint16_t pan, int16_t volume);
// Silences every effect of `bank` still playing (a match held still is silent); takes the mutex.
// Nothing happens without sound, without the streaming thread or for a null bank.
void StopSoundEffects(SoundSystem &sound, const SfxBank *bank);
// Releases the bank; voices play from its memory, so only after SoundStop. A null bank is ignored.
void FreeSoundEffects(SoundSystem &sound, std::unique_ptr<SfxBank> &bank);

} // namespace tarn
