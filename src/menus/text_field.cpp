#include "menus/text_field.h"

#include "core/keys.h"
#include "menus/key_names.h"

TypedKey TypeKey(int code, bool shift, uint8_t& length, std::array<char, 10>& chars) {
    if (IsLetterKey(code)) {
        if (length < chars.size()) {
            char capital = KeyName(code)[0];
            chars[length++] = shift ? capital : static_cast<char>(capital + 32);
        }
        return TypedKey::Letter;
    }
    if (code == scan::Backspace) {
        if (length > 0) --length;
        return TypedKey::Backspace;
    }
    if (code == scan::Enter) return TypedKey::Enter;
    return TypedKey::None;
}
