// ice_description.cpp -- writing and reading the line that carries one side's ICE description
#include "net/ice/ice_description.h"

#include <array>
#include <charconv>

namespace tarn {

namespace {

constexpr size_t kUfragMin = 4, kUfragMax = 32;
constexpr size_t kPasswordMin = 22, kPasswordMax = 64;
constexpr size_t kFoundationMax = 32;
constexpr uint32_t kPriorityMax = 0x7fffffff;
constexpr size_t kCandidateFields = 5;

constexpr std::array<std::pair<IceCandidateType, std::string_view>, 4> kTypeNames { {
    { IceCandidateType::Host, "host" },
    { IceCandidateType::ServerReflexive, "srflx" },
    { IceCandidateType::PeerReflexive, "prflx" },
    { IceCandidateType::Relayed, "relay" },
} };

bool Refuse(std::string &error, const std::string &why)
{
    error = "the ICE description " + why;
    return false;
}

// ICE's characters for credentials and foundations: letters, digits, '+' and '/'.
bool IsIceText(std::string_view text, size_t min, size_t max)
{
    if (text.size() < min || text.size() > max)
        return false;
    for (const char c : text) {
        const bool ok
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

// A decimal number in [min, max] written without sign or leading zeros, so that every number has
// one spelling and a line reads back as it was written.
bool ParseNumber(std::string_view text, uint32_t min, uint32_t max, uint32_t &value)
{
    if (text.empty() || (text[0] == '0' && text.size() > 1))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

// Four dotted decimal bytes. "This network" (0/8), multicast and the reserved block above it
// (224/3, broadcast included) are refused: a stranger's description must not make this machine
// send its checks to many machines at once.
bool IsIpv4Address(std::string_view text)
{
    uint32_t bytes[4] = {};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t dot = i < 3 ? text.find('.', start) : text.size();
        if (dot == std::string_view::npos || !ParseNumber(text.substr(start, dot - start), 0, 255, bytes[i]))
            return false;
        start = dot + 1;
    }
    return bytes[0] != 0 && bytes[0] < 224;
}

// The parts of `text` between the separators; an empty part (two separators in a row, one at
// an end) is kept, so that it makes the line wrong rather than being skipped. Stops after `max`
// parts plus one, which is enough to tell that there are too many.
template <size_t N> size_t Split(std::string_view text, char separator, std::array<std::string_view, N> &parts)
{
    size_t count = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size() && count < N; ++i) {
        if (i == text.size() || text[i] == separator) {
            parts[count++] = text.substr(start, i - start);
            start = i + 1;
        }
    }
    return count;
}

bool CheckCandidate(const IceCandidate &candidate, size_t index, std::string &error)
{
    const std::string which = "candidate " + std::to_string(index + 1);
    if (!IsIceText(candidate.foundation, 1, kFoundationMax))
        return Refuse(error, "has a bad foundation in " + which);
    if (candidate.priority == 0 || candidate.priority > kPriorityMax)
        return Refuse(error, "has a bad priority in " + which);
    if (!IsIpv4Address(candidate.address))
        return Refuse(error, "has an address in " + which + " that is not a machine's IPv4 address");
    if (candidate.port == 0)
        return Refuse(error, "has a bad port in " + which);
    return true;
}

bool ParseCandidate(std::string_view token, size_t index, IceCandidate &candidate, std::string &error)
{
    const std::string which = "candidate " + std::to_string(index + 1);
    std::array<std::string_view, kCandidateFields + 1> fields;
    if (Split(token, ',', fields) != kCandidateFields)
        return Refuse(error, "has " + which + " without exactly five comma-separated fields");
    candidate.foundation = std::string(fields[0]);
    uint32_t priority = 0;
    if (!ParseNumber(fields[1], 1, kPriorityMax, priority))
        return Refuse(error, "has a bad priority in " + which);
    candidate.priority = priority;
    candidate.address = std::string(fields[2]);
    uint32_t port = 0;
    if (!ParseNumber(fields[3], 1, 65535, port))
        return Refuse(error, "has a bad port in " + which);
    candidate.port = static_cast<uint16_t>(port);
    bool known = false;
    for (const auto &[type, name] : kTypeNames) {
        if (fields[4] == name) {
            candidate.type = type;
            known = true;
        }
    }
    if (!known)
        return Refuse(error, "has " + which + " of a type other than host, srflx, prflx or relay");
    return CheckCandidate(candidate, index, error);
}

} // namespace

const char *IceCandidateTypeName(IceCandidateType type)
{
    for (const auto &[known, name] : kTypeNames)
        if (known == type)
            return name.data();
    return "host";
}

std::string FormatIceDescription(const IceDescription &description)
{
    std::string line = description.ufrag + ' ' + description.password;
    for (const IceCandidate &candidate : description.candidates) {
        line += ' ' + candidate.foundation + ',' + std::to_string(candidate.priority) + ',' + candidate.address + ','
            + std::to_string(candidate.port) + ',' + IceCandidateTypeName(candidate.type);
    }
    return line;
}

bool CheckIceDescription(const IceDescription &description, std::string &error)
{
    if (!IsIceText(description.ufrag, kUfragMin, kUfragMax))
        return Refuse(error, "has a user fragment that is not 4 to 32 letters, digits, '+' or '/'");
    if (!IsIceText(description.password, kPasswordMin, kPasswordMax))
        return Refuse(error, "has a password that is not 22 to 64 letters, digits, '+' or '/'");
    if (description.candidates.size() > kMaxIceCandidates)
        return Refuse(error, "has more than " + std::to_string(kMaxIceCandidates) + " candidates");
    for (size_t i = 0; i < description.candidates.size(); ++i)
        if (!CheckCandidate(description.candidates[i], i, error))
            return false;
    return true;
}

bool CheckIceCandidate(const IceCandidate &candidate, std::string &error)
{
    return CheckCandidate(candidate, 0, error);
}

bool ParseIceDescription(std::string_view line, IceDescription &description, std::string &error)
{
    if (line.size() > kMaxIceDescription)
        return Refuse(error, "is longer than " + std::to_string(kMaxIceDescription) + " bytes");
    for (const char c : line)
        if (c < ' ' || c > '~')
            return Refuse(error, "holds a character that is not printable ASCII");
    // The credentials, the candidates, and one more to tell that there are too many.
    std::array<std::string_view, 2 + kMaxIceCandidates + 1> words;
    const size_t count = Split(line, ' ', words);
    for (size_t i = 0; i < count; ++i)
        if (words[i].empty())
            return Refuse(error, "has two spaces in a row, or a space at an end");
    if (count < 2)
        return Refuse(error, "lacks its user fragment and password");
    if (count > 2 + kMaxIceCandidates)
        return Refuse(error, "has more than " + std::to_string(kMaxIceCandidates) + " candidates");
    IceDescription read;
    read.ufrag = std::string(words[0]);
    read.password = std::string(words[1]);
    read.candidates.resize(count - 2);
    for (size_t i = 0; i < read.candidates.size(); ++i)
        if (!ParseCandidate(words[2 + i], i, read.candidates[i], error))
            return false;
    if (!CheckIceDescription(read, error))
        return false;
    description = std::move(read);
    return true;
}

} // namespace tarn
