// screenshot.h -- the screenshot key's files: the next free name in a folder, and the frame written there
#pragma once

#include "platform/presenter.h"

#include <string>

namespace tarn {

// The first free name tarnholme-NNNN.bmp (0000 to 9999) in `folder`; empty when all are taken.
std::string NextScreenshotPath(const std::string &folder);

// Writes the presenter's newest frame under NextScreenshotPath(folder) and gives that path in
// `written`; false (and `written` empty, `error` set) when there is no free name, no frame or no
// file.
bool SaveScreenshot(Presenter &presenter, const std::string &folder, std::string &written, std::string &error);

} // namespace tarn
