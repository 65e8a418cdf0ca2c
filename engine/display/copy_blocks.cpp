// copy_blocks.cpp -- the processor copy of a frame in 8-byte blocks
#include "engine/display/copy_blocks.h"

#include "platform/attributes.h"

#include <cstddef>
#include <cstring>

namespace tarn {

namespace {

// One run of `blocks` 8-byte blocks, each moved as one 64-bit load and store: the block is the
// unit the callers count in, so no tail of odd bytes needs handling. memcpy makes the load safe at
// any alignment, and with the two pointers known not to alias the compiler is free to widen the
// loop to vector moves or turn it into a library copy.
TARN_ALWAYS_INLINE void CopyRun(const uint8_t *TARN_RESTRICT source, uint8_t *TARN_RESTRICT dest, size_t blocks)
{
    for (size_t i = 0; i < blocks; ++i) {
        uint64_t block;
        std::memcpy(&block, source + 8 * i, 8);
        std::memcpy(dest + 8 * i, &block, 8);
    }
}

} // namespace

void CopyBlocks8(
    int32_t sourceSkip, int32_t destSkip, uint32_t blocks, uint32_t rows, const uint8_t *source, uint8_t *dest)
{
    if (blocks == 0 || rows == 0)
        return;
    // Rows with no gap between them on either side are one long run (a tightly packed frame).
    if (sourceSkip == 0 && destSkip == 0) {
        CopyRun(source, dest, static_cast<size_t>(blocks) * rows);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(blocks) * 8;
    for (uint32_t row = 0;;) {
        CopyRun(source, dest, blocks);
        if (++row == rows)
            return;
        // Advanced only between rows, so neither pointer ever points past its last row.
        source += static_cast<ptrdiff_t>(rowBytes) + sourceSkip;
        dest += static_cast<ptrdiff_t>(rowBytes) + destSkip;
    }
}

} // namespace tarn
