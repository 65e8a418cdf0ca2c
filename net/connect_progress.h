// connect_progress.h -- where a connection being made stands after one step of the wait, and why
// one gave up
#pragma once

#include <cstdint>

namespace tarn {

enum class ConnectProgress : uint8_t { Waiting, Done, Failed };

// Why a connection gave up, so that the program can end with a status that says so.
enum class ConnectFailure : uint8_t {
    None,
    Local, // this machine: the network library, a socket, an address to listen on
    Network, // no answer, no opponent, a name that does not resolve, a closed connection, no path
    Refused, // the other side is not this game, or another version, or has other data, or does not
             // know the room's secret
};

} // namespace tarn
