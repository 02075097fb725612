// A few characters for the tests of magic on characters and of the
// force-back zones: the state table's ids, the level's character array,
// a magic type with its type data and a player's pad for the first.
#pragma once

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmos/GlowTargets.h"

#include <gtest/gtest.h>

namespace magic_test {

constexpr int32_t kChars = 4;

class MagicWorld : public ::testing::Test {
protected:
    void SetUp() override {
        CharContextIds_SetAll();
        CharHitsResetForTests();
        ForceZonesResetForTests();
        MagicPushResetForTests();
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        magicType.kindFlags = 0x8;  // "magic"
        magicType.gameData = &magicData;
        for (int32_t i = 0; i < kChars; ++i) {
            GameObject& c = chars[i];
            c = GameObject{};
            c.index = i;
            c.playerIndex = -1;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.ctx.contextId = kCharContextNone;
            c.onGround = 1;
            c.health = 5;
            c.radius = 0.3f;
            c.halfHeight = 0.5f;
            c.interactionKind = kGlowNone;
            c.interactFrameKind = kGlowNone;
            Place(c, {20.0f + 5.0f * float(i), 0.0f, 0.0f});
        }
        GameObjects = chars;
        NumGameObjects = kChars;
    }
    void TearDown() override {
        GameObjectsResetForTests();
        ForceZonesResetForTests();
        MagicPushResetForTests();
        CharHitsResetForTests();
        CharContextIdsResetForTests();
        GameFrameTime = savedFrameTime;
    }
    static void Place(GameObject& c, const QoVec& feet) {
        c.pos = feet;
        c.centre = {feet.x, feet.y + 0.5f, feet.z};
    }
    // The first character as player 0, a magic user, facing +z.
    GameObject& Player() {
        GameObject& p = chars[0];
        p.playerIndex = 0;
        p.charFlags |= kCharFlagPlayerControlled;
        p.type = &magicType;
        p.input = &pad;
        p.heading = 0;
        return p;
    }
    // Ends the frame's interaction offers (as the character update does).
    void EndFrame() {
        for (GameObject& c : chars)
            Character_EndInteractFrame(&c);
    }
    bool In(const GameObject& c, int32_t id) const { return id >= 0 && c.ctx.contextId == id; }

    GameObject chars[kChars] = {};
    CharTypeInfo magicType = {};
    CharTypeData magicData = {};
    PadInput pad = {};
    float savedFrameTime = 0.0f;
};

}  // namespace magic_test
