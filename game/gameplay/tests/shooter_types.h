// The shooting tests' one bolt type: a bolt of speed 10 living 1 s that
// flies its own bolt object, made the only record of the bolt-type table,
// and a character type whose game data shoots it from no weapon locator.
#pragma once

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"

namespace bolt_test {

inline void UseOneBoltType(BoltType* types, CharTypeData* data, CharTypeInfo* type) {
    types[0] = kBoltTypeTemplate;
    types[0].speed = 10.0f;
    types[0].lifeTime = 1.0f;
    types[0].specials[0].instance = &types[0];  // a bolt object to fly
    BoltType_Records = types;
    BoltType_RecordCount = 1;
    BoltSys_Current = &BoltSystem_Main;
    for (uint8_t& l : data->weaponShootLocators)
        l = 255;
    data->boltType = data->defaultBoltType = 0;
    type->gameData = data;
}

}  // namespace bolt_test
