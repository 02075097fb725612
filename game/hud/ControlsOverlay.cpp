/*
 * Runs the menu in which players rebind buttons, pick input devices and set pad or keyboard
 * values. One shared state record holds a mode that fades the menu in and out and a sub-mode that
 * decides whether input browses rows, waits for a key or device, or adjusts a value.
 * Controls_Configure must run before Controls_Open; Controls_Process then runs once a frame and
 * returns the outcome when the fade-out ends. Picked keys and devices reach the input layer at
 * once, while adjusted values are written on accept. Row visibility is derived, and
 * Controls_RefreshRows rebuilds it when the player or device changes.
 */
#include "game/hud/ControlsOverlay.h"

#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qofile/qogametext.h"
#include "game/interactions/GameSfx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// ---- Tables --------------------------------------------------------------------------------

constexpr uint32_t ControlsOverlay_rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Red lands in the lowest byte and alpha in the highest: (128, 128, 200, 64) packs to
    // 0x40C88080.
    return r | g << 8 | b << 16 | a << 24;
}

const uint32_t kControlsDefaultPalette[kControlsPaletteColours] = {
    ControlsOverlay_rgba(128, 128, 200, 64),  ControlsOverlay_rgba(200, 200, 200, 255),
    ControlsOverlay_rgba(100, 200, 255, 255), ControlsOverlay_rgba(120, 150, 255, 255),
    ControlsOverlay_rgba(200, 0, 0, 64),      ControlsOverlay_rgba(128, 128, 200, 64),
    ControlsOverlay_rgba(200, 64, 64, 128),   ControlsOverlay_rgba(128, 32, 255, 128),
    ControlsOverlay_rgba(255, 0, 0, 128),     ControlsOverlay_rgba(192, 192, 192, 128),
    ControlsOverlay_rgba(0, 192, 192, 128),   ControlsOverlay_rgba(255, 32, 160, 128),
    ControlsOverlay_rgba(255, 180, 32, 128),  ControlsOverlay_rgba(235, 230, 230, 128),
    ControlsOverlay_rgba(120, 120, 120, 128), ControlsOverlay_rgba(160, 160, 160, 128),
    ControlsOverlay_rgba(32, 128, 128, 128),  ControlsOverlay_rgba(32, 128, 32, 128),
    ControlsOverlay_rgba(255, 80, 10, 128),
};

// Points at the array in use and does not own it. A config without a palette leaves the pointer as
// it was, so a palette passed in must outlive the overlay's use of it.
constinit const uint32_t* ControlsPalette = kControlsDefaultPalette;

// The position in this table is the slot in the overlay's text array, so an entry put in the
// middle would shift the strings after it. New ids belong at the end, with the slot count raised
// to match.
const int32_t kControlsTextIds[kControlsTextSlots] = {
    8,   9,   146, 148, 187, 150, 149, 167, 168, 169, 170, 171, 172, 173, 174,
    175, 176, 177, 152, 151, 153, 154, 155, 14,  15,  156, 157, 158, 159, 160,
    161, 162, 163, 164, 165, 166, 181, 180, 178, 179, 182, 184, 183, 188, 186,
};

