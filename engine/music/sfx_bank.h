// sfx_bank.h -- the sound-effect bank: an offset table and effect records (24-byte header, then
// the sample data) in one block read from the file
#pragma once

#include "engine/sound/mixer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarn {

// An effect record's header; all numbers little-endian, offsets and lengths in bytes.
constexpr uint32_t kSfxLengthField = 0;
constexpr uint32_t kSfxLoopStartField = 4;
constexpr uint32_t kSfxLoopLengthField = 8;
constexpr uint32_t kSfxRateField = 12; // Hz
constexpr uint32_t kSfxFormatField = 16; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
constexpr uint32_t kSfxDataField = 20; // a data address; the file's value is never read
constexpr uint32_t kSfxHeaderBytes = 24;

// The whole file in one block. Entry i of the table at its start is the file offset of effect
// i's record; the table's length is not stored, but the first record begins right behind it.
struct SfxBank {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;

    // The number of table entries: the first entry's offset / 4, within the block.
    uint32_t TableEntries() const;
    // Effect `index` as the mixer's sample record, its data pointing into the block. False, with a
    // short reason, for an index outside the table and for a record that would make a voice read
    // outside the block or never end: header or data beyond the block, a loop outside the data,
    // a rate of 0.
    bool Effect(int32_t index, SampleRecord &record, const char **reason = nullptr) const;
};

// A bank holding a copy of `bytes`; null when the memory cannot be had, or for more than 4 GiB
// (the table's offsets cannot reach further).
std::unique_ptr<SfxBank> SfxBankFromBytes(std::span<const uint8_t> bytes);

// Reads a bank file whole; null with `reason` set when it cannot be opened, read or held.
std::unique_ptr<SfxBank> ReadSfxBank(const std::string &path, std::string &reason);

// A line on the effects a bank refuses ("effects 2 and 5 of 7 ..."), empty when all are playable.
std::string DescribeRefusedEffects(const SfxBank &bank);

} // namespace tarn
