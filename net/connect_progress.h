// connect_progress.h -- where a connection being made stands after one step of the wait
#pragma once

#include <cstdint>

namespace tarn {

enum class ConnectProgress : uint8_t { Waiting, Done, Failed };

} // namespace tarn