namespace {

// A constant template: Controls_Configure copies it into Controls_DefaultRows, because a refresh
// writes flags, texts and highlights into the rows. The low flag values 1 to 4 mark the four
// direction rows. The end row must stay last, since the row count is found by searching for it.
constexpr ControlsRow kControlsOverlayDefaultRows[kControlsDefaultRows + 1] = {
    {kControlsRowBinding, 0, 7, 1, 0.0f},
    {kControlsRowBinding, 1, 8, 2, 0.0f},
    {kControlsRowBinding, 2, 9, 3, 0.0f},
    {kControlsRowBinding, 3, 10, 4, 0.0f},
    {kControlsRowBinding, 12, 11, 0, 0.0f},
    {kControlsRowBinding, 13, 12, 0, 0.0f},
    {kControlsRowBinding, 14, 13, 0, 0.0f},
    {kControlsRowBinding, 15, 14, 0, 0.0f},
    {kControlsRowBinding, 16, 16, 0, 0.0f},
    {kControlsRowBinding, 18, 15, 0, 0.0f},
    {kControlsRowBinding, 23, 17, 0, 0.0f},
    {kControlsRowBinding, 4, 18, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 5, 19, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 6, 20, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 7, 21, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 8, 36, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 10, 37, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 11, 38, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowBinding, 9, 39, kControlsRowNoKeyboard, 0.0f},
    {kControlsRowSensitivity, 0, 22, 0, 0.0f},
    {kControlsRowCommand, 0, kControlsCmdChooseDevice, 0, 0.0f},
    {kControlsRowCommand, 0, kControlsCmdReset, 0, 0.0f},
    {kControlsRowCommand, 0, kControlsCmdAccept, 0, 0.0f},
    {kControlsRowCommand, 0, kControlsCmdCancel, 0, 0.0f},
    {kControlsRowEnd, 0, 0, 0, 0.0f},
};

// Seconds a button must be held before it repeats, then seconds between repeats. At 60 frames a
// second that is about 30 frames, then about 6.
constexpr float kControlsOverlayRepeatFirst = 0.5f;
constexpr float kControlsOverlayRepeatNext = 0.1f;
constexpr int32_t kControlsOverlaySettleFrames = 3;
constexpr int32_t kControlsOverlayEscape = 1;

// These masks are tested against the pad record's button word, and the stick is translated into
// the same four direction bits. Their values must therefore match the pad's layout.
enum : uint32_t {
    kControlsOverlayBack = 0x20,
    kControlsOverlaySelect = 0x40,
    kControlsOverlayUp = 0x1000,
    kControlsOverlayRight = 0x2000,
    kControlsOverlayDown = 0x4000,
    kControlsOverlayLeft = 0x8000,
};

ControlsPage ControlsOverlay_defaultPage = {};
// Whether Escape was down on the previous frame; Controls_Process compares the two to react to the
// press and not to the hold.
uint8_t ControlsOverlay_escapeHeld = 0;

// Being constexpr, it serves both as the constant initialiser of the global state and as the value
// the test reset restores. Device -1 means none, which keeps an unassigned player apart from pad
// 0.
constexpr ControlsOverlayState ControlsOverlay_start() {
    ControlsOverlayState s{};
    s.textSizeX = 0.9f;
    s.textSizeY = 0.8f;
    s.settleReload = kControlsOverlaySettleFrames;
    for (int32_t p = 0; p < 4; ++p) {
        s.devices[p] = s.savedDevices[p] = s.committedDevices[p] = -1;
        s.sensitivity[p] = s.savedSensitivity[p] = 32.0f;
    }
    s.keyboardValue = s.savedKeyboardValue = 5.0f;
    return s;
}

// Device numbers are split into two ranges, 0 to 9 for pads and 10 to 13 for keyboard halves. No
// device, -1, is in neither, so callers can test the two in turn.
bool ControlsOverlay_keyboard(int32_t device) { return device >= 10 && device <= 13; }
bool ControlsOverlay_pad(int32_t device) { return device >= 0 && device < 10; }

// Just the first two players have a hidden bit. For another index the result is 0, which makes
// ControlsOverlay_hiddenFor answer false.
uint8_t ControlsOverlay_hiddenBit(int32_t player) {
    return player == 0 ? kControlsRowHiddenP1 : player == 1 ? kControlsRowHiddenP2 : 0;
}

bool ControlsOverlay_hiddenFor(const ControlsRow& row, int32_t player) {
    return (row.flags & ControlsOverlay_hiddenBit(player)) != 0;
}

// Null when no pages are set or the page number is out of range; callers test for it before
// touching rows.
ControlsPage* ControlsOverlay_currentPage() {
    ControlsOverlayState& o = ControlsOverlay;
    if (!o.pages || o.page < 0 || o.page >= o.pageCount)
        return nullptr;
    return &o.pages[o.page];
}

// The clamp keeps the index inside the four-entry device and sensitivity arrays whatever the state
// holds.
int32_t ControlsOverlay_player() { return std::clamp<int32_t>(ControlsOverlay.player, 0, 3); }

int32_t ControlsOverlay_device(int32_t player) {
    return player >= 0 && player < 4 ? ControlsOverlay.devices[player] : -1;
}

void ControlsOverlay_sound(int32_t code) {
    if (ControlsOverlay.sound)
        ControlsOverlay.sound(code);
}

// Starts a new quiet period. It is called on opening and before a sub-mode that listens for input,
// so that the press which led there is not taken as the answer.
void ControlsOverlay_settle() { ControlsOverlay.settle = ControlsOverlay.settleReload; }

// Decides where the cursor may rest. A read-only overlay leaves Accept as its one usable row. The
// answer rests on flags set by Controls_RefreshRows, so it is out of date until that has run after
// a change.
bool ControlsOverlay_usable(const ControlsRow& row) {
    const ControlsOverlayState& o = ControlsOverlay;
    if (row.kind == kControlsRowEnd || (row.flags & kControlsRowDisabled) ||
        ControlsOverlay_hiddenFor(row, ControlsOverlay_player()))
        return false;
    return !o.readOnly || (row.kind == kControlsRowCommand && row.text == kControlsCmdAccept);
}

// Whether the cursor row may be edited by the current player.
bool Controls_RowEditable(const ControlsRow& row) {
    // The locked flag is tested here and not in ControlsOverlay_usable: the cursor can stop on a
    // locked row, and selecting it there plays the refused sound.
    return ControlsOverlay_usable(row) && !(row.flags & kControlsRowLocked) &&
           ControlsOverlay_device(ControlsOverlay_player()) >= 0;
}

// Whether a visible binding row of a player with a device has nothing bound.
bool Controls_HasUnbound() {
    // Rows hidden from a player are passed over, so a button the keyboard cannot have does not
    // block Accept. The hidden flags must be current, which is why Controls_Open refreshes the
    // rows before it asks.
    const ControlsOverlayState& o = ControlsOverlay;
    const ControlsPage* page = ControlsOverlay_currentPage();
    if (!page)
        return false;
    for (int32_t p = 0; p < o.playerCount; ++p) {
        const int32_t device = o.devices[p];
        if (device < 0)
            continue;
        for (int32_t r = 0; r < page->rowCount; ++r) {
            const ControlsRow& row = page->rows[r];
            if (row.kind == kControlsRowBinding && !ControlsOverlay_hiddenFor(row, p) &&
                !QoInputHasBinding(device, row.button, 1, p))
                return true;
        }
    }
    return false;
}

// The current player is left out of the comparison, so choosing the device one already has is
// accepted.
bool Controls_DeviceFree(int32_t device) {
    const ControlsOverlayState& o = ControlsOverlay;
    for (int32_t p = 0; p < o.playerCount; ++p)
        if (p != ControlsOverlay_player() && o.devices[p] == device)
            return false;
    return true;
}

// No input device active for the settle count of frames in a row.
// Once settled the input stays settled until the count is reloaded.
bool Controls_InputSettled() {
    // With a count of 3, three quiet calls take it 3, 2, 1, 0 and still return false; the fourth
    // returns true. Activity on the second call puts it back to 3. The call changes the count, so
    // it belongs once in a frame.
    ControlsOverlayState& o = ControlsOverlay;
    if (o.settle <= 0)
        return true;
    if (QoInputFindActiveDevice(0, 0x1F, nullptr, nullptr, 0) >= 0)
        o.settle = o.settleReload;
    else
        --o.settle;
    return false;
}

void ControlsOverlay_moveCursor(int32_t step) {
    ControlsPage* page = ControlsOverlay_currentPage();
    if (!page || page->rowCount <= 0)
        return;
    for (int32_t n = 1; n <= page->rowCount; ++n) {
        // The remainder of a negative number is negative in C++, hence the second addition. With
        // 24 rows, cursor 0 and step -1, the first try is -1, then 23, the last row. The loop ends
        // after one full turn, so a page with no usable row leaves the cursor alone.
        const int32_t r =
            ((page->cursor + step * n) % page->rowCount + page->rowCount) % page->rowCount;
        if (ControlsOverlay_usable(page->rows[r])) {
            page->cursor = r;
            return;
        }
    }
}

// Loads the device's stored value into the overlay, limited to the range the adjust step allows: a
// pad value of 8 becomes 16, and 120 becomes 100. Sensitivity is kept per player, but all players
// share one keyboard value. The player must be 0 to 3, as it is used as an index unchecked.
void ControlsOverlay_readDeviceValues(int32_t player) {
    ControlsOverlayState& o = ControlsOverlay;
    const int32_t device = o.devices[player];
    if (ControlsOverlay_pad(device)) {
        const int32_t v = QoInputGetPadSensitivity(device);
        // A device that was never given a value keeps the overlay's.
        if (v > 0)
            o.sensitivity[player] = float(std::clamp(v, 16, 100));
    } else if (ControlsOverlay_keyboard(device)) {
        const int32_t v = QoInputGetKeyboardValue(device);
        if (v > 0)
            o.keyboardValue = float(std::clamp(v, 1, 10));
    }
}

// Writes the adjusted value to the device of each player in the count, then assigns that device to
// the player. Players without a device are skipped. The config is saved last so that it holds the
// new state.
void Controls_Apply() {
    const ControlsOverlayState& o = ControlsOverlay;
    for (int32_t p = 0; p < o.playerCount; ++p) {
        const int32_t device = o.devices[p];
        if (device < 0)
            continue;
        if (ControlsOverlay_keyboard(device))
            QoInputSetKeyboardValue(device, int32_t(o.keyboardValue));
        else
            QoInputSetPadSensitivity(device, int32_t(o.sensitivity[p]));
        QoInputAssignDeviceToPlayer(device, p, p);
    }
    QoInputSaveConfig();
}

// Runs once, when the fade-out has passed zero. Edit mode ends first, before devices are assigned.
// The current devices become the committed ones, which the next Controls_Open falls back on for a
// player without a pad.
void ControlsOverlay_finishClosing() {
    ControlsOverlayState& o = ControlsOverlay;
    QoInputSetEditMode(0);
    o.fade = 0.0f;
    o.shownFade = 0.0f;
    o.mode = kControlsClosed;
    o.open = 0;
    std::memcpy(o.committedDevices, o.devices, sizeof o.devices);
    // The checksum was taken when the overlay opened. If bindings and values still give the same
    // number, accepting writes no values and saves no config.
    if (o.result == kControlsAccepted && Controls_Checksum() != o.checksum)
        Controls_Apply();
    for (int32_t p = 0; p < 4; ++p)
        if (o.savedDevices[p] >= 0)
            QoInputAssignPlayerPad(p, o.devices[p]);
}

// Only starts the fade-out. The result stays in the state until Controls_Process returns it on the
// frame the fade ends.
void ControlsOverlay_close(int32_t result) {
    ControlsOverlay.result = result;
    ControlsOverlay.mode = kControlsClosing;
}

// Reset to defaults: the first default set found for the current player's
// device (asked for the current player, then the other).
void ControlsOverlay_reset() {
    ControlsOverlayState& o = ControlsOverlay;
    const int32_t player = ControlsOverlay_player();
    const int32_t device = o.devices[player];
    // With two players this is the other one: 1 - 0 = 1 and 1 - 1 = 0. Alone, the player is simply
    // asked for twice.
    const int32_t other = o.playerCount > 1 ? 1 - std::min(player, 1) : player;
    for (int32_t asked : {player, other}) {
        const int32_t set = QoInputDefaultSet(1, device, asked);
        if (!set)
            continue;
        // Whoever the set was found for, it is applied to the current player's device. The
        // bindings are refreshed and the device's values read back after that, so the overlay
        // shows what the defaults brought.
        QoInputApplyDefaultSet(set, device, player, 1, player);
        QoInputRefreshBindings(0, o.playerCount, player, o.playerCount);
        ControlsOverlay_readDeviceValues(player);
        break;
    }
}

// Share the keyboard: the sharing player's primary half becomes the second
// half; the next keyboard player takes the primary half.
void ControlsOverlay_share() {
    ControlsOverlayState& o = ControlsOverlay;
    const int32_t count = std::max<int32_t>(o.playerCount, 1);
    const int32_t idx = QoInputGetShareIndex();
    // Adding one turns a primary half into its second half, so 10 becomes 11. This must come
    // before the search below, which may come back to the same player and give the primary half
    // again.
    if (idx >= 0 && idx < count && QoInputIsPrimaryKeyboard(o.devices[idx]))
        ++o.devices[idx];
    int32_t next = -1;
    for (int32_t k = 1; k <= 2 && next < 0; ++k) {
        // The search starts after the current sharer and wraps. A share index of -1, meaning
        // nobody, starts it at player 0.
        const int32_t q = ((idx + k) % count + count) % count;
        if (ControlsOverlay_keyboard(o.devices[q]))
            next = q;
    }
    // Player 0 gets device 10 and player 1 gets 12. With players on 10 and 13 and player 0
    // sharing, the result is 11 and 12. If no keyboard player is found, next stays -1 and is
    // stored as the share index.
    if (next >= 0)
        o.devices[next] = int16_t(10 + 2 * next);
    QoInputSetShareIndex(next);
    Controls_RefreshRows();
}

// For a command row the text field holds the command number, not a text slot. The select sound
// comes first, and most commands add their own sound or change the rows after it.
void ControlsOverlay_command(const ControlsRow& row) {
    ControlsOverlayState& o = ControlsOverlay;
    ControlsOverlay_sound(kControlsSoundSelect);
    switch (row.text) {
        case kControlsCmdAccept:
            // A player with no device may accept straight away, without the check for unbound
            // rows. Otherwise one empty visible row, of either player, refuses the accept, keeps
            // the overlay open and raises the unbound flag.
            if (ControlsOverlay_device(ControlsOverlay_player()) < 0) {
                ControlsOverlay_sound(kControlsSoundConfirm);
                ControlsOverlay_close(kControlsAccepted);
            } else if (Controls_HasUnbound()) {
                ControlsOverlay_sound(kControlsSoundRefused);
                o.unbound = 1;
            } else {
                ControlsOverlay_close(kControlsAccepted);
                ControlsOverlay_sound(kControlsSoundConfirm);
            }
            break;
        case kControlsCmdCancel:
            ControlsOverlay_sound(kControlsSoundBack);
            ControlsOverlay_close(kControlsCancelled);
            break;
        case kControlsCmdChooseDevice:
            // Without this wait the press that chose the command would be found as the active
            // device on the next frame.
            ControlsOverlay_settle();
            o.subMode = kControlsWaitDevice;
            break;
        case kControlsCmdReset:
            // Applying a default set can change what the device offers, so the rows are rebuilt
            // after it.
            ControlsOverlay_reset();
            Controls_RefreshRows();
            break;
        case kControlsCmdShare:
            ControlsOverlay_share();
            break;
        default:
            break;
    }
}

// Handles one action a frame, in a fixed order: change player, move the cursor, go back, select. A
// diagonal therefore changes the player when there are two, and moves the cursor when there is
// one. In read-only mode the directions do nothing, but back and select still work.
void ControlsOverlay_browse(uint32_t value, bool escape) {
    ControlsOverlayState& o = ControlsOverlay;
    ControlsPage* page = ControlsOverlay_currentPage();
    if (!o.readOnly && (value & (kControlsOverlayLeft | kControlsOverlayRight)) &&
        o.playerCount > 1) {
        const int32_t step = (value & kControlsOverlayRight) ? 1 : -1;
        // Adding the count before the remainder keeps the result from going negative: with two
        // players, left from player 0 gives (0 - 1 + 2) % 2 = 1.
        o.player = int8_t((ControlsOverlay_player() + step + o.playerCount) % o.playerCount);
        ControlsOverlay_sound(kControlsSoundMove);
        Controls_RefreshRows();
        return;
    }
    if (!o.readOnly && (value & (kControlsOverlayUp | kControlsOverlayDown))) {
        ControlsOverlay_moveCursor((value & kControlsOverlayDown) ? 1 : -1);
        ControlsOverlay_sound(kControlsSoundMove);
        Controls_RefreshRows();
        return;
    }
    if ((value & kControlsOverlayBack) || escape) {
        ControlsOverlay_sound(kControlsSoundBack);
        ControlsOverlay_close(kControlsCancelled);
        return;
    }
    if (!(value & kControlsOverlaySelect) || !page || page->cursor < 0 ||
        page->cursor >= page->rowCount)
        return;
    const ControlsRow& row = page->rows[page->cursor];
    const int32_t player = ControlsOverlay_player();
    if (row.kind == kControlsRowBinding) {
        if (Controls_RowEditable(row)) {
            ControlsOverlay_sound(kControlsSoundSelect);
            ControlsOverlay_settle();
            o.subMode = kControlsWaitKey;
        } else {
            ControlsOverlay_sound(kControlsSoundRefused);
        }
    } else if (row.kind == kControlsRowSensitivity) {
        if (Controls_RowEditable(row)) {
            ControlsOverlay_sound(kControlsSoundSelect);
            ControlsOverlay_settle();
            // The value is copied before adjusting starts, because steps change it directly and
            // Escape has to bring the old one back.
            if (ControlsOverlay_keyboard(o.devices[player])) {
                o.savedKeyboardValue = o.keyboardValue;
                o.subMode = kControlsAdjustKeyboard;
            } else {
                o.savedSensitivity[player] = o.sensitivity[player];
                o.subMode = kControlsAdjustPad;
            }
        } else {
            ControlsOverlay_sound(kControlsSoundRefused);
        }
    } else if (row.kind == kControlsRowCommand && ControlsOverlay_usable(row)) {
        ControlsOverlay_command(row);
    }
}

void ControlsOverlay_waitKey(bool escape) {
    ControlsOverlayState& o = ControlsOverlay;
    if (escape) {
        ControlsOverlay_sound(kControlsSoundBack);
        o.subMode = kControlsBrowse;
        return;
    }
    ControlsPage* page = ControlsOverlay_currentPage();
    const int32_t player = ControlsOverlay_player();
    const int32_t device = o.devices[player];
    // Checked again because the row and device are used as indices and arguments below. If either
    // no longer holds, waiting ends without a binding.
    if (!page || page->cursor < 0 || page->cursor >= page->rowCount || device < 0) {
        o.subMode = kControlsBrowse;
        return;
    }
    int32_t kind = 0, index = 0;
    const int32_t slot = QoInputFindActiveDevice(0, 0x13, &kind, &index, 0);
    // Input from a device other than the current player's is ignored and the wait goes on, so the
    // other player cannot bind a key here by accident.
    if (slot < 0 || QoInputMapDevice(slot, player) != device)
        return;
    // A key the input layer turns down also keeps the wait going, without a sound.
    if (!QoInputAcceptKey(player, o.playerCount, kind, index))
        return;
    QoInputBindKey(page->rows[page->cursor].button, device, kind, index, 1, 1, player, 0);
    QoInputRefreshBindings(0, o.playerCount, player, o.playerCount);
    o.subMode = kControlsBrowse;
    // The flag is lowered once the last empty row has been filled. It is not raised here; opening
    // the overlay and a refused accept do that.
    if (o.unbound && !Controls_HasUnbound())
        o.unbound = 0;
}

void ControlsOverlay_waitDevice(bool escape) {
    ControlsOverlayState& o = ControlsOverlay;
    if (escape) {
        ControlsOverlay_sound(kControlsSoundBack);
        o.subMode = kControlsBrowse;
        return;
    }
    const int32_t player = ControlsOverlay_player();
    const int32_t slot = QoInputFindActiveDevice(0, 0x1A, nullptr, nullptr, 0);
    if (slot < 0)
        return;
    // The slot found is turned into a device number for this player, which is the number the other
    // players' devices are compared with. A taken device is refused and the wait continues.
    const int32_t device = QoInputMapDevice(slot, player);
    if (!Controls_DeviceFree(device)) {
        ControlsOverlay_sound(kControlsSoundRefused);
        return;
    }
    o.devices[player] = int16_t(device);
    ControlsOverlay_sound(kControlsSoundSelect);
    // The assignment is made before the values are read, and the rows are rebuilt at the end,
    // since their visibility and texts depend on the new device.
    QoInputAssignDeviceToPlayer(device, player, player);
    if (ControlsOverlay_keyboard(device))
        QoInputRefreshBindings(0, o.playerCount, player, o.playerCount);
    ControlsOverlay_readDeviceValues(player);
    o.subMode = kControlsBrowse;
    Controls_RefreshRows();
}

// Serves both adjust sub-modes by working through a reference to the value in question. Select
// keeps the changed value and Escape restores the saved one; both return to browsing.
void ControlsOverlay_adjust(uint32_t value, bool escape) {
    ControlsOverlayState& o = ControlsOverlay;
    const int32_t player = ControlsOverlay_player();
    const bool pad = o.subMode == kControlsAdjustPad;
    float& v = pad ? o.sensitivity[player] : o.keyboardValue;
    if (escape) {
        v = pad ? o.savedSensitivity[player] : o.savedKeyboardValue;
        ControlsOverlay_sound(kControlsSoundBack);
        o.subMode = kControlsBrowse;
        return;
    }
    if (value & kControlsOverlaySelect) {
        ControlsOverlay_sound(kControlsSoundConfirm);
        o.subMode = kControlsBrowse;
        return;
    }
    int32_t dir = 0;
    if (value & (kControlsOverlayUp | kControlsOverlayRight))
        dir = 1;
    else if (value & (kControlsOverlayDown | kControlsOverlayLeft))
        dir = -1;
    if (!dir)
        return;
    const float step = pad ? 5.0f : 1.0f, lo = pad ? 16.0f : 1.0f, hi = pad ? 100.0f : 10.0f;
    const float next = v + float(dir) * step;
    // A step past the end still moves the value to the limit, but with the refused sound. Pad
    // sensitivity 97 plus 5 gives 102 and ends at 100; the next step down gives 95.
    if (next > hi || next < lo) {
        v = std::clamp(next, lo, hi);
        ControlsOverlay_sound(kControlsSoundRefused);
        return;
    }
    v = next;
    ControlsOverlay_sound(pad ? kControlsSoundPadStep : kControlsSoundKeyStep);
}

// The menu value of one pad record with its auto-repeat.
void ControlsOverlay_readPad(int32_t p, const QoPad* pad, float frameTime) {
    ControlsOverlayState& o = ControlsOverlay;
    uint32_t v = 0;
    if (pad) {
        v = pad->buttons;
        // The stick runs from 0 to 255, so it counts as a direction in its outer 31 or 32 steps
        // and is neutral from 32 to 224. A larger second axis means down.
        if (pad->stick[1] > 224)
            v |= kControlsOverlayDown;
        else if (pad->stick[1] < 32)
            v |= kControlsOverlayUp;
        if (pad->stick[0] > 224)
            v |= kControlsOverlayRight;
        else if (pad->stick[0] < 32)
            v |= kControlsOverlayLeft;
    }
    o.repeated[p] = 0;
    // A change in the combined mask counts as a new press of the whole mask. Holding up and then
    // adding select sends both bits again and restarts the long delay. Letting go of everything
    // sends nothing.
    if (v != o.held[p]) {
        o.held[p] = v;
        if (v) {
            o.repeated[p] = v;
            o.repeatDelay[p] = kControlsOverlayRepeatFirst;
        }
    } else if (v) {
        o.repeatDelay[p] -= frameTime;
        if (o.repeatDelay[p] <= 0.0f) {
            o.repeated[p] = v;
            o.repeatDelay[p] = kControlsOverlayRepeatNext;
        }
    }
}

void ControlsOverlay_highlights(float frameTime) {
    ControlsPage* page = ControlsOverlay_currentPage();
    if (!page)
        return;
    for (int32_t r = 0; r < page->rowCount; ++r) {
        float& h = page->rows[r].highlight;
        // The highlight moves by 8 a second, so a row lights up fully in an eighth of a second
        // while the row just left fades at the same rate. The limits keep it within 0 and 1 on
        // long frames.
        h = r == page->cursor ? std::min(h + 8.0f * frameTime, 1.0f)
                              : std::max(h - 8.0f * frameTime, 0.0f);
    }
}

}  // namespace

