// One character of a synthetic model for the rocket, hover and balloon
// tests: the contexts of the character-state table, the model of type 0 in
// the global table (locators 0 and 2), a type with a jump speed, and a pad.
// Each test gives the model the anims it needs.
#pragma once

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/interactions/GameSfx.h"

#include <initializer_list>

namespace abilitymoves_test {

inline int32_t IdOfName(const char*) { return -1; }

constexpr float kDt = 1.0f / 30.0f;
constexpr float kJumpSpeed = 7.0f;
constexpr int32_t kLocatorOnModel = 2;
constexpr int32_t kLocatorOffModel = 1;

class AbilityMovesFixture : public CharAnimFixture {
protected:
    AbilityMovesFixture() : CharAnimFixture("ability moves", IdOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        data.jumpSpeed = kJumpSpeed;
        data.runSpeed = 4.0f;
        for (int8_t& l : data.singleLocators)
            l = -1;
        types[0].gameData = &data;
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.model = &model;
        ch.type = &types[0];
        ch.typeIndex = 0;
        ch.ctx.contextId = -1;
        ch.input = &pad;
        ch.playerIndex = -1;
        ch.actionBalloon = -1;
    }
    void TearDown() override {
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GameSfxResetForTests();
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }

    // The model has these anims, each of `frames` frames at 30 a second
    // (an anim lasts from its first frame to its last).
    void Give(std::initializer_list<int16_t> ids, uint16_t frames = 15) {
        for (int16_t id : ids)
            AddEntry(id, frames);
        fixture->def.BuildAnimTable();
    }
    // The first key frame (the hit frame) of an anim the model has.
    void SetHitFrame(int16_t id, uint8_t frame) {
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            if (e->actionId == id)
                Data(e)->keyFrames[0] = frame;
    }
    // The anim player shows the anim at the frame.
    void Shows(int16_t anim, float frame = 1.0f) {
        ch.anim.currentAnim = anim;
        ch.anim.blending = 0;
        ch.anim.frame = frame;
    }
    bool In(int32_t id) const { return Char_InContext(ch.ctx.contextId, id); }

    CharTypeData data = {};
    GameObject ch = {};
    PadInput pad = {};
};

}  // namespace abilitymoves_test
