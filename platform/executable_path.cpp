// executable_path.cpp -- the running program's folder, from the process's own link to its file
#include "platform/executable_path.h"

#include <filesystem>

namespace tarn {

std::string ExecutableDir()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return {};
    return self.parent_path().string();
}

} // namespace tarn
