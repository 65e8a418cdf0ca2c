// exit_codes.h -- what tarnholme's exit status tells a script about how the run ended
#pragma once

namespace tarn {

// The match was played to its end, or the player left it (Escape, closing the window); also
// --help and --version.
constexpr int kExitOk = 0;
// Something on this machine failed: a file that could not be read or written, no screen, the
// game's data refused, a port that could not be listened on.
constexpr int kExitLocalError = 1;
// The command line is wrong, or names a file that cannot be used as it asks.
constexpr int kExitBadCommandLine = 2;
// Online: the network ended it. No opponent came or answered, the other machine went silent or
// left, or the two machines stopped agreeing on the match.
constexpr int kExitNetwork = 3;
// Online: the two games refused to play each other (different versions or different data, or the
// other side is not this game).
constexpr int kExitRefused = 4;

} // namespace tarn
