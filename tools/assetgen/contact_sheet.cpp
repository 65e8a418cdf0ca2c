// contact_sheet.cpp -- the generated frames and scenes on one labelled picture
#include "tools/assetgen/contact_sheet.h"

#include "formats/bmp_writer.h"
#include "tools/sheets/sheet_layout.h"

namespace tarn::assetgen {

namespace {

constexpr int kSheetWidth = 1240;
constexpr int kGap = 8;
constexpr int kScreenWidth = 320, kScreenHeight = 200;
constexpr int kLabelHeight = kSheetLabelHeight;
// Colours are written 0xRRGGBB, matching the masks that Bmp hands to the encoder.
constexpr uint32_t kPaper = 0x30343C;
constexpr uint32_t kInk = 0xF0E8C8;
constexpr uint32_t kBox = 0x8890A0;

class Sheet {
public:
    // The sheet is one uint32 per pixel, pre-filled with the paper colour.
    explicit Sheet(int height)
        : height(height)
        , pixels(static_cast<size_t>(kSheetWidth) * height, kPaper)
    {
    }
    void Put(int x, int y, uint32_t colour)
    {
        // Points off the sheet are dropped, so callers can draw past the edges.
        if (x >= 0 && y >= 0 && x < kSheetWidth && y < height)
            pixels[static_cast<size_t>(y) * kSheetWidth + x] = colour;
    }
    void Text(int x, int y, const std::string &text)
    {
        DrawSheetLabel(x, y, text, 2, [this](int px, int py) { Put(px, py, kInk); });
    }
    std::vector<uint8_t> Bmp() const
    {
        // The view reads the pixel words in place, with a row pitch of 4 bytes per pixel.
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

// Calls `place(x, y, number)` for each present frame, flowing left to right in rows, and gives
// the height used.
template <typename Place> int Flow(const SheetBank &bank, int top, Place place)
{
    std::vector<SheetBox> boxes;
    std::vector<int> numbers;
    // Only present frames get a place. `numbers` keeps each box's sprite number, so gaps in the
    // bank don't shift labels.
    for (size_t i = 0; i < bank.frames->size(); ++i) {
        const SprFrameSpec &frame = (*bank.frames)[i];
        if (frame.present) {
            boxes.push_back({ frame.width, frame.height });
            numbers.push_back(static_cast<int>(i));
        }
    }
    // Frames start kLabelHeight + 12 below `top`, which leaves room for the bank's title written
    // at top + 6.
    const SheetFlow flow = FlowBoxes(boxes, kSheetWidth, kGap, kLabelHeight, top + kLabelHeight + 12);
    for (size_t k = 0; k < boxes.size(); ++k)
        place(flow.places[k].first, flow.places[k].second, numbers[k]);
    // The height used includes two gaps below the last row, so the next bank's title clears it.
    return flow.bottom + kGap * 2 - top;
}

// Sheet-space rectangle the frame pixels may land in: right and bottom edges exclusive.
struct Clip {
    int left, top, right, bottom;
};

// Copies the opaque pixels of frame `number` with its top left corner at (x, y).
void Blit(Sheet &sheet, const SheetBank &bank, int number, int x, int y, Clip clip)
{
    // The last picture whose name matches the frame's is used; if none matches, `picture` stays
    // null.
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
            // Type 8 frames take their pixels and palette from the named picture, and its key
            // index becomes transparent. A type 8 frame with no matching picture draws nothing.
            // Other frames read their own cells against the bank's palette.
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
            // A one-pixel border surrounds the frame, with 6 x 6 checks inside so transparent
            // cells show.
            sheet.Put(x + col, y + row, edge ? kBox : ((row / 6 + col / 6) & 1) ? 0x585C66 : 0x4C5058);
        }
    }
    // The clip is the frame's own box, so nothing spills onto the border or the label.
    Blit(sheet, bank, number, x, y, { x, y, x + frame.width, y + frame.height });
}

// The game's view: the first bank's scene frame at (scrollX, 0), then the fighters' frames.
void DrawScene(Sheet &sheet, const SheetScene &scene, int x, int y)
{
    // The scene frame is wider than the screen. Clipping to 320 x 200 and offsetting by scrollX
    // shows only the scrolled window.
    const Clip screen { x, y, x + kScreenWidth, y + kScreenHeight };
    Blit(sheet, *scene.background, scene.backgroundFrame, x + scene.scrollX, y, screen);
    for (const SheetScene::Sprite &sprite : scene.sprites)
        Blit(sheet, *sprite.bank, sprite.frame, x + sprite.x, y + sprite.y, screen);
}

} // namespace

std::vector<uint8_t> MakeContactSheet(const std::vector<SheetBank> &banks, const std::vector<SheetScene> &scenes)
{
    // (1240 - 8) / (320 + 8) gives 3 scenes per row; sceneRows rounds up.
    const int scenesPerRow = (kSheetWidth - kGap) / (kScreenWidth + kGap);
    const int sceneRows = (static_cast<int>(scenes.size()) + scenesPerRow - 1) / scenesPerRow;
    int height = sceneRows * (kScreenHeight + kGap) + kGap;
    // The first pass places nothing and only measures. It starts from the same tops as the drawing
    // pass below, so both agree on each bank's height before the sheet is allocated.
    for (const SheetBank &bank : banks)
        height += Flow(bank, height, [](int, int, int) {});
    Sheet sheet(height);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const int column = static_cast<int>(i) % scenesPerRow, row = static_cast<int>(i) / scenesPerRow;
        DrawScene(sheet, scenes[i], kGap + column * (kScreenWidth + kGap), kGap + row * (kScreenHeight + kGap));
    }
    int top = sceneRows * (kScreenHeight + kGap) + kGap;
    for (const SheetBank &bank : banks) {
        // The title sits 6 rows below the bank's top, above the frames' number labels.
        sheet.Text(kGap, top + 6, bank.title);
        top += Flow(bank, top, [&](int x, int y, int number) { DrawFrame(sheet, bank, x, y, number); });
    }
    return sheet.Bmp();
}

} // namespace tarn::assetgen
