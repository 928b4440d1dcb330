/*
 * Turns key strokes into the letters of a short field. FieldText holds references, so typing
 * changes the caller's own length and characters. Open must run when the field opens, to note the
 * keys already down; Type then runs each frame and hands the remaining strokes to TypeStroke, and
 * the caller trims with EndField once the edit is over.
 */
#include "menus/text_field.h"

#include "core/keys.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

TypedKey TypeStroke(const KeyStroke& stroke, FieldText field) {
    if (stroke.scanCode == scan::Enter) return TypedKey::Enter;
    if (stroke.scanCode == scan::Backspace) {
        // On an empty field nothing is removed, yet Backspace is still reported.
        if (field.length > 0) --field.length;
        return TypedKey::Backspace;
    }
    TypedKey typed = TypedKey::None;
    const size_t most = field.chars.size();
    for (char c : stroke.text) {
        // With room for 10, a space is taken at length 8 (8 + 2 = 10) but not at 9, where no
        // letter could follow it.
        if (c == ' ') {
            // Between two words only: after a letter, with room for the next word's first.
            if (field.length == 0 || field.chars[field.length - 1] == ' ' ||
                field.length + 2u > most)
                continue;
        } else if (!IsLetter(c)) {
            continue;
        }
        // A letter that finds the field full is dropped but still reported as Letter.
        if (field.length < most) field.chars[field.length++] = c;
        typed = TypedKey::Letter;
    }
    return typed;
}

void EndField(FieldText field) {
    while (field.length > 0 && field.chars[field.length - 1] == ' ') --field.length;
}

void TextField::Open() {
    for (int code = 1; code < 256; ++code) held_[size_t(code)] = iKeyDown(code) != 0;
}

TypedKey TextField::Type(FieldText field) {
    // Releases are noted before the strokes are read, so a key seen up now can type in this same
    // call.
    for (int code = 1; code < 256; ++code)
        if (held_[size_t(code)] && !iKeyDown(code)) held_[size_t(code)] = false;
    TypedKey last = TypedKey::None;
    for (const KeyStroke& stroke : iKeyStrokes()) {
        if (stroke.scanCode > 0 && stroke.scanCode < 256 && held_[size_t(stroke.scanCode)])
            continue;
        // The last stroke that did something decides the result, except that Enter returns at
        // once.
        const TypedKey typed = TypeStroke(stroke, field);
        if (typed == TypedKey::Enter) return typed;
        if (typed != TypedKey::None) last = typed;
    }
    // A pad's Enter is a click with no stroke.
    if (iKeyClick(scan::Enter) && !held_[scan::Enter]) return TypedKey::Enter;
    return last;
}
