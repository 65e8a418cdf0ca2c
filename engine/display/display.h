// display.h -- the display device: mode, surfaces and drawing lock, presentation
#pragma once

#include "engine/display/copy_blocks.h"
#include "engine/display/display_error.h"
#include "engine/display/surface.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tarn {

// A driver or device identifier, as DirectDraw's calls took them.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

// The platform services the display works with, handed to InitDisplay.
struct DisplayServices {
    Clock &clock; // the millisecond clock of the pacing and the cycle counter of the measurement
    Presenter &presenter; // shows each presented frame and tells the layout of display modes
};

// Cooperative levels (DirectDraw's DDSCL_ values, kept so the record reads like the classic one).
constexpr uint32_t kExclusiveLevel = 0x457;
constexpr uint32_t kNormalLevel = 0xC08;

// Flag bits of CreateDisplaySurfaces.
constexpr uint32_t DISPLAY_BACK_BUFFER_COUNT = 0x03; // 0..3 back buffers
constexpr uint32_t DISPLAY_SYSTEM_MEMORY = 0x04; // chain in system memory: one back buffer, measured presentation
constexpr uint32_t DISPLAY_WAIT_VERTICAL_BLANK = 0x08;
constexpr uint32_t DISPLAY_DEPTH_BUFFER = 0x70; // not built: refused
constexpr uint32_t DISPLAY_3D_DEVICE = 0x80; // not built: refused

// Bits of GetDisplayCaps's capability word.
constexpr uint32_t DISPLAY_CAPS_NONLOCAL_VIDEO_MEMORY = 0x1;
constexpr uint32_t DISPLAY_CAPS_BLT = 0x2;
constexpr uint32_t DISPLAY_CAPS_BLT_COLOUR_FILL = 0x4;
constexpr uint32_t DISPLAY_CAPS_COLOUR_KEY = 0x8;
constexpr uint32_t DISPLAY_CAPS_COLOUR_KEY_NO_HARDWARE_ASSIST = 0x10;
constexpr uint32_t DISPLAY_CAPS_NONLOCAL_WITHOUT_CAPS = 0x20;
constexpr uint32_t DISPLAY_CAPS_NONLOCAL_CAPS = 0x40;
constexpr uint32_t DISPLAY_CAPS_BLT_FROM_SYSTEM_MEMORY = 0x100;
constexpr uint32_t DISPLAY_CAPS_BLT_QUEUE = 0x200;
constexpr uint32_t DISPLAY_CAPS_CERTIFIED = 0x400;
constexpr uint32_t DISPLAY_CAPS_COLOUR_CONTROL_PRIMARY = 0x800;
constexpr uint32_t DISPLAY_CAPS_WIDE_SURFACES = 0x1000;
constexpr uint32_t DISPLAY_CAPS_SYSTEM_TO_VIDEO_BLT = 0x20000;

// What the software device can do: blits and colour fills of whole surfaces or rectangles (no
// stretching), source colour keys done without hardware assistance, blits from system memory,
// surfaces wider than the primary, and copies from system-memory surfaces to the primary. It has
// no video memory of its own (every surface is system memory), no non-local memory, no blit queue
// (blits are done when the call returns) and no certification or colour controls.
constexpr uint32_t kSoftwareDisplayCaps = DISPLAY_CAPS_BLT | DISPLAY_CAPS_BLT_COLOUR_FILL | DISPLAY_CAPS_COLOUR_KEY
    | DISPLAY_CAPS_COLOUR_KEY_NO_HARDWARE_ASSIST | DISPLAY_CAPS_BLT_FROM_SYSTEM_MEMORY | DISPLAY_CAPS_WIDE_SURFACES
    | DISPLAY_CAPS_SYSTEM_TO_VIDEO_BLT;

// The presentation methods.
constexpr uint32_t kPresentFlip = 0; // swap the front and back surfaces
constexpr uint32_t kPresentBlit = 1; // copy through the device's blit
constexpr uint32_t kPresentCopy = 2; // CopyBlocks8

// The software display device: what the DirectDraw object was. It keeps the cooperative
// level and the display mode the platform agreed to.
struct DisplayDevice {
    uint32_t cooperativeLevel = 0;
    Window *window = nullptr;
    bool hasMode = false;
    uint32_t modeWidth = 0;
    uint32_t modeHeight = 0;
    PixelLayout modeLayout;
    // How many times WaitVerticalBlank was called (the screen has no vertical blank to wait for).
    uint32_t verticalBlankWaits = 0;
};

struct ScreenClip {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0; // exclusive
    int32_t bottom = 0; // exclusive
};

// The one display record. Only the game thread uses it, apart from the
// second ShutdownDisplay at exit.
struct DisplayState {
    // Platform services from InitDisplay; not owned, and kept after ShutdownDisplay so that
    // PresentFrame still paces.
    Clock *clock = nullptr;
    Presenter *presenter = nullptr;

    std::unique_ptr<DisplayDevice> device; // null before InitDisplay and after ShutdownDisplay
    // Why the last set-up call (InitDisplay, SetExclusiveMode, SetNormalMode, SetVideoMode,
    // CreateDisplaySurfaces) refused; None once one succeeds.
    DisplayError error = DisplayError::None;
    std::unique_ptr<Surface> primary; // owns its back buffers through Surface::attached
    Surface *backBuffer = nullptr; // the first back buffer; meaningful when backBufferCount > 0
    int32_t backBufferCount = -1; // -1 no surfaces, 0 primary drawn directly, 1..3 flipping chain

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    ScreenClip screenClip;

    uint32_t locked = 0;
    uint8_t *lockPointer = nullptr;
    int32_t lockPitch = 0;

