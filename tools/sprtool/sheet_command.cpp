// sheet_command.cpp -- sprtool sheet: every frame of a bank on one BMP picture
#include "formats/bmp_writer.h"
#include "tools/sprtool/bank_file.h"
#include "tools/sprtool/bank_sheet.h"
#include "tools/sprtool/commands.h"

namespace tarn {

int RunSheet(
    const std::string &bankPath, const std::string &bmpPath, uint8_t effect, std::ostream &out, std::ostream &err)
{
    ToolDisplay tool;
    SpriteBank bank;
    if (!LoadBankForTool(tool, bank, bankPath, err))
        return kExitRefused;
    BankSheetLayout layout;
    if (!LayOutBankSheet(bank, layout)) {
        err << "sprtool: " << bankPath << ": the frames do not fit on one sheet of " << kMaxSurfaceSide << " x "
            << kMaxSurfaceSide << " pixels\n";
        return kExitRefused;
    }
    // The colour tables and picture surfaces stay valid across the mode change: the pixel format
    // is 5-6-5 in both.
    if (!tool.Open(static_cast<uint32_t>(layout.width), static_cast<uint32_t>(layout.height))) {
        err << "sprtool: the off-screen display cannot be set up at " << layout.width << " x " << layout.height << "\n";
        return kExitRefused;
    }
    DrawBankSheet(tool.display, bank, layout, effect);
    if (std::string writeError; !WriteBmp(bmpPath, tool.View(), writeError)) {
        err << "sprtool: " << writeError << "\n";
        return kExitRefused;
    }
    const size_t count = layout.places.size();
    out << "sheet " << bmpPath << ": " << count << (count == 1 ? " frame on " : " frames on ") << layout.width << " x "
        << layout.height << " pixels\n";
    if (const std::string problem = BankProblem(bank); !problem.empty()) {
        err << "sprtool: " << bankPath << ": " << problem << "\n";
        return kExitRefused;
    }
    return kExitDone;
}

} // namespace tarn
