// display.cpp -- the display device: mode, surfaces and drawing lock, presentation
#include "engine/display/display.h"

namespace tarn {

namespace {

constexpr int kMeasureRuns = 10;

// The surface sprites are drawn into: the back buffer when there is one, else the primary.
Surface *DrawingSurface(DisplayState &display)
{
    return display.backBufferCount != 0 ? display.backBuffer : display.primary.get();
}

// A set-up call's result: 0 with the reason kept in the record, or 1 with the reason cleared.
int Refuse(DisplayState &display, DisplayError why)
{
    display.error = why;
    return 0;
}
int Agree(DisplayState &display)
{
    display.error = DisplayError::None;
    return 1;
}

// Releases the primary with its back buffers (they are attached to it).
void ReleasePrimary(DisplayState &display)
{
    display.backBuffer = nullptr;
    ReleaseSurface(display.primary);
}

// Hands the front surface to the presenter: the frame as the screen shows it.
void ShowFront(DisplayState &display)
{
    const Surface *front = display.primary.get();
    if (!display.presenter || !front)
        return;
    FrameView view;
    view.pixels = front->memory.get();
    view.width = static_cast<int>(front->width);
    view.height = static_cast<int>(front->height);
    view.pitch = front->pitch;
    view.redMask = front->format.rgb ? front->format.redMask : 0;
    view.greenMask = front->format.rgb ? front->format.greenMask : 0;
    view.blueMask = front->format.rgb ? front->format.blueMask : 0;
    view.bitsPerPixel = front->format.bitsPerPixel;
    display.presenter->Present(view);
}

// The processor copy's geometry. The classic rule is b = 2 bytes per pixel at 16 bits and 1
// otherwise, with width / 4 or width / 8 blocks; b = bitsPerPixel / 8 and width * b / 8 blocks is
// the same at 8 and 16 bits and copies whole rows at 24 and 32 too.
struct CopyGeometry {
    int32_t sourceSkip = 0;
    int32_t destSkip = 0;
    uint32_t blocks = 0;
    uint32_t rows = 0;
};

// False when the two surfaces are not both at least the mode's size (nothing is copied then).
bool MakeCopyGeometry(const DisplayState &display, const Surface &source, int32_t sourcePitch, const Surface &dest,
    int32_t destPitch, CopyGeometry &geometry)
{
    const uint32_t bytes = display.bitsPerPixel / 8;
    const int64_t rowBytes = static_cast<int64_t>(display.width) * bytes;
    if (bytes == 0 || source.width < display.width || source.height < display.height || dest.width < display.width
        || dest.height < display.height || source.bytesPerPixel != bytes || dest.bytesPerPixel != bytes
        || sourcePitch < rowBytes || destPitch < rowBytes)
        return false;
    geometry.sourceSkip = static_cast<int32_t>(sourcePitch - rowBytes);
    geometry.destSkip = static_cast<int32_t>(destPitch - rowBytes);
    geometry.blocks = static_cast<uint32_t>(rowBytes / 8);
    geometry.rows = display.height;
    return true;
}

// Presentation by processor copy: the back buffer goes to the front buffer with CopyBlocks8. The
// front buffer is the primary (what DDSCAPS_FRONTBUFFER gives on it).
void PresentByCopy(DisplayState &display)
{
    Surface *front = display.primary.get();
    int32_t frontPitch = 0;
    uint8_t *frontMemory = nullptr;
    if (!LockSurface(front, frontPitch, frontMemory))
        return;
    uint8_t *source = nullptr;
    int32_t sourcePitch = 0;
    CopyGeometry geometry;
    if (GetDrawingMemory(display, source, sourcePitch) && display.backBuffer
        && MakeCopyGeometry(display, *display.backBuffer, sourcePitch, *front, frontPitch, geometry))
        CopyBlocks8(geometry.sourceSkip, geometry.destSkip, geometry.blocks, geometry.rows, source, frontMemory);
    UnlockSurface(front);
    EndDrawing(display);
}

// Measures the three ways of presenting a system-memory chain and keeps the fastest. Each candidate runs 10 times
// between the cycle timer's start and stop; only a strictly smaller unsigned 32-bit count replaces the best, so a tie
// keeps the earlier candidate. Nothing is handed to the presenter while measuring.
void ChoosePresentMethod(DisplayState &display)
{
    ClearDrawingSurface(display);

    // Flip: the software chain can always flip and a flip is done when the call returns, so
    // the two status waits before and after have nothing to wait for.
    StartCycleTimer(display);
    for (int i = 0; i < kMeasureRuns; ++i)
        FlipChain(*display.primary);
    StopCycleTimer(display);
    uint32_t best = display.cycleTimer;
    display.presentMethod = kPresentFlip;

    uint32_t total = 0, free = 0, caps = 0;
    if (GetDisplayCaps(display, total, free, caps) && (caps & DISPLAY_CAPS_SYSTEM_TO_VIDEO_BLT)) {
        StartCycleTimer(display);
        for (int i = 0; i < kMeasureRuns; ++i)
            BlitSurface(*display.primary, nullptr, *display.backBuffer, nullptr);
        StopCycleTimer(display);
        if (display.cycleTimer < best) {
            best = display.cycleTimer;
            display.presentMethod = kPresentBlit;
        }
    }

    if (display.width % 8 == 0 && display.measureCopy) {
        Surface *front = display.primary.get();
        int32_t frontPitch = 0;
        uint8_t *frontMemory = nullptr;
        if (!LockSurface(front, frontPitch, frontMemory))
            return;
        uint8_t *source = nullptr;
        int32_t sourcePitch = 0;
        CopyGeometry geometry;
        if (!GetDrawingMemory(display, source, sourcePitch)
            || !MakeCopyGeometry(display, *display.backBuffer, sourcePitch, *front, frontPitch, geometry)) {
            UnlockSurface(front);
            EndDrawing(display);
            return;
        }
        StartCycleTimer(display);
        for (int i = 0; i < kMeasureRuns; ++i)
            CopyBlocks8(geometry.sourceSkip, geometry.destSkip, geometry.blocks, geometry.rows, source, frontMemory);
        StopCycleTimer(display);
        UnlockSurface(front);
        EndDrawing(display);
        if (display.cycleTimer < best)
            display.presentMethod = kPresentCopy;
    }
}

} // namespace

int InitDisplay(DisplayState &display, const DisplayServices &services, const Guid *driver)
{
    // Every field back to its initial value (blackColourTable all 0 among them); the
    // surfaces and device of an earlier InitDisplay are released with it.
    display = DisplayState {};
    display.clock = &services.clock;
    display.presenter = &services.presenter;
    display.frameStart = services.clock.NowMs();
    display.measureCopy = 1;
    if (driver)
        return Refuse(display, DisplayError::UnknownDriver);
    display.device = std::make_unique<DisplayDevice>();
    return Agree(display);
}

void ShutdownDisplay(DisplayState &display)
{
    if (display.primary) {
        ReleasePrimary(display);
        display.backBufferCount = -1;
        // The lock went with the surface; the record must not keep pointing into freed memory.
        display.locked = 0;
        display.lockPointer = nullptr;
    }
    display.device.reset();
}

int SetExclusiveMode(DisplayState &display, Window *window)
{
    if (!display.device)
        return Refuse(display, DisplayError::NoDevice);
    if (!window)
        return Refuse(display, DisplayError::NoWindow);
    display.device->cooperativeLevel = kExclusiveLevel;
    display.device->window = window;
    return Agree(display);
}

int SetNormalMode(DisplayState &display, Window *window)
{
    if (!display.device)
        return Refuse(display, DisplayError::NoDevice);
    display.device->cooperativeLevel = kNormalLevel;
    display.device->window = window;
    return Agree(display);
}

int SetVideoMode(DisplayState &display, uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    if (display.locked && !EndDrawing(display))
        return Refuse(display, DisplayError::LockNotEnded);
    display.width = width;
    display.height = height;
    display.bitsPerPixel = bitsPerPixel;
    display.screenClip = { 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height) };

