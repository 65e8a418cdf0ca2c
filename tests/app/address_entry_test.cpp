// address_entry_test.cpp -- typing the host's address in the menus
#include "app/address_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

using Result = AddressEntry::Result;

TEST(AddressEntry, KeysTypeAnAddressWithItsPort)
{
    // "192.168.0.7:7847" from the main rows and the keypad, with a mistake taken back.
    const std::vector<uint8_t> keys = { 79, 10, 3, 52, 2, 7, 9, 83, 82, 52, 8, 14, 8, 39, 8, 9, 5, 8 };
    AddressEntry entry;
    for (uint8_t code : keys)
        EXPECT_EQ(entry.Press(code), Result::Editing) << int { code };
    EXPECT_EQ(entry.text, "192.168.0.7:7847");
    EXPECT_EQ(entry.Press(28), Result::Entered);
}

TEST(AddressEntry, OnlyAddressKeysType)
{
    AddressEntry entry;
    // A host name in lower case; the comma, the keypad's plus, arrows and function keys type nothing.
    for (uint8_t code : { 35, 24, 31, 20, 12, 2, 51, 78, 200, 59, 57 })
        entry.Press(code);
    EXPECT_EQ(entry.text, "host-1");
    // Enter with nothing typed waits for an address; Backspace on nothing does nothing; Escape gives up.
    AddressEntry empty;
    EXPECT_EQ(empty.Press(14), Result::Editing);
    EXPECT_EQ(empty.Press(156), Result::Editing);
    EXPECT_EQ(empty.Press(1), Result::Cancelled);
    // The entry stops growing at its length.
    AddressEntry full;
    for (size_t i = 0; i < AddressEntry::kMaxLength + 10; ++i)
        full.Press(2);
    EXPECT_EQ(full.text.size(), AddressEntry::kMaxLength);
}

} // namespace
} // namespace tarn
