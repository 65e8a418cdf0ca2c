// instruments.h -- the theme's instruments, synthesised: drums, bass, lead, pad and pluck
#pragma once

#include "formats/xm_writer.h"

namespace tarn::assetgen {

// Instrument numbers as the patterns use them (XM counts from 1).
enum InstrumentNumber : uint8_t { kKick = 1, kSnare, kHat, kBass, kLead, kPad, kPluck };

// The seven instruments in number order. Pitched ones are tuned so that a note plays its own
// pitch (C-4 sounds at 261.6 Hz); the drums play at their own rate on C-4.
std::vector<XmInstrumentSpec> SynthesiseInstruments();

} // namespace tarn::assetgen
