// commands.h -- the sprtool commands, each writing its report to `out` and its refusal to `err`
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tarn {

// Exit codes: the command did its work; the input was refused (one line on `err` says why); the
// command line was wrong.
constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// Lists the frames of a bank (type, size, palette, picture and whether it loaded) and its
// palettes (colours and shading). Refused when the bank cannot be loaded, or loads only in part
// (the table is still printed).
int RunInfo(const std::string &bankPath, std::ostream &out, std::ostream &err);

// Draws every frame of a bank as the engine draws it, with the effect byte, over a checkerboard
// under its number, and writes the sheet as a BMP file.
int RunSheet(
    const std::string &bankPath, const std::string &bmpPath, uint8_t effect, std::ostream &out, std::ostream &err);

// Decodes a GIF or PCX file as the engine does and prints its size, depth and the CRC-32s of its
// visible pixels and its palette.
int RunPicture(const std::string &picturePath, std::ostream &out, std::ostream &err);

struct PackOptions {
    // A colour not in the frame's palette takes the nearest entry (and the report counts the pixels
    // that moved) instead of refusing the picture.
    bool nearest = false;
};

// Builds a bank, and its palette file beside it, from the pictures (GIF, PCX or PNG) a manifest
// lists, each frame's colours matched to its palette; warns when the bank's folder lacks a picture
// that a picture frame names.
int RunPack(const std::string &manifestPath, const std::string &bankPath, std::ostream &out, std::ostream &err,
    const PackOptions &options = {});

// Writes every frame of a bank as a PNG into `folder` (palette frames with their palette), each
// palette as a PNG, the pictures that picture frames name, and a manifest "bank.txt" from which
// pack makes the same bank again.
int RunUnpack(const std::string &bankPath, const std::string &folder, std::ostream &out, std::ostream &err);

// Says which frames the game draws for each pose and which of them the bank lacks or has in a
// shape the game cannot use; refused (kExitRefused) when there is any.
int RunCheck(const std::string &bankPath, std::ostream &out, std::ostream &err);

// The whole command line without the program name: dispatches to a command, or prints the help,
// the version or a usage error (kExitUsage).
int RunSprtool(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace tarn
