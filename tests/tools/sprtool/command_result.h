// command_result.h -- running a sprtool command with its output captured, for the sprtool tests
#pragma once

#include "tools/sprtool/commands.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace tarn::test {

struct CommandResult {
    int code = -1;
    std::string out;
    std::string err;

    // A refusal as the tool promises it: exactly one line on stderr.
    bool OneErrorLine() const
    {
        return !err.empty() && err.back() == '\n' && std::count(err.begin(), err.end(), '\n') == 1;
    }
};

// Calls `command(out, err)` and keeps what it wrote.
template <typename Command> CommandResult Capture(Command command)
{
    std::ostringstream out, err;
    CommandResult result;
    result.code = command(out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

} // namespace tarn::test
