// pack_command.cpp -- sprtool pack: a bank and its palette file from the pictures a manifest lists
#include "tools/formats/spr_writer.h"
#include "tools/sprtool/commands.h"
#include "tools/sprtool/manifest.h"
#include "tools/sprtool/picture_file.h"

#include "engine/image/sprite_bank.h"
#include "platform/output_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace tarn {

namespace {

bool ReadText(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the whole file, checked to its close; false with `error` naming the file and the reason.
bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error)
{
    return WriteWholeFile(path, bytes, error);
}

// A refusal at a line of the manifest: "MANIFEST:LINE: reason".
class Refusal {
public:
    explicit Refusal(const std::string &manifestPath)
        : manifestPath(manifestPath)
    {
    }
    bool Fail(int line, const std::string &reason)
    {
        std::ostringstream text;
        text << manifestPath;
        if (line > 0)
            text << ":" << line;
        text << ": " << reason;
        message = text.str();
        return false;
    }
    std::string message;

private:
    const std::string &manifestPath;
};

// Decodes a picture of palette indexes named on `line`.
bool LoadIndexed(
    const std::filesystem::path &folder, const std::string &file, int line, Refusal &refusal, PictureFile &picture)
{
    if (!LoadPictureFile((folder / file).string(), picture))
        return refusal.Fail(line, file + ": " + DescribePictureError(picture.error));
    if (picture.image.bitsPerPixel > 8)
        return refusal.Fail(line,
            file + ": a " + std::to_string(picture.image.bitsPerPixel)
                + "-bit picture has no palette indexes (save it with 256 colours or fewer)");
    return true;
}

bool MakePalette(
    const std::filesystem::path &folder, const ManifestPalette &entry, Refusal &refusal, PaletteSpec &palette)
{
    PictureFile picture;
    if (!LoadIndexed(folder, entry.file, entry.line, refusal, picture))
        return false;
    const size_t count = PaletteBytes(picture.image, picture.gif) / 3;
    palette.shaded = entry.shaded;
    palette.colours.resize(count);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < 3; ++c)
            palette.colours[i][c] = picture.image.palette[i * 3 + c];
    return true;
}

bool MakeFrame(const std::filesystem::path &folder, const ManifestFrame &entry,
    const std::vector<PaletteSpec> &palettes, Refusal &refusal, SprFrameSpec &frame)
{
    PictureFile picture;
    // Picture frames too: the engine finds their key colour through the picture's palette, and
    // does not draw a picture without one.
    if (!LoadIndexed(folder, entry.file, entry.line, refusal, picture))
        return false;
    const Image &image = picture.image;
    frame.present = true;
    frame.type = entry.type;
    frame.width = static_cast<uint16_t>(picture.visibleWidth);
    frame.height = static_cast<uint16_t>(image.height);
    if (entry.type == FRAME_PICTURE) {
        // The bank names the picture, which the loader looks for in the bank's own folder.
        frame.pictureName = std::filesystem::path(entry.file).filename().string();
        if (!IsPlainPictureName(frame.pictureName.data(), frame.pictureName.size()))
            return refusal.Fail(entry.line, "'" + frame.pictureName + "' cannot be a picture name in a bank");
        frame.keyIndex = static_cast<uint8_t>(entry.transparent < 0 ? 0 : entry.transparent);
        return true;
    }
    const bool paletteByte = HasPaletteByte(entry.type);
    if (paletteByte && entry.palette >= palettes.size())
        return refusal.Fail(entry.line,
            "frame " + std::to_string(entry.number) + " names palette " + std::to_string(entry.palette)
                + ", but the manifest has " + std::to_string(palettes.size())
                + (palettes.size() == 1 ? " palette" : " palettes"));
    frame.palette = static_cast<uint8_t>(entry.palette);
    const size_t colours = paletteByte ? palettes[entry.palette].colours.size() : 256;
    frame.cells.reserve(size_t { frame.width } * frame.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < picture.visibleWidth; ++x) {
            const int index = image.pixels[size_t { y } * image.width + x];
            if (index == entry.transparent) {
                frame.cells.push_back(kTransparent);
                continue;
            }
            if (static_cast<size_t>(index) >= colours)
                return refusal.Fail(entry.line,
                    entry.file + ": the pixel at " + std::to_string(x) + "," + std::to_string(y) + " has index "
                        + std::to_string(index) + ", outside palette " + std::to_string(entry.palette) + " of "
                        + std::to_string(colours) + " colours");
            frame.cells.push_back(index);
        }
    }
    return true;
}

bool Pack(const std::string &manifestPath, const Manifest &manifest, std::vector<SprFrameSpec> &frames,
    std::vector<PaletteSpec> &palettes, Refusal &refusal)
{
    const std::filesystem::path folder = std::filesystem::path(manifestPath).parent_path();
    palettes.resize(manifest.palettes.size());
    for (size_t j = 0; j < palettes.size(); ++j)
        if (!MakePalette(folder, manifest.palettes[j], refusal, palettes[j]))
            return false;
    uint32_t last = 0;
    bool hasFirst = false;
    for (const ManifestFrame &entry : manifest.frames) {
        last = std::max(last, entry.number);
        hasFirst = hasFirst || entry.number == 0;
    }
    // The first offset gives the size of the offset table, so frame 0 must be there.
    if (!hasFirst)
        return refusal.Fail(0, "no frame 0: the bank's first record must be frame 0");
    frames.assign(size_t { last } + 1, SprFrameSpec {});
    for (SprFrameSpec &frame : frames)
        frame.present = false;
    for (const ManifestFrame &entry : manifest.frames)
        if (!MakeFrame(folder, entry, palettes, refusal, frames[entry.number]))
            return false;
    return true;
}

} // namespace

int RunPack(const std::string &manifestPath, const std::string &bankPath, std::ostream &out, std::ostream &err)
{
    std::string text;
    if (!ReadText(manifestPath, text)) {
        err << "sprtool: " << manifestPath << ": cannot be read\n";
        return kExitRefused;
    }
    Manifest manifest;
    ManifestError error;
    if (!ParseManifest(text, manifest, error)) {
        err << "sprtool: " << manifestPath << ":" << error.line << ": " << error.reason << "\n";
        return kExitRefused;
    }
    const std::string bankName = std::filesystem::path(bankPath).filename().string();
    if (bankName.empty() || bankName.size() > kMaxSpriteFileName) {
        err << "sprtool: " << bankPath << ": a bank's file name must have 1 to " << kMaxSpriteFileName
            << " characters\n";
        return kExitRefused;
    }
    Refusal refusal(manifestPath);
    std::vector<SprFrameSpec> frames;
    std::vector<PaletteSpec> palettes;
    if (!Pack(manifestPath, manifest, frames, palettes, refusal)) {
        err << "sprtool: " << refusal.message << "\n";
        return kExitRefused;
    }
    if (std::string error; !WriteBytes(bankPath, WriteSpr(frames), error)) {
        err << "sprtool: " << error << "\n";
        return kExitRefused;
    }
    out << "bank " << bankPath << ": " << manifest.frames.size() << " frames\n";
    if (palettes.empty())
        return kExitDone;
    const std::string paletteName = PaletteFileName(bankPath);
    if (std::string error; !WriteBytes(paletteName, WritePal(palettes), error)) {
        err << "sprtool: " << error << "\n";
        return kExitRefused;
    }
    out << "palette file " << paletteName << ": " << palettes.size()
        << (palettes.size() == 1 ? " palette\n" : " palettes\n");
    return kExitDone;
}

} // namespace tarn
