// watch_wire.cpp -- writing and reading the messages a match is watched through
#include "net/watch/watch_wire.h"

#include "formats/little_endian.h"
#include "net/fighter_buttons.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Every message starts with the 4-byte magic and the 8-byte id, so kPrefixBytes is 12; kLastFlag
// is bit 0 of a batch's FLAGS byte.
constexpr size_t kMagicBytes = 4;
constexpr size_t kPrefixBytes = kMagicBytes + kWatchIdBytes;
constexpr uint8_t kLastFlag = 1;
constexpr uint8_t kMaxRounds = 9;

constexpr char kHeadMagic[] = "TWH1";
constexpr char kSeenMagic[] = "TWS1";
constexpr char kBatchMagic[] = "TWB1";

// Sets the one-line reason and returns false, so each check in the parsers can refuse in a single
// return.
bool Refuse(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

// Reads fields in order and remembers whether any read ran past the end.
class FieldReader {
public:
    FieldReader(const uint8_t *data, size_t size)
        : at(data)
        , left(size)
    {
    }
    // On an overrun Take zeroes `left`, so every later read also comes back short, and returns
    // null; the number readers then give 0. Parsers read all fields first and test Short once, in
    // Finished.
    const uint8_t *Take(size_t n)
    {
        if (n > left) {
            short_ = true;
            left = 0;
            return nullptr;
        }
        const uint8_t *p = at;
        at += n;
        left -= n;
        return p;
    }
    uint8_t U8()
    {
        const uint8_t *p = Take(1);
        return p ? *p : 0;
    }
    uint16_t U16()
    {
        const uint8_t *p = Take(2);
        return p ? LoadU16Le(p) : 0;
    }
    uint32_t U32()
    {
        const uint8_t *p = Take(4);
        return p ? LoadU32Le(p) : 0;
    }
    uint64_t U64()
    {
        const uint8_t *p = Take(8);
        return p ? LoadU64Le(p) : 0;
    }
    bool Short() const { return short_; }
    size_t Left() const { return left; }

private:
    const uint8_t *at;
    size_t left;
    bool short_ = false;
};

// The magic and the id; the signature's length is set aside first, so that `reader` holds the body.
bool ReadPrefix(const uint8_t *data, size_t size, const char *magic, const char *what, WatchId &id, FieldReader &reader,
    std::string &error)
{
    // The length is checked before anything is read: a message longer than kWatchMessageMax (1484
    // bytes) is refused whatever its magic.
    if (size > kWatchMessageMax)
        return Refuse(error, std::string("a ") + what + " longer than any the game sends");
    // The shortest acceptable message is the 12-byte prefix plus the 64-byte signature, 76 bytes,
    // so the subtraction below cannot wrap.
    if (size < kPrefixBytes + kWatchSignatureBytes || std::memcmp(data, magic, kMagicBytes) != 0)
        return Refuse(error, std::string("not a ") + what);
    // The reader covers only the body: for a seen of 12 + 32 + 64 = 108 bytes it holds the 32 key
    // bytes.
    reader = FieldReader(data + kPrefixBytes, size - kPrefixBytes - kWatchSignatureBytes);
    std::memcpy(id.data(), data + kMagicBytes, kWatchIdBytes);
    return true;
}

bool Finished(const FieldReader &reader, const char *what, std::string &error)
{
    // Short is tested first because a short read also leaves Left at 0, which would otherwise
    // pass.
    if (reader.Short())
        return Refuse(error, std::string("a ") + what + " cut short");
    if (reader.Left() != 0)
        return Refuse(error, std::string("a ") + what + " with bytes after its end");
    return true;
}

// Only printable ASCII, 0x20 to 0x7e, passes: control bytes, 0x7f and every byte above it, UTF-8
// included, are refused.
bool Printable(const uint8_t *text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (text[i] < 0x20 || text[i] > 0x7e)
            return false;
    return true;
}

uint8_t *PutPrefix(uint8_t *out, const char *magic, const WatchId &id)
{
    std::memcpy(out, magic, kMagicBytes);
    std::memcpy(out + kMagicBytes, id.data(), kWatchIdBytes);
    return out + kPrefixBytes;
}

uint8_t *PutU16(uint8_t *p, uint16_t v)
{
    StoreU16Le(p, v);
    return p + 2;
}

uint8_t *PutU32(uint8_t *p, uint32_t v)
{
    StoreU32Le(p, v);
    return p + 4;
}

uint8_t *PutU64(uint8_t *p, uint64_t v)
{
    StoreU64Le(p, v);
    return p + 8;
}

uint8_t *PutBytes(uint8_t *p, const void *bytes, size_t size)
{
    if (size)
        std::memcpy(p, bytes, size);
    return p + size;
}

} // namespace