    DisplayDevice *device = display.device.get();
    PixelLayout layout;
    if (!device || !display.presenter)
        return Refuse(display, DisplayError::NoDevice);
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return Refuse(display, DisplayError::BadModeSize);
    if (!display.presenter->LayoutForDepth(bitsPerPixel, layout) || layout.bitsPerPixel != bitsPerPixel)
        return Refuse(display, DisplayError::DepthRefused);
    device->hasMode = true;
    device->modeWidth = width;
    device->modeHeight = height;
    device->modeLayout = layout;

    if (display.primary)
        ReleasePrimary(display);
    display.pixelFormatValid = 0;
    display.backBufferCount = -1;
    return Agree(display);
}

int CreateDisplaySurfaces(DisplayState &display, uint32_t flags, const Guid *deviceGuid, const PixelLayout *depthFormat)
{
    (void)deviceGuid;
    (void)depthFormat;
    // The 3D device and the depth buffer are not built, so they are refused before anything changes.
    if (flags & (DISPLAY_DEPTH_BUFFER | DISPLAY_3D_DEVICE))
        return Refuse(display, DisplayError::NotBuilt);
    if (display.locked && !EndDrawing(display))
        return Refuse(display, DisplayError::LockNotEnded);
    if (display.primary) {
        ReleasePrimary(display);
        display.backBufferCount = -1;
    }

    display.waitForVerticalBlank = (flags & DISPLAY_WAIT_VERTICAL_BLANK) ? 1 : 0;
    int32_t count = static_cast<int32_t>(flags & DISPLAY_BACK_BUFFER_COUNT);
    if (flags & DISPLAY_SYSTEM_MEMORY) {
        display.systemMemoryChain = 1;
        count = 1; // whatever bits 0..1 say
    } else {
        display.systemMemoryChain = 0;
    }

    // The surfaces are made only for the mode the platform agreed to, so that the drawing surface
    // is always width x height pixels at bitsPerPixel, as the rest of the engine relies on.
    const DisplayDevice *device = display.device.get();
    if (!device)
        return Refuse(display, DisplayError::NoDevice);
    if (!device->hasMode || device->modeWidth != display.width || device->modeHeight != display.height
        || device->modeLayout.bitsPerPixel != display.bitsPerPixel)
        return Refuse(display, DisplayError::NoAgreedMode);
    display.primary = CreateSurface(display.width, display.height, device->modeLayout);
    if (!display.primary)
        return Refuse(display, DisplayError::OutOfMemory);
    display.backBufferCount = count;

    if (count > 0) {
        Surface *last = display.primary.get();
        for (int32_t i = 0; i < count; ++i) {
            last->attached = CreateSurface(display.width, display.height, device->modeLayout);
            if (!last->attached) {
                ReleasePrimary(display);
                display.backBufferCount = -1;
                return Refuse(display, DisplayError::OutOfMemory);
            }
            last = last->attached.get();
        }
        display.backBuffer = display.primary->attached.get();
    }

    DetectPixelFormat(display);
    if (display.systemMemoryChain)
        ChoosePresentMethod(display);
    return Agree(display);
}

