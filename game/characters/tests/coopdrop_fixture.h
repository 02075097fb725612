// A co-op level built in code for the drop-in and drop-out: the TickKit's
// characters, two player records, four pads of the game, co-op play in the
// shared view (no player views) and the main camera at the origin looking
// along +z. Every global the two modules touch is reset on both ends.
#pragma once

#include "davade/pc/qopad.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CoopDrop.h"
#include "game/characters/CoopDropSeams.h"
#include "game/characters/DropInOut.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PurchaseCharSeams.h"
#include "game/characters/tests/tickkit.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CoopStateSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/Tagging.h"

#include <gtest/gtest.h>

class CoopDropFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        PlayerList_Init();
        for (int32_t k = 0; k < 4; ++k) {
            pads[k].port = k;
            padList[k] = &pads[k];
        }
        Game_Pads = padList;
        Coop_State.coop = 1;
        savedViewMode = GameCam.viewMode;
        GameCam.viewMode = kGameViewModeNone;
        savedCamera = QoCameraMain;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 0.5f;
        QoCameraMain.farclip = 200.0f;
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
        GameFrameTime = TickKit::kDt;
    }
    void TearDown() override {
        QoCameraMain = savedCamera;
        GameCam.viewMode = savedViewMode;
        ResetAll();
        Game_Pads = nullptr;
    }
    static void ResetAll() {
        DropInOutResetForTests();
        CoopDropResetForTests();
        CoopStateSeamsResetForTests();
        CoopDropSeamsResetForTests();
        CutsceneSeamsResetForTests();
        PurchaseCharSeamsResetForTests();
        CharEffectSeamsResetForTests();
        TaggingResetForTests();
        Sfx_PlayRecord = {};
    }

    // A fresh character of player table slot `slot` (record `slot` of the
    // kit), present and standing on its last safe position, on screen at the
    // screen point (x, y) before the far limit, with 5 of 8 hit points. Player slots 0 and 1 read
    // the pads of their numbers.
    GameObject* Member(int32_t slot, bool controlled, float x = 0.0f, float y = 0.0f) {
        kit.Fresh(slot);
        GameObject* c = kit.Party(slot, slot, controlled);
        c->onScreen = 1;
        c->screenPos = {x, y, 0.5f};
        c->maxHealth = 8;
        c->health = 5;
        c->pos = c->centre = c->lastSafePos = {float(slot), 0.0f, 10.0f};
        Players_UpdateCurrent();
        return c;
    }
    // The state of the name, entered with the context block.
    static void In(GameObject* c, int32_t id) {
        c->ctx.contextId = int16_t(id);
        c->ctx.ctxTimer = 0.0f;
    }
    // Start went down on pad k this frame (every other pad quiet).
    void PressStart(int32_t k) {
        for (QoPad& p : pads)
            p.state.pressed = 0;
        if (k >= 0)
            pads[k].state.pressed = kDropInStartButton;
    }

    TickKit kit;
    QoPad pads[4] = {};
    QoPad* padList[4] = {};
    QoCamera savedCamera = {};
    int32_t savedViewMode = 0;
};
