// unpack_command.cpp -- sprtool unpack: a bank's frames and palettes as PNGs, with a manifest for pack
#include "formats/spr_writer.h"
#include "tools/sprtool/bank_file.h"
#include "tools/sprtool/commands.h"
#include "tools/sprtool/picture_file.h"
#include "tools/sprtool/png_file.h"

#include "engine/image/run_length.h"
#include "formats/little_endian.h"
#include "platform/output_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace tarn {

namespace {

// Colours of each palette square on a palette's PNG, and squares per row.
constexpr uint32_t kSwatchSide = 8;
constexpr uint32_t kSwatchColumns = 16;
constexpr uint32_t kGreys = 256;

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The colours of palette record `palette` of the loaded palette file.
std::vector<Rgba> PaletteColours(const SpriteBank &bank, uint32_t palette)
{
    uint32_t count = 0;
    bool shaded = false;
    std::vector<Rgba> colours;
    if (!PaletteHeader(bank, palette, count, shaded))
        return colours;
    const uint8_t *file = bank.paletteData.get();
    const size_t offset = LoadU32Le(file + size_t { palette } * 4) + 2;
    for (uint32_t i = 0; i < count && offset + size_t { i } * 3 + 3 <= bank.paletteDataSize; ++i)
        colours.push_back({ file[offset + i * 3], file[offset + i * 3 + 1], file[offset + i * 3 + 2], 255 });
    return colours;
}

// The cells of a frame as the file holds them (the loader has turned 2-byte cells into pixels in
// its own copy): palette indexes, kTransparent for skipped cells.
std::vector<int> FileCells(const uint8_t *data, const SpriteFrame &frame)
{
    const size_t total = size_t { frame.width } * frame.height;
    const size_t cellBytes = frame.cellBytes;
    std::vector<int> cells(total, kTransparent);
    if (!frame.runLength) {
        for (size_t i = 0; i < total; ++i)
            cells[i] = data[i * cellBytes + cellBytes - 1];
        return cells;
    }
    // The loader has checked that the stream covers exactly the frame's cells inside the file.
    const uint8_t *p = data;
    size_t at = 0;
    while (at < total) {
        at += ReadRunCount(p);
        if (at >= total)
            break;
        const uint32_t copy = ReadRunCount(p);
        for (uint32_t i = 0; i < copy; ++i, p += cellBytes)
            cells[at++] = p[cellBytes - 1];
    }
    return cells;
}

// A colour none of `palette` has, for the transparent entry added after it: should a paint program
// drop the PNG's transparency, pack then refuses that colour instead of drawing it.
Rgba UnusedColour(const std::vector<Rgba> &palette)
{
    Rgba colour { 255, 0, 255, 0 };
    auto taken = [&] {
        return std::any_of(palette.begin(), palette.end(),
            [&](const Rgba &entry) { return entry[0] == colour[0] && entry[1] == colour[1] && entry[2] == colour[2]; });
    };
    while (taken())
        ++colour[1]; // 256 greens cannot all be taken by at most 255 entries
    return colour;
}

class Unpacker {
public:
    Unpacker(const SpriteBank &bank, const std::string &bankPath, const std::filesystem::path &folder)
        : bank(bank)
        , bankPath(bankPath)
        , folder(folder)
        , file(ReadBytes(bankPath))
    {
    }

    bool Palettes()
    {
        for (uint32_t j = 0; j < bank.paletteCount; ++j) {
            uint32_t count = 0;
            bool shaded = false;
            PaletteHeader(bank, j, count, shaded);
            const std::vector<Rgba> colours = PaletteColours(bank, j);
            if (colours.empty() || colours.size() > 256 || colours.size() != count)
                return Fail("palette " + std::to_string(j) + " has " + std::to_string(count)
                    + " colours, and a PNG's palette holds 1 to 256");
            const uint32_t columns = std::min<uint32_t>(count, kSwatchColumns);
            const uint32_t rows = (count + kSwatchColumns - 1) / kSwatchColumns;
            std::vector<uint8_t> swatches(size_t { columns } * kSwatchSide * rows * kSwatchSide, 0);
            for (size_t p = 0; p < swatches.size(); ++p) {
                const uint32_t x = static_cast<uint32_t>(p % (columns * kSwatchSide)) / kSwatchSide;
                const uint32_t y = static_cast<uint32_t>(p / (columns * kSwatchSide)) / kSwatchSide;
                const uint32_t index = y * kSwatchColumns + x;
                swatches[p] = static_cast<uint8_t>(index < count ? index : 0);
            }
            const std::string name = "palette-" + std::to_string(j) + ".png";
            if (!Write(name, columns * kSwatchSide, rows * kSwatchSide, swatches, colours))
                return false;
            manifest << "palette " << j << " " << name << (shaded ? " shaded" : "") << "\n";
        }
        return true;
    }

