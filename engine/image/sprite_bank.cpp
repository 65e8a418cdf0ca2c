// sprite_bank.cpp -- loading and freeing sprite banks: .SPR records, .PAL palettes, pictures
#include "engine/image/sprite_bank.h"

#include "engine/display/display.h"
#include "engine/image/run_length.h"
#include "formats/little_endian.h"
#include "platform/input_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace tarn {

namespace {

// Marks a record with no picture slot: not a picture record, a refused name, or a name past
// kMaxPictures. BuildFrameTable refuses picture records that still hold it.
constexpr uint8_t kNoSlot = 0xFF;

// Records with a palette byte at offset 5, which makes their header 6 bytes. Picture records are
// excluded because their 11-byte header is laid out differently.
bool HasPaletteByte(uint8_t type) { return (type & 6) != 0 && type != FRAME_PICTURE; }
bool IsRunLengthType(uint8_t type)
{
    return type == FRAME_RUN_LENGTH_BYTES || type == FRAME_RUN_LENGTH_PIXELS || type == FRAME_RUN_LENGTH_INDEXED
        || type == FRAME_RUN_LENGTH_OPAQUE_ONLY;
}
// Plain types store width x height cells back to back. BuildFrameTable checks that many bytes
// against what is left of the file.
bool IsPlainType(uint8_t type)
{
    return type == FRAME_PLAIN_BYTES || type == FRAME_PLAIN_PIXELS || type == FRAME_PLAIN_INDEXED
        || type == FRAME_PLAIN_INDEXED_ALT;
}
// Only these types store 2 bytes per cell. ConvertCells replaces the palette index in each cell's
// second byte with a 16-bit pixel, in place.
bool HasTwoByteCells(uint8_t type) { return type == FRAME_PLAIN_PIXELS || type == FRAME_RUN_LENGTH_PIXELS; }

// Reads the whole file into a new block; the reason on failure.
SpriteBankError ReadWholeFile(const std::string &path, std::unique_ptr<uint8_t[]> &data, size_t &size)
{
    InputFile file;
    if (!file.Open(path.c_str()))
        return SpriteBankError::CannotOpen;
    // A file whose size cannot be told counts as a failed read, because the block is sized from
    // it.
    if (file.Size() == InputFile::kUnknownSize)
        return SpriteBankError::ShortRead;
    // One byte more than the file, so that an empty file still gets a block.
    data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(file.Size()) + 1]());
    if (!data)
        return SpriteBankError::OutOfMemory;
    size = static_cast<size_t>(file.Size());
    // A short read frees the block and zeroes the size, so no partial data is kept. The block
    // itself is value-initialised, so it is zero-filled including the extra byte.
    if (file.Read(data.get(), size) != size) {
        data.reset();
        size = 0;
        return SpriteBankError::ShortRead;
    }
    return SpriteBankError::None;
}

size_t FolderLength(const std::string &path)
{
    // The folder part with its last separator, either slash: 'gfx/a.spr' gives 4, a bare name
    // gives 0.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

// The picture name of a type 8 record at `offset`, when it is terminated inside the file.
bool PictureNameAt(const uint8_t *file, size_t size, size_t offset, const char *&name, size_t &length)
{
    // The name follows the 11-byte picture header. When start equals size, memchr searches nothing
    // and the name is refused.
    const size_t start = offset + 11;
    if (start > size)
        return false;
    // Requiring the terminating zero inside the file also keeps the slot byte that Load writes at
    // offset 10 within the block.
    const void *zero = std::memchr(file + start, 0, size - start);
    if (!zero)
        return false;
    name = reinterpret_cast<const char *>(file + start);
    length = static_cast<size_t>(static_cast<const uint8_t *>(zero) - (file + start));
    return true;
}

} // namespace

