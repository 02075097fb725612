// Fighters for the tests of attack targets and blocking: the jump fixture's
// model, state table and type, and a level array of a few characters built
// in code (standing on the ground plane, facing +z, half a unit wide), with
// every switch and record the searches read reset on both ends.
#pragma once

#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoves.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/interactions/FightGroups.h"
#include "game/progress/ArcadeDuelSeams.h"
#include "game/progress/Darts.h"

#include <memory>

namespace charfight_test {

using charleap_test::kDt;
// Free anim ids the tests use as block anims.
constexpr int16_t kGuardAnim = 730;
constexpr int16_t kGuardAnim2 = 731;
constexpr int16_t kPunchBehind = 152;  // "punch_behind" in the game's table

class CharFightFixture : public charleap_test::CharLeapFixture {
protected:
    static constexpr int32_t kFighters = 4;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        fighters = std::make_unique<GameObject[]>(kFighters);
        GameObjects = fighters.get();
        NumGameObjects = kFighters;
        for (int32_t i = 0; i < kFighters; ++i)
            Place(i, 0.0f, 100.0f + 10.0f * float(i));
        for (GameObject& c : Chars())
            c.charFlags = 0;  // only the fighters a test places take part
    }
    void TearDown() override {
        GameObjectsResetForTests();
        FightGroupsResetForTests();
        ArcadeDuelSeamsResetForTests();
        BlowUpResetForTests();
        CharAttackTargetResetForTests();
        CharTypeAssignResetForTests();
        SpecialMovesResetForTests();
        DartsResetForTests();
        FlyingPartsResetForTests();
        fighters.reset();
        CharLeapFixture::TearDown();
    }

    struct ChSpan {
        GameObject* first;
        int32_t count;
        GameObject* begin() const { return first; }
        GameObject* end() const { return first + count; }
    };
    ChSpan Chars() { return {fighters.get(), kFighters}; }

    // Fighter i as an AI character at (x, 0, z): present, in no state,
    // facing +z, of the test type and model.
    GameObject& Place(int32_t i, float x, float z) {
        GameObject& c = fighters[size_t(i)];
        c = GameObject{};
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.model = &model;
        c.type = &types[0];
        c.ctx.contextId = -1;
        c.pos = {x, 0.0f, z};
        c.centre = {x, 0.5f, z};
        c.boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        c.boxMax = {x + 0.5f, 1.0f, z + 0.5f};
        c.collisionRadius = 0.5f;
        c.collisionHeight = 1.0f;
        c.playerIndex = -1;
        c.index = i;
        c.ai.character = &c;
        c.onGround = 1;
        c.scale = 1.0f;
        c.health = c.maxHealth = 4;
        return c;
    }
    // The same, player-controlled in player slot `slot` with the pad.
    GameObject& PlacePlayer(int32_t i, int32_t slot, float x, float z) {
        GameObject& c = Place(i, x, z);
        c.charFlags |= kCharFlagPlayerControlled;
        c.playerIndex = int8_t(slot);
        c.input = &pad;
        return c;
    }
    GameObject& F(int32_t i) { return fighters[size_t(i)]; }
    static bool In(const GameObject& c, int32_t id) { return Char_InContext(c.ctx.contextId, id); }

    std::unique_ptr<GameObject[]> fighters;
};

}  // namespace charfight_test
