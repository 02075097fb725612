/*
 * Fills a character's four weapon slots from its type's data, while the two appearance set-ups
 * only log their call and leave the character untouched.
 */
#include "game/characters/CharAppearanceSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

void Char_CopyWeapons(GameObject* ch, const CharTypeInfo* type, int32_t useDefaults) {
    const CharTypeData* data = CharType_Data(type);
    if (!ch || !data)
        return;
    const int16_t own[4] = {data->boltType, data->holdBoltType, data->torpedoType, data->weapon};
    // Slot order matches own. The weapon model has no separate default, so an empty one stays -1
    // even with useDefaults.
    const int16_t fallback[4] = {data->defaultBoltType, data->defaultHoldBoltType,
                                 data->defaultTorpedoType, data->weapon};
    for (int32_t i = 0; i < 4; ++i)
        ch->weapons[i] = useDefaults && own[i] == -1 ? fallback[i] : own[i];
}

void Char_AppearanceSetup(GameObject*) { QoSeamCall("Char_AppearanceSetup"); }
void Char_AppearanceExtraSetup(GameObject*) { QoSeamCall("Char_AppearanceExtraSetup"); }
