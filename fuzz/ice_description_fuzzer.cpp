// ice_description_fuzzer.cpp -- the other machine's ICE description read from arbitrary bytes:
// the lobby carries whatever line anyone wrote there
#include "net/ice/ice_description.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    tarn::IceDescription description;
    std::string error;
    if (tarn::ParseIceDescription(line, description, error)) {
        // What is read is written back the same and passes the program's own checks, so a relayed
        // description can never say more than the line did.
        if (tarn::FormatIceDescription(description) != line || !tarn::CheckIceDescription(description, error))
            __builtin_trap();
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
