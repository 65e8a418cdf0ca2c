// match_record.cpp -- writing and reading online match recordings
#include "net/match_record.h"

#include "game/rounds.h"
#include "net/fighter_buttons.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tarn {

bool MatchRecordWriter::Create(
    const std::string &path, const std::string &version, uint64_t dataChecksum, uint32_t startFrame, int32_t rounds)
{
    if (!file.Create(path))
        return false;
    char header[180];
    // The checksum is written as 16 zero-padded hex digits, which LoadMatchRecord reads back with
    // std::hex.
    int length = std::snprintf(header, sizeof header, "%s\nversion %s\ndata %016" PRIx64 "\nstart %u\n",
        kMatchRecordMagic, version.c_str(), dataChecksum, startFrame);
    // With rounds 0 no line is written, and the loader then leaves MatchRecord::rounds at its 0.
    if (rounds != 0)
        length += std::snprintf(header + length, sizeof header - static_cast<size_t>(length), "rounds %d\n", rounds);
    // When file.Create fails, nothing is written and the file stays unopened.
    return file.Write(header, static_cast<size_t>(length));
}

void MatchRecordWriter::Frame(uint32_t frame, const uint8_t buttons[2])
{
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%u %u %u\n", frame, buttons[0], buttons[1]);
    // Write's result is not looked at here; any loss shows when Finish closes the file.
    file.Write(line, static_cast<size_t>(length));
}

bool MatchRecordWriter::Finish(const std::string &end, std::string &error)
{
    const std::string line = "end " + end + "\n";
    // The end line is written even after earlier writes failed; Close then reports the loss
    // through file.Error().
    file.Write(line.data(), line.size());
    if (!file.Close()) {
        error = file.Error();
        return false;
    }
    return true;
}

bool IsMatchRecord(const std::string &path)
{
    std::ifstream in(path);
    std::string first;
    return std::getline(in, first) && first == kMatchRecordMagic;
}

bool LoadMatchRecord(const std::string &path, MatchRecord &record, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read match recording '" + path + "'";
        return false;
    }
    std::string line;
    size_t number = 0;
    // The lambda returns false so each branch can `return fail(...)`; number is the 1-based line
    // being read.
    auto fail = [&](const char *why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string key;
        words >> key;
        // The first line is compared whole against the magic, not by its first word.
        if (number == 1) {
            if (line != kMatchRecordMagic)
                return fail("not a match recording");
        } else if (key == "version") {
            // A version line with no word after it leaves record.version as it was, with no error.
            words >> record.version;
        } else if (key == "data") {
            // This read is not checked, so a bad data line is not reported.
            words >> std::hex >> record.dataChecksum;
        } else if (key == "start") {
            if (!(words >> record.startFrame))
                return fail("bad start frame");
        } else if (key == "rounds") {
            // For example, "rounds 4" fails on being even and "rounds 0" on the lower bound.
            if (!(words >> record.rounds) || record.rounds < 1 || record.rounds > kMaxRounds || record.rounds % 2 == 0)
                return fail("bad rounds: expected an odd number from 1 to 9");
        } else if (key == "end") {
            // Lines after the end line are never read. A file with no end line still loads, with
            // whatever frames came before the file ended.
            break;
        } else {
            uint64_t frame = 0;
            unsigned b1 = 0, b2 = 0;
            // The line is parsed again from its start, because its first number was already taken
            // as key.
            std::istringstream numbers(line);
            // Frames must be numbered 0, 1, 2 and so on with no gap or repeat: after frames 0 and
            // 1, "3 0 0" fails. The buttons are checked against kButtonMask before they are
            // narrowed to uint8_t.
            if (!(numbers >> frame >> b1 >> b2) || frame != record.frames.size() || b1 > kButtonMask
                || b2 > kButtonMask)
                return fail("expected 'FRAME BUTTONS1 BUTTONS2' for the next frame");
            record.frames.push_back({ static_cast<uint8_t>(b1), static_cast<uint8_t>(b2) });
        }
    }
    // Only a file with no lines at all reaches here; a bad first line has already failed above.
    if (number == 0)
        return fail("empty file");
    return true;
}

} // namespace tarn
