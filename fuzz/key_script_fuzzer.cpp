// key_script_fuzzer.cpp -- the headless key script parser on arbitrary text
#include "platform/headless/key_script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::KeyScript script;
    std::string error;
    if (script.Parse(std::string_view(reinterpret_cast<const char *>(data), size), error)) {
        tarn::KeyStates states;
        script.StatesAt(UINT64_MAX, states);
    }
    return 0;
}
