// key_recording.cpp -- the key recording file: written per Poll, read back per Poll
#include "app/key_recording.h"

#include "formats/key_recording_format.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tarn {

// The header goes first and the match line, when given, right after it, because Load accepts only
// that header on the first line and looks for the match line only on the second.
bool KeyRecorder::Create(const std::string &path, std::string &error, const RecordedMatch *match)
{
    const std::string header
        = std::string(kKeyRecordingHeader) + "\n" + (match ? FormatRecordedMatch(*match) + "\n" : std::string());
    if (!file.Create(path) || !file.Write(header.data(), header.size())) {
        error = file.Error();
        return false;
    }
    return true;
}

int KeyRecorder::Poll()
{
    // The source is polled before anything is read, so the line written holds the states of this
    // Poll. With no open file, either because Create failed or was never called or because Finish
    // closed it, Poll only passes through.
    const int result = source->Poll();
    if (!file.IsOpen())
        return result;
    KeyStates states {};
    for (uint32_t code = 0; code < 256; ++code)
        states[code] = source->IsKeyDown(code) ? 0x80 : 0;
    KeyRecordingLine line = FormatKeyRecordingLine(states);
    // The newline goes just past the formatted text and is written together with it, as length + 1
    // bytes.
    line.text[line.length] = '\n';
    // Each line reaches the file as it is made, so a recording cut short by a crash keeps what
    // was played; a failed write is kept and reported by Finish.
    file.Write(line.text, line.length + 1);
    file.Flush();
    return result;
}

bool KeyRecorder::Finish(std::string &error)
{
    // A recorder that opened nothing and holds no error has nothing to report. A file that holds
    // an error still goes to Close, whose result decides.
    if (!file.IsOpen() && file.Error().empty())
        return true;
    const bool ok = file.Close();
    error = ok ? std::string() : file.Error();
    return ok;
}

bool KeyReplay::Load(const std::string &path, std::string &error)
{
    // errno is cleared so that a zero after a failed open means the system gave no reason, and the
    // fallback text is used.
    errno = 0;
    std::ifstream in(path);
    std::string line;
    if (!in) {
        error = "cannot read key recording '" + path + "': " + (errno ? std::strerror(errno) : "cannot be opened");
        return false;
    }
    if (!std::getline(in, line) || line != kKeyRecordingHeader) {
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
        // Past the last snapshot every key is up except Escape.
        current.fill(0);
        current[kDikEscape] = 0x80;
    }
    return 1;
}

int AnyKeyEndsAttract::Poll()
{
    const int result = keyboard.Poll();
    // anyDown is recomputed on each Poll, and the scan stops at the first key found down.
    anyDown = false;
    for (uint32_t code = 0; code < 256 && !anyDown; ++code)
        anyDown = keyboard.IsKeyDown(code) != 0;
    return result;
}

} // namespace tarn
