// byte_reader_test.cpp -- the buffered byte reader over file and memory sources
#include "engine/image/byte_reader.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace tarn {
namespace {

using test::Bytes;

// The same bytes as a file and in memory: the reader must see no difference.
struct Sources {
    explicit Sources(const Bytes &bytes)
        : memory(bytes.data(), bytes.size())
    {
        path = std::string(TARN_BINARY_DIR) + "/byte_reader_test.bin";
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        EXPECT_TRUE(file.Open(path.c_str()));
    }
    ~Sources() { std::remove(path.c_str()); }

    std::string path;
    FileSource file;
    MemorySource memory;
};

TEST(ByteReader, ReadsAcrossRefillsAndGivesZerosPastTheEnd)
{
    const Bytes bytes = test::NoiseBytes(2500, 256, 1);
    Sources sources(bytes);
    for (ByteSource *source :
        { static_cast<ByteSource *>(&sources.file), static_cast<ByteSource *>(&sources.memory) }) {
        ByteReader reader;
        reader.Attach(*source);
        for (size_t i = 0; i < 1030; ++i)
            ASSERT_EQ(reader.ReadByte(), bytes[i]) << i;
        // The source is read in 1024-byte pieces, as the position shows.
        EXPECT_EQ(source->Position(), 2048u);
        EXPECT_EQ(reader.ReadU16Le(), bytes[1030] | bytes[1031] << 8);
        reader.SkipBytes(1000); // across the next refill
        EXPECT_EQ(reader.ReadByte(), bytes[2032]);
        Bytes tail(500, 0xEE);
        reader.ReadBytes(tail.data(), tail.size()); // 467 bytes left, the rest zeros
        EXPECT_TRUE(std::equal(bytes.begin() + 2033, bytes.end(), tail.begin()));
        EXPECT_EQ(tail[467], 0);
        EXPECT_EQ(tail[499], 0);
        EXPECT_EQ(reader.ReadByte(), 0);
        reader.SkipBytes(5000);
        EXPECT_FALSE(reader.Fill());
        EXPECT_EQ(source->Position(), bytes.size());
    }
}

// The moves the module loader makes, the same over a file and over memory: a skip within the
// bytes, a skip past the end refused, and the bytes left.
TEST(ByteSource, SkipsAndRemainingAgreeForFilesAndMemory)
{
    const Bytes bytes = test::NoiseBytes(300, 256, 2);
    Sources sources(bytes);
    for (ByteSource *source :
        { static_cast<ByteSource *>(&sources.file), static_cast<ByteSource *>(&sources.memory) }) {
        EXPECT_EQ(source->Remaining(), 300u);
        EXPECT_TRUE(source->Skip(0));
        EXPECT_TRUE(source->Skip(100));
        EXPECT_EQ(source->Position(), 100u);
        EXPECT_EQ(source->Remaining(), 200u);
        uint8_t byte = 0;
        ASSERT_EQ(source->Read(&byte, 1), 1u);
        EXPECT_EQ(byte, bytes[100]);
        source->MoveBack(51);
        EXPECT_EQ(source->Position(), 50u);
        EXPECT_TRUE(source->Skip(250));
        EXPECT_EQ(source->Remaining(), 0u);
        EXPECT_FALSE(source->Skip(1));
        EXPECT_EQ(source->Read(&byte, 1), 0u);
    }
}

TEST(ByteReader, AttachDropsWhatWasBuffered)
{
    const Bytes bytes = { 1, 2, 3, 4, 5, 6 };
    MemorySource source(bytes.data(), bytes.size());
    ByteReader reader;
    reader.Attach(source);
    EXPECT_EQ(reader.ReadByte(), 1);
    source.MoveBack(source.Position() - 3);
    reader.Attach(source);
    EXPECT_EQ(reader.ReadByte(), 4);
}

} // namespace
} // namespace tarn
