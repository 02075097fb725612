// Input names: which physical input drives a virtual control ("Button A",
// "Left Stick Up", "Space"), the key names by DirectInput key code following
// the keyboard layout and the language, and the pad buttons by word.
//
// The names are UTF-8. Only the English names are built in; every other
// language takes the English name of each input until its translations are
// supplied.
#pragma once

#include <cstdint>

constexpr int32_t kQoInputNameCount = 56;
constexpr int32_t kQoKeyNameCount = 238;

// The game's names for some sources (glyphs): writes at most `capacity`
// bytes with the terminator into `text`, or leaves it empty.
using QoInputNameCallback = void (*)(int32_t value, char* text, int32_t capacity);

// The input-name table of a language (English for every language until the
// translations exist).
const char* const* QoInputNameTable(int32_t language);

// The control's name into `out` (capacity bytes, cut to fit). With
// `playerSwitch` the assignment comes from the player's table, else from the
// slot's (slot -1: none). `brackets` is a pair such as "()" or null. Returns
// 1 when the name came from the callback or the control is 256 or more.
int32_t QoInputControlName(int32_t slot, int32_t control, char* out, int32_t capacity,
                           int32_t playerSwitch, int32_t player, int32_t useCallback,
                           int32_t tableSelector, const char* brackets);
int32_t QoInputSlotControlName(int32_t slot, int32_t control, char* out, int32_t capacity,
                               int32_t playerSwitch, int32_t player);
int32_t QoInputPlayerControlName(int32_t player, int32_t control, char* out, int32_t capacity);
int32_t QoInputPlayerControlNameEx(int32_t player, int32_t control, char* out, int32_t capacity,
                                   int32_t useCallback, int32_t tableSelector,
                                   const char* brackets);
// "padup" ... "start", "back", "accept" (any case) named for the player (a
// negative player: the prompt player, else 0); another word is written with
// "<?>" after it and gives 0.
int32_t QoInputPadButtonName(const char* word, char* out, int32_t capacity, int32_t player);

// Stores the current keyboard layout and returns the language id its low 16
// bits name, -1 for an unknown one.
int32_t QoInputKeyboardLanguage();
uint32_t QoInputGetKeyboardLayout();
// The current key-name table (kQoKeyNameCount entries; null entries have no
// name).
const char* const* QoInputGetKeyNames();
// Puts `count` names into the current table from key code `first` on
// (entries past the table are dropped).
void QoInputSetKeyNames(int32_t count, const char* const* names, int32_t first);
void QoInputSetNameCallback(QoInputNameCallback callback);

// The text table the key names were last built for: the game text layer's
// current table (the ids' texts), compared by pointer; null before it loads.
const void* CurrentTextTable();

void QoInputNamesResetForTests();
