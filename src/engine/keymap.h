// SDL scancodes to the DirectInput scan codes the game speaks.
#pragma once

namespace engine {

constexpr int kKeyCount = 256;

// 0 when the key has no DirectInput code.
int directInputCode(int sdlScancode);

} // namespace engine