constinit ControlsOverlayState ControlsOverlay = ControlsOverlay_start();
// Zero until Controls_Configure copies the template in.
constinit ControlsRow Controls_DefaultRows[kControlsDefaultRows + 1] = {};

// ---- Set-up --------------------------------------------------------------------------------

void Controls_Setup(const ControlsConfig* config, uintptr_t*, uintptr_t*) {
    // Resolves the texts and then hands over to Controls_Configure. That function does not touch
    // the texts, so it can be called again to change pages without loading them anew.
    ControlsOverlayState& o = ControlsOverlay;
    // A text the table lacks takes the text of id 0.
    const char* fallback = g_zuboapiText.GetText(0);
    for (int32_t i = 0; i < kControlsTextSlots; ++i) {
        const char* t = g_zuboapiText.GetText(kControlsTextIds[i]);
        // The invalid-id marker is recognised by its address, not by its characters, so it has to
        // be compared before or apart from a test of the content.
        o.texts[i] =
            t && t != kZuboapiTextInvalidId && !g_zuboapiText.IsMissingText(t) ? t : fallback;
    }
    Controls_Configure(config);
}

// A null config keeps the background, sound, font and palette set before and installs the built-in
// page. Pages from a config are used in place and written to, so the caller's array must be
// writable and stay alive.
void Controls_Configure(const ControlsConfig* config) {
    ControlsOverlayState& o = ControlsOverlay;
    if (config) {
        o.background = config->background;
        o.sound = config->sound;
        o.font = config->font;
        if (config->palette)
            ControlsPalette = config->palette;
        QoInputSetup(config->inputSetup);
    }
    // The overlay's material is made on the main thread at its first draw.
    if (config && config->pages && config->pageCount > 0) {
        o.pages = config->pages;
        o.pageCount = int16_t(config->pageCount);
    } else {
        // Copying the template again undoes flags and texts left by earlier refreshes.
        std::memcpy(Controls_DefaultRows, kControlsOverlayDefaultRows, sizeof Controls_DefaultRows);
        ControlsOverlay_defaultPage = ControlsPage{0, 0, Controls_DefaultRows};
        o.pages = &ControlsOverlay_defaultPage;
        o.pageCount = 1;
    }
    for (int32_t i = 0; i < o.pageCount; ++i) {
        ControlsPage& page = o.pages[i];
        // The count is worked out from the rows, so a number given by the caller is overwritten.
        page.rowCount = 0;
        if (!page.rows)
            continue;
        // A page without an end row stops at 255 rows.
        while (page.rowCount < 255 && page.rows[page.rowCount].kind != kControlsRowEnd) {
            page.rows[page.rowCount].highlight = 0.0f;
            ++page.rowCount;
        }
        // With 24 rows the cursor ends within 0 to 23. For an empty page the inner maximum gives 0
        // instead of -1, which keeps the clamp's limits in order.
        page.cursor = std::clamp(page.cursor, 0, std::max(page.rowCount - 1, 0));
    }
    o.page = 0;
    o.configured = 1;
}