int FillDrawingSurface(DisplayState &display, uint32_t colour)
{
    if (display.backBufferCount < 0)
        return 0;
    if (display.locked && !EndDrawing(display))
        return 0;
    Surface *surface = DrawingSurface(display);
    return surface && FillSurface(*surface, nullptr, colour) ? 1 : 0;
}

Surface *GetDrawingSurface(DisplayState &display)
{
    return display.backBufferCount < 0 ? nullptr : DrawingSurface(display);
}

int ClearDrawingSurface(DisplayState &display) { return FillDrawingSurface(display, 0); }

int PresentFrame(DisplayState &display)
{
    WaitForFrame(display);
    if (display.backBufferCount < 0)
        return 0;
    if (display.locked && !EndDrawing(display))
        return 0;
    if (display.backBufferCount == 0) {
        // The primary was drawn directly: with DirectDraw it was the screen already. Here the
        // screen is the presenter, so the primary is handed over as it is; the result stays 0.
        ShowFront(display);
        return 0;
    }
    if (display.waitForVerticalBlank)
        WaitVerticalBlank(display);
    if (!display.systemMemoryChain) {
        // A video-memory chain always flips (the software chain is always ready to).
        FlipChain(*display.primary);
    } else {
        switch (display.presentMethod) {
        case kPresentFlip:
            FlipChain(*display.primary);
            break;
        case kPresentBlit:
            BlitSurface(*display.primary, nullptr, *display.backBuffer, nullptr);
            break;
        case kPresentCopy:
            PresentByCopy(display);
            break;
        default:
            break;
        }
    }
    // Results of the flip, blit or copy are not examined: there is no recovery of lost surfaces.
    ShowFront(display);
    return 1;
}

