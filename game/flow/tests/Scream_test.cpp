// The scream: its start, timers and ending, the knocks of characters and
// breakable objects with and without the extras, the aimed steering, the
// hint test; the bat slots from the level start through release, seek,
// chase and return; and, on a model with animations, the scream animation.
#include "game/flow/Scream.h"

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/hud/HintSystem.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kButton = 0x20;
constexpr uint32_t kKnockable = 0x1 | kCharFlagVisible;

// The knocks, seen where the stun a knock tries asks whether the victim's
// type may be stunned (it may): how many, and the last victim.
struct ScreamStunWatch {
    int32_t stuns;
    const GameObject* victim;
};
ScreamStunWatch g_screamStuns{};
bool ScreamTest_seeStun(const GameObject* victim) {
    ++g_screamStuns.stuns;
    g_screamStuns.victim = victim;
    return false;
}

void ResetScream() {
    ScreamResetForTests();
    CharStunResetForTests();
    g_screamStuns = {};
    FlocksResetForTests();
    CharStateSeamsResetForTests();
    CharContextsResetForTests();
    CharActionSeamsResetForTests();
    CharInteractionsResetForTests();
    HintSystemResetForTests();
    BlowUpResetForTests();
    BuilderCameraSeamsResetForTests();
    CheatsResetForTests();
    GameHooksResetForTests();
    GameCameraResetForTests();
    GameMathsResetForTests();
    Players_ClearSlots();
    QoSeamsResetForTests();
    QoRandSetSeed(1);
    Player2_Active = 0;
    GameObjects = nullptr;
    NumGameObjects = 0;
    GameFrameTime = 0.125f;
}

// A character that may be knocked and sought by bats, at a point.
void MakeTarget(GameObject* c, QoVec at) {
    c->charFlags = kKnockable;
    c->active = 1;
    c->shown = 1;
    c->handOver = 255;
    c->bodyFlags = 1;
    c->ctx.contextId = kCharStateNone;
    c->pos = at;
}

// The characters have a model with a stun anim: a knock that stuns them
// takes (with the states of the state table in place).
class ScreamTest : public CharAnimFixture {
protected:
    ScreamTest() : CharAnimFixture("scream knock tests", nullptr) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kAnimStun, 9);
        fixture->def.BuildAnimTable();
        ResetScream();
        CharHook_TypeUnstunnable = ScreamTest_seeStun;
        data.flagWords[1] = kCharRecordScream;
        type.gameData = &data;
        for (GameObject& c : chars)
            MakeTarget(&c, {50.0f, 0.0f, 50.0f});  // out of every reach
        me = &chars[0];
        me->charFlags |= kCharFlagPlayerControlled;
        me->pos = {};
        me->type = &type;
        me->control = &pad;
        pad.pad = 1;
        GameObjects = chars;
        NumGameObjects = kChars;
        records[0] = {"CHEAT_SONAR_DISABLE", nullptr, 0, 0};
        records[1] = {"CHEAT_AREA_EFFECT", nullptr, 0, 0};
        records[2] = {"CHEAT_SONARBATS", nullptr, 0, 0};
        for (int32_t i = 0; i < 3; ++i)
            entries[i] = {&records[i], 0, "", -1, nullptr, nullptr, 0, -1};
        entries[3] = {nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
        Cheats_SetList(entries);
        GameIds.words[0] = GameIds.words[1] = 1;  // as the game hooks install them
    }
    void TearDown() override {
        ResetScream();
        CharContextIdsResetForTests();
        CharAnimFixture::TearDown();
    }
    // The character can be stunned: a creature (no player slot) with the
    // model, and "Stunned" exists.
    void Stunnable(GameObject* c) {
        CharContextIds_SetAll();
        c->model = &model;
        c->playerIndex = -1;
    }

    void Extras(bool sonar, bool area, bool bats) {
        entries[0].active = sonar;
        entries[1].active = area;
        entries[2].active = bats;
    }
    // Starts a scream with the button pressed this frame.
    void Start() {
        pad.pressed = kButton;
        pad.held = kButton;
        Scream_Update(nullptr, me);
        pad.pressed = 0;
    }
    // A scream kept up by game code: knocks every frame it is asked.
    void Forced() {
        me->actionFlags |= kCharActionForcedScream;
        GameFrameTime = 0.25f;  // 5 a second: at least one knock a frame
    }

    static constexpr int32_t kChars = 4;
    GameObject chars[kChars]{};
    GameObject* me = nullptr;
    PadInput pad{};
    CharTypeData data{};
    CharTypeInfo type{};
    CheatRecord records[3]{};
    CheatEntry entries[4]{};
};

