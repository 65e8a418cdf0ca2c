// key_recording.cpp -- the key recording file: written per Poll, read back per Poll
#include "app/key_recording.h"

#include <charconv>
#include <fstream>

namespace tarn {

namespace {
constexpr const char *kHeader = "tarnholme keys 1";
} // namespace

KeyRecorder::~KeyRecorder()
{
    if (file)
        std::fclose(file);
}

bool KeyRecorder::Create(const std::string &path, std::string &error)
{
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write key recording '" + path + "'";
        return false;
    }
    std::fprintf(file, "%s\n", kHeader);
    return true;
}

int KeyRecorder::Poll()
{
    const int result = source->Poll();
    if (!file)
        return result;
    bool any = false;
    for (uint32_t code = 0; code < 256; ++code) {
        if (source->IsKeyDown(code)) {
            std::fprintf(file, any ? " %u" : "%u", code);
            any = true;
        }
    }
    std::fputs(any ? "\n" : "-\n", file);
    std::fflush(file);
    return result;
}

bool KeyReplay::Load(const std::string &path, std::string &error)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) {
        error = "'" + path + "' is not a tarnholme key recording";
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        KeyStates states {};
        if (line != "-") {
            const char *at = line.data();
            const char *end = line.data() + line.size();
            while (at < end) {
                unsigned code = 0;
                const auto [stop, ec] = std::from_chars(at, end, code);
                if (ec != std::errc() || code > 255 || (stop != end && *stop != ' ')) {
                    error = path + ": line " + std::to_string(number) + ": expected scan codes or '-'";
                    return false;
                }
                states[code] = 0x80;
                at = stop == end ? end : stop + 1;
            }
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

} // namespace tarn
