/*
 * Notes a door hand-off in the seam log and one global record, and gives tests a single call that
 * clears it together with the sound, volume, rumble and repel records.
 */
#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/gameobject.h"
#include "game/interactions/CharInteractHelpers.h"

#include <cstring>

constinit DoorHandOffRecord Door_HandOffRecord = {};

void Door_TakeDoomed(GameObject* ch, int32_t health) {
    QoSeamCall("Door_TakeDoomed");
    ++Door_HandOffRecord.calls;
    Door_HandOffRecord.character = ch;
    Door_HandOffRecord.health = health;
}

// The seam log keeps its entries.
void CharInteractionsResetForTests() {
    Sfx_PlayRecord = SfxPlayRecord{};
    Rumble_Record = RumbleRecord{};
    Sfx_VolumeRecord = SfxVolumeRecord{};
    Chars_RepelRecord = RepelRecord{};
    Door_HandOffRecord = DoorHandOffRecord{};
}
