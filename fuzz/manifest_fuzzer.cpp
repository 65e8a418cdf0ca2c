// manifest_fuzzer.cpp -- the pack manifest parser on arbitrary text
#include "tools/sprtool/manifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::Manifest manifest;
    tarn::ManifestError error;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!tarn::ParseManifest(text, manifest, error)) {
        // A refusal names a line of the text and says why.
        if (error.line < 1 || error.reason.empty())
            std::abort();
        return 0;
    }
    // What was accepted keeps the format's promises.
    for (size_t j = 0; j < manifest.palettes.size(); ++j)
        if (manifest.palettes[j].number != j || manifest.palettes[j].file.empty())
            std::abort();
    for (const tarn::ManifestFrame &frame : manifest.frames)
        if (frame.number > tarn::kMaxPackFrame || frame.file.empty() || !tarn::IsPackableFrameType(frame.type))
            std::abort();
    return 0;
}
