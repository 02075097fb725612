/*
 * Finds the carrier that owns a platform body. The current level's platforms are searched before
 * the table tests fill, so a carrier found there wins over a listed one.
 */
#include "game/progress/CoinDropSeams.h"

#include "game/flow/gameflow.h"
#include "game/gameplay/CharPlatforms.h"
#include "game/gizmokinds/pickups/PickupCollect.h"

CoinDropRecord CoinDrop_Record = {};

GameObject* CharPlatform_FindByBody(const Entity* body) {
    if (!body)
        return nullptr;
    if (WorldInfo_Current)
        if (GameObject* carrier = CharPlatforms_FindCarrier(WorldInfo_Current->charPlatforms, body))
            return carrier;
    // The cap of 4 is the size of both arrays, so a larger platformCount reads nothing past them.
    for (int32_t i = 0; i < CoinDrop_Record.platformCount && i < 4; ++i)
        if (CoinDrop_Record.platformBodies[i] == body)
            return CoinDrop_Record.platforms[i];
    return nullptr;
}

int32_t SpecialPlatform_Bob(const Entity*) { return 0; }

void CoinDropSeamsResetForTests() {
    CoinDrop_Record = {};
    CoinSpawnResetForTests();
    PickupCollectResetForTests();
}