// ---- Life ----------------------------------------------------------------------------------

void Controls_Open(int32_t players, int32_t player, int32_t deviceHint, int32_t readOnly) {
    ControlsOverlayState& o = ControlsOverlay;
    if (!o.configured || o.open)
        return;
    // The count is always 1 or 2: zero or a negative number becomes 2, and so does 3.
    o.playerCount = uint8_t(players > 0 ? std::min(players, 2) : 2);
    if (player < 0)
        player = QoInputGetPromptDevice();
    // A negative or unknown player is the first.
    o.player = int8_t(player >= 0 && player < o.playerCount ? player : 0);
    // Remembered apart from the shown player: left and right may switch whose controls are edited,
    // but the pad of the one who opened the overlay keeps steering it.
    o.promptPlayer = o.player;
    o.readOnly = readOnly ? 1 : 0;
    // A read-only view for one player also shows the second when that player had a device the last
    // time the overlay closed.
    if (o.readOnly && o.playerCount == 1 && o.committedDevices[1] >= 0)
        o.playerCount = 2;
    o.open = 1;
    o.unbound = 0;
    o.mode = kControlsOpening;
    o.subMode = kControlsBrowse;
    o.result = 0;
    o.fade = 0.0f;
    o.shownFade = 0.0f;
    for (int32_t p = 0; p < 4; ++p) {
        const int32_t pad = QoPadForPlayer(p, 0);
        // A pad currently held by the player wins over the device committed earlier. Without a pad
        // the committed device is taken, which may be -1.
        o.devices[p] = int16_t(pad >= 0 ? pad : o.committedDevices[p]);
        if (pad >= 0) {
            QoInputAssignDeviceToPlayer(pad, p, p);
            ControlsOverlay_readDeviceValues(p);
        }
    }
    std::memcpy(o.savedDevices, o.devices, sizeof o.devices);
    // Must follow the loop above, which loads the devices' stored values. Taken earlier, the
    // checksum would count that loading as a change by the player.
    o.checksum = Controls_Checksum();
    Controls_RefreshRows();
    std::memset(o.messages, 0, sizeof o.messages);
    QoInputSetEditMode(1);
    if (deviceHint >= 0)
        QoInputSetPromptDevice(deviceHint);
    o.unbound = Controls_HasUnbound() ? 1 : 0;
    o.held[0] = o.held[1] = o.repeated[0] = o.repeated[1] = 0;
    // Treated as already held, so an Escape still down from before the opening does not cancel the
    // overlay at once.
    ControlsOverlay_escapeHeld = 1;
    ControlsOverlay_settle();
}

