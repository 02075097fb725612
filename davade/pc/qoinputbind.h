// Binding services of the controller manager for the game's controller
// set-up screen: device id tests, per-player key and button bindings over
// the manager's player assignment tables, default binding sets, device
// values, device assignment to players, and the input configuration file.
//
// A game button is the index of one of the game's virtual controls. Device
// ids are the manager's slots: 0-9 pads, 10-13 keyboard-kind devices (10 and
// 12 the primary halves), -1 none.
#pragma once

#include "davade/pc/qoinput.h"
#include "davade/pc/qopadmapping.h"

#include <cstdint>

// Device id tests (the slot tests of the manager under the names the game
// uses); a primary keyboard half is 10 or 12.
inline constexpr auto& QoInputIsDeviceId0To3 = QoInputSlotIsXInput;
inline constexpr auto& QoInputIsDeviceId10To13 = QoInputSlotIsKeyboard;
inline constexpr auto& QoInputIsPad = QoInputSlotIsPad;
int QoInputIsPrimaryKeyboard(int32_t device);
// Keyboard-kind ids become the player's half (see
// QoInputKeyboardSlotForPlayer); the keyboard-share index is the manager's
// keyboard pair.
inline constexpr auto& QoInputMapDevice = QoInputKeyboardSlotForPlayer;
inline constexpr auto& QoInputSetShareIndex = QoInputSetKeyboardPair;
inline constexpr auto& QoInputGetShareIndex = QoInputGetKeyboardPair;
// The checksum of the players' binding tables.
inline constexpr auto& QoInputBindingChecksum = QoInputMappingChecksum;
// The binding filter is the game's control filter (asked whether a device
// may bind a game button).
inline constexpr auto& QoInputGetBindFilter = QoInputGetControlFilter;
// Non-zero while the key is down.
inline constexpr auto& QoInputKeyState = QoInputKeyPressed;

// Device values: a pad's sensitivity (0 / ignored for keyboard-kind
// devices) and a keyboard-kind device's value (0 / ignored for pads).
int32_t QoInputGetPadSensitivity(int32_t device);
void QoInputSetPadSensitivity(int32_t device, int32_t value);
int32_t QoInputGetKeyboardValue(int32_t device);
void QoInputSetKeyboardValue(int32_t device, int32_t value);

// Device assignment: the player's entry of the pad layer takes the device
// (or is released for -1), the device's slot reporting that player.
void QoInputAssignPlayerPad(int32_t player, int32_t device);
void QoInputAssignDevice(int32_t device, int32_t on, int32_t player);
void QoInputAssignDeviceToPlayer(int32_t device, int32_t player, int32_t playerAgain);
// The device reads the player's binding table.
void QoInputSetBindingSlot(int32_t device, int32_t player, int32_t playerAgain);

// Bindings. `kind` and `index` are a source as QoInputFindActiveDevice
// reports it (an assignment kind and its index). The player's table is used
// with `perPlayer`, else the device's own.
void QoInputBindKey(int32_t button, int32_t device, int32_t kind, int32_t index, int32_t perPlayer,
                    int32_t unused, int32_t player, int32_t unused2);
int QoInputHasBinding(int32_t device, int32_t button, int32_t perPlayer, int32_t player);
// The display name of the source bound to the button into buffer (capacity
// bytes); "" when nothing is bound.
void QoInputBindingName(int32_t device, int32_t button, char* buffer, int32_t capacity,
                        int32_t perPlayer, int32_t player);
// Whether the source may be bound for the player: not Escape, not one of the
// two set-up keys, not a key another keyboard player already uses.
int QoInputAcceptKey(int32_t player, int32_t players, int32_t kind, int32_t index);
// The players' tables take effect: conflicts between keyboard players are
// resolved and each player's device reads its table.
void QoInputRefreshBindings(int32_t hint, int32_t players, int32_t player, int32_t playersAgain);
// Commits a player's edited bindings (the refresh for that player).
void QoInputCommitBindings(int32_t player, int32_t players);

// Default binding sets: 0 none; 1 and 2 the keyboard's first and second
// half tables (QoInputSetDefaultKeys); 3 + n the built-in mapping record n.
int32_t QoInputDefaultSet(int32_t kind, int32_t device, int32_t player);
void QoInputApplyDefaultSet(int32_t set, int32_t device, int32_t player, int32_t perPlayer,
                            int32_t playerAgain);
constexpr int32_t kQoInputDefaultKeys = 25;
// Two tables of 25 key codes (index = game button; -1, or any code outside
// 0-255, none) and the rebindable buttons ended by 255 (at most 32 kept).
void QoInputSetDefaultKeys(const int32_t* first, int32_t unused, const int32_t* second,
                           int32_t unused2, const uint8_t* rebindable);

// The set-up screen's switches.
void QoInputSetEditMode(int32_t on);
int32_t QoInputGetEditMode();
void QoInputSetNameMode(int32_t on);
// The two set-up key codes and two flags.
void QoInputSetup(const uint8_t bytes[4]);
// Clears the captured inputs so that a held input is not seen as new.
void QoInputClearLatch();
// Writes the players' bindings into the custom mapping table and the table
// into the per-user folder; 1 when written.
int32_t QoInputSaveConfig();

void QoInputBindResetForTests();
