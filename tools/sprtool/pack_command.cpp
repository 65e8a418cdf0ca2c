// pack_command.cpp -- sprtool pack: a bank and its palette file from the pictures a manifest lists
#include "formats/spr_writer.h"
#include "tools/sprtool/commands.h"
#include "tools/sprtool/manifest.h"
#include "tools/sprtool/palette_mapping.h"
#include "tools/sprtool/picture_file.h"
#include "tools/sprtool/source_picture.h"

#include "engine/image/sprite_bank.h"
#include "platform/output_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace tarn {

namespace {

bool ReadText(const std::string &path, std::string &text)
{
    // The file is read whole in binary. Reaching end of file is normal, so only a failed open or a
    // bad stream fails.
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
    // The path is kept by reference and must outlive the Refusal; in RunPack it is RunPack's own
    // argument.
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

// What pack knows of the pictures it read: the folder their names are relative to, how colours
// not in the palette are treated, and the notes for the report.
struct PackContext {
    // This is the manifest's parent folder. It is empty for a bare file name, and folder / file
    // then stays relative to the working directory.
    std::filesystem::path folder;
    bool nearest = false;
    // Notes gather while frames are built and are printed only after the bank is written.
    std::vector<std::string> notes;
};

bool LoadSource(const PackContext &context, const std::string &file, int line, Refusal &refusal, SourcePicture &picture)
{
    std::string reason;
    if (!LoadSourcePicture((context.folder / file).string(), picture, reason))
        return refusal.Fail(line, "picture " + file + ": " + reason);
    return true;
}

bool MakePalette(const PackContext &context, const ManifestPalette &entry, Refusal &refusal, PaletteSpec &palette)
{
    SourcePicture picture;
    if (!LoadSource(context, entry.file, entry.line, refusal, picture))
        return false;
    // A palette is taken only from an indexed picture, and the reason names PNG apart from other
    // formats.
    if (!picture.indexed)
        return refusal.Fail(entry.line,
            "picture " + entry.file + ": a " + (std::string(picture.format) == "PNG" ? "PNG" : "24-bit picture")
                + " without a palette has no colour table to take (save it with 256 colours or fewer)");
    palette.shaded = entry.shaded;
    // The palette gets as many entries as the picture's colour table, and only the first three
    // channels of each colour are copied.
    palette.colours.resize(picture.colours.size());
    for (size_t i = 0; i < picture.colours.size(); ++i)
        palette.colours[i] = { picture.colours[i][0], picture.colours[i][1], picture.colours[i][2] };
    return true;
}

// A picture frame names its file for the game to load, so the file must be one the game reads.
bool MakePictureFrame(const PackContext &context, const ManifestFrame &entry, Refusal &refusal, SprFrameSpec &frame)
{
    // Picture frames are checked with LoadPictureFile, the decoder this file pairs with the game's
    // formats, rather than LoadSourcePicture, so a picture that packs is one the game can read.
    const std::string path = (context.folder / entry.file).string();
    PictureFile picture;
    if (!LoadPictureFile(path, picture)) {
        if (picture.error == PictureError::GifInterlaced)
            return refusal.Fail(entry.line,
                "picture " + entry.file + ": the game does not read interlaced GIFs (save it without interlacing)");
        // The general loader runs here only so the reason can name the format, such as PNG, that
        // the game does not read.
        SourcePicture other;
        std::string reason;
        if (picture.error == PictureError::NotAPicture && LoadSourcePicture(path, other, reason))
            return refusal.Fail(
                entry.line, "picture " + entry.file + ": the game reads GIF and PCX pictures, not " + other.format);
        return refusal.Fail(entry.line, "picture " + entry.file + ": " + DescribePictureError(picture.error));
    }
    // The engine finds a picture frame's key colour through the picture's palette, and does not
    // draw a picture without one.
    if (picture.image.bitsPerPixel > 8)
        return refusal.Fail(entry.line,
            "picture " + entry.file + ": a " + std::to_string(picture.image.bitsPerPixel)
                + "-bit picture has no palette indexes (save it with 256 colours or fewer)");
    // Width comes from visibleWidth, while height comes from the decoded image.
    frame.width = static_cast<uint16_t>(picture.visibleWidth);
    frame.height = static_cast<uint16_t>(picture.image.height);
    // The bank names the picture, which the loader looks for in the bank's own folder.
    frame.pictureName = std::filesystem::path(entry.file).filename().string();
    if (!IsPlainPictureName(frame.pictureName.data(), frame.pictureName.size()))
        return refusal.Fail(entry.line, "'" + frame.pictureName + "' cannot be a picture name in a bank");
    // With no transparent option, the key defaults to index 0.
    frame.keyIndex = static_cast<uint8_t>(entry.transparent < 0 ? 0 : entry.transparent);
    return true;
}

bool MakeFrame(PackContext &context, const ManifestFrame &entry, const std::vector<PaletteSpec> &palettes,
    Refusal &refusal, SprFrameSpec &frame)
{
    // present and type are set before the type dispatch so that both picture frames and cell
    // frames carry them.
    frame.present = true;
    frame.type = entry.type;
    if (entry.type == FRAME_PICTURE)
        return MakePictureFrame(context, entry, refusal, frame);
    SourcePicture picture;
    if (!LoadSource(context, entry.file, entry.line, refusal, picture))
        return false;
    frame.width = static_cast<uint16_t>(picture.width);
    frame.height = static_cast<uint16_t>(picture.height);
    // Anything over 16 bits is refused here, so the narrowed width and height above are used only
    // once both fit.
    if (picture.width > 0xFFFF || picture.height > 0xFFFF)
        return refusal.Fail(entry.line, "picture " + entry.file + ": a frame is at most 65535 x 65535 pixels");
    // A transparent index means nothing for a picture without a palette.
    if (!picture.indexed && entry.transparent >= 0)
        return refusal.Fail(entry.line,
            "picture " + entry.file + ": 'transparent' names an index, and this " + picture.format
                + " has no palette (mark transparent pixels with alpha 0 instead)");
    if (!HasPaletteByte(entry.type)) {
        // Types 0 and 1 have no palette: their cells are the picture's own indexes.
        if (!picture.indexed)
            return refusal.Fail(entry.line,
                "picture " + entry.file + ": frame type " + std::to_string(entry.type)
                    + " takes palette indexes, and this picture has no palette");
        // Each cell is the pixel's own index, except that the transparent index becomes
        // kTransparent. With transparent 0, a pixel of 0 becomes kTransparent and a pixel of 7
        // stays 7.
        frame.cells.resize(picture.pixels.size());
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            frame.cells[i] = static_cast<int>(picture.pixels[i]) == entry.transparent
                ? kTransparent
                : static_cast<int>(picture.pixels[i]);
        return true;
    }
    // The palette number is checked against the palettes actually built, so it must name an
    // existing palette line.
    if (entry.palette >= palettes.size())
        return refusal.Fail(entry.line,
            "frame " + std::to_string(entry.number) + " names palette " + std::to_string(entry.palette)
                + ", but the manifest has " + std::to_string(palettes.size())
                + (palettes.size() == 1 ? " palette" : " palettes"));
    frame.palette = static_cast<uint8_t>(entry.palette);
    // A frame is drawn with the bank's palette, not its picture's: each colour becomes the entry
    // that shows it.
    const PaletteMapping mapping { &palettes[entry.palette].colours, entry.palette, entry.transparent,
        context.nearest };
    size_t moved = 0;
    std::string reason;
    if (!MapToPalette(picture, mapping, frame.cells, moved, reason))
        return refusal.Fail(entry.line, "picture " + entry.file + ": " + reason);
    // A nonzero moved count goes into a report note for this frame.
    if (moved > 0)
        context.notes.push_back("picture " + entry.file + " (frame " + std::to_string(entry.number)
            + "): " + std::to_string(moved) + (moved == 1 ? " pixel" : " pixels")
            + " took the nearest colour of palette " + std::to_string(entry.palette));
    return true;
}

bool Pack(PackContext &context, const Manifest &manifest, std::vector<SprFrameSpec> &frames,
    std::vector<PaletteSpec> &palettes, Refusal &refusal)
{
    // All palettes are built first, in manifest order, because frames are mapped against them.
    palettes.resize(manifest.palettes.size());
    for (size_t j = 0; j < palettes.size(); ++j)
        if (!MakePalette(context, manifest.palettes[j], refusal, palettes[j]))
            return false;
    // One pass finds the highest frame number, which sets the table size, and whether frame 0 is
    // given.
    uint32_t last = 0;
    bool hasFirst = false;
    for (const ManifestFrame &entry : manifest.frames) {
        last = std::max(last, entry.number);
        hasFirst = hasFirst || entry.number == 0;
    }
    // The first offset gives the size of the offset table, so frame 0 must be there.
    if (!hasFirst)
        return refusal.Fail(0, "no frame 0: the bank's first record must be frame 0");
    // There is one slot for each number from 0 to the highest. Frames 0 and 5 give 6 slots, and
    // slots 1 to 4 stay absent.
    frames.assign(size_t { last } + 1, SprFrameSpec {});
    for (SprFrameSpec &frame : frames)
        frame.present = false;
    // Each entry fills the slot of its own number; the parser has already refused repeated
    // numbers.
    for (const ManifestFrame &entry : manifest.frames)
        if (!MakeFrame(context, entry, palettes, refusal, frames[entry.number]))
            return false;
    return true;
}

} // namespace

namespace {

// Two files count as the same only when both can be read and their bytes match.
bool SameBytes(const std::filesystem::path &a, const std::filesystem::path &b)
{
    std::string left, right;
    return ReadText(a.string(), left) && ReadText(b.string(), right) && left == right;
}

// The game looks for a bank's pictures beside the bank: a warning for each picture frame that would
// find none there, or another file than the one packed.
void WarnAboutPictures(const PackContext &context, const Manifest &manifest, const std::string &bankPath,
    const std::vector<SprFrameSpec> &frames, std::ostream &err)
{
    const std::filesystem::path bankFolder = std::filesystem::path(bankPath).parent_path();
    std::set<std::string> warned;
    for (const ManifestFrame &entry : manifest.frames) {
        const SprFrameSpec &frame = frames[entry.number];
        // Each picture name is checked once, even when several frames share it.
        if (frame.type != FRAME_PICTURE || !warned.insert(frame.pictureName).second)
            continue;
        const std::filesystem::path packed = context.folder / entry.file;
        const std::filesystem::path beside = bankFolder / frame.pictureName;
        std::error_code error;
        const std::string where = bankFolder.empty() ? "." : bankFolder.string();
        // The error_code overloads keep filesystem errors from throwing. A failed check reads as
        // not existing, and so produces the missing-picture warning.
        if (!std::filesystem::exists(beside, error))
            err << "sprtool: warning: " << bankPath << " names picture " << frame.pictureName << ", which is not in "
                << where << ": the game looks for it beside the bank (copy " << packed.string() << " there)\n";
        else if (!std::filesystem::equivalent(packed, beside, error) && !SameBytes(packed, beside))
            err << "sprtool: warning: " << bankPath << " names picture " << frame.pictureName << ", and "
                << beside.string() << " is not the " << packed.string()
                << " that was packed: the game shows the one beside the bank\n";
    }
}

} // namespace

int RunPack(const std::string &manifestPath, const std::string &bankPath, std::ostream &out, std::ostream &err,
    const PackOptions &options)
{
    std::string text;
    if (!ReadText(manifestPath, text)) {
        err << "sprtool: " << manifestPath << ": cannot be read\n";
        return kExitRefused;
    }
    Manifest manifest;
    ManifestError error;
    // Parse errors carry their own line, so the message takes the form MANIFEST:LINE: reason.
    if (!ParseManifest(text, manifest, error)) {
        err << "sprtool: " << manifestPath << ":" << error.line << ": " << error.reason << "\n";
        return kExitRefused;
    }
    const std::string bankName = std::filesystem::path(bankPath).filename().string();
    // The bank's file name length is checked before any picture is loaded.
    if (bankName.empty() || bankName.size() > kMaxSpriteFileName) {
        err << "sprtool: " << bankPath << ": a bank's file name must have 1 to " << kMaxSpriteFileName
            << " characters\n";
        return kExitRefused;
    }
    Refusal refusal(manifestPath);
    PackContext context;
    context.folder = std::filesystem::path(manifestPath).parent_path();
    context.nearest = options.nearest;
    std::vector<SprFrameSpec> frames;
    std::vector<PaletteSpec> palettes;
    // Every picture is loaded and matched before anything is written, so a refused manifest leaves
    // no bank on disk.
    if (!Pack(context, manifest, frames, palettes, refusal)) {
        err << "sprtool: " << refusal.message << "\n";
        return kExitRefused;
    }
    // The bank's folder is made as a paint program's "save as" would.
    std::error_code ignored;
    // Errors from making the folder are ignored here; a folder that could not be made shows up as
    // the write's own error.
    if (const std::filesystem::path bankFolder = std::filesystem::path(bankPath).parent_path(); !bankFolder.empty())
        std::filesystem::create_directories(bankFolder, ignored);
    // The bank is written before its palette file, so a failed palette write leaves the new bank
    // on disk.
    if (std::string error; !WriteBytes(bankPath, WriteSpr(frames), error)) {
        err << "sprtool: " << error << "\n";
        return kExitRefused;
    }
    for (const std::string &note : context.notes)
        out << note << "\n";
    // The count is of manifest frames, not of table slots, so gaps in numbering are not counted.
    const size_t count = manifest.frames.size();
    out << "bank " << bankPath << ": " << count << (count == 1 ? " frame\n" : " frames\n");
    // A palette file is written only when the manifest has palettes.
    if (!palettes.empty()) {
        const std::string paletteName = PaletteFileName(bankPath);
        if (std::string error; !WriteBytes(paletteName, WritePal(palettes), error)) {
            err << "sprtool: " << error << "\n";
            return kExitRefused;
        }
        out << "palette file " << paletteName << ": " << palettes.size()
            << (palettes.size() == 1 ? " palette\n" : " palettes\n");
    }
    // Warnings go to err after both files are written and do not change the exit code.
    WarnAboutPictures(context, manifest, bankPath, frames, err);
    return kExitDone;
}

} // namespace tarn