// Returns 0 when closed, the accept or cancel result on the frame the fade-out ends, 4 while a
// close is requested, and 1 otherwise. The pads are read even when input is not yet settled, so a
// button held since the opening is known as held and not seen as a new press.
int32_t Controls_Process(const QoPad* pad1, const QoPad* pad2, float frameTime) {
    ControlsOverlayState& o = ControlsOverlay;
    if (!o.open || o.mode == kControlsClosed)
        return 0;
    o.frameTime = frameTime;
    ControlsOverlay_readPad(0, pad1, frameTime);
    ControlsOverlay_readPad(1, pad2, frameTime);
    const bool escapeDown = QoInputKeyState(kControlsOverlayEscape) != 0;
    const bool escape = escapeDown && !ControlsOverlay_escapeHeld;
    ControlsOverlay_escapeHeld = escapeDown ? 1 : 0;
    // The angle counts 65536 to a full turn and wraps through the mask, so the pulse takes about a
    // second. The sine is mapped to 0 to 1: angle 0 gives 0.5 and 16384 gives 1.
    o.pulseAngle = (o.pulseAngle + int32_t(frameTime * 65535.0f)) & 0xFFFF;
    o.pulse = (std::sin(float(o.pulseAngle) * (6.2831853f / 65536.0f)) + 1.0f) * 0.5f;

    // Input is taken during the fade-in as well, but not while closing. The settle count is tested
    // last, so it runs down just in these two modes.
    if ((o.mode == kControlsOpening || o.mode == kControlsOpen) && Controls_InputSettled()) {
        // The clamp matches the two pads read above. Escape comes from the keyboard and works
        // whoever opened the overlay.
        const uint32_t value = o.repeated[std::clamp<int32_t>(o.promptPlayer, 0, 1)];
        switch (o.subMode) {
            case kControlsBrowse:
                ControlsOverlay_browse(value, escape);
                break;
            case kControlsWaitKey:
                ControlsOverlay_waitKey(escape);
                break;
            case kControlsWaitDevice:
                ControlsOverlay_waitDevice(escape);
                break;
            default:
                // The two adjust sub-modes share this case, and the function tells them apart
                // itself.
                ControlsOverlay_adjust(value, escape);
                break;
        }
    }
    ControlsOverlay_highlights(frameTime);

    switch (o.mode) {
        case kControlsOpening:
            // Fade is measured in seconds, from 0 to 1. A close chosen above already lowers it on
            // this frame, and one chosen at 0.4 takes about 0.4 seconds.
            o.fade += frameTime;
            if (o.fade >= 1.0f) {
                o.fade = 1.0f;
                o.mode = kControlsOpen;
            }
            break;
        case kControlsClosing:
            o.fade -= frameTime;
            if (o.fade < 0.0f) {
                ControlsOverlay_finishClosing();
                return o.result;
            }
            break;
        default:
            break;
    }
    o.shownFade = o.fade;
    return o.mode == kControlsCloseRequest ? 4 : 1;
}

