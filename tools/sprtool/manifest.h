// manifest.h -- the pack manifest: which pictures become the palettes and frames of a bank
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The highest frame number a manifest may give: the offset table then takes 256 KiB.
constexpr uint32_t kMaxPackFrame = 65535;

// `palette N FILE [shaded]`: palette N takes the colours of a picture file.
struct ManifestPalette {
    uint32_t number = 0;
    std::string file; // as written, relative to the manifest's folder
    bool shaded = false;
    int line = 0;
};

// `frame N FILE [transparent I] [palette P] [type T]`: frame N takes the palette indexes of a
// picture file.
struct ManifestFrame {
    uint32_t number = 0;
    std::string file;
    int transparent = -1; // the index that becomes skipped cells (or the key of a picture frame); -1 none
    uint32_t palette = 0;
    uint8_t type = 5;
    int line = 0;
};

struct Manifest {
    std::vector<ManifestPalette> palettes; // numbered 0, 1, 2... in order
    std::vector<ManifestFrame> frames; // in the order written, numbers distinct
};

// The first line a manifest was refused at, and why.
struct ManifestError {
    int line = 0;
    std::string reason;
};

// The lines of a manifest: `#` starts a comment, blank lines are skipped, words are separated by
// spaces or tabs, and a file name with spaces is written in double quotes. Numbers are decimal or
// 0x hexadecimal. False with `error` at the first line that breaks a rule of the format (an unknown
// word, a number out of range, a repeated frame, palettes out of order); whether the files exist
// and fit is for the packer to find out.
bool ParseManifest(std::string_view text, Manifest &manifest, ManifestError &error);

// True for the frame types a manifest may ask for: the types the engine knows.
bool IsPackableFrameType(uint32_t type);

} // namespace tarn
