// packet_fuzzer.cpp -- online play's packet decoder on arbitrary bytes, and a session fed with them
#include "game/match_frame.h"
#include "net/fighter_buttons.h"
#include "net/memory_transport.h"
#include "net/packet.h"
#include "net/rollback_session.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The rules without banks: nothing is drawn, fighters never touch.
class QuietRules final : public tarn::FrameRules, private tarn::MatchActions {
public:
    bool Step(tarn::MatchState &match, const uint8_t buttons[2], bool) override
    {
        keys.buttons[0] = buttons[0];
        keys.buttons[1] = buttons[1];
        return tarn::StepMatch(match.fight, keys, *this);
    }

private:
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const tarn::GameState &) override { return false; }
    tarn::ButtonsKeyInput keys;
};

} // namespace

// The bytes are one packet for the decoder alone, and also, cut at every 0xFF byte, a stream of
// packets arriving at a session between its frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::Packet packet;
    tarn::DecodePacket(data, size, packet);

    tarn::MemoryLink link;
    QuietRules rules;
    tarn::RollbackSession session({ 0, 1, 10, 5000 }, link[0], rules);
    size_t start = 0;
    uint64_t nowMs = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0xff)
            continue;
        link[0].Inject(std::vector<uint8_t>(data + start, data + i));
        link.Tick();
        session.Frame(static_cast<uint8_t>(i & tarn::kButtonMask), nowMs += 33);
        start = i + 1;
    }
    return 0;
}
