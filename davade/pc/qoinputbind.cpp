/*
 * Keeps the game's controller bindings: which device each of four players uses and which source
 * each game button reads. Edits go through one entry lookup into the controller manager's live
 * tables, either a player's table or a device slot's own. An edited player table reaches the
 * device only when a refresh resolves conflicts and copies it into the slot, so the device has to
 * be assigned to the player first. Default sets are numbered, and the number one call returns can
 * be passed to another to fill a table.
 */
#include "davade/pc/qoinputbind.h"

#include "davade/pc/qoinputnames.h"
#include "davade/pc/qopad.h"

#include <algorithm>
#include <cstring>

namespace {

struct QoInputBindState {
    int16_t defaultKeys[2][kQoInputDefaultKeys];
    // One element more than there are controls, so that a full list still has room for the ending
    // 255.
    uint8_t rebindable[kQoInputControls + 1];
    uint8_t setup[4];
    int32_t editMode;
    int32_t nameMode;
};

// Key code 0 counts as a real key in the default tables, so an untouched table has to hold -1
// throughout; zeroes would make QoInputDefaultSet report a set where none was given.
constexpr QoInputBindState kQoInputBindStart = [] {
    QoInputBindState s{};
    for (auto& table : s.defaultKeys)
        for (int16_t& k : table)
            k = -1;
    s.rebindable[0] = 255;
    return s;
}();

constinit QoInputBindState g_qoInputBind = kQoInputBindStart;

constexpr int32_t kQoInputBindEscape = 1;

bool QoInputBindPlayerValid(int32_t player) { return player >= 0 && player < 4; }
bool QoInputBindDeviceValid(int32_t device) { return device >= 0 && device < kQoInputSlots; }
bool QoInputBindButtonValid(int32_t button) { return button >= 0 && button < kQoInputControls; }

// Returns a pointer into the manager's live table, so a write through it takes effect at once.
// Only the index that selects the table is checked: with perPlayer the device may be -1, without
// it the player may be anything. Null means no manager or an index out of range.
const QoInputAssignment* QoInputBindEntry(int32_t device, int32_t button, int32_t perPlayer,
                                          int32_t player) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m || !QoInputBindButtonValid(button))
        return nullptr;
    if (perPlayer)
        return QoInputBindPlayerValid(player) ? &m->playerAssign[player][button] : nullptr;
    return QoInputBindDeviceValid(device) ? &m->slots[device].assign[button] : nullptr;
}

}  // namespace

int QoInputIsPrimaryKeyboard(int32_t device) { return device == 10 || device == 12; }

int32_t QoInputGetPadSensitivity(int32_t device) {
    return QoInputBindDeviceValid(device) && !QoInputSlotIsKeyboard(device)
               ? QoInputGetPadValue(device)
               : 0;
}

void QoInputSetPadSensitivity(int32_t device, int32_t value) {
    if (QoInputBindDeviceValid(device) && !QoInputSlotIsKeyboard(device))
        QoInputSetPadValue(device, std::clamp(value, 0, 255));
}

int32_t QoInputGetKeyboardValue(int32_t device) {
    return QoInputSlotIsKeyboard(device) ? QoInputGetPadValue(device) : 0;
}

void QoInputSetKeyboardValue(int32_t device, int32_t value) {
    if (QoInputSlotIsKeyboard(device))
        QoInputSetPadValue(device, std::clamp(value, 0, 255));
}

void QoInputAssignPlayerPad(int32_t player, int32_t device) {
    if (!QoInputBindPlayerValid(player))
        return;
    QoPlayerDevice& entry = QoPlayerDeviceTable[player];
    // The old slot is freed only while it still reports this player. If player 0 holds slot 2 and
    // player 1 then takes slot 2, player 0's entry still says 2 but the slot's owner is 1; moving
    // player 0 later must not free player 1's slot.
    if (QoInputBindDeviceValid(entry.deviceSlot) && entry.inUse &&
        QoPadSlotTable[entry.deviceSlot].owner == player) {
        QoPadSlotTable[entry.deviceSlot].active = 0;
        QoPadSlotTable[entry.deviceSlot].owner = -1;
    }
    if (!QoInputBindDeviceValid(device)) {
        entry = QoPlayerDevice{-1, 0, 0};
        return;
    }
    entry = QoPlayerDevice{device, 1, 0};
    QoPadSlotTable[device].active = 1;
    QoPadSlotTable[device].owner = int8_t(player);
}