TEST_F(ScreamTest, StartsOnThePressedButtonInAHoldingState) {
    struct Case {
        const char* what;
        int32_t builderMode;
        uint8_t active;
        int32_t holding;
        uint32_t pressed;
        bool starts;
    };
    const Case cases[] = {
        {"all met", 0, 1, 1, kButton, true},      {"builder editing", 1, 1, 1, kButton, false},
        {"not enabled", 0, 0, 1, kButton, false}, {"not a holding state", 0, 1, 0, kButton, false},
        {"another button", 0, 1, 1, 0x10, false}, {"not pressed", 0, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        me->ctx.contextId = kCharStateNone;
        me->stateBlock = CharAnimCtrl{};
        Builder_CameraRecord.mode = c.builderMode;
        me->active = c.active;
        // The default state's row is a holding state until its flags go.
        CharContextsResetForTests();
        if (!c.holding)
            CharContext_Row(kCharStateNone)->ctxFlags = 0;
        pad.pressed = c.pressed;
        Sfx_PlayRecord = {};
        Scream_Update(nullptr, me);
        EXPECT_EQ(me->ctx.contextId, c.starts ? kCharStateSonar : kCharStateNone) << c.what;
        EXPECT_EQ(me->stateBlock.state, c.starts ? kCharStateSonar : 0) << c.what;
        EXPECT_EQ(Sfx_PlayRecord.calls, 0) << c.what;  // the start frame plays nothing
    }
    // The button the game names.
    Scream_Settings.button = 0x10;
    me->ctx.contextId = kCharStateNone;
    pad.pressed = 0x10;
    Scream_Update(nullptr, me);
    EXPECT_EQ(me->ctx.contextId, kCharStateSonar);
}

TEST_F(ScreamTest, TheStartSetsTheTimersAndTheLengthByTheGameRecord) {
    Start();
    EXPECT_FLOAT_EQ(me->screamTime, 0.0f);
    EXPECT_FLOAT_EQ(me->screamHold, 0.3f);
    EXPECT_FLOAT_EQ(me->screamLength, 4.8f);
    EXPECT_EQ(me->screamAnimMode, 1);  // no model: the default animation
    // Screaming through a held item only: as long as the button is held.
    ItemKind kind{};
    kind.flags = kItemKindScream;
    ItemInstance item{};
    item.kind = &kind;
    me->heldObject = &item;
    data.flagWords[1] = 0;
    me->ctx.contextId = kCharStateNone;
    Start();
    EXPECT_EQ(me->ctx.contextId, kCharStateSonar);
    EXPECT_FLOAT_EQ(me->screamLength, 0.0f);
    // The same bit in the first flag word is another flag: no length.
    data.flagWords[0] = kCharRecordScream;
    me->ctx.contextId = kCharStateNone;
    Start();
    EXPECT_EQ(me->ctx.contextId, kCharStateSonar);
    EXPECT_FLOAT_EQ(me->screamLength, 0.0f);
}

TEST_F(ScreamTest, TheButtonKeepsTheScreamUpAndItsReleaseEndsItAfterTheHoldTime) {
    data.flagWords[1] = 0;  // no length limit
    GameFrameTime = 0.0625f;
    Start();
    for (int i = 0; i < 40; ++i) {
        Scream_Update(nullptr, me);
        ASSERT_EQ(me->ctx.contextId, kCharStateSonar) << i;
    }
    EXPECT_EQ(Sfx_PlayRecord.calls, 40);
    EXPECT_EQ(Sfx_PlayRecord.sound, kScreamSfx);
    EXPECT_FLOAT_EQ(me->screamTime, 2.5f);
    // Released: the 0.2 s kept (0.1375 left after the last frame held) runs
    // out on the third frame.
    pad.held = 0;
    for (int i = 0; i < 2; ++i) {
        Scream_Update(nullptr, me);
        EXPECT_EQ(me->ctx.contextId, kCharStateSonar) << i;
    }
    Scream_Update(nullptr, me);
    EXPECT_EQ(me->ctx.contextId, kCharStateNone);
    EXPECT_EQ(me->stateBlock.state, kCharStateNone);
}

TEST_F(ScreamTest, ARecordScreamEndsAfterItsLengthAndAForcedOneWaits) {
    Start();
    for (int i = 0; i < 38; ++i)  // 4.75 s
        Scream_Update(nullptr, me);
    EXPECT_EQ(me->ctx.contextId, kCharStateSonar);
    Scream_Update(nullptr, me);  // 4.875 s: past 4.8
    EXPECT_EQ(me->ctx.contextId, kCharStateNone);

    // Forced: the time stands still and the hold timer does not end it.
    me->ctx.contextId = kCharStateNone;
    Start();
    me->actionFlags |= kCharActionForcedScream;
    pad.held = 0;
    for (int i = 0; i < 10; ++i)
        Scream_Update(nullptr, me);
    EXPECT_EQ(me->ctx.contextId, kCharStateSonar);
    EXPECT_FLOAT_EQ(me->screamTime, 0.0f);
}

TEST_F(ScreamTest, CharactersAreKnockedOnlyAfterHalfASecond) {
    Extras(true, false, false);
    MakeTarget(&chars[1], {0.0f, 0.0f, 1.0f});
    Stunnable(&chars[1]);
    chars[1].health = chars[1].maxHealth = 2;
    Start();
    for (int i = 0; i < 3; ++i)  // 0.375 s
        Scream_Update(nullptr, me);
    EXPECT_EQ(g_screamStuns.stuns, 0);
    // To 2.875 s: knocked once; while it is "Stunned" (whose row in the
    // character-state table carries a no-knock bit) it is left alone.
    for (int i = 0; i < 20; ++i)
        Scream_Update(nullptr, me);
    EXPECT_EQ(g_screamStuns.stuns, 1);
    EXPECT_EQ(g_screamStuns.victim, &chars[1]);
    // The knock is a reaction-only hit: it stuns for the configured time,
    // and the victim turned to face the screamer.
    EXPECT_EQ(chars[1].ctx.contextId, CharContextId_Stunned);
    EXPECT_FLOAT_EQ(chars[1].actionPhase, GameRules.stunTime);
    EXPECT_EQ(chars[1].health, 2);  // a knock takes no hit points
    const uint16_t back = uint16_t(QoATan2Ang(0.0f, -1.0f));
    EXPECT_EQ(chars[1].heading, back);
    EXPECT_EQ(chars[1].targetHeading, back);
    EXPECT_EQ(chars[1].heading2, back);
}

TEST_F(ScreamTest, TheKnockReachIsABoxAndWhenAimedARangeInFront) {
    struct Case {
        const char* what;
        QoVec at;
        bool aimedHits, areaHits;
    };
    const Case cases[] = {
        {"straight ahead", {0.0f, 0.0f, 1.0f}, true, true},
        {"ahead and aside", {0.5f, 0.0f, 0.9f}, true, true},
        {"ahead, above", {0.0f, 0.6f, 0.8f}, true, true},
        {"behind", {0.0f, 0.0f, -1.0f}, false, true},
        {"at 45 degrees", {0.7f, 0.0f, 0.7f}, false, true},
        {"in the box, past 1.1", {0.8f, 0.0f, 0.8f}, false, true},
        {"the box's corner", {1.1f, -1.1f, 1.1f}, false, true},
        {"outside the box", {0.0f, 0.0f, 1.2f}, false, false},
    };
    Forced();
    for (const Case& c : cases) {
        MakeTarget(&chars[1], c.at);
        for (int mode = 0; mode < 3; ++mode) {
            // 0 aimed; 1 the area extra; 2 the aimed-scream switch off.
            Extras(true, mode == 1, false);
            GameIds.words[0] = mode == 2 ? 0 : 1;
            g_screamStuns.stuns = 0;
            Scream_Update(nullptr, me);
            const bool hits = mode == 0 ? c.aimedHits : c.areaHits;
            EXPECT_EQ(g_screamStuns.stuns, hits ? 1 : 0) << c.what << " mode " << mode;
        }
    }
    // Facing the other way turns the rule round.
    me->heading = 0x8000;
    Extras(true, false, false);
    GameIds.words[0] = 1;
    MakeTarget(&chars[1], {0.0f, 0.0f, -1.0f});
    g_screamStuns.stuns = 0;
    Scream_Update(nullptr, me);
    EXPECT_EQ(g_screamStuns.stuns, 1);
}

TEST_F(ScreamTest, OnlyCharactersThatPassTheScreamTestAreKnocked) {
    struct Case {
        const char* what;
        void (*spoil)(GameObject*);
    };
    const Case cases[] = {
        {"knockable", [](GameObject*) {}},
        {"without flag 1", [](GameObject* c) { c->charFlags &= ~0x1u; }},
        {"not visible", [](GameObject* c) { c->charFlags &= ~kCharFlagVisible; }},
        {"being removed", [](GameObject* c) { c->removing = 1; }},
        {"hits pass it", [](GameObject* c) { c->hitExclusion = 0x2; }},
        {"handed over", [](GameObject* c) { c->handOver = 0; }},
        {"attached", [](GameObject* c) { c->attachedTo = c; }},
        {"not enabled", [](GameObject* c) { c->active = 0; }},
        {"state row bit 0x8000",
         [](GameObject* c) {
             c->ctx.contextId = 5;
             CharContext_Row(5)->ctxFlags = 0x8000;
         }},
        {"state row bit 0x2000000",
         [](GameObject* c) {
             c->ctx.contextId = 6;
             CharContext_Row(6)->ctxFlags = 0x2000000;
         }},
        {"second row word bit 4",
         [](GameObject* c) {
             c->ctx.contextId = 7;
             CharContext_Row(7)->ctxFlags2 = 0x10;
         }},
    };
    Forced();
    Extras(true, false, false);
    for (const Case& c : cases) {
        MakeTarget(&chars[1], {0.0f, 0.0f, 1.0f});
        c.spoil(&chars[1]);
        g_screamStuns.stuns = 0;
        Scream_Update(nullptr, me);
        EXPECT_EQ(g_screamStuns.stuns, &c == &cases[0] ? 1 : 0) << c.what;
        chars[1] = GameObject{};
    }
}

TEST_F(ScreamTest, WithoutTheSonarExtraNoCharacterIsHitButObjectsBreak) {
    // A sonar object that takes five hits: each hit takes one away.
    BlowUpTestWorld blowUps;
    BlowUp& object = *blowUps.Add({0.0f, 0.0f, 0.5f}, kBlowUpSonar, 5);
    Scream_Settings.brokenHint = 12;
    MakeTarget(&chars[1], {0.0f, 0.0f, 1.0f});
    Forced();
    Extras(false, true, false);
    Scream_Update(nullptr, me);
    EXPECT_EQ(g_screamStuns.stuns, 0);
    EXPECT_EQ(object.hitsLeft, 4);
    EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(1));
    EXPECT_EQ(Rumble_Record.ticks, 2);
    EXPECT_EQ(Hint_ShowRecord.hint, 12);
    // A screamer that no player controls shows no hint.
    me->charFlags &= ~kCharFlagPlayerControlled;
    Scream_Update(nullptr, me);
    EXPECT_EQ(object.hitsLeft, 3);
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
}