// Accepts only a bare name of 1 to kMaxSpriteFileName bytes, which Load joins to the bank's
// folder. Any separator, drive colon or '..' refuses it.
bool IsPlainPictureName(const char *name, size_t length)
{
    if (length == 0 || length > kMaxSpriteFileName)
        return false;
    const std::string text(name, length);
    if (text.find_first_of("/\\:") != std::string::npos || text.find("..") != std::string::npos)
        return false;
    // Device names stay devices whatever extension follows them, and in any case.
    std::string stem = text.substr(0, text.find('.'));
    // The stem runs to the first dot and loses trailing spaces before the upper-case compare. So
    // 'nul.gif', 'Con .txt' and 'aux.a.b' all reduce to device names.
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char &c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr const char *kDevices[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$" };
    for (const char *device : kDevices)
        if (stem == device)
            return false;
    // COM or LPT with exactly one digit is refused: 'com1.pcx' is refused, while 'COM10.pcx' and
    // 'COM.pcx' pass.
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9')
        return false;
    return true;
}

std::string PaletteFileName(const std::string &bankFileName)
{
    // Cut at the first dot of the file name itself, so that a dot in a folder name does not count.
    const size_t folder = FolderLength(bankFileName);
    // With 'art.v2/HERO.SPR' the search starts at 7 and finds the dot at 11, giving
    // 'art.v2/HERO.PAL'. A name with no dot gets '.PAL' appended to the whole path.
    const size_t dot = bankFileName.find('.', folder);
    return bankFileName.substr(0, dot) + ".PAL";
}

// Each cell's second byte selects an entry, and that 16-bit pixel is stored low byte first over
// the cell. Running this twice on the same cells would look up pixels as indexes, so each record
// must be converted once.
void ConvertFrameCells(uint8_t *data, size_t size, bool runLength, uint64_t cells, const uint16_t *entries)
{
    const uint8_t *end = data + size;
    auto convert = [&](uint8_t *cell, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i, cell += 2) {
            const uint16_t pixel = entries[cell[1]];
            cell[0] = static_cast<uint8_t>(pixel);
            cell[1] = static_cast<uint8_t>(pixel >> 8);
        }
    };
    if (!runLength) {
        // Plain cells: as many as both the frame and the bytes left allow, so 10 cells with 15
        // bytes left converts 7.
        convert(data, std::min<uint64_t>(cells, size / 2));
        return;
    }
    const uint8_t *p = data;
    uint64_t remaining = cells;
    // The walk follows VerifyRunLength, but it stops quietly at the first count that is cut off or
    // too large and leaves the later cells as they are.
    while (remaining > 0) {
        uint32_t skip = 0, copy = 0;
        if (!ReadRunCountChecked(p, end, skip) || skip > remaining)
            return;
        remaining -= skip;
        if (remaining == 0)
            return;
        if (!ReadRunCountChecked(p, end, copy) || copy > remaining)
            return;
        // A copy run cut off by the end of the data converts only the whole cells present, then
        // stops.
        const uint64_t fits = std::min<uint64_t>(copy, static_cast<uint64_t>(end - p) / 2);
        // `p` points to const data, so the writable cell address is rebuilt from `data` and p's
        // distance into it.
        convert(data + (p - data), fits);
        if (fits < copy)
            return;
        p += size_t { copy } * 2;
        remaining -= copy;
    }
}

// Returns the bank to empty and releases the picture surfaces. Load calls it first and again
// whenever it gives up, so it runs on a bank in any partial state.
void SpriteBank::Free()
{
    colourTables.reset();
    colourCounts.reset();
    paletteCount = 0;
    frameData.reset();
    frameDataSize = 0;
    paletteData.reset();
    paletteDataSize = 0;
    for (uint32_t slot = 0; slot < kMaxPictures; ++slot) {
        pictures[slot].reset();
        if (pictureSurfaces[slot])
            ReleaseSurface(pictureSurfaces[slot]);
        pictureColourTables[slot].reset();
        pictureErrors[slot] = PictureError::None;
    }
    pictureCount = 0;
    frames.reset();
    frameCount = 0;
    readyData.reset();
}

