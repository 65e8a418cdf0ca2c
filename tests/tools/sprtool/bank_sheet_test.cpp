// bank_sheet_test.cpp -- where the contact sheet puts the frames of a bank
#include "tests/image/bank_files.h"
#include "tools/sheets/sheet_layout.h"
#include "tools/sprtool/bank_sheet.h"
#include "tools/sprtool/tool_display.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

// Frames narrower than their numbers, a frame wider than the narrowest sheet, and a gap in the
// numbers: every box and its label stay on the sheet, in number order, and apart.
TEST(BankSheet, BoxesAndLabelsStayOnTheSheetAndApart)
{
    const std::string folder = test::BankFolder("BankSheetLayout");
    std::vector<SprFrameSpec> frames(10003);
    for (SprFrameSpec &frame : frames)
        frame.present = false;
    frames[0] = frames[10000] = frames[10001] = test::DrawnFrame({ "1" });
    frames[10002] = test::DrawnFrame({ std::string(700, '1'), std::string(700, '.') });
    test::WriteBytes(folder + "WIDE.SPR", WriteSpr(frames));
    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "WIDE.SPR").c_str());
    ASSERT_EQ(bank.refusedFrames, 0u);

    BankSheetLayout layout;
    ASSERT_TRUE(LayOutBankSheet(bank, layout));
    ASSERT_EQ(layout.places.size(), 4u);
    EXPECT_GE(layout.width, 700 + 2);
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (size_t k = 0; k < layout.places.size(); ++k) {
        const SheetPlace &p = layout.places[k];
        if (k > 0) {
            EXPECT_GT(p.number, layout.places[k - 1].number);
        }
        const SpriteFrame &frame = *bank.FindFrame(p.number);
        const int labelWidth = static_cast<int>(std::to_string(p.number).size()) * kSheetLabelAdvance;
        // The frame with its one-pixel border, and its label above.
        const Box box { p.x - 1, p.y - kSheetLabelHeight, p.x + std::max<int>(frame.width, labelWidth) + 1,
            p.y + frame.height + 1 };
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, layout.width);
        EXPECT_LE(box.bottom, layout.height);
        for (const Box &other : boxes)
            EXPECT_TRUE(box.left >= other.right || other.left >= box.right || box.top >= other.bottom
                || other.top >= box.bottom)
                << "frame " << p.number << " overlaps an earlier one";
        boxes.push_back(box);
    }
}

} // namespace
} // namespace tarn
