// ice_link_pair.h -- two ICE links in one process, one controlling and one controlled, with the
// descriptions handed across by the test and every wait short
#pragma once

#include "net/ice/ice_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tarn::test {

inline constexpr uint32_t kGatherWaitMs = 5000;

// Starts `link` and waits until its candidates are known.
inline ::testing::AssertionResult Gather(IceLink &link, bool controlling, const IceServers &servers)
{
    link.UseOnlyLocalAddress("127.0.0.1");
    std::string error;
    if (!link.Start(controlling, servers, error))
        return ::testing::AssertionFailure() << "Start: " << error;
    for (uint32_t waited = 0; waited < kGatherWaitMs; waited += 50) {
        const ConnectProgress progress = link.AwaitGathering(50, error);
        if (progress == ConnectProgress::Done)
            return ::testing::AssertionSuccess();
        if (progress == ConnectProgress::Failed)
            return ::testing::AssertionFailure() << "AwaitGathering: " << error;
    }
    return ::testing::AssertionFailure() << "gathering did not end within " << kGatherWaitMs << " ms";
}

// Only the candidates the relay lent, so that no direct pair can be tried.
inline IceDescription OnlyRelayed(IceDescription description)
{
    std::erase_if(description.candidates,
        [](const IceCandidate &candidate) { return candidate.type != IceCandidateType::Relayed; });
    return description;
}

struct Outcome {
    ConnectProgress progress = ConnectProgress::Waiting;
    std::string error;
};

// Waits on both links in turn, as two machines would each on their own, until neither waits.
inline void ConnectBoth(IceLink &a, IceLink &b, uint32_t waitMs, Outcome &outA, Outcome &outB)
{
    while (outA.progress == ConnectProgress::Waiting || outB.progress == ConnectProgress::Waiting) {
        if (outA.progress == ConnectProgress::Waiting)
            outA.progress = a.AwaitConnection(waitMs, 10, outA.error);
        if (outB.progress == ConnectProgress::Waiting)
            outB.progress = b.AwaitConnection(waitMs, 10, outB.error);
    }
}

// Hands each side the other's description and connects them; the path must be `expected` on both.
inline ::testing::AssertionResult ConnectOver(IceLink &controlling, IceLink &controlled, const IceDescription &offer,
    const IceDescription &answer, IcePath expected)
{
    std::string error;
    if (!controlling.SetRemoteDescription(answer, error) || !controlled.SetRemoteDescription(offer, error))
        return ::testing::AssertionFailure() << error;
    Outcome a, b;
    ConnectBoth(controlling, controlled, 5000, a, b);
    if (a.progress != ConnectProgress::Done || b.progress != ConnectProgress::Done)
        return ::testing::AssertionFailure() << a.error << " / " << b.error;
    if (controlling.Path() != expected || controlled.Path() != expected)
        return ::testing::AssertionFailure() << "paths " << controlling.PathText() << " and " << controlled.PathText();
    return ::testing::AssertionSuccess();
}

// Sends one datagram of each size from `from` and checks that `to` gets them all, in any order
// (the path promises none, though loopback keeps it).
inline void ExpectCarried(IceLink &from, IceLink &to, const std::vector<size_t> &sizes)
{
    std::vector<std::vector<uint8_t>> sent;
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::vector<uint8_t> datagram(sizes[i]);
        for (size_t j = 0; j < datagram.size(); ++j)
            datagram[j] = static_cast<uint8_t>(i * 31 + j);
        from.SendDatagram(datagram.data(), datagram.size());
        sent.push_back(std::move(datagram));
    }
    std::vector<std::vector<uint8_t>> missing = sent;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!missing.empty() && std::chrono::steady_clock::now() < until) {
        to.WaitDatagram(20);
        from.WaitDatagram(0); // the sender answers its own checks and keepalives meanwhile
        uint8_t buffer[kMaxIceDatagram];
        size_t size = 0;
        while (to.ReceiveDatagram(buffer, sizeof buffer, size)) {
            const auto found = std::find(missing.begin(), missing.end(), std::vector<uint8_t>(buffer, buffer + size));
            ASSERT_NE(found, missing.end()) << "a datagram of " << size << " bytes that was not sent, or twice";
            missing.erase(found);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << sent.size() << " datagrams did not arrive";
}

} // namespace tarn::test