    bool Frames()
    {
        NoteUsedIndexes();
        for (uint32_t i = 0; i < bank.frameCount; ++i) {
            const uint32_t offset = FrameOffset(bank, i);
            if (offset == 0)
                continue;
            const SpriteFrame *frame = bank.FindFrame(i);
            if (!frame)
                return Fail("frame " + std::to_string(i) + " cannot be read");
            ++frames;
            if (!(frame->type == FRAME_PICTURE ? PictureFrame(i, *frame) : CellFrame(i, *frame, offset)))
                return false;
        }
        return true;
    }

    std::string Manifest() const { return manifest.str(); }
    std::string problem;
    uint32_t frames = 0;
    uint32_t pictures = 0;
    std::vector<std::string> warnings;

private:
    // The palette a frame's PNG shows: its own, or 256 greys (numbered 256 here) for frames without
    // a palette byte.
    static uint32_t PaletteKey(const SpriteFrame &frame) { return HasPaletteByte(frame.type) ? frame.palette : kGreys; }

    const uint8_t *CellData(const SpriteFrame &frame, uint32_t offset) const
    {
        return file.data() + offset + (HasPaletteByte(frame.type) ? 6 : 5);
    }

    // Which indexes the drawn cells of each palette's frames use, so that skipped cells can take one
    // index that no frame of the palette draws with: the same transparent entry in every PNG.
    void NoteUsedIndexes()
    {
        for (uint32_t i = 0; i < bank.frameCount; ++i) {
            const SpriteFrame *frame = bank.FindFrame(i);
            if (!frame || frame->type == FRAME_PICTURE)
                continue;
            std::vector<bool> &used = usedIndexes[PaletteKey(*frame)];
            used.resize(256, false);
            for (int cell : FileCells(CellData(*frame, FrameOffset(bank, i)), *frame))
                if (cell != kTransparent)
                    used[static_cast<size_t>(cell)] = true;
        }
    }

    bool Fail(const std::string &reason)
    {
        problem = reason;
        return false;
    }

    bool Write(const std::string &name, uint32_t width, uint32_t height, const std::vector<uint8_t> &indexes,
        const std::vector<Rgba> &palette)
    {
        std::string reason;
        if (!WriteIndexedPng((folder / name).string(), width, height, indexes, palette, reason))
            return Fail((folder / name).string() + ": " + reason);
        return true;
    }

    // The picture is copied beside the manifest, where pack looks for it.
    bool PictureFrame(uint32_t number, const SpriteFrame &frame)
    {
        const std::string name = PictureName(frame);
        const std::filesystem::path from = std::filesystem::path(bankPath).parent_path() / name;
        std::error_code error;
        if (!std::filesystem::exists(folder / name, error)
            || !std::filesystem::equivalent(from, folder / name, error)) {
            if (std::filesystem::copy_file(
                    from, folder / name, std::filesystem::copy_options::overwrite_existing, error))
                ++pictures;
            else
                warnings.push_back("picture " + name + " is not beside the bank, so it is not in the folder");
        }
        // Pack makes a picture frame of the whole picture; a frame showing part of one comes back
        // whole.
        PictureFile picture;
        const bool whole = LoadPictureFile((folder / name).string(), picture) && frame.sourceX == 0
            && frame.sourceY == 0 && frame.width == picture.visibleWidth && frame.height == picture.image.height;
        if (!whole && std::filesystem::exists(folder / name, error))
            warnings.push_back("frame " + std::to_string(number) + " shows part of " + name
                + ", and pack makes picture frames of whole pictures");
        manifest << "frame " << number << " " << name << " type 8 transparent " << int { frame.keyIndex } << "\n";
        return true;
    }