bool WatchKindOf(const uint8_t *data, size_t size, WatchKind &kind)
{
    if (size < kMagicBytes)
        return false;
    if (std::memcmp(data, kHeadMagic, kMagicBytes) == 0)
        kind = WatchKind::Head;
    else if (std::memcmp(data, kSeenMagic, kMagicBytes) == 0)
        kind = WatchKind::Seen;
    else if (std::memcmp(data, kBatchMagic, kMagicBytes) == 0)
        kind = WatchKind::Batch;
    else
        return false;
    return true;
}

bool ParseWatchHead(const uint8_t *data, size_t size, WatchHead &head, std::string &error)
{
    FieldReader reader(nullptr, 0);
    if (!ReadPrefix(data, size, kHeadMagic, "match head", head.id, reader, error))
        return false;
    const uint8_t versionLength = reader.U8();
    const uint8_t *version = reader.Take(versionLength);
    head.dataChecksum = reader.U64();
    head.startFrame = reader.U32();
    head.rounds = reader.U8();
    head.startedUnixMs = reader.U64();
    const uint8_t *key = reader.Take(kWatchKeyBytes);
    // Every field is read before any is judged, so a truncated head is reported as cut short, and
    // `version` and `key` are non-null past here.
    if (!Finished(reader, "match head", error))
        return false;
    if (versionLength == 0 || versionLength > kWatchVersionMax || !Printable(version, versionLength))
        return Refuse(error, "a match head whose version is not a version");
    // Zero rounds is the classic match; otherwise 1, 3, 5, 7 or 9 pass, while 4 or 11 are refused.
    if (head.rounds != 0 && (head.rounds % 2 == 0 || head.rounds > kMaxRounds))
        return Refuse(error, "a match head with " + std::to_string(head.rounds) + " rounds");
    // kWatchFramesMax is 4 * 3600 * 30 = 432000, so a head starting at frame 432000 or later is
    // refused.
    if (head.startFrame >= kWatchFramesMax)
        return Refuse(error, "a match head whose fight starts past any match's end");
    head.version.assign(reinterpret_cast<const char *>(version), versionLength);
    std::memcpy(head.key.data(), key, kWatchKeyBytes);
    return true;
}

bool ParseWatchSeen(const uint8_t *data, size_t size, WatchSeen &seen, std::string &error)
{
    FieldReader reader(nullptr, 0);
    if (!ReadPrefix(data, size, kSeenMagic, "player's record of the match", seen.id, reader, error))
        return false;
    const uint8_t *key = reader.Take(kWatchKeyBytes);
    if (!Finished(reader, "player's record of the match", error))
        return false;
    std::memcpy(seen.key.data(), key, kWatchKeyBytes);
    return true;
}

