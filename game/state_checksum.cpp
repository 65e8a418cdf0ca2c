// state_checksum.cpp -- the match state folded into one FNV-1a hash
#include "game/state_checksum.h"

#include "formats/fnv_hash.h"

#include <initializer_list>

namespace tarn {

uint64_t GameStateChecksum(const GameState &state)
{
    // Each field is folded into the hash in turn from the FNV offset basis, so reordering, adding
    // or removing a field changes every checksum that runs compare.
    uint64_t hash = kFnvOffset;
    hash = Fnv1aU32(static_cast<uint32_t>(state.scrollX), hash);
    hash = Fnv1aU32(static_cast<uint32_t>(state.inputEnabled), hash);
    for (const Fighter &f : state.fighters) {
        for (int32_t field : { f.x, f.y, f.state, f.frameIndex, f.frame, f.jumpDirection, f.health })
            hash = Fnv1aU32(static_cast<uint32_t>(field), hash);
    }
    return hash;
}

} // namespace tarn