// Reads the .SPR file whole, then in order: scans the records, loading named pictures, then loads
// palettes, converts 2-byte cells, builds the frame table and prepares ready pixels. Problems are
// noted, with the first kept in `error`, and loading goes on where it can.
void SpriteBank::Load(DisplayState &display, const char *fileName, uint64_t maxPicturePixels)
{
    Free();
    error = SpriteBankError::None;
    refusedFrames = 0;
    auto note = [this](SpriteBankError e) { NoteError(e); };

    const std::string path = fileName ? fileName : "";
    const size_t folder = FolderLength(path);
    // Only the file-name part is held to kMaxSpriteFileName; the folder may be any length.
    if (path.size() - folder > kMaxSpriteFileName) {
        note(SpriteBankError::NameTooLong);
        return;
    }
    if (const SpriteBankError e = ReadWholeFile(path, frameData, frameDataSize); e != SpriteBankError::None) {
        note(e);
        return;
    }
    const uint8_t *file = frameData.get();
    const size_t size = frameDataSize;
    // The first record begins right behind the offset table, so the first offset gives its size.
    const uint32_t first = size >= 4 ? LoadU32Le(file) : 0;
    // A first offset under 4 leaves no table, and one past the file cannot start a record. A first
    // offset of 14 gives 3 entries, at bytes 0, 4 and 8.
    if (first < 4 || first > size) {
        note(SpriteBankError::BadOffsetTable);
        Free();
        return;
    }
    const uint32_t count = first / 4;

    // Room for what the records need, and the pictures they name.
    auto slots = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[count]);
    if (!slots) {
        note(SpriteBankError::OutOfMemory);
        Free();
        return;
    }
    // Every record starts without a slot; only picture records that get one change it.
    std::fill_n(slots.get(), count, kNoSlot);
    bool needPalette = false;
    bool convertCells = false;
    const char *lastName = nullptr;
    size_t lastLength = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = LoadU32Le(file + 4 * i);
        // Offsets of 0 or past the file are skipped here. BuildFrameTable ignores the first kind
        // and refuses the second.
        if (offset == 0 || offset >= size)
            continue;
        const uint8_t type = file[offset];
        if (HasTwoByteCells(type)) {
            needPalette = convertCells = true;
        } else if (type == FRAME_PLAIN_INDEXED || type == FRAME_RUN_LENGTH_INDEXED || type == FRAME_PLAIN_INDEXED_ALT
            || type == FRAME_RUN_LENGTH_OPAQUE_ONLY) {
            needPalette = true;
        } else if (type == FRAME_PICTURE) {
            const char *name = nullptr;
            size_t length = 0;
            // A bad name costs only this frame: its slot stays kNoSlot and BuildFrameTable refuses
            // it.
            if (!PictureNameAt(file, size, offset, name, length) || !IsPlainPictureName(name, length)) {
                note(SpriteBankError::BadPictureName);
                continue;
            }
            // Consecutive picture frames naming the same file share one slot.
            if (lastName && length == lastLength && std::memcmp(name, lastName, length) == 0) {
                // lastName is set only when a picture is loaded, so pictureCount - 1 is that
                // picture's slot. Offset 10 lies inside the file because PictureNameAt found a
                // name starting at offset 11.
                slots[i] = static_cast<uint8_t>(pictureCount - 1);
                frameData[offset + 10] = slots[i];
                continue;
            }
            // The slot arrays hold kMaxPictures entries, so further distinct names are refused and
            // their frames keep kNoSlot.
            if (pictureCount == kMaxPictures) {
                note(SpriteBankError::TooManyPictures);
                continue;
            }
            lastName = name;
            lastLength = length;
            // The picture is looked for in the bank's folder. The slot is used and counted whether
            // or not it loaded, which keeps pictureErrors and pictureSurfaces in step with the
            // slot numbers.
            LoadPicture(display, path.substr(0, folder) + std::string(name, length), maxPicturePixels);
            slots[i] = static_cast<uint8_t>(pictureCount);
            frameData[offset + 10] = slots[i];
            ++pictureCount;
        }
    }

    // Palettes are read only when some record needs one. Cells are converted only after that,
    // since conversion needs the colour tables.
    if (needPalette)
        LoadPalettes(display, PaletteFileName(path));
    if (convertCells)
        ConvertCells(count);
    // The ready pixels come last because they read the frame table and the colour tables.
    BuildFrameTable(count, slots.get());
    PrepareReadyPixels();
}

// Fills the slot numbered pictureCount; the caller advances the count. A picture whose surface
// cannot be made gets no colour table and marks the bank PictureRefused.
void SpriteBank::LoadPicture(DisplayState &display, const std::string &picturePath, uint64_t maxPixels)
{
    const uint32_t slot = pictureCount;
    pictures[slot].reset(new (std::nothrow) Image);
    Image *picture = pictures[slot].get();
    if (!picture) {
        NoteError(SpriteBankError::OutOfMemory);
        return;
    }
    picture->Load(picturePath.c_str(), &pictureErrors[slot], maxPixels);
    picture->Prepare(&display);
    if (picture->CreateSurface(display, pictureSurfaces[slot]))
        picture->BuildColourTable(display, pictureColourTables[slot]);
    else
        NoteError(SpriteBankError::PictureRefused);
}