    bool CellFrame(uint32_t number, const SpriteFrame &frame, uint32_t offset)
    {
        const bool paletteByte = HasPaletteByte(frame.type);
        const std::vector<int> cells = FileCells(CellData(frame, offset), frame);
        // Palette frames show their palette's colours; frames without one, their indexes as greys.
        std::vector<Rgba> palette;
        if (paletteByte) {
            palette = PaletteColours(bank, frame.palette);
        } else {
            for (int i = 0; i < 256; ++i)
                palette.push_back({ static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 255 });
        }
        std::vector<bool> used(256, false);
        bool anyTransparent = false;
        for (int cell : cells) {
            if (cell == kTransparent)
                anyTransparent = true;
            else if (static_cast<size_t>(cell) >= palette.size())
                return Fail("frame " + std::to_string(number) + " has index " + std::to_string(cell) + ", beyond the "
                    + std::to_string(palette.size()) + " colours of palette " + std::to_string(frame.palette));
            else
                used[static_cast<size_t>(cell)] = true;
        }
        // Skipped cells take an index no drawn cell uses, marked transparent in the PNG: where it
        // can be, the same for every frame of the palette (one no frame draws with, else an entry
        // after the palette's own), so that a paint program shows one transparent colour.
        int transparent = -1;
        if (anyTransparent) {
            const std::vector<bool> &usedByAll = usedIndexes[PaletteKey(frame)];
            for (size_t i = 0; i < palette.size() && transparent < 0; ++i)
                if (!usedByAll[i])
                    transparent = static_cast<int>(i);
            if (transparent < 0 && palette.size() < 256) {
                transparent = static_cast<int>(palette.size());
                palette.push_back(UnusedColour(palette));
            }
            for (size_t i = 0; i < palette.size() && transparent < 0; ++i)
                if (!used[i])
                    transparent = static_cast<int>(i);
            if (transparent < 0)
                return Fail("frame " + std::to_string(number)
                    + " uses all 256 colours and transparent cells, more than a palette PNG can hold");
            palette[static_cast<size_t>(transparent)][3] = 0;
        }
        std::vector<uint8_t> indexes(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            indexes[i] = static_cast<uint8_t>(cells[i] == kTransparent ? transparent : cells[i]);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03u.png", number);
        if (frame.width == 0 || frame.height == 0)
            return Fail("frame " + std::to_string(number) + " is empty, and a PNG has at least one pixel");
        if (!Write(name, frame.width, frame.height, indexes, palette))
            return false;
        manifest << "frame " << number << " " << name;
        if (transparent >= 0)
            manifest << " transparent " << transparent;
        if (paletteByte && frame.palette != 0)
            manifest << " palette " << int { frame.palette };
        if (frame.type != FRAME_RUN_LENGTH_INDEXED)
            manifest << " type " << int { frame.type };
        manifest << "\n";
        return true;
    }

    const SpriteBank &bank;
    const std::string &bankPath;
    const std::filesystem::path folder;
    const std::vector<uint8_t> file;
    std::ostringstream manifest;
    std::map<uint32_t, std::vector<bool>> usedIndexes; // by PaletteKey
};

} // namespace

int RunUnpack(const std::string &bankPath, const std::string &folder, std::ostream &out, std::ostream &err)
{
    ToolDisplay tool;
    SpriteBank bank;
    if (!LoadBankForTool(tool, bank, bankPath, err))
        return kExitRefused;
    // A picture that does not load is the game's problem, not the bank's: its frame still unpacks.
    if (bank.error != SpriteBankError::None && bank.error != SpriteBankError::PictureRefused) {
        err << "sprtool: " << bankPath << ": " << BankProblem(bank) << "\n";
        return kExitRefused;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        err << "sprtool: " << folder << ": is not a folder and cannot be made one\n";
        return kExitRefused;
    }
    Unpacker unpacker(bank, bankPath, folder);
    if (!unpacker.Palettes() || !unpacker.Frames()) {
        err << "sprtool: " << bankPath << ": " << unpacker.problem << "\n";
        return kExitRefused;
    }
    const std::string name = std::filesystem::path(bankPath).filename().string();
    const std::string manifestPath = (std::filesystem::path(folder) / "bank.txt").string();
    const std::string manifest = "# " + name + ", unpacked by sprtool; 'sprtool pack bank.txt " + name
        + "' makes it again\n" + unpacker.Manifest();
    if (std::string writeError; !WriteWholeFile(
            manifestPath, { reinterpret_cast<const uint8_t *>(manifest.data()), manifest.size() }, writeError)) {
        err << "sprtool: " << writeError << "\n";
        return kExitRefused;
    }
    // Frame numbers past the last record leave nothing for pack to number them by.
    uint32_t last = 0;
    for (uint32_t i = 0; i < bank.frameCount; ++i)
        if (FrameOffset(bank, i) != 0)
            last = i;
    if (last + 1 < bank.frameCount)
        unpacker.warnings.push_back("frame numbers " + std::to_string(last + 1) + " to "
            + std::to_string(bank.frameCount - 1) + " have no record, and pack ends the bank at its last frame");
    for (const std::string &warning : unpacker.warnings)
        err << "sprtool: warning: " << bankPath << ": " << warning << "\n";
    out << "unpacked " << bankPath << " into " << folder << ": " << unpacker.frames
        << (unpacker.frames == 1 ? " frame, " : " frames, ") << bank.paletteCount
        << (bank.paletteCount == 1 ? " palette" : " palettes");
    if (unpacker.pictures > 0)
        out << ", " << unpacker.pictures << (unpacker.pictures == 1 ? " picture" : " pictures");
    out << "; manifest " << manifestPath << "\n";
    return kExitDone;
}

} // namespace tarn
