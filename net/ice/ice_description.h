// ice_description.h -- one side's ICE credentials and candidates as the single line of text the
// lobby carries to the other machine, and its checked reader. The line comes from whoever wrote
// into the lobby, so it is read as hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// A machine seldom has more than a few addresses worth trying; the bound keeps the line, and the
// connectivity checks a stranger can make this machine send, small.
inline constexpr size_t kMaxIceCandidates = 12;
// Twelve candidates of the longest form and the longest credentials still fit.
inline constexpr size_t kMaxIceDescription = 1000;

enum class IceCandidateType : uint8_t { Host, ServerReflexive, PeerReflexive, Relayed };

// One address of one side where the other may reach it, over UDP.
struct IceCandidate {
    std::string foundation; // 1..32 characters of ICE's set (letters, digits, '+', '/')
    uint32_t priority = 0; // 1 .. 2^31 - 1
    std::string address; // IPv4, dotted
    uint16_t port = 0; // 1..65535
    IceCandidateType type = IceCandidateType::Host;

    bool operator==(const IceCandidate &) const = default;
};

struct IceDescription {
    std::string ufrag; // 4..32 characters of ICE's set
    std::string password; // 22..64 characters of ICE's set
    std::vector<IceCandidate> candidates; // at most kMaxIceCandidates

    bool operator==(const IceDescription &) const = default;
};

// "UFRAG PASSWORD C1 C2 ...", single spaces, each candidate "FOUNDATION,PRIORITY,ADDRESS,PORT,TYPE"
// with TYPE one of host, srflx, prflx, relay. Numbers are written without leading zeros. A
// description that CheckIceDescription accepts always gives a line that ParseIceDescription reads
// back equal.
std::string FormatIceDescription(const IceDescription &description);

// Reads one line; false with a one-line reason when it is not a description as above (too long,
// a character outside printable ASCII, a field out of range, a candidate too many).
bool ParseIceDescription(std::string_view line, IceDescription &description, std::string &error);

// The checks of ParseIceDescription for a description built in the program, and for one candidate.
bool CheckIceDescription(const IceDescription &description, std::string &error);
bool CheckIceCandidate(const IceCandidate &candidate, std::string &error);

// "host", "srflx", "prflx" or "relay".
const char *IceCandidateTypeName(IceCandidateType type);

} // namespace tarn
