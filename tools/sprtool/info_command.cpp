// info_command.cpp -- sprtool info: a bank's frames and palettes as a table
#include "formats/spr_writer.h"
#include "tools/sprtool/bank_file.h"
#include "tools/sprtool/commands.h"

#include <cstdio>

namespace tarn {

namespace {

// What the engine does with a frame of each type.
const char *FrameTypeNote(uint8_t type)
{
    // Each engine frame type maps to one fixed note. The two plain indexed types share one note,
    // and any value not listed falls to the default, so a corrupt type byte still gets a row.
    switch (type) {
    case FRAME_PLAIN_BYTES:
        return "plain indexes, not drawn";
    case FRAME_RUN_LENGTH_BYTES:
        return "run-length indexes, collision only";
    case FRAME_PLAIN_PIXELS:
        return "plain pixels, not drawn";
    case FRAME_RUN_LENGTH_PIXELS:
        return "run-length pixels, collision only";
    case FRAME_PLAIN_INDEXED:
    case FRAME_PLAIN_INDEXED_ALT:
        return "plain indexes, not drawn";
    case FRAME_RUN_LENGTH_INDEXED:
        return "run-length, drawn with any effect";
    case FRAME_RUN_LENGTH_OPAQUE_ONLY:
        return "run-length, drawn with effect 0 only";
    case FRAME_PICTURE:
        return "picture";
    default:
        return "unknown type, ignored";
    }
}

// "1 record", "2 records".
std::string Counted(uint32_t count, const char *thing)
{
    // Only a count of exactly 1 stays singular, so 0 gives "0 records" and 2 gives "2 records".
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string Row(uint32_t number, const char *type, const std::string &width, const std::string &height,
    const std::string &palette, const std::string &note)
{
    // The fixed widths line each row up under the header that PrintFrames writes. Only the five
    // columns go through this 64-byte buffer, and the note is appended afterwards, so a long note
    // is never cut short.
    char text[64];
    std::snprintf(
        text, sizeof text, "%5u  %4s  %5s  %6s  %7s  ", number, type, width.c_str(), height.c_str(), palette.c_str());
    return text + note + "\n";
}

// The picture a picture frame names, where it comes from and whether it loaded.
std::string PictureNote(const SpriteBank &bank, const SpriteFrame &frame)
{
    // The source position, key and slot are written first, so a picture that failed to load still
    // shows where it was meant to come from.
    std::string note = "picture " + PictureName(frame) + " at " + std::to_string(frame.sourceX) + ","
        + std::to_string(frame.sourceY) + " key " + std::to_string(frame.keyIndex) + ", slot "
        + std::to_string(frame.pictureSlot) + ": ";
    // A non-null surface in the frame's slot is what counts as loaded. Without one, the slot's
    // recorded error gives the reason, and PictureError::None with no surface falls back to a
    // generic reason.
    if (bank.pictureSurfaces[frame.pictureSlot])
        return note + "loaded";
    const PictureError error = bank.pictureErrors[frame.pictureSlot];
    return note + "not loaded, "
        + (error != PictureError::None ? DescribePictureError(error) : "no surface could be made from it");
}

void PrintFrames(const SpriteBank &bank, std::ostream &out)
{
    out << "frame  type  width  height  palette  notes\n";
    for (uint32_t i = 0; i < bank.frameCount; ++i) {
        // A zero offset means this frame number has no record, so it gets no row at all. A record
        // that FindFrame refuses still gets a dashed row.
        if (FrameOffset(bank, i) == 0)
            continue;
        const SpriteFrame *frame = bank.FindFrame(i);
        if (!frame) {
            out << Row(i, "-", "-", "-", "-", "left out: the record cannot be trusted");
            continue;
        }
        const std::string type = std::to_string(frame->type);
        // The palette column is filled only for types that carry a palette byte, and shows "-" for
        // every other type.
        const bool paletteByte = HasPaletteByte(frame->type);
        const std::string note = frame->type == FRAME_PICTURE ? PictureNote(bank, *frame) : FrameTypeNote(frame->type);
        out << Row(i, type.c_str(), std::to_string(frame->width), std::to_string(frame->height),
            paletteByte ? std::to_string(frame->palette) : "-", note);
    }
}

void PrintPalettes(const SpriteBank &bank, const std::string &paletteName, std::ostream &out)
{
    if (!bank.paletteData) {
        // The loader reads the palette file only when some frame has a palette byte.
        bool needed = false;
        // The scan lets the report tell "cannot be read" from "not needed". Frames that FindFrame
        // refuses cannot make the file needed.
        for (uint32_t i = 0; i < bank.frameCount; ++i)
            if (const SpriteFrame *frame = bank.FindFrame(i))
                needed = needed || HasPaletteByte(frame->type);
        out << "palette file " << paletteName << ": " << (needed ? "cannot be read" : "not needed") << "\n";
        return;
    }
    out << "palette file " << paletteName << ": " << bank.paletteCount
        << (bank.paletteCount == 1 ? " palette\n" : " palettes\n");
    out << "palette  colours  shading\n";
    for (uint32_t j = 0; j < bank.paletteCount; ++j) {
        uint32_t colours = 0;
        bool shaded = false;
        char text[64];
        // PaletteHeader fails when palette j's header lies outside the file, so that row shows no
        // colour count.
        if (PaletteHeader(bank, j, colours, shaded))
            std::snprintf(text, sizeof text, "%7u  %7u  %s\n", j, colours, shaded ? "shaded, 14 rows" : "plain");
        else
            std::snprintf(text, sizeof text, "%7u  %7s  %s\n", j, "-", "outside the file");
        out << text;
    }
}

} // namespace

int RunInfo(const std::string &bankPath, std::ostream &out, std::ostream &err)
{
    ToolDisplay tool;
    SpriteBank bank;
    if (!LoadBankForTool(tool, bank, bankPath, err))
        return kExitRefused;
    // Records are frame numbers with a nonzero offset. For example, frame numbers 0 to 9 with only
    // 0 and 5 filled print "10 frame numbers, 2 records".
    uint32_t records = 0;
    for (uint32_t i = 0; i < bank.frameCount; ++i)
        records += FrameOffset(bank, i) != 0;
    out << "bank " << bankPath << ": " << Counted(bank.frameCount, "frame number") << ", " << Counted(records, "record")
        << ", " << Counted(bank.pictureCount, "picture") << "\n";
    PrintFrames(bank, out);
    PrintPalettes(bank, PaletteFileName(bankPath), out);
    // The problem check comes after both tables are printed, so a bank that loads only in part
    // still shows what did load before the refusal.
    if (const std::string problem = BankProblem(bank); !problem.empty()) {
        err << "sprtool: " << bankPath << ": " << problem << "\n";
        return kExitRefused;
    }
    return kExitDone;
}

} // namespace tarn
