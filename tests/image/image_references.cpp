// image_references.cpp -- reading images-reference.tsv
#include "tests/image/image_references.h"

#include <fstream>
#include <sstream>

namespace tarn::test {

// The first line holds the column names and is skipped. Any line whose nine fields do not all
// parse is dropped silently. A file that cannot be opened makes the first getline fail and gives
// an empty vector.
std::vector<ImageReference> ReadImageReferences(const std::string &path)
{
    std::vector<ImageReference> references;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ImageReference r;
        std::string format, pixelsCrc, paletteCrc;
        int accepted = 0;
        // Fields in order, separated by whitespace: file, format (read but not kept), accepted
        // flag, width, visible width, height, bits, then the two CRCs.
        if (!(fields >> r.file >> format >> accepted >> r.width >> r.visibleWidth >> r.height >> r.bits >> pixelsCrc
                >> paletteCrc))
            continue;
        r.accepted = accepted != 0;
        // The CRCs are written in hex without a prefix, so "1a2b" becomes 0x1A2B.
        r.pixelsCrc = static_cast<uint32_t>(std::stoul(pixelsCrc, nullptr, 16));
        r.paletteCrc = static_cast<uint32_t>(std::stoul(paletteCrc, nullptr, 16));
        references.push_back(r);
    }
    return references;
}

} // namespace tarn::test
