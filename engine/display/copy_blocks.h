// copy_blocks.h -- the processor copy of a frame in 8-byte blocks
#pragma once

#include <cstdint>

namespace tarn {

// For each of `rows` rows, copies `blocks` 8-byte blocks from `source` to `dest`, advancing both by
// 8 per block; after each row adds `sourceSkip` to `source` and `destSkip` to `dest`.
// The two areas must not overlap. With 0 blocks or 0 rows nothing is copied.
void CopyBlocks8(
    int32_t sourceSkip, int32_t destSkip, uint32_t blocks, uint32_t rows, const uint8_t *source, uint8_t *dest);

} // namespace tarn
