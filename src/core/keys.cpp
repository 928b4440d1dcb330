/*
 * Answers from the engine's key state which modifiers are held, which clicked scan code is lowest
 * and whether either key of a pair was clicked.
 */
#include "core/keys.h"

#include "engine/engine.h"

namespace {

bool EitherDown(int a, int b) {
    return iKeyDown(a) || iKeyDown(b);
}

} // namespace

int ModifierSet() {
    return (EitherDown(scan::LShift, scan::RShift) ? modShift : 0) |
           (EitherDown(scan::LAlt, scan::RAlt) ? modAlt : 0) |
           (EitherDown(scan::LCtrl, scan::RCtrl) ? modCtrl : 0);
}

int LowestClickedKey() {
    for (int code = 1; code <= 255; ++code)
        if (iKeyClick(code)) return code;
    return 0;
}

bool EitherClicked(int a, int b) {
    return iKeyClick(a) || iKeyClick(b);
}
