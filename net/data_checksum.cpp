// data_checksum.cpp -- hashing the data folder's game files
#include "net/data_checksum.h"

#include "formats/fnv_hash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tarn {

namespace {

bool IsPicture(const std::string &name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The extension is compared upper-cased, so ".gif" and ".Pcx" count. The length check leaves
    // out a name that is only ".GIF".
    return upper.size() > 4 && (upper.ends_with(".GIF") || upper.ends_with(".PCX"));
}

} // namespace

uint64_t DataChecksum(const std::string &dataDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names
        = { "GRUNDA.SPR", "GRUNDA.PAL", "GRUNDAB.SPR", "GRUNDAB.PAL", "TEMA1.XM", "SFX.DAT" };
    std::error_code ec;
    // A folder that cannot be read ends the scan quietly; the fixed names are still hashed.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsPicture(it->path().filename().string()))
            names.push_back(it->path().filename().string());
    // Sorting makes the result independent of the order the directory lists its files.
    std::sort(names.begin(), names.end());
    uint64_t hash = kFnvOffset;
    std::vector<char> bytes;
    for (const std::string &name : names) {
        hash = Fnv1a(reinterpret_cast<const uint8_t *>(name.data()), name.size(), hash);
        std::ifstream in(fs::path(dataDir) / name, std::ios::binary);
        // A file that cannot be opened adds only its name.
        if (!in)
            continue;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The length goes in before the bytes, so moving bytes between files changes the hash. It
        // is cut to 32 bits.
        hash = Fnv1aU32(static_cast<uint32_t>(bytes.size()), hash);
        hash = Fnv1a(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), hash);
    }
    return hash;
}

} // namespace tarn
