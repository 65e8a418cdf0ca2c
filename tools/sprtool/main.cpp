// main.cpp -- sprtool: looks into, draws and builds the game's sprite banks
#include "platform/standard_output.h"
#include "tools/sprtool/commands.h"

#include <iostream>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tarn::FinishStandardOutput("sprtool", tarn::RunSprtool(args, std::cout, std::cerr));
}