void QoInputAssignDevice(int32_t device, int32_t on, int32_t player) {
    if (on)
        QoInputAssignPlayerPad(player, device);
    else if (QoInputBindPlayerValid(player) && QoPlayerDeviceTable[player].deviceSlot == device)
        QoInputAssignPlayerPad(player, -1);
}

void QoInputAssignDeviceToPlayer(int32_t device, int32_t player, int32_t) {
    // Both records are needed: QoInputRefreshBindings copies a player's table only when the
    // manager's playerDevice entry matches the device QoPadForPlayer gives.
    QoInputAssignPlayerPad(player, device);
    QoInputSetBindingSlot(device, player, player);
}

void QoInputSetBindingSlot(int32_t device, int32_t player, int32_t) {
    QoControllerManager* m = g_qoControllerManager;
    if (m && QoInputBindPlayerValid(player))
        m->playerDevice[player] = QoInputBindDeviceValid(device) ? device : -1;
}

void QoInputBindKey(int32_t button, int32_t device, int32_t kind, int32_t index, int32_t perPlayer,
                    int32_t, int32_t player, int32_t) {
    if (kind <= kQoInputNotSet || kind >= kQoInputKindCount)
        return;
    if (const QoInputAssignment* a = QoInputBindEntry(device, button, perPlayer, player)) {
        QoInputAssignment* table = const_cast<QoInputAssignment*>(a);
        // A source binds one button of the table at a time.
        QoInputAssignment* first = table - button;
        // The clearing includes the target button, so the new entry is written after the loop.
        // Moving a source from button 4 to button 7 empties entry 4 and then fills entry 7.
        for (int32_t c = 0; c < kQoInputControls; ++c)
            if (first[c].kind == kind && first[c].index == index)
                first[c] = QoInputAssignment{0, 0};
        *table = QoInputAssignment{uint8_t(kind), int16_t(index)};
    }
}

int QoInputHasBinding(int32_t device, int32_t button, int32_t perPlayer, int32_t player) {
    const QoInputAssignment* a = QoInputBindEntry(device, button, perPlayer, player);
    return a && a->kind != kQoInputNotSet;
}

void QoInputBindingName(int32_t device, int32_t button, char* buffer, int32_t capacity,
                        int32_t perPlayer, int32_t player) {
    if (!buffer || capacity <= 0)
        return;
    buffer[0] = 0;
    if (!QoInputHasBinding(device, button, perPlayer, player))
        return;
    QoInputSlotControlName(device, button, buffer, capacity, perPlayer, player);
}

int QoInputAcceptKey(int32_t player, int32_t players, int32_t kind, int32_t index) {
    if (kind == kQoInputKeyDigital) {
        if (index == kQoInputBindEscape)
            return 0;
        const QoInputBindState& s = g_qoInputBind;
        // A set-up byte of 0 stands for no key, so it must not be compared with the index.
        if ((s.setup[0] && index == s.setup[0]) || (s.setup[1] && index == s.setup[1]))
            return 0;
    }
    return QoInputKeyConflict(player, players, kind, index) != 0;
}

void QoInputRefreshBindings(int32_t, int32_t players, int32_t player, int32_t) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    const int32_t count = std::clamp(players, 1, 4);
    for (int32_t p = 0; p < count; ++p) {
        // A negative player refreshes everyone below count; otherwise just that player, and nobody
        // when the number is count or more.
        if (p != player && player >= 0)
            continue;
        // Conflicts are resolved before the copy so that the device receives the settled table.
        QoInputResolveConflicts(p, count);
        const int32_t device = QoPadForPlayer(p, 1);
        if (QoInputBindDeviceValid(device) && m->playerDevice[p] == device)
            std::memcpy(m->slots[device].assign, m->playerAssign[p], sizeof m->playerAssign[p]);
    }
}

