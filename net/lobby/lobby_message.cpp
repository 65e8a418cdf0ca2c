// lobby_message.cpp -- writing and reading the lobby's lines
#include "net/lobby/lobby_message.h"

#include "net/lobby/room_code.h"

#include <string_view>
#include <vector>

namespace tarn {

namespace {

// The version word every line carries second; a line with any other second word is refused before
// its first word is looked at.
constexpr std::string_view kVersion = "1";

// The words of a line split at single spaces; an empty word (two spaces, a space at an end) is
// kept, so that it makes the line wrong rather than being skipped.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    // The loop runs one past the end so that the last word is pushed too: "a  b" gives "a", "",
    // "b", and an empty line gives a single empty word.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            words.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

// A token must be exactly kClaimTokenLength letters, each from the room codes' alphabet, so a
// space, dot or any other byte makes it wrong.
bool IsClaimToken(std::string_view token)
{
    if (token.size() != kClaimTokenLength)
        return false;
    for (const char c : token)
        if (kRoomAlphabet.find(c) == std::string_view::npos)
            return false;
    return true;
}

// The words after the first `skip` of a line, none of them empty: a description.
bool TakeDescription(const std::vector<std::string_view> &words, size_t skip, std::string_view line, std::string &out)
{
    // At least one word must follow the first `skip`, so a description is never empty.
    if (words.size() <= skip)
        return false;
    for (size_t i = skip; i < words.size(); ++i)
        if (words[i].empty())
            return false;
    // The words are views into `line`, so the pointer difference is the offset of the first
    // description word; the rest of the line is copied as sent. For example, "tarn-welcome 1 a b"
    // with skip 2 gives "a b".
    out = line.substr(static_cast<size_t>(words[skip].data() - line.data()));
    return true;
}

bool Refuse(std::string &error, const std::string &why)
{
    error = "the lobby sent " + why;
    return false;
}

} // namespace

std::string FormatLobbyMessage(const LobbyMessage &message)
{
    // Fields are written as given, unchecked; a token or description with a space would not read
    // back as the same message.
    const std::string version(kVersion);
    switch (message.kind) {
    case LobbyMessageKind::RoomOpen:
        return "tarn-room " + version + " open " + (message.isPublic ? "public" : "private");
    case LobbyMessageKind::RoomTaken:
        return "tarn-room " + version + " taken " + message.token;
    case LobbyMessageKind::QuickWait:
        return "tarn-quick " + version + " wait " + message.room;
    case LobbyMessageKind::QuickPaired:
        return "tarn-quick " + version + " paired " + message.token;
    case LobbyMessageKind::JoinRequest:
        return "tarn-join " + version + " " + message.token + " " + message.description;
    case LobbyMessageKind::Welcome:
        return "tarn-welcome " + version + " " + message.description;
    }
    // Reached only for a kind value outside the enum, which gives an empty line.
    return {};
}

bool ParseLobbyMessage(const void *data, size_t size, LobbyMessage &message, std::string &error)
{
    if (size == 0)
        return Refuse(error, "an empty message");
    if (size > kLobbyMessageMax)
        return Refuse(error,
            "a message of " + std::to_string(size) + " bytes (at most " + std::to_string(kLobbyMessageMax) + ")");
    const std::string_view line(static_cast<const char *>(data), size);
    // Space (0x20) and '~' (0x7e) pass; tabs, newlines and any byte above 0x7e are refused.
    for (const char c : line)
        if (c < 0x20 || c > 0x7e)
            return Refuse(error, "a message with a control or non-ASCII byte");
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 2 || words[1] != kVersion)
        return Refuse(error, "a message this version of the game does not know");
    const std::string_view head = words[0];
    // Reset only once the version matches, so a line refused earlier leaves `message` untouched. A
    // line refused later leaves it at its defaults.
    message = LobbyMessage {};
    if (head == "tarn-room" && words.size() == 4 && words[2] == "open"
        && (words[3] == "public" || words[3] == "private")) {
        message.kind = LobbyMessageKind::RoomOpen;
        message.isPublic = words[3] == "public";
        return true;
    }
    if (head == "tarn-room" && words.size() == 4 && words[2] == "taken" && IsClaimToken(words[3])) {
        message.kind = LobbyMessageKind::RoomTaken;
        message.token = words[3];
        return true;
    }
    if (head == "tarn-quick" && words.size() == 4 && words[2] == "wait" && IsRoomPublicPart(words[3])) {
        message.kind = LobbyMessageKind::QuickWait;
        message.room = words[3];
        return true;
    }
    if (head == "tarn-quick" && words.size() == 4 && words[2] == "paired" && IsClaimToken(words[3])) {
        message.kind = LobbyMessageKind::QuickPaired;
        message.token = words[3];
        return true;
    }
    // Needs head, version, token and at least one description word, hence four words or more.
    if (head == "tarn-join" && words.size() >= 4 && IsClaimToken(words[2])
        && TakeDescription(words, 3, line, message.description)) {
        message.kind = LobbyMessageKind::JoinRequest;
        message.token = words[2];
        return true;
    }
    // No word count is checked here: TakeDescription refuses a Welcome with nothing after the
    // version.
    if (head == "tarn-welcome" && TakeDescription(words, 2, line, message.description)) {
        message.kind = LobbyMessageKind::Welcome;
        return true;
    }
    return Refuse(error, "a malformed message");
}

} // namespace tarn