TEST_F(ScreamTest, BreakableObjectsWithinReachBreak) {
    struct Case {
        const char* what;
        QoVec at;
        uint64_t kindFlags;
        uint8_t active, shown, blown;
        bool aimedHits, areaHits;
    };
    constexpr uint64_t kB = kBlowUpSonar;
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, 0.5f}, kB, 1, 1, 0, true, true},
        {"behind", {0.0f, 0.0f, -0.5f}, kB, 1, 1, 0, false, true},
        {"in the box, past 0.6", {0.45f, 0.0f, 0.45f}, kB, 1, 1, 0, false, true},
        {"outside the box", {0.0f, 0.0f, 0.7f}, kB, 1, 1, 0, false, false},
        {"a kind screams do not break", {0.0f, 0.0f, 0.5f}, kBlowUpShiny, 1, 1, 0, false, false},
        {"not active", {0.0f, 0.0f, 0.5f}, kB, 0, 1, 0, false, false},
        {"not shown", {0.0f, 0.0f, 0.5f}, kB, 1, 0, 0, false, false},
        {"blown up", {0.0f, 0.0f, 0.5f}, kB, 1, 1, 1, false, false},
    };
    Forced();
    for (const Case& c : cases) {
        BlowUpTestWorld blowUps;
        BlowUp& object = *blowUps.Add(c.at, c.kindFlags, 5);
        object.flags = uint16_t((c.active ? kGizmoActive : 0) | (c.shown ? kGizmoVisible : 0) |
                                (object.flags & ~(kGizmoActive | kGizmoVisible)));
        if (c.blown)
            object.state |= kBlowUpStateBlown;
        Extras(false, false, false);
        Scream_Update(nullptr, me);
        EXPECT_EQ(5 - object.hitsLeft, c.aimedHits ? 1 : 0) << c.what;
        Extras(false, true, false);
        Scream_Update(nullptr, me);
        EXPECT_EQ(5 - object.hitsLeft, (c.aimedHits ? 1 : 0) + (c.areaHits ? 1 : 0)) << c.what;
    }
}

