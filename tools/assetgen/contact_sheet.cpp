// contact_sheet.cpp -- lays frames out in rows, labels them with a built-in digit font
#include "tools/assetgen/contact_sheet.h"

#include "platform/bmp_writer.h"

#include <algorithm>

namespace tarn::assetgen {

namespace {

constexpr int kSheetWidth = 1240;
constexpr int kGap = 8;
constexpr int kScreenWidth = 320, kScreenHeight = 200;
constexpr int kLabelHeight = 14; // the 3 x 5 digits drawn twice their size, with space round them
constexpr uint32_t kPaper = 0x30343C;
constexpr uint32_t kInk = 0xF0E8C8;
constexpr uint32_t kBox = 0x8890A0;

// Digits 0..9 and the letters A..Z as 3 x 5 bitmaps, one row per 3 bits, top row first.
// clang-format off
constexpr uint16_t kGlyphs[36] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717,
    025755, 065656, 034443, 065556, 074647, 074644, 034553, 055755, 072227, 011153,
    055655, 044447, 057555, 075555, 025552, 075744, 025573, 075765, 034717, 072222,
    055557, 055552, 055575, 055255, 055222, 071247,
};
// clang-format on

class Sheet {
public:
    explicit Sheet(int height)
        : height(height)
        , pixels(static_cast<size_t>(kSheetWidth) * height, kPaper)
    {
    }
    void Put(int x, int y, uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < kSheetWidth && y < height)
            pixels[static_cast<size_t>(y) * kSheetWidth + x] = colour;
    }
    void Text(int x, int y, const std::string &text)
    {
        for (char c : text) {
            const int glyph = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'Z' ? 10 + c - 'A' : -1);
            for (int row = 0; glyph >= 0 && row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (kGlyphs[glyph] >> ((4 - row) * 3 + (2 - col)) & 1)
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                Put(x + col * 2 + dx, y + row * 2 + dy, kInk);
            x += 8;
        }
    }
    std::vector<uint8_t> Bmp() const
    {
        FrameView view;
        view.pixels = reinterpret_cast<const uint8_t *>(pixels.data());
        view.width = kSheetWidth;
        view.height = height;
        view.pitch = kSheetWidth * 4;
        view.redMask = 0xFF0000;
        view.greenMask = 0x00FF00;
        view.blueMask = 0x0000FF;
        view.bitsPerPixel = 32;
        return EncodeBmp(view);
    }

private:
    int height;
    std::vector<uint32_t> pixels;
};

uint32_t Rgb(const std::array<uint8_t, 3> &c) { return uint32_t { c[0] } << 16 | uint32_t { c[1] } << 8 | c[2]; }

// Width and height of a frame as drawn on the sheet.
std::pair<int, int> FrameSize(const SprFrameSpec &frame) { return { frame.width, frame.height }; }

// Calls `place(x, y, number)` for each present frame, flowing left to right in rows, and gives
// the height used.
template <typename Place> int Flow(const SheetBank &bank, int top, Place place)
{
    int x = kGap, y = top + kLabelHeight + 12, rowHeight = 0;
    for (size_t i = 0; i < bank.frames->size(); ++i) {
        const SprFrameSpec &frame = (*bank.frames)[i];
        if (!frame.present)
            continue;
        const auto [w, h] = FrameSize(frame);
        if (x + w + kGap > kSheetWidth) {
            x = kGap;
            y += rowHeight + kLabelHeight + kGap;
            rowHeight = 0;
        }
        place(x, y + kLabelHeight, static_cast<int>(i));
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    return y + rowHeight + kLabelHeight + kGap * 2 - top;
}

// Sheet-space rectangle the frame pixels may land in: right and bottom edges exclusive.
struct Clip {
    int left, top, right, bottom;
};

// Copies the opaque pixels of frame `number` with its top left corner at (x, y).
void Blit(Sheet &sheet, const SheetBank &bank, int number, int x, int y, Clip clip)
{
    const SprFrameSpec &frame = (*bank.frames)[static_cast<size_t>(number)];
    const IndexedPicture *picture = nullptr;
    for (const auto &[name, p] : bank.pictures)
        if (name == frame.pictureName)
            picture = p;
    for (int row = 0; row < frame.height; ++row) {
        for (int col = 0; col < frame.width; ++col) {
            if (x + col < clip.left || x + col >= clip.right || y + row < clip.top || y + row >= clip.bottom)
                continue;
            int index = kTransparent;
            const std::vector<std::array<uint8_t, 3>> *colours = &bank.palette->colours;
            if (frame.type == 8 && picture) {
                const size_t at = static_cast<size_t>(frame.sourceY + row) * picture->width + frame.sourceX + col;
                index = picture->pixels[at] == frame.keyIndex ? kTransparent : picture->pixels[at];
                colours = &picture->palette;
            } else if (frame.type != 8) {
                index = frame.cells[static_cast<size_t>(row) * frame.width + col];
            }
            if (index != kTransparent)
                sheet.Put(x + col, y + row, Rgb((*colours)[static_cast<size_t>(index)]));
        }
    }
}

// A frame in a box on a checked backdrop under its number.
void DrawFrame(Sheet &sheet, const SheetBank &bank, int x, int y, int number)
{
    const SprFrameSpec &frame = (*bank.frames)[static_cast<size_t>(number)];
    sheet.Text(x, y - kLabelHeight, std::to_string(number));
    for (int row = -1; row <= frame.height; ++row) {
        for (int col = -1; col <= frame.width; ++col) {
            const bool edge = row < 0 || col < 0 || row == frame.height || col == frame.width;
            sheet.Put(x + col, y + row, edge ? kBox : ((row / 6 + col / 6) & 1) ? 0x585C66 : 0x4C5058);
        }
    }
    Blit(sheet, bank, number, x, y, { x, y, x + frame.width, y + frame.height });
}

// The game's view: the first bank's scene frame at (scrollX, 0), then the fighters' frames.
void DrawScene(Sheet &sheet, const SheetScene &scene, int x, int y)
{
    const Clip screen { x, y, x + kScreenWidth, y + kScreenHeight };
    Blit(sheet, *scene.background, scene.backgroundFrame, x + scene.scrollX, y, screen);
    for (const SheetScene::Sprite &sprite : scene.sprites)
        Blit(sheet, *sprite.bank, sprite.frame, x + sprite.x, y + sprite.y, screen);
}

} // namespace

std::vector<uint8_t> MakeContactSheet(const std::vector<SheetBank> &banks, const std::vector<SheetScene> &scenes)
{
    const int scenesPerRow = (kSheetWidth - kGap) / (kScreenWidth + kGap);
    const int sceneRows = (static_cast<int>(scenes.size()) + scenesPerRow - 1) / scenesPerRow;
    int height = sceneRows * (kScreenHeight + kGap) + kGap;
    for (const SheetBank &bank : banks)
        height += Flow(bank, height, [](int, int, int) {});
    Sheet sheet(height);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const int column = static_cast<int>(i) % scenesPerRow, row = static_cast<int>(i) / scenesPerRow;
        DrawScene(sheet, scenes[i], kGap + column * (kScreenWidth + kGap), kGap + row * (kScreenHeight + kGap));
    }
    int top = sceneRows * (kScreenHeight + kGap) + kGap;
    for (const SheetBank &bank : banks) {
        sheet.Text(kGap, top + 6, bank.title);
        top += Flow(bank, top, [&](int x, int y, int number) { DrawFrame(sheet, bank, x, y, number); });
    }
    return sheet.Bmp();
}

} // namespace tarn::assetgen