void QoInputCommitBindings(int32_t player, int32_t players) {
    QoInputRefreshBindings(0, players, player, players);
}

int32_t QoInputDefaultSet(int32_t, int32_t device, int32_t player) {
    if (QoInputSlotIsKeyboard(device)) {
        const int32_t half = QoInputIsPrimaryKeyboard(QoInputMapDevice(device, player)) ? 0 : 1;
        // One key in the half's table is enough for the set to exist: the first half gives 1, the
        // second 2, and a table of only -1 gives 0.
        for (int16_t k : g_qoInputBind.defaultKeys[half])
            if (k >= 0)
                return 1 + half;
        return 0;
    }
    const QoPadMapping* record = QoInputFindMappingFor(kQoMappingBuiltIn, device, -1);
    return record ? int32_t(record - g_qoPadMappingBuiltIn) + 3 : 0;
}

void QoInputApplyDefaultSet(int32_t set, int32_t device, int32_t player, int32_t perPlayer,
                            int32_t) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m || set <= 0)
        return;
    if (set <= 2) {
        if (!perPlayer && !QoInputBindDeviceValid(device))
            return;
        if (perPlayer && !QoInputBindPlayerValid(player))
            return;
        const int16_t* keys = g_qoInputBind.defaultKeys[set - 1];
        // An entry of -1 clears its button rather than leaving the old binding; buttons past the
        // table's end are not touched.
        for (int32_t c = 0; c < kQoInputDefaultKeys && c < kQoInputControls; ++c)
            QoInputSetAssignment(c, device, perPlayer, player,
                                 keys[c] >= 0 ? kQoInputKeyDigital : kQoInputNotSet,
                                 keys[c] >= 0 ? keys[c] : 0);
        return;
    }
    if (set - 3 < kQoPadMappingBuiltInCount)
        m->ApplyMapping(&g_qoPadMappingBuiltIn[set - 3], device, perPlayer, player);
}

void QoInputSetDefaultKeys(const int32_t* first, int32_t, const int32_t* second, int32_t,
                           const uint8_t* rebindable) {
    QoInputBindState& s = g_qoInputBind;
    const int32_t* tables[2] = {first, second};
    // The range test comes before the narrowing to 16 bits: 65566 would otherwise wrap to 30 and
    // pass as a key.
    for (int32_t t = 0; t < 2; ++t)
        for (int32_t i = 0; i < kQoInputDefaultKeys; ++i)
            s.defaultKeys[t][i] =
                int16_t(tables[t] && tables[t][i] >= 0 && tables[t][i] < 256 ? tables[t][i] : -1);
    int32_t n = 0;
    if (rebindable)
        while (n < kQoInputControls && rebindable[n] != 255) {
            s.rebindable[n] = rebindable[n];
            ++n;
        }
    s.rebindable[n] = 255;
}

void QoInputSetEditMode(int32_t on) { g_qoInputBind.editMode = on ? 1 : 0; }
int32_t QoInputGetEditMode() { return g_qoInputBind.editMode; }
void QoInputSetNameMode(int32_t on) { g_qoInputBind.nameMode = on ? 1 : 0; }

void QoInputSetup(const uint8_t bytes[4]) {
    if (bytes)
        std::memcpy(g_qoInputBind.setup, bytes, sizeof g_qoInputBind.setup);
}

void QoInputClearLatch() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    std::memset(m->capture, 0, sizeof m->capture);
    std::memset(m->previousCapture, 0, sizeof m->previousCapture);
    m->capturedMask = 0;
}

int32_t QoInputSaveConfig() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return 0;
    for (int32_t p = 0; p < 4; ++p) {
        const int32_t device = QoPadForPlayer(p, 1);
        if (!QoInputBindDeviceValid(device))
            continue;
        // Each player's record goes into the mapping table first, and the table is then saved
        // once; players without a device are passed over.
        QoPadMapping record;
        m->BuildMapping(device, &record, 1, p, 0);
        QoInputStoreMapping(&record);
    }
    return QoInputSaveMappings();
}

void QoInputBindResetForTests() { g_qoInputBind = kQoInputBindStart; }
