// sfx_bank.cpp -- reading the sound-effect bank and checking each effect before it is played
#include "engine/music/sfx_bank.h"

#include "formats/little_endian.h"
#include "platform/input_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace tarn {
uint32_t SfxBank::TableEntries() const
{
    if (!bytes || size < 4)
        return 0;
    return std::min(LoadU32Le(bytes.get()), size) / 4;
}

bool SfxBank::Effect(int32_t index, SampleRecord &record, const char **reason) const
{
    auto refuse = [&](const char *why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Every sum below is taken in 64 bits: a 32-bit offset plus a length must not wrap back into
    // the block.
    if (index < 0 || uint32_t(index) >= TableEntries())
        return refuse("effect number outside the offset table");
    const uint64_t at = LoadU32Le(bytes.get() + 4 * size_t(index));
    if (at + kSfxHeaderBytes > size)
        return refuse("record header beyond the end of the file");
    const uint8_t *header = bytes.get() + at;
    const uint32_t length = LoadU32Le(header + kSfxLengthField);
    const uint32_t loopStart = LoadU32Le(header + kSfxLoopStartField);
    const uint32_t loopLength = LoadU32Le(header + kSfxLoopLengthField);
    const uint32_t rate = LoadU32Le(header + kSfxRateField);
    const uint32_t format = LoadU32Le(header + kSfxFormatField);
    if (at + kSfxHeaderBytes + length > size)
        return refuse("sample data beyond the end of the file");
    if ((format & (LOOP_FORWARD | LOOP_PINGPONG)) && uint64_t(loopStart) + loopLength > length)
        return refuse("loop outside the sample data");
    // A rate of 0 never advances the voice: it would hold a voice for ever.
    if (rate == 0)
        return refuse("sample rate 0");

    record.length = length;
    record.loopStart = loopStart;
    record.loopLength = loopLength;
    record.rate = rate;
    record.format = format;
    record.data = header + kSfxHeaderBytes;
    return true;
}

std::unique_ptr<SfxBank> SfxBankFromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return nullptr;
    std::unique_ptr<SfxBank> bank(new (std::nothrow) SfxBank);
    if (!bank)
        return nullptr;
    // One byte more than asked, so that an empty file still has a block of its own.
    bank->bytes.reset(new (std::nothrow) uint8_t[bytes.size() + 1]());
    if (!bank->bytes)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(bank->bytes.get(), bytes.data(), bytes.size());
    bank->size = static_cast<uint32_t>(bytes.size());
    return bank;
}

std::unique_ptr<SfxBank> ReadSfxBank(const std::string &path, std::string &reason)
{
    InputFile file;
    if (!file.Open(path.c_str())) {
        reason = path + ": cannot be opened";
        return nullptr;
    }
    if (file.Size() == InputFile::kUnknownSize) {
        reason = path + ": cannot be read";
        return nullptr;
    }
    const uint64_t length = file.Size();
    if (length > std::numeric_limits<uint32_t>::max()) {
        reason = path + ": larger than 4 GiB";
        return nullptr;
    }
    std::unique_ptr<SfxBank> bank(new (std::nothrow) SfxBank);
    if (bank)
        bank->bytes.reset(new (std::nothrow) uint8_t[size_t(length) + 1]());
    if (!bank || !bank->bytes) {
        reason = path + ": no memory for " + std::to_string(length) + " bytes";
        return nullptr;
    }
    bank->size = static_cast<uint32_t>(length);
    // A short read would leave some of the bank made up: the file is refused instead.
    if (file.Read(bank->bytes.get(), bank->size) != bank->size) {
        reason = path + ": cannot be read";
        return nullptr;
    }
    return bank;
}

std::string DescribeRefusedEffects(const SfxBank &bank)
{
    const uint32_t entries = bank.TableEntries();
    if (entries == 0)
        return "no effects: the offset table is empty";
    uint32_t refused = 0;
    std::string first;
    for (uint32_t i = 0; i < entries; ++i) {
        SampleRecord record;
        const char *why = nullptr;
        if (bank.Effect(int32_t(i), record, &why))
            continue;
        if (refused++ == 0)
            first = "effect " + std::to_string(i) + ": " + why;
    }
    if (refused == 0)
        return {};
    return std::to_string(refused) + " of " + std::to_string(entries) + " effects refused, first " + first;
}

} // namespace tarn
