// address_entry.h -- an address typed on the keyboard in the menus, one key press at a time
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// The host's address as the joining player types it: letters, digits, '.', '-', and ':' (the
// semicolon key, as a colon needs Shift, which the menus do not read) before a port.
class AddressEntry {
public:
    enum class Result { Editing, Entered, Cancelled };

    // One key gone down (a DirectInput scan code): a character is added, Backspace takes the last
    // one away, Enter ends the entry when there is something to join, Escape gives up; other keys
    // do nothing.
    Result Press(uint8_t code);

    // Names and addresses are short; the entry stops growing here.
    static constexpr size_t kMaxLength = 64;
    std::string text;
};

// The character the key with scan code `code` types into an address, or 0 for none.
char AddressCharacter(uint8_t code);

} // namespace tarn