// Closes at once, without a fade or a result. The final step of a normal close is skipped, so no
// values are applied, no config is saved and the committed devices stay as they were.
void Controls_Close() {
    ControlsOverlayState& o = ControlsOverlay;
    // The input layer leaves editing mode here too: closed by an unpause,
    // the overlay would otherwise leave the game's input suspended.
    QoInputSetEditMode(0);
    o.fade = 0.0f;
    o.mode = kControlsClosed;
    o.subMode = kControlsBrowse;
    o.shownFade = 0.0f;
    o.open = 0;
}

int32_t Controls_IsOpen() { return ControlsOverlay.open; }
float Controls_GetFade() { return ControlsOverlay.fade; }

// An index outside 0 to 3 gives -1, the same answer as for a player without a device.
int32_t Controls_GetPlayerDevice(int32_t index) {
    return index >= 0 && index < 4 ? ControlsOverlay.devices[index] : -1;
}

// Refuses buttons 4 to 11 on a keyboard: device 10 with button 4 gives 0, while button 12, or pad
// 3 with button 4, gives 1. The default rows flagged as having no keyboard binding carry the same
// eight buttons, so the two should change together.
int Controls_ActionAllowed(int32_t device, int32_t button) {
    return ControlsOverlay_keyboard(device) && button >= 4 && button <= 11 ? 0 : 1;
}