TEST_F(ScreamTest, TheScreamerNeverKnocksItself) {
    Forced();
    Extras(true, true, false);
    me->charFlags |= kKnockable;  // it would pass the scream test
    for (int i = 0; i < 10; ++i)
        Scream_Update(nullptr, me);
    EXPECT_EQ(g_screamStuns.stuns, 0);
}

TEST_F(ScreamTest, TheStickAimsTheScreamWhileAimingIsOn) {
    struct Case {
        const char* what;
        int32_t aiming;
        bool area, locked;
        float stick;
        bool aimed;  // the stick's direction became the target heading
    };
    const Case cases[] = {
        {"aimed", 1, false, false, 1.0f, true},
        {"aiming off", 0, false, false, 1.0f, false},
        {"area extra", 1, true, false, 1.0f, false},
        {"stick at rest", 1, false, false, 0.0f, false},
        {"heading locked", 1, false, true, 1.0f, false},
    };
    // At 1/20 s a frame the heading turns by at most 1638 (half a turn a
    // second) and the drawn heading follows half the way (10 a second).
    GameFrameTime = 0.05f;
    for (const Case& c : cases) {
        GameIds.words[1] = c.aiming;
        Extras(false, c.area, false);
        me->modeFlags = c.locked ? uint32_t(kModeFlagHeadingLocked) : 0u;
        me->heading = me->heading2 = 0;
        me->targetHeading = 0xF000;
        pad.stickAngle = 0x4000;  // with the camera's yaw 0
        pad.stickMag = c.stick;
        EXPECT_EQ(Scream_Steer(me), 1) << c.what;
        const int heading = c.aimed ? 1638 : 0x10000 - 1638;
        EXPECT_EQ(me->heading, heading) << c.what;
        EXPECT_EQ(me->heading2, c.aimed ? 819 : 0x10000 - 819) << c.what;
        EXPECT_EQ(me->targetHeading, c.locked ? 0xF000 : heading) << c.what;
    }
    EXPECT_EQ(Scream_Steer(nullptr), 1);
}

