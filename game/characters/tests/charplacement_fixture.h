// A character type for the placement tests and benchmarks: the type record
// with its size defaults and a zeroed game-data block without locators, and
// a record given that type with its sizes set up (scale and size factor 1.0,
// no player).
#pragma once

#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"

#include <cstring>

struct CharPlacementTypeFixture {
    // Mass 2.0, radius 0.5, bottom 0, top 1.6, scale 1.0 by default.
    CharPlacementTypeFixture() {
        std::memset(&data, 0, sizeof data);
        std::memset(data.singleLocators, 0xFF, sizeof data.singleLocators);
        type = CharTypeInfo{};
        const float defaults[5] = {2.0f, 0.5f, 0.0f, 1.6f, 1.0f};
        std::memcpy(type.defaults, defaults, sizeof defaults);
        type.gameData = &data;
    }
    CharPlacementTypeFixture(const CharPlacementTypeFixture&) = delete;
    CharPlacementTypeFixture& operator=(const CharPlacementTypeFixture&) = delete;

    // Gives the record the type and sets its sizes up.
    void Apply(GameObject* c) const {
        c->type = &type;
        c->scale = 1.0f;
        c->sizeFactor = 1.0f;
        c->playerIndex = -1;
        Char_SetSizeFromType(c);
        Char_UpdateSizes(c);
        Char_UpdateCollisionSize(c);
    }

    CharTypeInfo type;
    CharTypeData data;
};