void Controls_DefaultSound(int32_t code) {
    static constexpr int32_t kSounds[7] = {70, 69, 69, 68, 68, 68, 71};
    // The code is the index into the table; one outside 0 to 6 plays nothing.
    if (code >= 0 && code < 7)
        Sfx_Play(kSounds[code], nullptr, 0);
}

int32_t Controls_Checksum() {
    const ControlsOverlayState& o = ControlsOverlay;
    uint32_t c = QoInputBindingChecksum();
    // The rotation makes the order count, so two players swapping sensitivities changes the
    // checksum. Values are cut to whole numbers first: 32.0 and 32.9 mix in alike.
    auto mix = [&c](float value) { c = uint32_t(int32_t(value)) ^ std::rotl(c, 1) ^ 0x12345678u; };
    mix(o.keyboardValue);
    for (float s : o.sensitivity)
        mix(s);
    return int32_t(c);
}

// Rebuilds the derived flags and texts of the rows on all pages from the current player, devices
// and read-only state, then moves the cursor if its row has become unusable. Nothing is carried
// over from the last refresh, so it can be called as often as needed.
void Controls_RefreshRows() {
    ControlsOverlayState& o = ControlsOverlay;
    const int32_t player = ControlsOverlay_player();
    const int32_t device = o.devices[player];
    const int32_t other = player == 0 ? 1 : 0;
    const QoInputControlFilter filter = QoInputGetBindFilter();
    const bool hasDefaults = device >= 0 && QoInputDefaultSet(1, device, player) != 0;
    for (int32_t pi = 0; pi < o.pageCount; ++pi) {
        ControlsPage& page = o.pages[pi];
        for (int32_t r = 0; r < page.rowCount; ++r) {
            ControlsRow& row = page.rows[r];
            // Clears just the three derived flags. Direction, locked and no-keyboard flags belong
            // to the row's definition and must survive.
            row.flags &=
                uint8_t(~(kControlsRowHiddenP1 | kControlsRowHiddenP2 | kControlsRowDisabled));
            // Players beyond the count see nothing.
            for (int32_t p = o.playerCount; p < 2; ++p)
                row.flags |= ControlsOverlay_hiddenBit(p);
            if (row.kind == kControlsRowCommand) {
                const bool reset = row.text == kControlsCmdReset;
                const bool share = row.text == kControlsCmdShare;
                if (device < 0 && (reset || share))
                    row.flags |= kControlsRowDisabled;
                if (reset && !hasDefaults)
                    row.flags |= kControlsRowDisabled;
                if (share && !ControlsOverlay_keyboard(device))
                    row.flags |= kControlsRowDisabled;
                // Read-only leaves Accept as the one command still shown.
                if (o.readOnly && row.text != kControlsCmdAccept)
                    row.flags |= kControlsRowHiddenP1 | kControlsRowHiddenP2 | kControlsRowDisabled;
            } else if (row.kind == kControlsRowSensitivity) {
                for (int32_t p = 0; p < o.playerCount; ++p)
                    if (o.devices[p] < 0 || ControlsOverlay_keyboard(o.devices[p]))
                        row.flags |= ControlsOverlay_hiddenBit(p);
                // The row may be hidden for the current player yet visible for the other one, so
                // its text then follows the other player's device.
                const int32_t shown =
                    ControlsOverlay_hiddenFor(row, player) ? o.devices[other] : device;
                row.text = ControlsOverlay_keyboard(shown) ? 35 : 34;
            } else if (row.kind == kControlsRowBinding) {
                const int32_t dir = row.flags & kControlsRowDirectionMask;
                // Directions 1 to 4 take texts 7 to 10. This is written on each refresh, before
                // the keyboard case, so that 41 or 42 from an earlier keyboard gives way:
                // direction 3 returns to 9 once the player moves to a pad.
                if (dir >= 1 && dir <= 4)
                    row.text = uint8_t(6 + dir);
                if (QoInputIsPrimaryKeyboard(device) && (dir == 3 || dir == 4))
                    row.text = uint8_t(dir == 3 ? 41 : 42);
                for (int32_t p = 0; p < o.playerCount; ++p) {
                    const int32_t d = o.devices[p];
                    const uint8_t bit = ControlsOverlay_hiddenBit(p);
                    // A binding row is hidden for a player with no device, for directions 1 and 2
                    // on a primary keyboard half, for a button the filter refuses, and for a
                    // no-keyboard row on a keyboard. A null filter refuses nothing.
                    if (d < 0 || (QoInputIsPrimaryKeyboard(d) && (dir == 1 || dir == 2)) ||
                        (filter && !filter(d, row.button)) ||
                        ((row.flags & kControlsRowNoKeyboard) && ControlsOverlay_keyboard(d)))
                        row.flags |= bit;
                }
            }
            // Comes after the hidden bits are final. A row may stay visible for the other player
            // and still be disabled for the current one.
            if (ControlsOverlay_hiddenFor(row, player))
                row.flags |= kControlsRowDisabled;
        }
        if (page.rowCount > 0 && !ControlsOverlay_usable(page.rows[page.cursor])) {
            // Looks forward and wraps, starting after the row that has just failed. If no row is
            // usable the cursor stays where it is.
            for (int32_t n = 1; n < page.rowCount; ++n) {
                const int32_t r = (page.cursor + n) % page.rowCount;
                if (ControlsOverlay_usable(page.rows[r])) {
                    page.cursor = r;
                    break;
                }
            }
        }
    }
}

// Puts back the same start state the program begins with. The input layer's own bindings and edit
// mode are not touched.
void ControlsOverlayResetForTests() {
    ControlsOverlay = ControlsOverlay_start();
    ControlsPalette = kControlsDefaultPalette;
    ControlsOverlay_defaultPage = ControlsPage{};
    ControlsOverlay_escapeHeld = 0;
    std::memset(Controls_DefaultRows, 0, sizeof Controls_DefaultRows);
}