void SpriteBank::LoadPalettes(DisplayState &display, const std::string &paletteName)
{
    // A missing palette file is only noted. paletteCount stays 0 from Free, so every palette index
    // is out of range later.
    if (ReadWholeFile(paletteName, paletteData, paletteDataSize) != SpriteBankError::None) {
        NoteError(SpriteBankError::NoPaletteFile);
        return;
    }
    const uint8_t *file = paletteData.get();
    const size_t size = paletteDataSize;
    const uint32_t first = size >= 4 ? LoadU32Le(file) : 0;
    // A table that runs past the file keeps the entries that fit.
    uint32_t count = first / 4;
    // A 10-byte file whose first offset is 16 claims 4 entries but keeps 2.
    if (size_t { count } * 4 > size) {
        NoteError(SpriteBankError::BadPalette);
        count = static_cast<uint32_t>(size / 4);
    }
    colourTables.reset(new (std::nothrow) std::unique_ptr<ColourTable>[count]);
    colourCounts.reset(new (std::nothrow) uint16_t[count]());
    if (!colourTables || !colourCounts) {
        colourTables.reset();
        colourCounts.reset();
        NoteError(SpriteBankError::OutOfMemory);
        return;
    }
    // Set before filling, so entries that fail below stay counted with a null table and a colour
    // count of 0. ConvertCells and PrepareReadyPixels test the table for null.
    paletteCount = count;
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t offset = LoadU32Le(file + 4 * j);
        if (offset > size || size - offset < 2) {
            NoteError(SpriteBankError::BadPalette);
            continue;
        }
        const uint16_t header = LoadU16Le(file + offset);
        // The low 15 bits count colours of 3 bytes each, and the top bit chooses the shaded
        // builder. A header of 0x8010 means 16 shaded colours, 48 bytes.
        const uint32_t colours = header & 0x7FFF;
        // With 50 bytes after the header, 50 / 3 is 16, so up to 16 colours pass.
        if ((size - offset - 2) / 3 < colours) {
            NoteError(SpriteBankError::BadPalette);
            continue;
        }
        colourCounts[j] = static_cast<uint16_t>(colours);
        const uint8_t *rgb = file + offset + 2;
        colourTables[j] = (header & 0x8000) ? BuildShadedColourTable(display, rgb, colours)
                                            : BuildColourTable(display, rgb, colours);
    }
}

void SpriteBank::ConvertCells(uint32_t count)
{
    // Records named by more than one offset are converted once: the offsets of the records to
    // convert, sorted, each taken once.
    auto offsets = std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]);
    if (!offsets) {
        NoteError(SpriteBankError::OutOfMemory);
        return;
    }
    uint32_t used = 0;
    const uint8_t *file = frameData.get();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = LoadU32Le(file + 4 * i);
        // Only records whose 6-byte header lies inside the file are taken: the palette byte is at
        // 5 and the cells start at 6.
        if (offset != 0 && size_t { offset } + 6 <= frameDataSize && HasTwoByteCells(file[offset]))
            offsets[used++] = offset;
    }
    // std::unique drops only adjacent repeats, so the sort must come first.
    std::sort(offsets.get(), offsets.get() + used);
    used = static_cast<uint32_t>(std::unique(offsets.get(), offsets.get() + used) - offsets.get());
    for (uint32_t k = 0; k < used; ++k) {
        uint8_t *record = frameData.get() + offsets[k];
        const uint8_t palette = record[5];
        // An out-of-range palette leaves the cells unconverted. A palette that failed to build is
        // skipped without a new note, because LoadPalettes already noted it.
        if (palette >= paletteCount) {
            NoteError(SpriteBankError::PaletteOutOfRange);
            continue;
        }
        const ColourTable *table = colourTables[palette].get();
        if (!table)
            continue;
        const uint64_t cells = uint64_t { LoadU16Le(record + 1) } * LoadU16Le(record + 3);
        // The length passed reaches only to the end of the file, so a bad width or height cannot
        // carry the conversion past it. The type's low bit chooses the run-length walk.
        ConvertFrameCells(record + 6, frameDataSize - offsets[k] - 6, record[0] & 1, cells, table->entries);
    }
}

