// module_file.cpp -- the signature check in front of the engine's loader
#include "tools/xmplay/module_file.h"

#include "engine/music/xm_loader.h"

#include <cstdio>
#include <cstring>

namespace tarn {
namespace {

// False only for a file that opens and does not begin with the signature: a file that cannot be
// opened is left to the loader, which says why.
bool BeginsWithSignature(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return true;
    char head[sizeof kXmSignature - 1] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && std::memcmp(head, kXmSignature, sizeof head) == 0;
}

} // namespace

bool LoadModuleFile(const std::string &path, XmModule &module, std::string &refusal)
{
    if (!BeginsWithSignature(path)) {
        refusal = path + ": not an XM module";
        return false;
    }
    XmError error = XmError::None;
    if (!XmLoadFile(path.c_str(), module, &error)) {
        refusal = path + ": " + DescribeXmError(error);
        return false;
    }
    return true;
}

} // namespace tarn
