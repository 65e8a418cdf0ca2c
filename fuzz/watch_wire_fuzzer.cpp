// watch_wire_fuzzer.cpp -- the messages a viewer reads under a match's subjects, from arbitrary
// bytes: anyone may publish there
#include "net/watch/watch_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::WatchKind kind;
    if (!tarn::WatchKindOf(data, size, kind))
        return 0;
    std::string error;
    std::vector<uint8_t> again(tarn::kWatchMessageMax);
    size_t length = 0;
    bool read = false;
    if (kind == tarn::WatchKind::Head) {
        tarn::WatchHead head;
        read = tarn::ParseWatchHead(data, size, head, error);
        if (read)
            length = tarn::EncodeWatchHead(head, again.data());
    } else if (kind == tarn::WatchKind::Seen) {
        tarn::WatchSeen seen;
        read = tarn::ParseWatchSeen(data, size, seen, error);
        if (read)
            length = tarn::EncodeWatchSeen(seen, again.data());
    } else {
        tarn::WatchBatch batch;
        read = tarn::ParseWatchBatch(data, size, batch, error);
        if (read)
            length = tarn::EncodeWatchBatch(batch, again.data());
    }
    // What is read is written back the same (the signature aside), so nothing is misread.
    if (read && (length + tarn::kWatchSignatureBytes != size || std::memcmp(again.data(), data, length) != 0))
        __builtin_trap();
    if (!read && error.empty())
        __builtin_trap();
    return 0;
}
