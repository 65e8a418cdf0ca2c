// executable_path.h -- where the running program's file lies
#pragma once

#include <string>

namespace tarn {

// The folder holding the running executable, or an empty string when the system does not say.
std::string ExecutableDir();

} // namespace tarn
