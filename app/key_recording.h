// key_recording.h -- recording the key states the game reads, and playing them back
#pragma once

#include "formats/key_recording_format.h"
#include "game/key_input.h"
#include "platform/keyboard.h"
#include "platform/output_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarn {

// The file holds one line per Poll (formats/key_recording_format.h).

// Passes every call to its source and writes the snapshot of each Poll to a file.
class KeyRecorder final : public KeyInput {
public:
    // Opens the file for writing; false with `error` set when it cannot be. `match`, when given,
    // is written after the header.
    bool Create(const std::string &path, std::string &error, const RecordedMatch *match = nullptr);
    // Closes the file; false with `error` (the file and the reason) when any line was lost.
    bool Finish(std::string &error);
    // The keys to record: the keyboard device or a replay.
    void Attach(KeyInput &keys) { source = &keys; }

    int Open() override { return source->Open(); }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return source->IsKeyDown(code); }

private:
    KeyInput *source = nullptr;
    OutputFile file;
};

// Plays a recording back, one snapshot per Poll, whatever the keyboard does. After the last
// snapshot Escape reads as down, so a replay always comes to an end.
class KeyReplay final : public KeyInput {
public:
    // Reads a recording; false with `error` naming the line when it is malformed.
    bool Load(const std::string &path, std::string &error);
    // The match's settings when the recording names them (see RecordedMatch).
    bool hasMatch = false;
    RecordedMatch match;

    int Open() override { return 1; }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return (current[code & 255] & 0x80) ? 1 : 0; }

private:
    std::vector<KeyStates> snapshots;
    size_t next = 0;
    KeyStates current {};
};

// A replay with the player's Escape laid over it: the demo plays by itself, and Escape on the
// keyboard (or a pad's Start, which reads as Escape) still ends it early.
class ReplayWithEscape final : public KeyInput {
public:
    ReplayWithEscape(KeyInput &replay, KeyInput &keyboard)
        : replay(replay)
        , keyboard(keyboard)
    {
    }

    int Open() override
    {
        keyboard.Open();
        return replay.Open();
    }
    int Poll() override
    {
        keyboard.Poll();
        return replay.Poll();
    }
    int IsKeyDown(uint32_t code) const override
    {
        return replay.IsKeyDown(code) || ((code & 255) == kDikEscape && keyboard.IsKeyDown(code)) ? 1 : 0;
    }

private:
    KeyInput &replay;
    KeyInput &keyboard;
};

// The keyboard of attract mode: any key ends it, so every key reads as Escape.
class AnyKeyEndsAttract final : public KeyInput {
public:
    explicit AnyKeyEndsAttract(KeyInput &keyboard)
        : keyboard(keyboard)
    {
    }
    int Open() override { return keyboard.Open(); }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return (code & 255) == kDikEscape && anyDown ? 1 : 0; }

private:
    KeyInput &keyboard;
    bool anyDown = false;
};

} // namespace tarn
