// screenshot.cpp -- finding a free screenshot name asks the file system; the backend writes the frame
#include "platform/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarn {

std::string NextScreenshotPath(const std::string &folder)
{
    // An empty folder means the current directory.
    const std::filesystem::path base = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (int number = 0; number <= 9999; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "tarnholme-%04d.bmp", number);
        const std::filesystem::path candidate = base / name;
        std::error_code error;
        // A name counts as free only when the check reports no file and no error. A name whose
        // check fails is skipped for the next number.
        if (!std::filesystem::exists(candidate, error) && !error)
            return candidate.string();
    }
    // Either all 10000 names are taken or none could be checked.
    return {};
}

bool SaveScreenshot(Presenter &presenter, const std::string &folder, std::string &written, std::string &error)
{
    // `written` is cleared first so that every failure leaves it empty.
    written.clear();
    const std::string path = NextScreenshotPath(folder);
    if (path.empty()) {
        error = "no free screenshot name in '" + folder + "'";
        return false;
    }
    // On failure the presenter has already set `error`.
    if (!presenter.WriteScreenshot(path, error))
        return false;
    written = path;
    return true;
}

} // namespace tarn