TEST_F(ScreamTest, TheHintAppliesToAPlayerThatMayScream) {
    ItemKind screamKind{}, otherKind{};
    screamKind.flags = kItemKindScream;
    otherKind.flags = 0x4;
    ItemInstance screamItem{}, otherItem{};
    screamItem.kind = &screamKind;
    otherItem.kind = &otherKind;
    struct Case {
        const char* what;
        uint32_t record;
        ItemInstance* held;
        bool player, attached;
        int32_t state, skip;
        int32_t answer;
    };
    const Case cases[] = {
        {"record flag", kCharRecordScream, nullptr, true, false, -1, 58, 1},
        {"scream item", 0, &screamItem, true, false, -1, 58, 1},
        {"another item", 0, &otherItem, true, false, -1, 58, 0},
        {"neither", 0, nullptr, true, false, -1, 58, 0},
        {"not a player", kCharRecordScream, nullptr, false, false, -1, 58, 0},
        {"attached", kCharRecordScream, nullptr, true, true, -1, 58, 0},
        {"in the left-out state", kCharRecordScream, nullptr, true, false, 58, 58, 0},
        {"nothing left out", kCharRecordScream, nullptr, true, false, 58, -1, 1},
    };
    for (const Case& c : cases) {
        data.flagWords[1] = c.record;
        me->heldObject = c.held;
        me->charFlags = c.player ? kCharFlagPlayerControlled : 0u;
        me->attachedTo = c.attached ? &chars[1] : nullptr;
        me->ctx.contextId = c.state;
        Scream_Settings.hintSkipState = c.skip;
        PlayerCharacters[3] = me;
        EXPECT_EQ(ScreamHint_Test(), c.answer) << c.what;
    }
    Players_ClearSlots();
    EXPECT_EQ(ScreamHint_Test(), 0);
    // The hint table's row runs this test.
    const GameHintDef& row = Variant2_HintTable[kScreamHintRow - 1];
    EXPECT_EQ(row.id, kScreamHintRow);
    EXPECT_STREQ(row.name, "TAVI2_SCREAM");
    EXPECT_EQ(row.start, 1);
    ASSERT_NE(row.test, nullptr);
    HintRecord record{};
    record.id = kScreamHintRow;
    EXPECT_EQ(row.test(&record), 0);
    PlayerCharacters[3] = me;  // the last case's screamer
    EXPECT_EQ(row.test(&record), 1);
    Players_ClearSlots();
}

// ---- Bats ------------------------------------------------------------------------

class ScreamBatsTest : public ScreamTest {
protected:
    void SetUp() override {
        ScreamTest::SetUp();
        set.dynamicFlocks = flocks;
        set.dynamicFlockCapacity = 2;
        set.dynamicCreatures = pool;
        set.dynamicCreatureCapacity = 16;
        world.flockSystem = &set;
        GameCam_Main.eye = {0.0f, 5.0f, -10.0f};
        Player2_Active = 1;
    }

    FlockSystem set{};
    FlockRecord flocks[2]{};
    FlockCreature pool[16]{};
    WorldInfo world{};

    // A new frame's scream update.
    static void Frame() {
        ++QoFrameCount;
        Scream_Update(nullptr, nullptr);
    }
    // The one player's slot, its bats sent out for a screaming character.
    ScreamBatSlot& Launched() {
        Player2_Active = 0;
        ScreamBats_LevelStart(&world);
        me->ctx.contextId = kCharStateSonar;
        ScreamBatSlot& s = ScreamBats_Slots[0];
        ScreamBats_Release(me);
        ScreamBats_Launch(&s);
        return s;
    }
};

TEST_F(ScreamBatsTest, TheLevelStartGivesEachPlayerABatFlockWhileThereAreAny) {
    ScreamBats_Slots[3].state = kScreamBatsChasing;  // left from the last level
    ScreamBats_LevelStart(&world);
    // 10 bats for the first player, the 6 left for the second.
    ASSERT_EQ(ScreamBats_Slots[0].flock, &flocks[0]);
    ASSERT_EQ(ScreamBats_Slots[1].flock, &flocks[1]);
    EXPECT_EQ(flocks[0].creatureCount, 10);
    EXPECT_EQ(flocks[1].creatureCount, 6);
    EXPECT_EQ(flocks[1].creatures, &pool[10]);
    const FlockRecord& f = flocks[0];
    EXPECT_EQ(f.state, 0u);
    EXPECT_FLOAT_EQ(f.speed, 3.0f);
    EXPECT_FLOAT_EQ(f.minSpeedFactor, 0.5f);
    EXPECT_FLOAT_EQ(f.maxSpeedFactor, 1.5f);
    EXPECT_FLOAT_EQ(f.boundsRadius, 20.0f);
    // Flying, flocking, in a sphere; without extras scenes no bat model.
    EXPECT_EQ(f.flags, uint32_t(kFlockFlying | kFlockFlocking | kFlockSphere));
    EXPECT_EQ(f.modelSpecial.scene, nullptr);
    for (const ScreamBatSlot& s : ScreamBats_Slots) {
        EXPECT_EQ(s.state, kScreamBatsIdle);
        EXPECT_EQ(s.screamer, nullptr);
    }
    EXPECT_EQ(ScreamBats_Slots[2].flock, nullptr);
    EXPECT_EQ(ScreamBats_Slots[3].flock, nullptr);

    // A full table, or no flock set, gives none.
    ScreamBats_LevelStart(&world);
    EXPECT_EQ(ScreamBats_Slots[0].flock, nullptr);
    world.flockSystem = nullptr;
    ScreamBats_LevelStart(&world);
    EXPECT_EQ(ScreamBats_Slots[0].flock, nullptr);
    // A release then does nothing.
    ScreamBats_Release(me);
    EXPECT_EQ(ScreamBats_Slots[0].screamer, nullptr);
}

