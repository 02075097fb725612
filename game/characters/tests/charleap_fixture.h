// One character of a synthetic model for the tests of jumping, landing, big
// jumps and gliding: the contexts of the character-state table, the anim
// names the jump code asks for (ids of the game's table where it names
// them, free ids otherwise), a type with jump speeds and gravity, and a
// player's pad.
#pragma once

#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GripSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/BlastRing.h"
#include "game/progress/SlamDebrisSeams.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace charleap_test {

// Anim ids: the game's table names jump, land, fall, flip, combojump,
// fallland and the combat roll's jump and fire; the others take free ids
// with names given to the character system.
enum : int16_t {
    kFall = 5,
    kJump = 6,
    kLand = 7,
    kFlip = 12,
    kComboJump = 18,
    kRollFire = 88,
    kFallLand = 90,
    kRollJump = 199,
    kJump2 = 700,
    kLand2,
    kLand3,
    kLunge,
    kLungeLand,
    kSlam,
    kSlamLand,
    kBackFlip,
    kFlipLand,
    kComboLand,
    kRollLand,
    kRollFall,
    kGlide,
    kJump3,
    kBombFallLand,
};
inline const struct {
    int16_t id;
    const char* name;
} kExtraNames[] = {
    {kJump2, "jump2"},
    {kLand2, "land2"},
    {kLand3, "land3"},
    {kLunge, "lunge"},
    {kLungeLand, "lungeland"},
    {kSlam, "slam"},
    {kSlamLand, "slamland"},
    {kBackFlip, "backflip"},
    {kFlipLand, "flipland"},
    {kComboLand, "comboland"},
    {kRollLand, "combatroll_land"},
    {kRollFall, "combatroll_fall"},
    {kGlide, "glide"},
    {kJump3, "jump3"},
    {kBombFallLand, "bomb_fallland"},
};

inline int32_t IdOfName(const char*) { return -1; }

// The anim length of every entry: 9 frames at 30 per second.
constexpr float kAnimLength = 0.3f;
constexpr float kDt = 1.0f / 30.0f;
constexpr float kGravity = -20.0f;
constexpr float kJumpSpeed = 10.0f;
constexpr float kJump2Speed = 8.0f;

class CharLeapFixture : public CharAnimFixture {
protected:
    CharLeapFixture() : CharAnimFixture("jump tests", IdOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        names.assign(kCharAnimIdCount, nullptr);
        for (const auto& n : kExtraNames)
            names[size_t(n.id)] = n.name;
        CharAnimNames_Set(names.data(), nullptr);
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        data.gravity = kGravity;
        data.jumpSpeed = kJumpSpeed;
        data.jump2Speed = kJump2Speed;
        data.jumpAirTime = 1.0f;  // the big jump's base duration
        data.jumpHeight = 2.5f;
        data.jump2Height = 1.6f;
        data.runSpeed = 4.0f;
        data.walkSpeed = 2.0f;
        data.variant = 255;
        types[0].gameData = &data;
        pad = {};
        ch.charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
        ch.model = &model;
        ch.type = &types[0];
        ch.ctx.contextId = -1;
        ch.input = &pad;
        ch.onGround = 1;
        ch.scale = 1.0f;
        ch.groundY = 0.0f;
        ch.trailSlots[0] = ch.trailSlots[1] = -1;
    }
    void TearDown() override {
        CharLeapResetForTests();
        CharAirborneResetForTests();
        CharLeapSeamsResetForTests();
        GripSeamsResetForTests();
        SlamDebrisSeamsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GameSfxResetForTests();
        CharInteractionsResetForTests();
        HintSystemResetForTests();
        BlastRingResetForTests();
        GameCameraResetForTests();
        PlayerSlotsResetForTests();
        GameFrameTime = 1.0f / 60.0f;  // the game's nominal step
        CharAnimFixture::TearDown();
    }

    // The model has these anims (and only these, of the jump anims).
    void Give(std::initializer_list<int16_t> ids) {
        for (int16_t id : ids)
            AddEntry(id, 9);
        fixture->def.BuildAnimTable();
    }
    // The first key frame (the strike frame) of an anim the model has.
    void SetStrikeFrame(int16_t id, uint8_t frame) {
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            if (e->actionId == id)
                Data(e)->keyFrames[0] = frame;
    }

    // One frame of the jump with the pad's jump button.
    void Frame(bool press, bool hold, uint32_t flags = kJumpFlagSecondJump, bool fire = false,
               bool attack = false) {
        pad.pressed = press ? uint32_t(kPadInputJump) : 0u;
        pad.held = hold || press ? uint32_t(kPadInputJump) : 0u;
        Char_UpdateJump(&ch, pad.pressed, pad.held, flags, fire, attack, 0);
    }
    // Airborne frames: the character moves by its speed under gravity until
    // its feet reach the ground at 0 and it leaves "Jump" (at most `frames`).
    void Fly(int32_t frames, uint32_t flags = kJumpFlagSecondJump) {
        for (int32_t i = 0; i < frames && InCtx(CharContextId_Jump); ++i) {
            ch.prevPos = ch.pos;
            ch.vel.y += kGravity * kDt;
            ch.pos.y += ch.vel.y * kDt;
            ch.onGround = ch.pos.y <= 0.0f;
            if (ch.onGround) {
                ch.pos.y = 0.0f;
                ch.vel.y = 0.0f;
            }
            Frame(false, false, flags);
        }
    }
    bool InCtx(int32_t id) const { return Char_InContext(ch.ctx.contextId, id); }

    CharTypeData data = {};
    GameObject ch = {};
    PadInput pad = {};
    std::vector<const char*> names;
};

}  // namespace charleap_test
