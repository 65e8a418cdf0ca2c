// match_record.h -- what an online match needs to be played again on one machine: the agreed
// start, every confirmed frame's buttons, and how it ended
#pragma once

#include "platform/output_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// The file is text:
//   tarnholme online recording 1
//   version 0.1.0
//   data 0123456789abcdef
//   start 60
//   rounds 3         only for a match with rounds: best of this many
//   F B1 B2          one line per confirmed frame F (from 0, in order): each fighter's buttons
//   end TEXT         how the match ended, for the reader's eyes
constexpr const char *kMatchRecordMagic = "tarnholme online recording 1";

class MatchRecordWriter {
public:
    // `rounds` 0 is the classic match (no rounds line).
    bool Create(const std::string &path, const std::string &version, uint64_t dataChecksum, uint32_t startFrame,
        int32_t rounds = 0);
    void Frame(uint32_t frame, const uint8_t buttons[2]);
    // Writes the end line and closes; false with `error` when anything was lost.
    bool Finish(const std::string &end, std::string &error);
    bool IsOpen() const { return file.IsOpen(); }
    const std::string &Error() const { return file.Error(); }

private:
    OutputFile file;
};

struct MatchRecord {
    std::string version;
    uint64_t dataChecksum = 0;
    uint32_t startFrame = 0;
    int32_t rounds = 0; // 0: the classic match
    std::vector<std::array<uint8_t, 2>> frames;
};

// True when the file at `path` begins as a match recording.
bool IsMatchRecord(const std::string &path);
// Reads a recording; false with `error` naming the line when it is malformed.
bool LoadMatchRecord(const std::string &path, MatchRecord &record, std::string &error);

} // namespace tarn
