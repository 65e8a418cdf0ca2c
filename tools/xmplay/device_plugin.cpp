// device_plugin.cpp -- the plugin looked for beside the program, then where it is installed
#include "tools/xmplay/device_plugin.h"

#include "platform/executable_path.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>

namespace tarn {

std::unique_ptr<Platform> LoadDevicePlugin(const std::string &installedDir, std::string &error)
{
    const std::string dir = ExecutableDir();
    const std::string beside = dir + "/" + kDevicePluginName;
    const std::string installed = dir + "/" + installedDir + "/" + kDevicePluginName;
    std::error_code unused;
    const std::string &path = std::filesystem::exists(beside, unused) ? beside : installed;
    void *plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        error = dlerror();
        return nullptr;
    }
    void *symbol = dlsym(plugin, "TarnXmplayMakePlatform");
    if (!symbol) {
        error = path + " is not xmplay's device plugin";
        return nullptr;
    }
    decltype(&TarnXmplayMakePlatform) make = nullptr;
    std::memcpy(&make, &symbol, sizeof make); // a function's address in an object pointer
    return std::unique_ptr<Platform>(make());
}

} // namespace tarn