void SpriteBank::BuildFrameTable(uint32_t count, const uint8_t *slots)
{
    // Built last, after the slot bytes were written and the cells converted, so that what the
    // records say now is what was checked.
    frames.reset(new (std::nothrow) SpriteFrame[count]);
    // Without the table, frameCount stays 0 and PrepareReadyPixels finds no frames.
    if (!frames) {
        NoteError(SpriteBankError::OutOfMemory);
        return;
    }
    frameCount = count;
    const uint8_t *file = frameData.get();
    const size_t size = frameDataSize;
    const uint8_t *end = file + size;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = LoadU32Le(file + 4 * i);
        // Empty offsets leave a default SpriteFrame and are not counted as refused.
        if (offset == 0)
            continue;
        const uint8_t *record = file + offset;
        // The type is read only inside the file. The header size chosen from it is then checked
        // against the bytes left.
        const uint8_t type = offset < size ? record[0] : 0;
        // Width and height sit at offsets 1 and 3 in all three header sizes.
        const size_t header = type == FRAME_PICTURE ? 11 : HasPaletteByte(type) ? 6 : 5;
        if (offset >= size || size - offset < header) {
            NoteFrame(SpriteBankError::FrameOutsideFile);
            continue;
        }
        SpriteFrame frame;
        frame.type = type;
        frame.width = LoadU16Le(record + 1);
        frame.height = LoadU16Le(record + 3);
        frame.pixels = record + header;
        if (type == FRAME_PICTURE) {
            // Load already noted why this picture record got no slot, so it is only counted here.
            if (slots[i] == kNoSlot) {
                ++refusedFrames;
                continue;
            }
            // Picture frames carry no cell pointer; they name a slot and a source position in it
            // instead.
            frame.pixels = nullptr;
            frame.sourceX = LoadU16Le(record + 5);
            frame.sourceY = LoadU16Le(record + 7);
            frame.keyIndex = record[9];
            frame.pictureSlot = slots[i];
        } else {
            if (HasPaletteByte(type))
                frame.palette = record[5];
            frame.cellBytes = HasTwoByteCells(type) ? 2 : 1;
            const uint64_t cells = uint64_t { frame.width } * frame.height;
            // Run-length streams are checked in full now, so later readers need no tests. Plain
            // frames need width x height x cellBytes bytes before the end.
            if (IsRunLengthType(type)) {
                if (!VerifyRunLength(frame.pixels, end, cells, frame.cellBytes)) {
                    NoteFrame(SpriteBankError::BadRunLength);
                    continue;
                }
                frame.runLength = true;
            } else if (IsPlainType(type) && static_cast<uint64_t>(end - frame.pixels) < cells * frame.cellBytes) {
                NoteFrame(SpriteBankError::FrameOutsideFile);
                continue;
            }
            // A bad palette index does not refuse the frame; it is only noted. The note is skipped
            // when no palette file was read, since that absence was noted already.
            if (HasPaletteByte(type) && frame.palette >= paletteCount && paletteData)
                NoteError(SpriteBankError::PaletteOutOfRange);
        }
        // A non-null record marks the frame as accepted; PrepareReadyPixels skips frames without
        // one.
        frame.record = record;
        frames[i] = frame;
    }
}

