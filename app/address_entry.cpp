// address_entry.cpp -- the keys of an address: the main rows, the keypad, Backspace, Enter, Escape
#include "app/address_entry.h"

#include <string_view>

namespace tarn {

namespace {

constexpr uint8_t kEscapeCode = 1, kBackspaceCode = 14, kEnterCode = 28, kKeypadEnterCode = 156;

// The keyboard's rows by scan code: digits from 2, the letter rows from 16, 30 and 44.
constexpr std::string_view kDigitRow = "1234567890-";
constexpr std::string_view kTopRow = "qwertyuiop";
constexpr std::string_view kMiddleRow = "asdfghjkl:";
constexpr std::string_view kBottomRow = "zxcvbnm,.";
// The keypad's digits and point, from scan code 71: 7 8 9 - 4 5 6 + 1 2 3 0 .
constexpr std::string_view kKeypad = "789-456+1230.";

char FromRow(std::string_view row, uint8_t first, uint8_t code)
{
    return code >= first && code < first + row.size() ? row[code - first] : 0;
}

} // namespace

char AddressCharacter(uint8_t code)
{
    for (const auto &[row, first] : { std::pair { kDigitRow, uint8_t { 2 } }, std::pair { kTopRow, uint8_t { 16 } },
             std::pair { kMiddleRow, uint8_t { 30 } }, std::pair { kBottomRow, uint8_t { 44 } },
             std::pair { kKeypad, uint8_t { 71 } } }) {
        const char c = FromRow(row, first, code);
        if (c != 0)
            return c == ',' || c == '+' ? 0 : c; // keys of the rows that no address holds
    }
    return 0;
}

AddressEntry::Result AddressEntry::Press(uint8_t code)
{
    if (code == kEscapeCode)
        return Result::Cancelled;
    if (code == kEnterCode || code == kKeypadEnterCode)
        return text.empty() ? Result::Editing : Result::Entered;
    if (code == kBackspaceCode) {
        if (!text.empty())
            text.pop_back();
        return Result::Editing;
    }
    const char c = AddressCharacter(code);
    if (c != 0 && text.size() < kMaxLength)
        text += c;
    return Result::Editing;
}

} // namespace tarn
