// What the input devices and the controller manager call in the controller
// mappings (davade/pc/qopadmapping.cpp), the input names
// (davade/pc/qoinputnames.cpp) and the prompt player (davade/pc/qopadrumble.cpp).
#pragma once

#include <cstdint>

// Looks up the mapping record for the slot's device in the tables the flags
// select (1 built-in, 2 custom table A, 4 custom table B) with the variant
// (-1 any), then with any variant when `fallback` is set, and applies the
// record found to the slot (or, with the player switch, to the player's
// assignment table). Returns 1 when a record was found.
int QoInputApplyMappingFor(int32_t flags, int32_t slot, int32_t variant, int32_t playerSwitch,
                           int32_t player, int32_t fallback);

// Gives an XInput pad slot the built-in pad record when no record was found
// for it.
void QoInputApplyDefaultPadMapping(int32_t slot);

// Loads table A from the per-user folder into the manager's custom table.
void QoInputLoadMappings();

// Chooses the input-name table for the language, and builds the key-name
// table when the keyboard layout or the text table changed.
void QoInputSelectNameTable(uint32_t language);
void QoInputBuildKeyNames();

// The prompt player: the player whose device the menus follow; negative for
// none.
int32_t QoInputGetPromptDevice();
