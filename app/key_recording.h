// key_recording.h -- recording the key states the game reads, and playing them back
#pragma once

#include "game/key_input.h"
#include "platform/keyboard.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarn {

// A recording is a text file: the line "tarnholme keys 1", then one line per Poll the game made,
// listing the scan codes that were down as decimal numbers ("-" when none).

// Passes every call to its source and writes the snapshot of each Poll to a file.
class KeyRecorder final : public KeyInput {
public:
    ~KeyRecorder() override;
    // Opens the file for writing; false with `error` set when it cannot be.
    bool Create(const std::string &path, std::string &error);
    // The keys to record: the keyboard device or a replay.
    void Attach(KeyInput &keys) { source = &keys; }

    int Open() override { return source->Open(); }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return source->IsKeyDown(code); }

private:
    KeyInput *source = nullptr;
    std::FILE *file = nullptr;
};

// Plays a recording back, one snapshot per Poll, whatever the keyboard does. After the last
// snapshot Escape reads as down, so a replay always comes to an end.
class KeyReplay final : public KeyInput {
public:
    // Reads a recording; false with `error` naming the line when it is malformed.
    bool Load(const std::string &path, std::string &error);

    int Open() override { return 1; }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return (current[code & 255] & 0x80) ? 1 : 0; }

private:
    std::vector<KeyStates> snapshots;
    size_t next = 0;
    KeyStates current {};
};

} // namespace tarn
