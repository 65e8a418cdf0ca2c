// xm_loader.h -- loads an XM module into memory: packed rows, decoded and loop-prepared samples
#pragma once

#include "engine/io/byte_source.h"
#include "engine/music/xm_error.h"
#include "engine/music/xm_module.h"

namespace tarn {

// The packed data of one pattern is read through a staging block of this size.
constexpr uint32_t kXmMaxPackedPattern = 10240;
constexpr uint32_t kXmMaxOrders = 256;
constexpr uint32_t kXmMaxChannels = 128; // a channel marker holds the channel in seven bits
constexpr uint32_t kXmFilePoints = 12; // envelope points a file holds
constexpr uint32_t kXmMaxRows = 256; // rows a pattern may have, as FastTracker 2 makes them

// Reads a module from `source`, positioned at its first byte, into `module`; a pattern stored
// without data plays the shared empty pattern block (XmEmptyPattern). 1 on success; 0 with the
// module empty (as XmFree leaves it) and, when `error` is given, the reason stored there. Every
// limit the layout relies on is checked: a file that breaks one, or ends early, is refused.
int XmLoad(ByteSource &source, XmModule &module, XmError *error = nullptr);
// The same from a file name; CannotOpen when it cannot be opened.
int XmLoadFile(const char *path, XmModule &module, XmError *error = nullptr);

// Releases everything XmLoad allocated and clears the pointers; harmless on an empty module and
// when called twice. The shared empty-pattern block is not the module's and stays.
void XmFree(XmModule &module);

} // namespace tarn