TEST_F(ScreamBatsTest, AReleaseTakesTheFirstFreeSlotAndPlacesTheBatsByTheCamera) {
    Player2_Active = 0;
    ScreamBats_LevelStart(&world);
    ScreamBats_Release(me);
    const ScreamBatSlot& s = ScreamBats_Slots[0];
    EXPECT_EQ(s.screamer, me);
    EXPECT_EQ(s.state, kScreamBatsSeeking);
    EXPECT_FLOAT_EQ(s.countdown, 2.0f);
    EXPECT_FLOAT_EQ(s.bestDistSq, 1e9f);
    EXPECT_FLOAT_EQ(s.home.y, 5.1f);
    EXPECT_FLOAT_EQ(s.home.z, -10.0f);
    EXPECT_GE(s.home.x, -1.0f);
    EXPECT_LT(s.home.x, 1.0f);
    const FlockRecord& f = flocks[0];
    EXPECT_FLOAT_EQ(f.centre.x, s.home.x);
    EXPECT_FLOAT_EQ(f.minSpeedFactor, 0.1f);
    EXPECT_FLOAT_EQ(f.maxSpeedFactor, 0.5f);
    for (int32_t k = 0; k < f.creatureCount; ++k) {
        const FlockCreature& m = f.creatures[k];
        EXPECT_FLOAT_EQ(m.position.x, s.home.x);
        EXPECT_FLOAT_EQ(m.speed, 3.0f);
        EXPECT_GE(m.yaw, 0.0f);
        EXPECT_LT(m.yaw, 2.0f * kQoPi);
        // The yaw points the way the heading does on the ground.
        const float across = std::hypot(m.heading.x, m.heading.z);
        EXPECT_NEAR(std::sin(m.yaw) * across, m.heading.x, 1e-3f);
        EXPECT_NEAR(std::cos(m.yaw) * across, m.heading.z, 1e-3f);
    }
    // The second screamer finds no free slot.
    ScreamBats_Release(&chars[1]);
    EXPECT_EQ(s.screamer, me);
    for (int32_t i = 1; i < kScreamBatSlots; ++i)
        EXPECT_EQ(ScreamBats_Slots[i].screamer, nullptr);
}

TEST_F(ScreamBatsTest, TheSeekFindsTheNearestCharacterInSightAndLaunches) {
    Player2_Active = 0;
    ScreamBats_LevelStart(&world);
    MakeTarget(&chars[1], {4.0f, 0.0f, 0.0f});
    MakeTarget(&chars[2], {2.0f, 0.0f, 0.0f});
    MakeTarget(&chars[3], {1.0f, 0.0f, 0.0f});
    chars[3].shown = 0;  // the nearest is not shown
    me->bodyFlags = 0;   // nor is the screamer a candidate here
    ScreamBats_Release(me);
    ScreamBatSlot& s = ScreamBats_Slots[0];
    Frame();  // finds chars[1]
    EXPECT_EQ(s.state, kScreamBatsSeeking);
    EXPECT_FLOAT_EQ(s.bestDistSq, 16.0f);
    Frame();  // chars[2] is nearer
    EXPECT_FLOAT_EQ(s.bestDistSq, 4.0f);
    Frame();  // the end of the array: launched
    EXPECT_EQ(s.state, kScreamBatsChasing);
    const FlockRecord& f = flocks[0];
    EXPECT_EQ(f.state, uint32_t(kFlockVisible | kFlockActive | kFlockTriggered));
    EXPECT_FLOAT_EQ(f.position.x, 2.0f);
    EXPECT_FLOAT_EQ(f.position.y, 0.8f);
    EXPECT_FLOAT_EQ(f.centre.y, s.home.y);

    // A screamer that passes the seek test is the best target: distance 0.
    ScreamBats_LevelStart(&world);
    me->bodyFlags = 1;
    me->pos = {3.0f, 1.0f, 0.0f};
    ScreamBats_Release(me);
    Frame();  // finds the screamer
    EXPECT_EQ(s.state, kScreamBatsSeeking);
    EXPECT_FLOAT_EQ(s.bestDistSq, 0.0f);
    Frame();  // nobody is nearer: launched at the end
    EXPECT_EQ(s.state, kScreamBatsChasing);
    EXPECT_FLOAT_EQ(s.flock->position.x, 3.0f);
    EXPECT_FLOAT_EQ(s.flock->position.y, 1.8f);

    // Nobody to seek: the bats go to the screamer.
    s.screamer = nullptr;  // the slot freed
    for (GameObject& c : chars)
        c.bodyFlags = 0;
    me->pos = {-3.0f, 1.0f, 0.0f};
    ScreamBats_Release(me);
    Frame();
    EXPECT_EQ(s.state, kScreamBatsChasing);
    EXPECT_FLOAT_EQ(s.bestDistSq, 1e9f);
    EXPECT_FLOAT_EQ(s.flock->position.x, -3.0f);
    EXPECT_FLOAT_EQ(s.flock->position.y, 1.8f);
}

