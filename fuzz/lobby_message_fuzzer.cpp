// lobby_message_fuzzer.cpp -- the lobby's lines and typed room codes read from arbitrary bytes:
// whatever a room entry, the quick-match slot or a room's subject holds was written by anyone
#include "net/lobby/lobby_message.h"
#include "net/lobby/room_code.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::LobbyMessage message;
    std::string error;
    if (tarn::ParseLobbyMessage(data, size, message, error)) {
        // What is read is written back the same, so nothing the reader takes can be misquoted.
        const std::string line = tarn::FormatLobbyMessage(message);
        if (line != std::string_view(reinterpret_cast<const char *>(data), size))
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    tarn::RoomCode code;
    if (tarn::ParseRoomCode(std::string_view(reinterpret_cast<const char *>(data), size), code, error)
        && !tarn::IsRoomPublicPart(code.publicPart))
        __builtin_trap();
    return 0;
}
