// Key codes of the keyboard layer (1 to 237: the scan code, with 0x80 for the
// extended keys: Escape 0x01, Up 0xC8, keypad Enter 0x9C, Pause 0xC5) and the
// SDL scancodes of the same keys. The window's key messages and the keyboard
// state both use this one table.
#pragma once

namespace plat::sdl {

// The key code of an SDL scancode; 0 for a key without one.
int keyCodeFromScancode(int scancode);

// The SDL scancode of a key code; 0 (SDL's unknown key) for a code without one.
int scancodeFromKeyCode(int keyCode);

}  // namespace plat::sdl
