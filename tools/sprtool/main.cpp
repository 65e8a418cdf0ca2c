// main.cpp -- sprtool: looks into, draws and builds the game's sprite banks
#include "tools/sprtool/commands.h"

#include <iostream>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tarn::RunSprtool(args, std::cout, std::cerr);
}
