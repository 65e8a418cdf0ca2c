// sprite_bank.h -- a loaded sprite bank: frame records, palettes with their colour tables, pictures
#pragma once

#include "engine/display/surface.h"
#include "engine/image/colour_table.h"
#include "engine/image/image.h"
#include "engine/image/sprite_bank_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

struct DisplayState;

constexpr uint32_t kMaxPictures = 64;
// The longest file name a bank may have or name (without the bank's folder).
constexpr size_t kMaxSpriteFileName = 63;

// Frame types of the .SPR file. Bit 0 marks a run-length stream.
constexpr uint8_t FRAME_PLAIN_BYTES = 0;
constexpr uint8_t FRAME_RUN_LENGTH_BYTES = 1;
constexpr uint8_t FRAME_PLAIN_PIXELS = 2; // 2-byte cells, converted to 16-bit pixels at load
constexpr uint8_t FRAME_RUN_LENGTH_PIXELS = 3;
constexpr uint8_t FRAME_PLAIN_INDEXED = 4;
constexpr uint8_t FRAME_RUN_LENGTH_INDEXED = 5; // drawn with any effect
constexpr uint8_t FRAME_PICTURE = 8;
constexpr uint8_t FRAME_PLAIN_INDEXED_ALT = 20;
constexpr uint8_t FRAME_RUN_LENGTH_OPAQUE_ONLY = 21; // drawn only with effect 0

// The colour row of full brightness in each mode (opaque, three-quarter, half, quarter).
constexpr int kFullBrightnessRows[4] = { 0, 7, 5, 3 };

// A drawable run-length frame's pixels at each mode's full-brightness row, made at load time so
// that the common case only copies or blends pixels; null where not made (a plain palette has only
// row 0, type 21 draws only opaque). Each block holds the frame's copy runs as row pieces: a u32
// count n; a row index of height + 1 pairs of u32 (the first segment of the row, and the byte
// offset of its pixels from the first segment's), so that rows cut at the top or bottom cost
// nothing; n segments of two u16 (column, length: one row piece of a copy run each, in row order);
// then the segments' 16-bit pixels in order.
struct ReadySegments {
    const uint8_t *segments[4] = {};
};

// A frame record as the loader checked it. Only valid frames are ever handed out: their header
// and pixel data lie inside the file, and a run-length stream covers exactly width x height cells
// inside it.
struct SpriteFrame {
    const uint8_t *record = nullptr; // null for a frame number without a valid record
    uint8_t type = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t palette = 0; // for types with a palette byte
    uint8_t cellBytes = 1; // 2 for types 2 and 3
    bool runLength = false; // a checked run-length stream (types 1, 3, 5, 21)
    const uint8_t *pixels = nullptr; // the pixel data behind the header
    ReadySegments ready; // drawable run-length frames only
    // Picture frames.
    uint16_t sourceX = 0;
    uint16_t sourceY = 0;
    uint8_t keyIndex = 0;
    uint8_t pictureSlot = 0;
};

// One set of graphics: a .SPR file of frame records and, when any frame needs it, the palette
// file named after the bank up to the first dot of its name, with ".PAL" appended. Empty (every
// operation does nothing) until Load succeeds and after Free.
struct SpriteBank {
    std::unique_ptr<uint8_t[]> frameData; // the whole .SPR file
    size_t frameDataSize = 0;
    std::unique_ptr<uint8_t[]> paletteData; // the whole .PAL file
    size_t paletteDataSize = 0;
    std::unique_ptr<std::unique_ptr<ColourTable>[]> colourTables; // one per palette record; null entries not built
    std::unique_ptr<uint16_t[]> colourCounts; // one per palette record: colours in one row
    uint32_t paletteCount = 0;
    std::array<std::unique_ptr<Image>, kMaxPictures> pictures;
    std::array<std::unique_ptr<Surface>, kMaxPictures> pictureSurfaces; // null where making it failed
    std::array<std::unique_ptr<ColourTable>, kMaxPictures> pictureColourTables;
    std::array<PictureError, kMaxPictures> pictureErrors {}; // why a slot's picture was refused
    uint32_t pictureCount = 0;

    std::unique_ptr<uint8_t[]> readyData; // the ready segments of every frame
    std::unique_ptr<SpriteFrame[]> frames; // one per frame number
    uint32_t frameCount = 0;

    // The first problem met by the last Load (None when there was none), and how many frame
    // records it refused: the caller prints these.
    SpriteBankError error = SpriteBankError::None;
    uint32_t refusedFrames = 0;

    SpriteBank() = default;
    ~SpriteBank() { Free(); }
    SpriteBank(const SpriteBank &) = delete;
    SpriteBank &operator=(const SpriteBank &) = delete;

    // Clears the bank and loads `fileName` with its palette file and pictures, making colour tables
    // and surfaces for `display` (whose mode must be set). A bank that cannot be read stays empty;
    // frames that cannot be trusted are left out; `error` says why. Pictures of more than
    // `maxPicturePixels` pixels are refused.
    void Load(DisplayState &display, const char *fileName, uint64_t maxPicturePixels = kMaxImagePixels);
    // Releases everything the bank owns; harmless when empty.
    void Free();

    // The checked record of `frame`, or null when the number is not valid.
    const SpriteFrame *FindFrame(uint32_t frame) const
    {
        return frame < frameCount && frames[frame].record ? &frames[frame] : nullptr;
    }

private:
    void LoadPicture(DisplayState &display, const std::string &picturePath, uint64_t maxPixels);
    void LoadPalettes(DisplayState &display, const std::string &paletteName);
    void ConvertCells(uint32_t count);
    void BuildFrameTable(uint32_t count, const uint8_t *slots);
    void PrepareReadyPixels();
    void NoteError(SpriteBankError e);
    void NoteFrame(SpriteBankError e);
};

// The load-time conversion of 2-byte cells (index in byte 1) into the entries of a colour table,
// in place, over `cells` cells of a plain block or a run-length stream. Nothing at or past
// `data + size` is read or written; the counts of a stream stay as they are.
void ConvertFrameCells(uint8_t *data, size_t size, bool runLength, uint64_t cells, const uint16_t *entries);

// True for a name a bank may give a picture: a plain file name in the bank's own folder, 1 to 63
// characters, without "/", "\", ":" or "..", and not a device name such as CON or NUL.
bool IsPlainPictureName(const char *name, size_t length);

// The palette file of a bank: its name cut at the first "." of the file name (the folder is kept
// whole), with ".PAL" appended.
std::string PaletteFileName(const std::string &bankFileName);

} // namespace tarn
