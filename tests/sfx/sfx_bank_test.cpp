// sfx_bank_test.cpp -- the effect bank: which effects it hands to the mixer and which it refuses
#include "engine/music/sfx_bank.h"

#include "formats/byte_writer.h"
#include "formats/sfx_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace tarn {
namespace {

// Effect 0 keeps every default and no loop; effect 1 loops from byte 8 for 32 bytes, and 8 + 32 =
// 40 is its data size, so its loop ends exactly at its last byte; effect 2 is 16-bit and
// ping-pongs over all 16 bytes. The refusal cases below move effect 1's fields one step past these
// limits.
std::vector<SfxEffectSpec> ThreeEffects()
{
    std::vector<SfxEffectSpec> effects(3);
    effects[0].data.assign(10, 1);
    effects[1].data.assign(40, 2);
    effects[1].format = LOOP_FORWARD;
    effects[1].loopStart = 8;
    effects[1].loopLength = 32; // to the last byte
    effects[1].rate = 44100;
    effects[2].data.assign(16, 3);
    effects[2].format = SAMPLE_16BIT | LOOP_PINGPONG;
    effects[2].loopLength = 16;
    return effects;
}

// EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that returns
// a value; every caller expects a bank back, even for the malformed tables further down.
std::unique_ptr<SfxBank> Bank(const std::vector<uint8_t> &bytes)
{
    auto bank = SfxBankFromBytes(bytes);
    EXPECT_NE(bank, nullptr);
    return bank;
}

TEST(SfxBank, EffectsComeOutAsWrittenWithTheirDataInTheBlock)
{
    const std::vector<SfxEffectSpec> effects = ThreeEffects();
    const auto bank = Bank(WriteSfx(effects));
    EXPECT_EQ(bank->TableEntries(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SampleRecord record;
        ASSERT_TRUE(bank->Effect(i, record));
        EXPECT_EQ(record.length, effects[i].data.size());
        EXPECT_EQ(record.loopStart, effects[i].loopStart);
        EXPECT_EQ(record.loopLength, effects[i].loopLength);
        EXPECT_EQ(record.rate, effects[i].rate);
        EXPECT_EQ(record.format, effects[i].format);
        // The record points into the bank's own byte block, at the record's offset plus its
        // header, so the effect's data is expected inside that block and not elsewhere.
        EXPECT_EQ(record.data, bank->bytes.get() + SfxRecordOffset(effects, i) + kSfxHeaderBytes);
    }
}

// Each case spoils one record of a good bank; the effects it does not touch still play.
TEST(SfxBank, RecordsThatWouldLeaveTheBlockOrNeverEndAreRefused)
{
    const std::vector<SfxEffectSpec> effects = ThreeEffects();
    // Patches below are made at effect 1's record offset plus a field offset; offset 4 is the
    // table's second 4-byte entry, which locates effect 1's record.
    const size_t record1 = SfxRecordOffset(effects, 1);
    const size_t size = WriteSfx(effects).size();
    const struct {
        const char *name;
        size_t at;
        uint32_t value;
        const char *reason;
    } cases[] = {
        { "record beyond the file", 4, uint32_t(size), "record header beyond the end of the file" },
        { "header cut by the end", 4, uint32_t(size - kSfxHeaderBytes + 1), "record header beyond" },
        { "offset near 4 GiB", 4, 0xFFFFFFF0u, "record header beyond" },
        { "data one byte past the end", record1 + kSfxLengthField, 41 + 16 + 24, "sample data beyond" },
        { "length near 4 GiB", record1 + kSfxLengthField, 0xFFFFFFFFu, "sample data beyond" },
        { "loop past the data", record1 + kSfxLoopLengthField, 33, "loop outside the sample data" },
        { "loop start past the data", record1 + kSfxLoopStartField, 41, "loop outside" },
        { "loop sum wraps", record1 + kSfxLoopStartField, 0xFFFFFFFFu, "loop outside" },
        { "rate 0", record1 + kSfxRateField, 0, "sample rate 0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case, so that only one field is spoiled at a time.
        ByteWriter file { WriteSfx(effects) };
        file.PatchU32Le(c.at, c.value);
        const auto bank = Bank(file.bytes);
        SampleRecord record;
        const char *reason = nullptr;
        // On refusal Effect sets the reason; the case only checks that its text contains the
        // expected words.
        EXPECT_FALSE(bank->Effect(1, record, &reason));
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(bank->Effect(0, record));
        EXPECT_TRUE(bank->Effect(2, record));
        // The summary counts the refused effects and names the first of them, here always effect
        // 1.
        EXPECT_NE(DescribeRefusedEffects(*bank).find("1 of 3 effects refused, first effect 1: "), std::string::npos);
    }
}

TEST(SfxBank, LoopFieldsOfAnUnloopedEffectDoNotMatter)
{
    std::vector<SfxEffectSpec> effects = ThreeEffects();
    // On a looped effect these values would make the loop sum wrap and be refused; effect 0
    // carries no loop flag, so they are not checked.
    effects[0].loopStart = 1000;
    effects[0].loopLength = 0xFFFFFFFFu;
    const auto bank = Bank(WriteSfx(effects));
    SampleRecord record;
    EXPECT_TRUE(bank->Effect(0, record));
}

// The table's length is the first record's offset / 4; indexes outside it are refused however
// the bytes behind the table look.
TEST(SfxBank, IndexesOutsideTheTableAreRefused)
{
    const std::vector<uint8_t> bytes = WriteSfx(ThreeEffects());
    const auto bank = Bank(bytes);
    SampleRecord record;
    const char *reason = nullptr;
    // Three effects give three entries, so 3 is the first index past the end; negative indexes,
    // including INT32_MIN, get the same reason.
    for (const int32_t index : { -1, 3, 4, 1000, INT32_MAX, INT32_MIN }) {
        EXPECT_FALSE(bank->Effect(index, record, &reason)) << index;
        EXPECT_STREQ(reason, "effect number outside the offset table");
    }

    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } tables[] = {
        { "empty file", {} },
        { "shorter than one entry", { 4, 0, 0 } },
        { "first offset inside the first entry", { 2, 0, 0, 0, 0, 0, 0, 0 } },
        { "first offset far beyond the file", { 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0 } },
    };
    // Every one of these tables still yields a bank, but none of its effects plays; the last
    // table's 8 bytes hold two entries, which is what TableEntries reports for it.
    for (const auto &t : tables) {
        SCOPED_TRACE(t.name);
        const auto small = Bank(t.bytes);
        EXPECT_FALSE(small->Effect(0, record));
        EXPECT_FALSE(small->Effect(1, record));
    }
    // A first offset beyond the file counts only the entries that are inside it.
    EXPECT_EQ(Bank(tables[3].bytes)->TableEntries(), 2u);
    // An empty file is described as an empty table rather than as refused effects.
    EXPECT_EQ(DescribeRefusedEffects(*Bank(tables[0].bytes)), "no effects: the offset table is empty");
}

TEST(SfxBank, FilesAreReadWholeOrRefused)
{
    std::string reason;
    EXPECT_EQ(ReadSfxBank(::testing::TempDir() + "no_such_bank.dat", reason), nullptr);
    EXPECT_NE(reason.find("cannot be opened"), std::string::npos);
    // The path is the temporary folder itself, which ReadSfxBank must refuse as well.
    EXPECT_EQ(ReadSfxBank(::testing::TempDir(), reason), nullptr); // a folder opens but cannot be read

    const std::vector<uint8_t> bytes = WriteSfx(ThreeEffects());
    const std::string path = ::testing::TempDir() + "tarn_sfx_bank_read_test.dat";
    // The bank is written raw to a temporary file so that reading it back can be compared byte for
    // byte.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const auto bank = ReadSfxBank(path, reason);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->size, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), bank->bytes.get()));
    std::remove(path.c_str());
}

} // namespace
} // namespace tarn
