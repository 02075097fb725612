// Two player flyers built in code for the quick-turn and manoeuvre tests:
// player slots 0 and 1, both player-controlled, facing +z (yaw 0) with the
// camera looking along +z, a side-view axis along +z, no state, and a type
// that hovers 3 above the ground with a loop height of 4 and a run speed of
// 8. Frames are a tenth of a second.
#pragma once

#include "davade/qocore/qoseams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTurn.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/hud/FlightAreaSeams.h"
#include "game/hud/HintSystem.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

class FlightFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.1f;
    static constexpr float kHover = 3.0f;
    static constexpr float kLoopHeight = 4.0f;
    static constexpr float kRun = 8.0f;

    void SetUp() override {
        Reset();
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        types.data.hoverHeight = kHover;
        types.data.loopHeight = kLoopHeight;
        types.data.runSpeed = kRun;
        GameObject* players[2] = {&ch, &other};
        PadInput* pads[2] = {&pad, &otherPad};
        for (int32_t i = 0; i < 2; ++i) {
            GameObject* c = players[i];
            types.Apply(c);
            c->charFlags |= kCharFlagPlayerControlled;
            c->ctx.contextId = int16_t(kCharContextNone);
            c->input = pads[i];
            c->groundY = kGameObjectNoGround;
            c->floatTargetHeight = kGameObjectNoGround;
            c->idleAnim = 1;
            PlayerCharacters[i] = c;
        }
    }
    void TearDown() override {
        Reset();
        CharContextIdsResetForTests();
    }
    static void Reset() {
        QoSeamsResetForTests();
        PlayerSlotsResetForTests();
        CharInteractionsResetForTests();
        HintSystemResetForTests();
        FlightAreaSeamsResetForTests();
        CharTurnResetForTests();
        FlightManoeuvresResetForTests();
        CharWorldHookSeamsResetForTests();
        GameRandom_Reset();
        GameCam_Main = GameCamera{};
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
    }

    // The character in a timed state with `left` of `length` seconds to go.
    static void InState(GameObject* c, int32_t id, float length, float left) {
        c->ctx.contextId = int16_t(id);
        c->ctx.ctxDuration = length;
        c->ctx.ctxTimer = left;
    }
    // The stick pushed toward a world yaw.
    void Stick(uint16_t yaw) {
        pad.stickAngle = yaw;
        pad.stickMag = 1.0f;
    }
    static bool In(const GameObject& c, int32_t id) { return c.ctx.contextId == id; }

    CharPlacementTypeFixture types;
    GameObject ch{};
    GameObject other{};
    PadInput pad{};
    PadInput otherPad{};
};
