// A character built in code for the tests of the vehicle extras and the
// rolling bombs: the placement type (run speed 8), the state ids, a pad and
// a 1/30 s frame, with every record they write reset on both ends.
#pragma once

#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/DragBombSeams.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

constexpr float kExtrasDt = 1.0f / 30.0f;
constexpr float kExtrasRun = 8.0f;

class ExtrasFixture : public ::testing::Test {
public:
    void SetUp() override {
        Reset();
        ch = GameObject{};
        pad = PadInput{};
        CharContextIds_SetAll();
        typeFixture.data.runSpeed = kExtrasRun;
        typeFixture.Apply(&ch);
        ch.ctx.contextId = -1;
        ch.input = &pad;
        GameFrameTime = kExtrasDt;
    }
    void TearDown() override {
        Reset();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GameFrameTime = 1.0f / 60.0f;
    }
    static void Reset() {
        CharInteractionsResetForTests();
        EmitterCallsResetForTests();
        LevelDragBombSeamsResetForTests();
        GameRandom_Reset();
        g_gameFlow.springValue = {};
    }
    // The character in the state.
    void Enter(int32_t id) { ch.ctx.contextId = int16_t(id); }

    CharPlacementTypeFixture typeFixture;
    GameObject ch = {};
    PadInput pad = {};
};