int BeginDrawing(DisplayState &display)
{
    if (display.locked || display.backBufferCount < 0)
        return 0;
    Surface *surface = DrawingSurface(display);
    int32_t pitch = 0;
    uint8_t *pointer = nullptr;
    if (!surface || !surface->Lock(pitch, pointer))
        return 0;
    display.lockPointer = pointer;
    display.lockPitch = pitch;
    display.locked = 1;
    return 1;
}

int EndDrawing(DisplayState &display)
{
    if (display.backBufferCount < 0)
        return 0;
    if (!display.locked)
        return 1;
    Surface *surface = DrawingSurface(display);
    if (!surface || !surface->Unlock())
        return 0;
    display.lockPointer = nullptr;
    display.locked = 0;
    return 1;
}

int GetDrawingMemory(DisplayState &display, uint8_t *&pointer, int32_t &pitch)
{
    if (display.locked || BeginDrawing(display)) {
        pointer = display.lockPointer;
        pitch = display.lockPitch;
        return 1;
    }
    display.lockPointer = nullptr;
    display.lockPitch = 0;
    pointer = nullptr;
    pitch = 0;
    return 0;
}

int LockSurface(Surface *surface, int32_t &pitch, uint8_t *&pointer)
{
    pointer = nullptr;
    return surface && surface->Lock(pitch, pointer) ? 1 : 0;
}

int UnlockSurface(Surface *surface)
{
    if (!surface)
        return 0;
    surface->Unlock(); // not locked (DDERR_NOTLOCKED) counts as success
    return 1;
}

void ReleaseSurface(std::unique_ptr<Surface> &holder)
{
    if (!holder)
        return;
    UnlockSurface(holder.get());
    holder.reset();
}

int CreateOffscreenSurface(DisplayState &display, std::unique_ptr<Surface> &out, uint32_t width, uint32_t height)
{
    out.reset();
    const DisplayDevice *device = display.device.get();
    if (!device || !device->hasMode)
        return 0;
    std::unique_ptr<Surface> surface = CreateSurface(width, height, device->modeLayout);
    if (!surface)
        return 0;
    surface->hasSourceColourKey = true;
    surface->sourceColourKey = { 0, 0 };
    out = std::move(surface);
    return 1;
}

uint32_t GetDisplayDepth(const DisplayState &display) { return display.primary ? display.bitsPerPixel : 0; }

int GetDisplayCaps(const DisplayState &display, uint32_t &totalVideoMemory, uint32_t &freeVideoMemory, uint32_t &caps)
{
    totalVideoMemory = 0;
    freeVideoMemory = 0;
    caps = 0;
    if (!display.device)
        return 0;
    caps = kSoftwareDisplayCaps;
    return 1;
}

int WaitVerticalBlank(DisplayState &display)
{
    if (!display.device)
        return 0;
    ++display.device->verticalBlankWaits;
    return 1;
}

void SetMargins(DisplayState &display, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    display.marginLeft = left;
    display.marginRight = right;
    display.marginTop = top;
    display.marginBottom = bottom;
}

void StartCycleTimer(DisplayState &display)
{
    display.cycleTimer = display.clock ? static_cast<uint32_t>(display.clock->CycleCounter()) : 0;
}

void StopCycleTimer(DisplayState &display)
{
    const uint32_t now = display.clock ? static_cast<uint32_t>(display.clock->CycleCounter()) : 0;
    display.cycleTimer = now - display.cycleTimer;
}

} // namespace tarn