bool ParseWatchBatch(const uint8_t *data, size_t size, WatchBatch &batch, std::string &error)
{
    FieldReader reader(nullptr, 0);
    if (!ReadPrefix(data, size, kBatchMagic, "batch of frames", batch.id, reader, error))
        return false;
    batch.firstFrame = reader.U32();
    batch.count = reader.U16();
    const uint8_t flags = reader.U8();
    batch.last = (flags & kLastFlag) != 0;
    // Checked before the buttons are taken, so 2 * count is at most 1200 bytes.
    if (batch.count > kWatchBatchFramesMax)
        return Refuse(error, "a batch of " + std::to_string(batch.count) + " frames, more than any the game sends");
    // The buttons are not copied: `batch` is usable only while `data` is.
    batch.buttons = reader.Take(2 * size_t { batch.count });
    batch.endText.clear();
    if (batch.last) {
        const uint8_t endLength = reader.U8();
        const uint8_t *endText = reader.Take(endLength);
        // When the end text runs past the message Take gives null, Printable is skipped, and
        // Finished below reports the batch as cut short.
        if (endText && !Printable(endText, endLength))
            return Refuse(error, "a last batch whose end is not text");
        if (endText)
            batch.endText.assign(reinterpret_cast<const char *>(endText), endLength);
    }
    if (!Finished(reader, "batch of frames", error))
        return false;
    // Unknown flag bits are judged only after the length checks pass, so a truncated batch reports
    // being cut short first.
    if (flags & ~kLastFlag)
        return Refuse(error, "a batch of frames with flags the game does not know");
    if (batch.count == 0 && !batch.last)
        return Refuse(error, "an empty batch of frames that does not end the match");
    // Written so firstFrame + count is never formed: with firstFrame 431900, a count of 100 ends
    // exactly at 432000 and passes, 101 is refused.
    if (batch.firstFrame > kWatchFramesMax || batch.count > kWatchFramesMax - batch.firstFrame)
        return Refuse(error, "a batch of frames past any match's end (frame " + std::to_string(batch.firstFrame) + ")");
    // Byte i belongs to frame firstFrame + i / 2, even bytes fighter 1, odd fighter 2: byte 5 is
    // fighter 2's buttons in the third frame.
    for (size_t i = 0; i < 2 * size_t { batch.count }; ++i)
        if (batch.buttons[i] & ~kButtonMask)
            return Refuse(error,
                "a batch of frames with buttons no fighter has (frame " + std::to_string(batch.firstFrame + i / 2)
                    + ")");
    return true;
}

size_t EncodeWatchHead(const WatchHead &head, uint8_t *out)
{
    // The encoders clamp the version, the count and the end text to the parsers' limits, so no
    // message written exceeds kWatchMessageMax.
    const size_t versionLength = std::min(head.version.size(), kWatchVersionMax);
    uint8_t *p = PutPrefix(out, kHeadMagic, head.id);
    *p++ = static_cast<uint8_t>(versionLength);
    p = PutBytes(p, head.version.data(), versionLength);
    p = PutU64(p, head.dataChecksum);
    p = PutU32(p, head.startFrame);
    *p++ = head.rounds;
    p = PutU64(p, head.startedUnixMs);
    p = PutBytes(p, head.key.data(), kWatchKeyBytes);
    // The returned length excludes the signature, which the signer then appends after these bytes.
    return static_cast<size_t>(p - out);
}

size_t EncodeWatchSeen(const WatchSeen &seen, uint8_t *out)
{
    uint8_t *p = PutPrefix(out, kSeenMagic, seen.id);
    p = PutBytes(p, seen.key.data(), kWatchKeyBytes);
    return static_cast<size_t>(p - out);
}

size_t EncodeWatchBatch(const WatchBatch &batch, uint8_t *out)
{
    // A count above 600 is written as 600, and only that many frames' buttons are copied.
    const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(batch.count, kWatchBatchFramesMax));
    uint8_t *p = PutPrefix(out, kBatchMagic, batch.id);
    p = PutU32(p, batch.firstFrame);
    p = PutU16(p, count);
    *p++ = batch.last ? kLastFlag : 0;
    p = PutBytes(p, batch.buttons, 2 * size_t { count });
    if (batch.last) {
        const size_t endLength = std::min(batch.endText.size(), kWatchEndTextMax);
        *p++ = static_cast<uint8_t>(endLength);
        p = PutBytes(p, batch.endText.data(), endLength);
    }
    return static_cast<size_t>(p - out);
}

std::string FormatWatchId(const WatchId &id)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : id) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

bool ParseWatchId(std::string_view text, WatchId &id)
{
    if (text.size() != 2 * kWatchIdBytes)
        return false;
    // Any character outside 0-9 and a-f, upper-case hex included, maps to -1 and fails the parse.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < kWatchIdBytes; ++i) {
        const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The high digit fills the top four bits: "3f" gives 3 << 4 | 15 = 63.
        id[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

std::string WatchSubject(const std::string &publicPart, const WatchId &id, const char *part)
{
    // With public part "K7QF", id bytes 00 11 22 33 44 55 66 77 and part "head" this gives
    // "tarn.watch.K7QF.0011223344556677.head".
    return kWatchSubjectPrefix + publicPart + "." + FormatWatchId(id) + "." + part;
}

} // namespace tarn
