// ice_description_test.cpp -- descriptions read back as written, and lines that are not one
// refused with a reason
#include "net/ice/ice_description.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// The sample uses each of the four candidate types, '+' and '/' in the credentials, and values at
// the edges: a 32-character foundation, priority 1, and ports 1 and 65535.
IceDescription Sample()
{
    IceDescription description;
    description.ufrag = "Ab3+";
    description.password = "yH9/viz6BwZt2Jr4QtHe4s";
    description.candidates = {
        { "1", 2130706431, "192.168.1.20", 50123, IceCandidateType::Host },
        { "2", 1694498815, "203.0.113.7", 61002, IceCandidateType::ServerReflexive },
        { "prflx9", 1862270975, "10.0.0.1", 1, IceCandidateType::PeerReflexive },
        { std::string(32, 'f'), 1, "127.0.0.1", 65535, IceCandidateType::Relayed },
    };
    return description;
}

TEST(IceDescription, ReadsBackAsWritten)
{
    // Every field is filled to the width that the refusal cases show as the top. That means a
    // 32-character fragment, a 64-character password, kMaxIceCandidates candidates, priority
    // 2147483647 and 32-character foundations. Even then the formatted line must fit in
    // kMaxIceDescription.
    IceDescription longest;
    longest.ufrag = std::string(32, 'u');
    longest.password = std::string(64, 'p');
    for (size_t i = 0; i < kMaxIceCandidates; ++i)
        longest.candidates.push_back(
            { std::string(32, '/'), 2147483647, "223.255.255.255", 65535, IceCandidateType::ServerReflexive });
    // With no candidates at all, a line of just the two credentials must still read back.
    IceDescription bare = Sample();
    bare.candidates.clear();
    for (const IceDescription &written : { Sample(), longest, bare }) {
        const std::string line = FormatIceDescription(written);
        EXPECT_LE(line.size(), kMaxIceDescription);
        IceDescription read;
        std::string error;
        ASSERT_TRUE(ParseIceDescription(line, read, error)) << line << ": " << error;
        // The round trip compares whole descriptions, so every field of every candidate, including
        // its type, must survive formatting and parsing.
        EXPECT_EQ(read, written) << line;
    }
    IceDescription two = Sample();
    two.candidates.resize(2);
    // The credentials and candidates are separated by single spaces. Each candidate's fields are
    // separated by commas in the order foundation, priority, address, port, type, and the types
    // are written as "host" and "srflx".
    EXPECT_EQ(FormatIceDescription(two),
        "Ab3+ yH9/viz6BwZt2Jr4QtHe4s 1,2130706431,192.168.1.20,50123,host 2,1694498815,203.0.113.7,61002,srflx");
}

TEST(IceDescription, LinesThatAreNotADescriptionAreRefused)
{
    const std::string credentials = "Ab3+ yH9/viz6BwZt2Jr4QtHe4s";
    const std::string good = "1,100,192.168.1.20,50123,host";
    std::string tooMany = credentials;
    // The loop runs kMaxIceCandidates + 1 times, giving one good candidate more than the limit.
    for (size_t i = 0; i <= kMaxIceCandidates; ++i)
        tooMany += " " + good;
    const std::string refused[] = {
        "",
        "Ab3+",
        "Ab3 yH9/viz6BwZt2Jr4QtHe4s", // a user fragment too short
        std::string(33, 'u') + " yH9/viz6BwZt2Jr4QtHe4s",
        "Ab3+ yH0/mcq8ZpLx9Rt2VwKe4", // a password too short
        "Ab3+ " + std::string(65, 'p'),
        "Ab3- yH9/viz6BwZt2Jr4QtHe4s", // not ICE's characters
        credentials + " ",
        credentials + "  " + good,
        " " + credentials,
        credentials + "\t" + good,
        credentials + " " + good + "\n",
        std::string("Ab3+ yH0/mcq8Zp\0x9Rt2VwKe4s", 27),
        credentials + " 1,100,192.168.1.20,50123,host\xff",
        tooMany,
        credentials + " " + std::string(kMaxIceDescription, 'x'),
        credentials + " 1,100,192.168.1.20,50123", // four fields
        credentials + " 1,100,192.168.1.20,50123,host,udp",
        credentials + " ,100,192.168.1.20,50123,host",
        credentials + " " + std::string(33, 'f') + ",100,192.168.1.20,50123,host",
        credentials + " f-1,100,192.168.1.20,50123,host",
        credentials + " 1,0,192.168.1.20,50123,host",
        credentials + " 1,2147483648,192.168.1.20,50123,host",
        credentials + " 1,0100,192.168.1.20,50123,host",
        credentials + " 1,-1,192.168.1.20,50123,host",
        credentials + " 1,100,192.168.1.20,0,host",
        credentials + " 1,100,192.168.1.20,65536,host",
        credentials + " 1,100,192.168.1.20,080,host",
        credentials + " 1,100,192.168.1.20,,host",
        credentials + " 1,100,192.168.1,50123,host",
        credentials + " 1,100,192.168.1.20.5,50123,host",
        credentials + " 1,100,192.168.1.256,50123,host",
        credentials + " 1,100,192.168.01.20,50123,host",
        credentials + " 1,100,192.168..20,50123,host",
        credentials + " 1,100,0.0.0.0,50123,host",
        credentials + " 1,100,255.255.255.255,50123,host",
        credentials + " 1,100,224.0.0.1,50123,host", // multicast
        credentials + " 1,100,::1,50123,host",
        credentials + " 1,100,example.org,50123,host",
        credentials + " 1,100,192.168.1.20,50123,tcp",
        credentials + " 1,100,192.168.1.20,50123,HOST",
    };
    for (const std::string &line : refused) {
        // Parsing goes into a copy of Sample, which is then used to check that nothing was
        // overwritten.
        IceDescription description = Sample();
        std::string error;
        EXPECT_FALSE(ParseIceDescription(line, description, error)) << line;
        EXPECT_EQ(error.rfind("the ICE description ", 0), 0u) << error;
        // Every refusal starts with the same prefix and stays on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A refused line must leave the output as it was, so the parser may not fill it as it
        // goes.
        EXPECT_EQ(description, Sample()) << "a refused line changed the description: " << line;
    }
}

// CheckIceDescription applies the parser's rules to a description built in memory.
TEST(IceDescription, TheProgramsOwnDescriptionsAreCheckedAlike)
{
    std::string error;
    EXPECT_TRUE(CheckIceDescription(Sample(), error)) << error;
    IceDescription description = Sample();
    description.candidates[1].address = "fe80::1";
    EXPECT_FALSE(CheckIceDescription(description, error));
    // Candidates are counted from 1 in the message, so candidates[1] is reported as "candidate 2".
    EXPECT_EQ(error, "the ICE description has an address in candidate 2 that is not a machine's IPv4 address");
    description = Sample();
    // The list is padded with copies of the first candidate until it is one past the limit.
    description.candidates.resize(kMaxIceCandidates + 1, description.candidates[0]);
    EXPECT_FALSE(CheckIceDescription(description, error));
    description = Sample();
    // A zero priority is refused here just as "1,0,..." is refused in text.
    description.candidates[3].priority = 0;
    EXPECT_FALSE(CheckIceDescription(description, error));
}

} // namespace
} // namespace tarn