namespace {

// The segments of a checked stream of 1-byte cells `width` x `height` cells, with each cell's pixel
// from `row`, into `out` when given; gives the bytes they take.
size_t MakeReadySegments(const uint8_t *in, uint32_t width, uint32_t height, const uint16_t *row, uint8_t *out)
{
    // Block layout: a 4-byte segment count, then height + 1 index entries of 8 bytes, then 4-byte
    // segments, then 2-byte pixels. Each index entry holds a row's first segment and its pixel
    // byte offset; each segment holds a column and a cell count.
    const uint64_t cells = uint64_t { width } * height;
    const size_t index = 4; // the row index: where each row's segments and pixels start
    const size_t indexBytes = (size_t { height } + 1) * 8;
    // First the number of segments, which places the pixels behind them.
    uint32_t segments = 0;
    // Pass 0 only counts segments, because pixelBase depends on that count. Pass 1 writes when
    // `out` is given; with a null `out` it only measures, so the full size is still returned.
    for (int pass = 0; pass < 2; ++pass) {
        const bool writing = pass == 1 && out;
        const uint8_t *p = in;
        uint64_t position = 0;
        uint32_t segment = 0;
        const size_t segmentBase = index + indexBytes;
        const size_t pixelBase = segmentBase + size_t { segments } * 4;
        size_t pixel = pixelBase;
        uint32_t nextRow = 0; // the first row whose index entry is not written yet
        // Fills every unwritten entry up to `end`. A row with no segment gets the same entry as
        // the next row that has one, and entry `height` closes the last row.
        auto indexRowsUpTo = [&](uint32_t end) {
            for (; nextRow <= end && nextRow <= height; ++nextRow)
                if (writing) {
                    const uint32_t entry[2] = { segment, static_cast<uint32_t>(pixel - pixelBase) };
                    std::memcpy(out + index + size_t { nextRow } * 8, entry, 8);
                }
        };
        while (position < cells) {
            position += ReadRunCount(p);
            if (position >= cells)
                break;
            uint32_t copy = ReadRunCount(p);
            // A copy run is cut at each row end. With width 4, height 2, skip 2, copy 4, row 0
            // gets segment (2, 2) and row 1 gets (0, 2). The block is then 4 + 24 + 8 + 8 = 44
            // bytes with index entries {0,0}, {1,4}, {2,8}.
            while (copy > 0) {
                const uint32_t column = static_cast<uint32_t>(position % width);
                const uint32_t piece = std::min<uint32_t>(copy, width - column);
                indexRowsUpTo(static_cast<uint32_t>(position / width));
                if (writing) {
                    const uint16_t fields[2] = { static_cast<uint16_t>(column), static_cast<uint16_t>(piece) };
                    std::memcpy(out + segmentBase + size_t { segment } * 4, fields, 4);
                    for (uint32_t i = 0; i < piece; ++i, pixel += 2) {
                        // Each 1-byte cell becomes the 16-bit pixel from the chosen colour-table
                        // row.
                        const uint16_t value = row[*p++];
                        std::memcpy(out + pixel, &value, 2);
                    }
                } else {
                    p += piece;
                    pixel += size_t { piece } * 2;
                }
                ++segment;
                position += piece;
                copy -= piece;
            }
        }
        indexRowsUpTo(height);
        if (pass == 0)
            segments = segment;
        else if (out)
            std::memcpy(out, &segments, 4);
        // The offset past the last pixel is the size of the whole block.
        if (pass == 1)
            return pixel;
    }
    return 0;
}

} // namespace

void SpriteBank::PrepareReadyPixels()
{
    // Two passes over the drawable frames: the size of every segments block, then one block for all
    // of them. Without it the blitters look every cell up, with the same picture.
    for (int pass = 0; pass < 2; ++pass) {
        size_t total = 0;
        for (uint32_t i = 0; i < frameCount; ++i) {
            SpriteFrame &frame = frames[i];
            // Only run-length indexed and opaque-only frames get ready segments.
            const bool drawable = frame.type == FRAME_RUN_LENGTH_INDEXED || frame.type == FRAME_RUN_LENGTH_OPAQUE_ONLY;
            // Refused frames have no record. Frames whose palette is out of range or failed to
            // build get no block.
            if (!frame.record || !drawable || frame.palette >= paletteCount || !colourTables[frame.palette])
                continue;
            const ColourTable &table = *colourTables[frame.palette];
            // Only run-length indexed frames with a shaded table get four blocks, one per mode.
            // Every other drawable frame gets one.
            const int modes = frame.type == FRAME_RUN_LENGTH_INDEXED && table.rows == kShadedRows ? 4 : 1;
            for (int mode = 0; mode < modes; ++mode) {
                // Each table row holds `colours` entries, so this is the start of the row
                // kFullBrightnessRows gives for the mode.
                const uint16_t *row = table.entries + size_t { table.colours } * kFullBrightnessRows[mode];
                uint8_t *out = pass == 1 ? readyData.get() + total : nullptr;
                total += MakeReadySegments(frame.pixels, frame.width, frame.height, row, out);
                if (out)
                    frame.ready.segments[mode] = out;
            }
        }
        if (pass == 0) {
            // With nothing to prepare or no memory, this returns before pass 1 writes anything.
            // Pass 1 fills exactly the sizes counted here, since the frames and tables do not
            // change between the passes.
            readyData.reset(total ? new (std::nothrow) uint8_t[total] : nullptr);
            if (!readyData)
                return;
        }
    }
}

void SpriteBank::NoteError(SpriteBankError e)
{
    // Keeps the first problem only; later ones do not overwrite it.
    if (error == SpriteBankError::None)
        error = e;
}

void SpriteBank::NoteFrame(SpriteBankError e)
{
    // For problems that cost a frame: noted like any other, and counted in refusedFrames.
    NoteError(e);
    ++refusedFrames;
}

} // namespace tarn
