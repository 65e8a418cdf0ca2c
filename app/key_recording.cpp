// key_recording.cpp -- the key recording file: written per Poll, read back per Poll
#include "app/key_recording.h"

#include "platform/key_recording_format.h"

#include <fstream>

namespace tarn {

KeyRecorder::~KeyRecorder()
{
    if (file)
        std::fclose(file);
}

bool KeyRecorder::Create(const std::string &path, std::string &error, const RecordedMatch *match)
{
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write key recording '" + path + "'";
        return false;
    }
    std::fprintf(file, "%s\n", kKeyRecordingHeader);
    if (match)
        std::fprintf(file, "%s\n", FormatRecordedMatch(*match).c_str());
    return true;
}

int KeyRecorder::Poll()
{
    const int result = source->Poll();
    if (!file)
        return result;
    KeyStates states {};
    for (uint32_t code = 0; code < 256; ++code)
        states[code] = source->IsKeyDown(code) ? 0x80 : 0;
    std::fprintf(file, "%s\n", FormatKeyRecordingLine(states).text);
    std::fflush(file);
    return result;
}

bool KeyReplay::Load(const std::string &path, std::string &error)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line != kKeyRecordingHeader) {
        error = "'" + path + "' is not a tarnholme key recording";
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        if (number == 2 && line.starts_with("match")) {
            if (!ParseRecordedMatch(line, match)) {
                error = path + ": line 2: expected 'match rounds R computer A B level L M seed S attract T'";
                return false;
            }
            hasMatch = true;
            continue;
        }
        KeyStates states;
        if (!ParseKeyRecordingLine(line, states)) {
            error = path + ": line " + std::to_string(number) + ": expected scan codes or '-'";
            return false;
        }
        snapshots.push_back(states);
    }
    return true;
}

int KeyReplay::Poll()
{
    if (next < snapshots.size()) {
        current = snapshots[next++];
    } else {
        current.fill(0);
        current[kDikEscape] = 0x80;
    }
    return 1;
}

int AnyKeyEndsAttract::Poll()
{
    const int result = keyboard.Poll();
    anyDown = false;
    for (uint32_t code = 0; code < 256 && !anyDown; ++code)
        anyDown = keyboard.IsKeyDown(code) != 0;
    return result;
}

} // namespace tarn