    uint32_t systemMemoryChain = 0;
    uint32_t waitForVerticalBlank = 0;
    uint32_t presentMethod = kPresentFlip;
    // Whether the processor copy (CopyBlocks8, portable) is one of the measured presentation
    // methods: InitDisplay sets it to 1; tests clear it to take the copy out of the measurement.
    uint32_t measureCopy = 0;
    uint32_t cycleTimer = 0;

    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;

    // Pixel format.
    uint32_t pixelFormatValid = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    uint32_t redShift = 0, greenShift = 0, blueShift = 0;
    uint32_t redLoss = 0, greenLoss = 0, blueLoss = 0;
    uint32_t blendMaskHalf = 0;
    uint32_t blendMaskQuarter = 0;

    // Frame pacing.
    uint32_t frameTimeMs = 4;
    uint32_t frameStart = 0;

    // 256 black colour-table entries for the blitters' level 1; cleared by InitDisplay.
    std::array<uint16_t, 256> blackColourTable {};
};

// The set-up calls below give 1 on success and 0 on refusal, with the reason in the record's
// `error` (DescribeDisplayError gives it as a line).

// Resets the record, keeps the services and creates the device; `driver` null means the primary
// display, the only one the software device has (any other driver fails). 1 on success.
int InitDisplay(DisplayState &display, const DisplayServices &services, const Guid *driver);

// Releases the surfaces and the device; harmless when there is nothing to release.
void ShutdownDisplay(DisplayState &display);

// Full-screen exclusive cooperative level (0x457); needs a device and a window.
int SetExclusiveMode(DisplayState &display, Window *window);

// Normal cooperative level (0xC08); needs a device.
int SetNormalMode(DisplayState &display, Window *window);

// Records the mode (width, height, bitsPerPixel, screenClip, whatever the outcome), asks the
// platform for it and drops the surfaces. 0 when a lock cannot be ended, without a device, or when
// the platform refuses the depth or a side is 0 or above kMaxSurfaceSide.
int SetVideoMode(DisplayState &display, uint32_t width, uint32_t height, uint32_t bitsPerPixel);

// Creates the primary and its back buffers as `flags` says (DISPLAY_ bits), detects the pixel
// format and, for a system-memory chain, measures the presentation method. The depth-buffer and
// 3D-device bits are refused (0, nothing changed): the software device has neither; `deviceGuid`
// and `depthFormat` are therefore never used. 0 too when the record's mode is not the mode the
// platform agreed to (after a refused SetVideoMode) or memory runs out.
int CreateDisplaySurfaces(
    DisplayState &display, uint32_t flags, const Guid *deviceGuid, const PixelLayout *depthFormat);

// Fills the whole drawing surface with the low bits of `colour`, ending the lock first.
int FillDrawingSurface(DisplayState &display, uint32_t colour);

// FillDrawingSurface with 0.
int ClearDrawingSurface(DisplayState &display);

// Paces, ends the lock and shows the drawing surface by the chosen method, handing the
// front surface to the presenter. 1 when a back buffer was presented; 0 without surfaces, when the
// lock cannot be ended, and with no back buffer (the primary is then handed over as it is: it is
// the screen).
int PresentFrame(DisplayState &display);

// Locks the drawing surface; refused when locked already or without surfaces.
int BeginDrawing(DisplayState &display);

// Unlocks the drawing surface; 1 when it was not locked, 0 without surfaces.
int EndDrawing(DisplayState &display);

// The drawing surface's memory and pitch, locking it on demand (the lock then lasts until
// PresentFrame, FillDrawingSurface, SetVideoMode or CreateDisplaySurfaces). 1 with memory; 0 and
// both outputs 0 (also lockPointer and lockPitch) when it cannot be locked.
int GetDrawingMemory(DisplayState &display, uint8_t *&pointer, int32_t &pitch);

// The surface drawing goes to: the back buffer when there is one, else the primary; null without
// surfaces.
Surface *GetDrawingSurface(DisplayState &display);

// Locks any surface; `pointer` is null first and stays null on failure.
int LockSurface(Surface *surface, int32_t &pitch, uint8_t *&pointer);

// Unlocks any surface; succeeds also when it was not locked. 0 only for null.
int UnlockSurface(Surface *surface);

// Unlocks and frees the surface and nulls the holder.
void ReleaseSurface(std::unique_ptr<Surface> &holder);

// An off-screen surface in the display's pixel format with black (0) as its source colour key;
// `out` is null on failure (no device, no mode, a bad size).
int CreateOffscreenSurface(DisplayState &display, std::unique_ptr<Surface> &out, uint32_t width, uint32_t height);

// bitsPerPixel when the primary exists, else 0.
uint32_t GetDisplayDepth(const DisplayState &display);

// Video memory (none: 0 and 0) and the capability word kSoftwareDisplayCaps; 0 and all outputs 0
// without a device.
int GetDisplayCaps(const DisplayState &display, uint32_t &totalVideoMemory, uint32_t &freeVideoMemory, uint32_t &caps);

// Returns at once: frames go to the presenter, which never makes the game thread wait for the
// screen. 0 without a device.
int WaitVerticalBlank(DisplayState &display);

// Stores the four trimming margins of the collision test.
void SetMargins(DisplayState &display, int32_t left, int32_t right, int32_t top, int32_t bottom);

// Keeps the low 32 bits of the platform's cycle counter in cycleTimer.
void StartCycleTimer(DisplayState &display);
// Replaces cycleTimer with the low 32 bits now minus the kept value (modulo 2^32).
void StopCycleTimer(DisplayState &display);

} // namespace tarn

#include "engine/display/frame_pacing.h"
#include "engine/display/pixel_format.h"