TEST_F(ScreamBatsTest, TheChaseHitsTheNearestCharacterOnceTheCountdownRunsOut) {
    Player2_Active = 0;
    ScreamBats_LevelStart(&world);
    MakeTarget(&chars[1], {2.0f, 0.0f, 0.0f});
    MakeTarget(&chars[2], {8.0f, 0.0f, 0.0f});
    MakeTarget(&chars[3], {1.0f, 0.0f, 0.0f});
    Stunnable(&chars[1]);
    chars[3].ctx.contextId = 87;  // skipped
    me->ctx.contextId = kCharStateSonar;
    ScreamBatSlot& s = ScreamBats_Slots[0];
    ScreamBats_Release(me);
    s.home = {};
    ScreamBats_Launch(&s);
    GameFrameTime = 0.5f;
    for (int i = 0; i < 4; ++i)  // the countdown reaches 0 but not below
        Frame();
    EXPECT_EQ(g_screamStuns.stuns, 0);
    EXPECT_FLOAT_EQ(flocks[0].position.x, 2.0f);
    EXPECT_FLOAT_EQ(flocks[0].position.y, 0.8f);
    EXPECT_GT(flocks[0].centre.x, 1.5f);  // the centre follows its target
    Frame();
    EXPECT_EQ(g_screamStuns.stuns, 1);
    EXPECT_EQ(g_screamStuns.victim, &chars[1]);
    EXPECT_EQ(chars[1].ctx.contextId, CharContextId_Stunned);
    EXPECT_FLOAT_EQ(s.countdown, 1.0f);
    EXPECT_EQ(chars[1].heading, uint16_t(QoATan2Ang(-2.0f, 0.0f)));
    for (int i = 0; i < 3; ++i)  // the next hit one second later
        Frame();
    EXPECT_EQ(g_screamStuns.stuns, 2);
}

TEST_F(ScreamBatsTest, TheBatsStepOnceAFrameHoweverManyScreamersUpdate) {
    ScreamBatSlot& s = Launched();
    GameFrameTime = 0.25f;
    for (int32_t screamers : {1, 2, 3}) {
        SCOPED_TRACE(screamers);
        s.timer = 0.0f;
        s.countdown = 2.0f;
        for (int32_t frame = 0; frame < 2; ++frame) {
            Frame();
            for (int32_t k = 1; k < screamers; ++k)
                Scream_Update(nullptr, nullptr);
        }
        EXPECT_FLOAT_EQ(s.timer, 0.5f);
        EXPECT_FLOAT_EQ(s.countdown, 1.5f);
    }
}

TEST_F(ScreamBatsTest, TheBatsReturnWhenTheScreamEndsAndRestAfterTwoSeconds) {
    ScreamBatSlot& s = Launched();
    GameFrameTime = 0.5f;
    me->ctx.contextId = kCharStateNone;
    Frame();
    EXPECT_EQ(s.state, kScreamBatsReturning);
    EXPECT_FLOAT_EQ(flocks[0].position.y, 6.0f);  // above the camera's eye
    EXPECT_FLOAT_EQ(flocks[0].position.z, -10.0f);
    // Screaming again sends them back to the chase.
    me->ctx.contextId = kCharStateSonar;
    Frame();
    EXPECT_EQ(s.state, kScreamBatsChasing);
    EXPECT_FLOAT_EQ(s.countdown, 2.0f);
    me->ctx.contextId = kCharStateNone;
    Frame();
    for (int i = 0; i < 4; ++i)  // 2.0 s: not yet past
        Frame();
    EXPECT_EQ(s.state, kScreamBatsReturning);
    Frame();
    EXPECT_EQ(s.state, kScreamBatsIdle);
    EXPECT_EQ(s.screamer, nullptr);
    EXPECT_EQ(flocks[0].state, uint32_t(kFlockTriggered | kFlockFinished));
    // The slot is free again.
    ScreamBats_Release(&chars[1]);
    EXPECT_EQ(s.screamer, &chars[1]);
}

TEST_F(ScreamBatsTest, AScreamWithTheBatsExtraReleasesThemOnce) {
    ScreamBats_LevelStart(&world);
    Extras(false, false, true);
    // The others cannot be sought: the bats go to the screamer, who passes
    // the seek test (the best target, at distance 0) and the chase test but
    // is never chased.
    for (int32_t i = 1; i < kChars; ++i)
        chars[i].bodyFlags = 0;
    me->pos = {1.0f, 0.0f, 1.0f};
    Start();
    EXPECT_EQ(ScreamBats_Slots[0].screamer, me);
    // The seek ran at once and found the screamer first in the array.
    EXPECT_EQ(ScreamBats_Slots[0].state, kScreamBatsSeeking);
    EXPECT_FLOAT_EQ(ScreamBats_Slots[0].bestDistSq, 0.0f);
    for (int i = 0; i < 24; ++i) {  // the seek's end, then 2.875 s: past the first hit's 2 s
        ++QoFrameCount;
        Scream_Update(nullptr, me);
    }
    EXPECT_EQ(ScreamBats_Slots[0].state, kScreamBatsChasing);
    EXPECT_FLOAT_EQ(flocks[0].position.y, 0.8f);
    EXPECT_FLOAT_EQ(flocks[0].position.z, 1.0f);
    EXPECT_EQ(g_screamStuns.stuns, 0);
    // Its bats are out: a new scream releases no more.
    me->ctx.contextId = kCharStateNone;
    Start();
    EXPECT_EQ(ScreamBats_Slots[0].screamer, me);
    EXPECT_EQ(ScreamBats_Slots[1].screamer, nullptr);
}

// ---- The seek's line of sight, over a physics world ---------------------------------

