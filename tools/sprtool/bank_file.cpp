// bank_file.cpp -- reading a loaded bank's offset table, picture names and palette headers
#include "tools/sprtool/bank_file.h"

#include "formats/little_endian.h"

namespace tarn {

uint32_t FrameOffset(const SpriteBank &bank, uint32_t frame)
{
    // A missing offset table or a frame number past frameCount gives 0, the same value the table
    // holds for a frame with no record.
    if (!bank.frameData || frame >= bank.frameCount)
        return 0;
    // Each table entry is four little-endian bytes, so frame 3 is read from byte 12; widening to
    // size_t keeps the multiply from wrapping.
    return LoadU32Le(bank.frameData.get() + size_t { frame } * 4);
}

std::string PictureName(const SpriteFrame &frame)
{
    // The loader handed out the frame only after finding the name's terminator inside the file.
    return frame.type == FRAME_PICTURE ? std::string(reinterpret_cast<const char *>(frame.record + 11)) : "";
}

bool PaletteHeader(const SpriteBank &bank, uint32_t palette, uint32_t &colours, bool &shaded)
{
    const uint8_t *file = bank.paletteData.get();
    if (!file || palette >= bank.paletteCount)
        return false;
    const uint8_t *entry = file + size_t { palette } * 4;
    const uint32_t offset = LoadU32Le(entry);
    // The end check comes first so that the subtraction cannot wrap: with a file of 100 bytes,
    // offset 99 leaves 1 byte, too few for the two-byte header.
    if (offset > bank.paletteDataSize || bank.paletteDataSize - offset < 2)
        return false;
    const uint16_t header = LoadU16Le(file + offset);
    // The low 15 bits hold the colour count and the top bit the shaded flag.
    colours = header & 0x7FFF;
    shaded = (header & 0x8000) != 0;
    return true;
}

namespace {

// "picture scene.gif: the picture file cannot be opened" for the first picture that did not load.
std::string RefusedPicture(const SpriteBank &bank)
{
    // Slots are walked in order, so the first slot without a surface is reported, named through
    // the first picture frame that points at it.
    for (uint32_t slot = 0; slot < bank.pictureCount; ++slot) {
        if (bank.pictureSurfaces[slot])
            continue;
        for (uint32_t i = 0; i < bank.frameCount; ++i) {
            const SpriteFrame *frame = bank.FindFrame(i);
            if (!frame || frame->type != FRAME_PICTURE || frame->pictureSlot != slot)
                continue;
            const PictureError error = bank.pictureErrors[slot];
            return "picture " + PictureName(*frame) + ": "
                + (error != PictureError::None ? DescribePictureError(error) : "no surface could be made from it");
        }
    }
    // Reached when no refused slot is named by any picture frame.
    return DescribeSpriteBankError(SpriteBankError::PictureRefused);
}

} // namespace

std::string BankProblem(const SpriteBank &bank)
{
    if (bank.error == SpriteBankError::None)
        return "";
    std::string line
        = bank.error == SpriteBankError::PictureRefused ? RefusedPicture(bank) : DescribeSpriteBankError(bank.error);
    // The count of refused frames is added even when the first problem came from a picture.
    if (bank.refusedFrames == 1)
        line += " (1 frame left out)";
    else if (bank.refusedFrames > 1)
        line += " (" + std::to_string(bank.refusedFrames) + " frames left out)";
    return line;
}

bool LoadBankForTool(ToolDisplay &tool, SpriteBank &bank, const std::string &path, std::ostream &err)
{
    if (!tool.Open(320, 200)) {
        err << "sprtool: the off-screen display cannot be set up\n";
        return false;
    }
    bank.Load(tool.display, path.c_str());
    // A bank that loads in part keeps its offset table and passes; only bank.error tells of its
    // damage.
    if (!bank.frameData) {
        err << "sprtool: " << path << ": " << BankProblem(bank) << "\n";
        return false;
    }
    return true;
}

} // namespace tarn
