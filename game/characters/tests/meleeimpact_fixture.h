// Three characters of a synthetic model for the tests of guards, melee
// impacts and creature attacks: an attacker, a victim and a bystander in
// the level's array, with six guard anims, the creature anims "attack" and
// "eat", a stomp anim and five attack anims (each 9 frames at 30 per
// second), and every record these tests read reset on both ends.
#pragma once

#include "davade/qocore/qoseams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharGrab.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharPartSeams.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace meleeimpact_test {

// kStompAnim follows kEatAnim, so it is 712. The id ranges must stay apart, because the setters
// below find an anim entry by its id alone.
enum : int16_t {
    kAttackAnim = 104,  // the game's table names "attack"
    kGuard0 = 700,      // six guard anims 700..705
    kEatAnim = 711,
    kStompAnim,
    kSwing0 = 720,  // five attack anims 720..724
};
constexpr float kAnimLength = 0.3f;  // 9 frames at 30 per second
// At this step a 0.3 s anim lasts nine frames, one per anim frame.
constexpr float kDt = 1.0f / 30.0f;

// Answers -1 for whatever name is asked, so no id can come from a name through this callback. The
// tests hand numeric ids to Give instead.
inline int32_t IdOfName(const char*) { return -1; }

// The three characters share one model, so an anim added by Give is there for all of them. Each
// has its own type and type data, so a test can change one character's grab bone or stomp anim and
// leave the others alone.
class MeleeImpactFixture : public CharAnimFixture {
protected:
    MeleeImpactFixture() : CharAnimFixture("melee impact tests", IdOfName) {}

    void SetUp() override {
        // A fatal failure inside the base set-up only leaves that function. The macro makes this
        // SetUp return too, before the lines below use a model that was never built.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        // Runs ahead of the assignments below, so that no reset can undo them.
        Reset();
        // The table is indexed by anim id, so it needs a place for each id up to the count. It is
        // a member because the raw pointer handed over next has to stay valid after SetUp returns.
        names.assign(kCharAnimIdCount, nullptr);
        names[kEatAnim] = "eat";
        CharAnimNames_Set(names.data(), nullptr);
        leap::ForgetAnimIds();
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        world.level = &level;
        WorldInfo_Current = &world;
        for (int32_t i = 0; i < 3; ++i) {
            data[i] = CharTypeData{};
            // -1 stands for none here, as 0 could be read as a real bone or anim. A test that
            // wants a stomp sets kStompAnim itself.
            data[i].grabBone = -1;
            data[i].stompAnim = -1;
            types[i] = CharTypeInfo{};
            types[i].gameData = &data[i];
            GameObject& c = chars[i];
            c = GameObject{};
            c.index = i;
            c.type = &types[i];
            c.model = &model;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            c.health = c.maxHealth = 4;
            c.healthLevel = 4;
            c.radius = c.collisionRadius = 0.5f;
            c.height = 1.0f;
            c.scale = 1.0f;
            c.lastGuardAnim = -1;
            for (int32_t g = 0; g < kGuardAnimCount; ++g)
                c.guardAnims[g] = -1;
        }
        A().frameFlags = 0x80;  // its hits deal damage
        A().pos = {0.0f, 0.0f, 0.0f};
        // One unit ahead with radii of 0.5 each, so the two bodies just touch (0.5 + 0.5 = 1). The
        // centre below is at half the height of 1.
        V().pos = {0.0f, 0.0f, 1.0f};  // straight ahead of the attacker
        V().centre = {0.0f, 0.5f, 1.0f};
        // About 7.07 units from the attacker, well clear of the other two.
        B().pos = {5.0f, 0.0f, 5.0f};
        GameObjects = chars;
        NumGameObjects = 3;
    }
    // The base tear-down comes last, so the globals have let go of the characters and names before
    // the model goes.
    void TearDown() override {
        Reset();
        CharContextIdsResetForTests();
        leap::ForgetAnimIds();
        CharAnimNames_Set(nullptr, nullptr);
        GameObjects = nullptr;
        NumGameObjects = 0;
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }
    static void Reset() {
        QoSeamsResetForTests();
        ArcadeSeamsResetForTests();
        BlastApplySeamsResetForTests();
        BlowUpResetForTests();
        CharDeathsResetForTests();
        CharGrabResetForTests();
        CharHitsResetForTests();
        CharInteractionsResetForTests();
        CharMeleeImpactResetForTests();
        CharPartSeamsResetForTests();
        CharStrikeSeamsResetForTests();
        GameMathsResetForTests();
    }

    // The model has these anims; the creature's key frames are set apart.
    void Give(std::initializer_list<int16_t> ids) {
        // Each anim gets 9 frames, which matches kAnimLength. The table is built once, after the
        // last entry is in.
        for (int16_t id : ids)
            AddEntry(id, 9);
        fixture->def.BuildAnimTable();
    }
    // Call Give first: an id with no entry changes nothing and reports nothing.
    void SetKeyFrames(int16_t id, uint8_t k0, uint8_t k1, uint8_t k2) {
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            if (e->actionId == id) {
                Data(e)->keyFrames[0] = k0;
                Data(e)->keyFrames[1] = k1;
                Data(e)->keyFrames[2] = k2;
            }
    }
    // Replaces the whole flag word, so pass every flag the anim should keep.
    void SetAnimFlags(int16_t id, uint32_t flags) {
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            if (e->actionId == id)
                Data(e)->flags = flags;
    }
    void SetForwardSpeed(int16_t id, float speed) {
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            if (e->actionId == id)
                Data(e)->zSpeed = speed;
    }
    // Only the state and its kind are written. Timers keep their values, so a test of a timed
    // state sets them as well.
    static void In(GameObject& c, int32_t id, int8_t mode = 0) {
        c.ctx.contextId = int16_t(id);
        c.ctx.ctxKind = mode;
    }
    // The number is 0 on every call, so two characters passed here would share it.
    // PlayerCharacters is not filled.
    static void Player(GameObject& c) {
        c.charFlags |= kCharFlagPlayerControlled;
        c.playerIndex = 0;
    }
    bool InCtx(const GameObject& c, int32_t id) const {
        return Char_InContext(c.ctx.contextId, id);
    }

    GameObject& A() { return chars[0]; }
    GameObject& V() { return chars[1]; }
    GameObject& B() { return chars[2]; }

    WorldInfo world{};
    LevelData level{};
    CharTypeInfo types[3] = {};
    CharTypeData data[3] = {};
    GameObject chars[3] = {};
    std::vector<const char*> names;
};

}  // namespace meleeimpact_test