struct ScreamBatsSightTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        ResetScream();
        WorldQueryResetForTests();
    }
    void TearDown() override {
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        ResetScream();
        WorldTest::TearDown();
    }
};

TEST_F(ScreamBatsSightTest, ACandidateHiddenFromTheHomeIsPassedOverForAFartherOne) {
    GameObject chars[3]{};
    MakeTarget(&chars[0], {});
    chars[0].bodyFlags = 0;                      // the screamer is no candidate here
    MakeTarget(&chars[1], {2.0f, 1.0f, 0.0f});   // the nearer
    MakeTarget(&chars[2], {-4.0f, 1.0f, 0.0f});  // the farther
    GameObjects = chars;
    NumGameObjects = 3;
    // A wall across the line from the home to the nearer one, which crosses
    // z = -2 at x = 1.6; the line to the farther one passes it at x = -3.2.
    PholmWorld* walled = NewWorld();
    ASSERT_TRUE(walled->AddEntity(StaticBox({0.5f, 2.0f, 0.1f, 0.0f}, Pose(1.6f, 1.0f, -2.0f))));
    FlockRecord flock{};
    for (PholmWorld* world : {static_cast<PholmWorld*>(nullptr), walled}) {
        World_SetPhysicsWorld(world);
        ScreamBatSlot slot{};
        slot.flock = &flock;
        slot.screamer = &chars[0];
        slot.home = {0.0f, 1.0f, -10.0f};
        slot.bestDistSq = 1e9f;
        slot.state = kScreamBatsSeeking;
        for (int i = 0; i < NumGameObjects && slot.state == kScreamBatsSeeking; ++i)
            ScreamBats_Seek(&slot);
        const char* what = world ? "walled" : "open";
        EXPECT_EQ(slot.state, kScreamBatsChasing) << what;
        EXPECT_FLOAT_EQ(slot.bestDistSq, world ? 17.0f : 5.0f) << what;
        EXPECT_FLOAT_EQ(slot.target.x, world ? -4.0f : 2.0f) << what;
    }
}

// ---- On a model with animations ----------------------------------------------------

constexpr int16_t kLongAnim = 300, kDefaultAnim = 301;

class ScreamAnimTest : public CharAnimFixture {
protected:
    ScreamAnimTest() : CharAnimFixture("scream tests", nullptr) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ResetScream();
        Scream_Settings.longAnim = kLongAnim;
        Scream_Settings.defaultAnim = kDefaultAnim;
        ch.model = &model;
        ch.active = 1;
        ch.ctx.contextId = kCharStateNone;
        ch.control = &pad;
        pad.pressed = pad.held = kButton;
    }
    void TearDown() override {
        ResetScream();
        CharAnimFixture::TearDown();
    }
    GameObject ch{};
    PadInput pad{};
};

TEST_F(ScreamAnimTest, TheLongAnimationWhenTheModelHasIt) {
    AddEntry(kLongAnim, 9);
    fixture->def.BuildAnimTable();
    Scream_Update(nullptr, &ch);
    EXPECT_EQ(ch.screamAnimMode, 2);
    EXPECT_EQ(ch.screamBaseAnim, kLongAnim);
    // Until the player shows it nothing else runs.
    Scream_Update(nullptr, &ch);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_FLOAT_EQ(ch.screamTime, 0.0f);
    ch.anim.currentAnim = kLongAnim;
    Scream_Update(nullptr, &ch);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_FLOAT_EQ(ch.screamTime, 0.125f);
}

TEST_F(ScreamAnimTest, TheDefaultScreamTurnsWithAnim427WhenTheHeadingTurnsFast) {
    AddEntry(kDefaultAnim, 9);
    AddEntry(kScreamTurnAnim, 9);
    fixture->def.BuildAnimTable();
    Scream_Update(nullptr, &ch);
    EXPECT_EQ(ch.screamAnimMode, 1);
    EXPECT_EQ(ch.screamBaseAnim, kDefaultAnim);
    struct Case {
        const char* what;
        uint16_t target;
        int16_t anim;
    };
    // At 1/8 s a frame: more than 1024 angle units a frame is fast.
    const Case cases[] = {
        {"still", 0, kDefaultAnim},
        {"slow", 1024, kDefaultAnim},
        {"fast", 1025, kScreamTurnAnim},
        {"fast the other way", uint16_t(-2000), kScreamTurnAnim},
    };
    for (const Case& c : cases) {
        ch.heading = 0;
        ch.targetHeading = c.target;
        ch.anim.currentAnim = c.anim;
        Sfx_PlayRecord.calls = 0;
        Scream_Update(nullptr, &ch);
        EXPECT_EQ(ch.screamAnim, c.anim) << c.what;
        EXPECT_EQ(ch.screamBaseAnim, kDefaultAnim) << c.what;
        EXPECT_EQ(Sfx_PlayRecord.calls, 1) << c.what;
    }
    // A frame without time turns at no speed.
    GameFrameTime = 0.0f;
    ch.targetHeading = 0x4000;
    ch.anim.currentAnim = kDefaultAnim;
    Scream_Update(nullptr, &ch);
    EXPECT_EQ(ch.screamAnim, kDefaultAnim);
}

}  // namespace
