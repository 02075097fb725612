// Turning a character about, its line of sight through the physics world,
// the named paths its type keeps to, and the hearts it loses off its panel.
#include "game/interactions/CharInteractHelpers.h"

#include <gtest/gtest.h>

#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudHitSeams.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/CharLists.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionSeams.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One character with its type, reused by the tests, and a buffer for the message table that the
// flying hearts are posted to.
class CharSightTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        type.gameData = &data;
        ch = std::make_unique<GameObject>();
        ch->type = &type;
        ch->charFlags = kCharFlagInUse | kCharFlagActive;
        // Neither in a player slot nor under control, so hearts lost here touch no panel unless a
        // test sets both.
        ch->playerIndex = -1;
    }
    // Resets the modules whose globals the tests write. The character list, the collection,
    // GameObjects and WorldInfo_Current are pointed at a test's own locals, so those tests clear
    // them before they return.
    void TearDown() override {
        CharInteractHelpersResetForTests();
        CharTickSeamsResetForTests();
        HudHitSeamsResetForTests();
        GameMessagesResetForTests();
        GamePauseResetForTests();
        LevelBorrowResetForTests();
        WorldQueryResetForTests();
        PlayerSlotsResetForTests();
    }
    void ResetMessages() {
        // The message table is laid out in this buffer, so the module is reset before the buffer
        // is rewritten and is handed the new range afterwards.
        GameMessagesResetForTests();
        messages.assign(sizeof(GameMessage) * (kGameMessageSlots + 1) + 64, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(messages.data());
        uintptr_t end = cursor + messages.size();
        GameMessages_InitPerm(&cursor, &end);
    }
    // The flying hearts on the message table: their delays and scales.
    std::vector<std::pair<float, float>> FlyingHearts() const {
        // Collected in slot order, which the panel test relies on: it expects the heart at index i
        // to wait i gaps. A missing table gives an empty list.
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i) {
            const GameMessage& m = GameMessages_Table[i];
            if (m.active && m.kind == kCharFlyingHeartKind)
                out.push_back({m.delay, m.startScale});
        }
        return out;
    }

    CharTypeInfo type = {};
    CharTypeData data = {};
    std::unique_ptr<GameObject> ch;
    std::vector<unsigned char> messages;
};

TEST_F(CharSightTurnTest, TurningAboutTurnsTheHeadingsUnlessTheHeadingIsLocked) {
    struct Case {
        const char* what;
        bool locked;
        uint16_t heading, target;
        uint16_t drawn, headingAfter, targetAfter;
    };
    // Turning about adds 0x8000 in 16 bits, so 0xC000 wraps to 0x4000. A free character's target
    // follows its new heading: 0x1000 gives 0x9000, not the old target's 0xB000. Under the lock
    // only the drawn heading turns, while the heading takes over the target, 0x3000.
    const Case cases[] = {
        {"free", false, 0x1000, 0x3000, 0x9000, 0x9000, 0x9000},
        {"free, wrapping", false, 0xC000, 0xC000, 0x4000, 0x4000, 0x4000},
        {"locked: it keeps facing its kept heading", true, 0x1000, 0x3000, 0x9000, 0x3000, 0x3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch->modeFlags = c.locked ? kModeFlagHeadingLocked : 0u;
        ch->heading = c.heading;
        // A value that leads to none of the expected results: had heading2 been turned from its
        // own old angle it would read 0x9234, so it must be derived from the heading.
        ch->heading2 = 0x1234;
        ch->targetHeading = c.target;
        Char_TurnAround(ch.get());
        EXPECT_EQ(ch->heading2, c.drawn);
        EXPECT_EQ(ch->heading, c.headingAfter);
        EXPECT_EQ(ch->targetHeading, c.targetAfter);
    }
    Char_TurnAround(nullptr);
}

TEST_F(CharSightTurnTest, TurningAboutTurnsTheSegmentsAndResetsThePose) {
    // A segment's two angles turn differently. The first gets half a circle added, 0x9000 wrapping
    // to 0x1000; the second is taken from half a circle, 0x8000 - 0x0100 = 0x7F00, and 0x8000 -
    // 0x9000 wraps to 0xF000.
    ch->segmentCount = 2;
    ch->segmentAngles[0][0] = 0x1000;
    ch->segmentAngles[0][1] = 0x0100;
    ch->segmentAngles[1][0] = 0x9000;
    ch->segmentAngles[1][1] = 0x9000;
    ch->segmentAngles[2][0] = 0x2222;  // past the count: left alone
    // Bit 0x1 is neither of the two pose bits and has to survive: the turn clears those two, not
    // the whole word.
    ch->turnPoseBits = kCharTurnPoseBitA | kCharTurnPoseBitB | 0x1;
    ch->turnPoseBlend = 0.25f;
    ch->turnPoseAngles[0] = 5;
    ch->turnPoseAngles[2] = -7;
    Char_TurnAround(ch.get());
    EXPECT_EQ(ch->segmentAngles[0][0], 0x9000);
    EXPECT_EQ(ch->segmentAngles[0][1], 0x7F00);
    EXPECT_EQ(ch->segmentAngles[1][0], 0x1000);
    EXPECT_EQ(ch->segmentAngles[1][1], 0xF000);
    EXPECT_EQ(ch->segmentAngles[2][0], 0x2222);
    EXPECT_EQ(ch->turnPoseBits, 0x1u);
    EXPECT_FLOAT_EQ(ch->turnPoseBlend, 1.0f);
    EXPECT_EQ(ch->turnPoseAngles[0], 0);
    EXPECT_EQ(ch->turnPoseAngles[2], 0);
    // A count beyond the record's room turns the room's segments only.
    ch->segmentCount = 200;
    Char_TurnAround(ch.get());
    // This angle was still 0, so 0x8000 - 0 shows that the walk got as far as the last segment.
    // Going by the count of 200 itself would write beyond the array.
    EXPECT_EQ(ch->segmentAngles[kCharSegmentsMax - 1][1], 0x8000);
}

// A character at the origin with its box up to y = 2 looks from (0, 1, 0)
// at a point 4 along x; a wall stands at x = 2 or not, its body in the
// physics group the sight ignores or not.
TEST_F(CharSightTurnTest, TheLineOfSightIsBlockedByTheWorldButNotByItsOwnBody) {
    // Builds a body centred at (x, y, 0) from its half extents, without adding it to a world.
    const auto box = [](float x, float y, const PholmVec& half) {
        auto body = std::make_unique<RigidBody>(nullptr, new BoxGeom(half));
        QoMtx at;
        QoMtxSetIdentity(&at);
        at.m[3][0] = x;
        at.m[3][1] = y;
        body->SetMatrix(at);
        return body;
    };
    struct Case {
        const char* what;
        bool wall;
        float wallTop;  // the wall's top: a low wall leaves the eye line free
        QoVec point;
        int32_t sees;
    };
    // In the last row the sight line falls from height 1 at x = 0 to 0 at x = 4. It is at 0.525
    // over the wall's near face at x = 1.9 and at 0.475 over the far one at 2.1, so it enters
    // through the top of a wall 0.5 high.
    const Case cases[] = {
        {"nothing in the way", false, 0.0f, {4.0f, 1.0f, 0.0f}, 1},
        {"a wall in the way", true, 3.0f, {4.0f, 1.0f, 0.0f}, 0},
        {"a low wall below the eye line", true, 0.5f, {4.0f, 1.0f, 0.0f}, 1},
        {"a point on this side of the wall", true, 3.0f, {1.5f, 1.0f, 0.0f}, 1},
        {"the point on the floor behind a low wall", true, 0.5f, {4.0f, 0.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto own = box(0.0f, 1.0f, {0.4f, 1.0f, 0.4f, 0.0f});
        // The centre is at half the height and the half extent is the same, so the wall stands on
        // y = 0 and ends at wallTop. In the first row it has no height and is never added.
        auto wall = box(2.0f, c.wallTop * 0.5f, {0.1f, c.wallTop * 0.5f, 2.0f, 0.0f});
        // Declared after the two bodies, so it is destroyed before them and never outlives a body
        // it refers to.
        auto world = std::make_unique<PholmWorld>(8);
        ASSERT_TRUE(world->AddEntity(own.get()));
        if (c.wall) {
            ASSERT_TRUE(world->AddEntity(wall.get()));
        }
        World_SetPhysicsWorld(world.get());
        ch->entity = own.get();
        ch->pos = {0.0f, 0.0f, 0.0f};
        ch->boxMax = {0.4f, 2.0f, 0.4f};
        EXPECT_EQ(Char_CanSeePoint(ch.get(), &c.point), c.sees);
        // Without skipping its own body the eye, inside it, would see nothing.
        ch->entity = nullptr;
        EXPECT_EQ(Char_CanSeePoint(ch.get(), &c.point), 0);
        // The global has to let go of the world before this round's locals are destroyed.
        World_SetPhysicsWorld(nullptr);
    }
    const QoVec p = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Char_CanSeePoint(nullptr, &p), 0);
    EXPECT_EQ(Char_CanSeePoint(ch.get(), nullptr), 0);
}

TEST_F(CharSightTurnTest, ThePathsOfATypeComeFromTheWorldsNamedSplines) {
    // A named-spline table of 23 entries (the hover pair's last is dropped)
    // and a 24th request the table does not reach.
    static const QoVec kPoints[2] = {};
    static LevelPath paths[23];
    // Static because StartPoints_Table still points here when the test body returns.
    static StartPointEntry requests[24];
    const void* table[23] = {};
    for (int32_t i = 0; i < 23; ++i) {
        paths[i] = {nullptr, "path", 2, kPoints};
        requests[i] = {nullptr, "path", 0, -1, -1, -1};
        table[i] = i == 22 ? nullptr : &paths[i];
    }
    requests[23] = {};
    StartPoints_Table = requests;
    WorldInfo world;
    world.startPoints = table;
    struct Case {
        const char* what;
        uint32_t flags;  // type flag word 3
        float hover;
        const LevelPath* first;
        const LevelPath* second;
    };
    // 0x4000 asks for the hover pair, 21 and 22, but only with a hover height; without one the
    // type gets the common path, 20, like a type with neither flag. 0x2000 gives the pair 18 and
    // 19. With both flags and a hover height the hover pair wins. Slot 22 is null, so its second
    // path is null too.
    const Case cases[] = {
        {"a hovering path user", 0x4000, 0.5f, &paths[21], nullptr},
        {"a grounded 0x4000 type", 0x4000, 0.0f, &paths[20], nullptr},
        {"a floating path user", 0x2000, 0.0f, &paths[18], &paths[19]},
        {"both flags, hovering", 0x6000, 1.0f, &paths[21], nullptr},
        {"any other type", 0x8, 0.0f, &paths[20], nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.flagWords[2] = c.flags;
        data.hoverHeight = c.hover;
        // Both results start on a real but wrong path, so an expected null must have been written
        // by the call and can't be a leftover.
        const LevelPath* first = &paths[0];
        const LevelPath* second = &paths[0];
        Char_GetPathSplines(ch.get(), &world, &first, &second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    // An index past the table's requests, a world without a table, and no
    // character: nothing.
    Char_PathSplineIndices.other = 30;
    data.flagWords[2] = 0;
    const LevelPath* first = &paths[0];
    Char_GetPathSplines(ch.get(), &world, &first, nullptr);
    EXPECT_EQ(first, nullptr);
    // Back to the defaults first, so that the next null is due to the world without a table and
    // not to the index of 30.
    Char_PathSplineIndices = kCharPathSplineIndicesDefault;
    WorldInfo bare;
    first = &paths[0];
    Char_GetPathSplines(ch.get(), &bare, &first, nullptr);
    EXPECT_EQ(first, nullptr);
    first = &paths[0];
    Char_GetPathSplines(nullptr, &world, &first, nullptr);
    EXPECT_EQ(first, nullptr);
}

TEST_F(CharSightTurnTest, LostHeartsFlyOffThePanelsOfPlayersAndTheBoss) {
    struct Case {
        const char* what;
        bool controlled;
        int8_t slot;
        bool boss;
        int32_t rule;
        int32_t pausedBy;  // -1: not paused
        int32_t panelAnswer;
        int32_t drops;
        int32_t flying;
        QoVec panel;
        float scale;
    };
    const QoVec p1 = Hud_HeartPanelPosition(kHeartPanelPlayer1);
    const QoVec p2 = Hud_HeartPanelPosition(kHeartPanelPlayer2);
    const QoVec boss = Hud_HeartPanelPosition(kHeartPanelBoss);
    // Hearts leave a panel for a controlled character in slot 0 or 1 while the rule is on, and for
    // the boss whatever the rule. A pause by another player halves the scale; a pause by the
    // player itself does not. Where the panel answers 0 it has still been asked twice, so drops is
    // 2 though nothing flies.
    const Case cases[] = {
        {"player 1", true, 0, false, 1, -1, 2, 2, 2, p1, 1.0f},
        {"player 2, paused by player 1", true, 1, false, 1, 0, 2, 2, 2, p2, 0.5f},
        {"player 2, paused by itself", true, 1, false, 1, 1, 2, 2, 2, p2, 1.0f},
        {"a panel that lets no heart go", true, 0, false, 1, -1, 0, 2, 0, p1, 1.0f},
        {"players' panels switched off", true, 0, false, 0, -1, 2, 0, 0, {}, 0.0f},
        {"the boss ignores the switch", false, -1, true, 0, -1, 2, 2, 2, boss, 1.0f},
        {"slot 0 not under control", false, 0, false, 1, -1, 2, 0, 0, {}, 0.0f},
        {"slot 2", true, 2, false, 1, -1, 2, 0, 0, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hearts posted by the row before would still be active in the table and be counted again.
        ResetMessages();
        HudHitSeamsResetForTests();
        HudHitSeams_Record.heartDropAnswer = c.panelAnswer;
        Char_HeartPanelRule = c.rule;
        // The pausing player is set along with the flag, since the scale depends on who paused and
        // not only on the pause.
        Game_Paused = c.pausedBy >= 0;
        g_gamePause.pausingPlayer = c.pausedBy;
        ch->charFlags =
            kCharFlagInUse | kCharFlagActive | (c.controlled ? kCharFlagPlayerControlled : 0u);
        ch->playerIndex = c.slot;
        ch->bossFlag = c.boss;
        ch->health = 2;
        Char_LoseHearts(ch.get(), 3);
        EXPECT_EQ(ch->health, 0) << "two hearts go, the third is not there";
        EXPECT_EQ(HudHitSeams_Record.heartDrops, c.drops);
        const auto flying = FlyingHearts();
        ASSERT_EQ(int32_t(flying.size()), c.flying);
        for (size_t i = 0; i < flying.size(); ++i) {
            // The hearts leave one after another: the first at once, the second a gap later.
            EXPECT_NEAR(flying[i].first, kCharFlyingHeartGap * float(i), 1e-6f) << i;
            EXPECT_FLOAT_EQ(flying[i].second, c.scale);
        }
        // Rows without a drop never ask a panel, so there is no position or scale on record to
        // compare.
        if (c.drops) {
            EXPECT_FLOAT_EQ(HudHitSeams_Record.lastDropPosition.x, c.panel.x);
            EXPECT_FLOAT_EQ(HudHitSeams_Record.lastDropPosition.y, c.panel.y);
            EXPECT_FLOAT_EQ(HudHitSeams_Record.lastDropScale, c.scale);
        }
    }
}

TEST_F(CharSightTurnTest, AHeldProtectionNeitherProtectsNorSparesTheFlash) {
    struct Case {
        const char* what;
        float protect;
        uint8_t hold;
        int32_t invulnerable;
        float flicker;  // after losing a heart
    };
    // The hold bit suspends a running protection time. The flash bit matters only together with
    // it: then a lost heart starts a flicker of 2.5, while alone it leaves the character protected
    // and without a flicker.
    const Case cases[] = {
        {"protected", 1.0f, 0, 1, 0.0f},
        {"protection held", 1.0f, kCharProtectHoldOn, 0, 0.0f},
        {"held with the flash", 1.0f, kCharProtectHoldOn | kCharProtectHoldFlash, 0, 2.5f},
        {"the flash option alone", 1.0f, kCharProtectHoldFlash, 1, 0.0f},
        {"no protection time", 0.0f, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch->protectTime = c.protect;
        ch->protectHold = c.hold;
        ch->flickerTime = 0.0f;
        EXPECT_EQ(Char_IsInvulnerable(ch.get()), c.invulnerable);
        EXPECT_EQ(Char_IsInvulnerableEx(ch.get()), c.invulnerable);
        ch->health = 3;
        // The heart goes in each row, the protected ones included: losing hearts does not itself
        // ask whether the character is invulnerable.
        Char_LoseHearts(ch.get(), 1);
        EXPECT_EQ(ch->health, 2);
        EXPECT_FLOAT_EQ(ch->flickerTime, c.flicker);
    }
    // The party's ability protects whatever the hold.
    ch->protectHold = kCharProtectHoldOn;
    // The protection time is still 0 from the last row and the hold is on, so only the mask can
    // give the 1.
    CharTickSeams_Record.abilityMask = kCharInvulnerableAbility;
    EXPECT_EQ(Char_IsInvulnerable(ch.get()), 1);
    // A character without hearts to lose keeps them.
    ch->charFlags |= kCharFlagNoHearts;
    ch->health = 3;
    Char_LoseHearts(ch.get(), 2);
    EXPECT_EQ(ch->health, 3);
}

TEST_F(CharSightTurnTest, ATypeIsUsableUnlessItHasItsHatOrIsLocked) {
    CharTypeInfo types[3] = {};
    CharTypeData datas[3] = {};
    for (int32_t i = 0; i < 3; ++i)
        types[i].gameData = &datas[i];
    datas[1].abilities = kCharTypeAlreadyGotHat;
    CharList_Set(types, 3);
    // Type 2 has no collection entry: locked.
    CollectionEntry entries[2] = {{0, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                  {1, 0, 255, 0, 0, 0, "", 0.0f, 0.0f}};
    Collection_SetEntriesForTests(entries, 2);
    // Type 0 is free, 1 has its hat and 2 has no entry in the collection. 3 and -1 lie outside the
    // list of three and count as not usable instead of being looked up.
    const struct {
        int32_t type;
        int32_t usable;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CharType_IsUsable(c.type), c.usable) << c.type;
    // Both tables are locals of this test, so the globals are detached before it returns.
    CollectionResetForTests();
    CharList_Set(nullptr, 0);
}

TEST_F(CharSightTurnTest, ThePartyOrderIsRebuiltWithItsMode) {
    BusStopCount = 3;
    auto stale = std::make_unique<GameObject>();
    // Slot 5 lies beyond the count of 3, so the reset has to clear the whole list and not just the
    // counted part.
    BusStopList[5] = stale.get();
    PartyOrder_Reset(2);
    EXPECT_EQ(PartyOrder_Mode, 2);
    EXPECT_EQ(BusStopCount, 0) << "no characters: an empty party";
    EXPECT_EQ(BusStopList[5], nullptr);
}

TEST_F(CharSightTurnTest, ADisplayRecordStartsWithoutIdsInWhite) {
    DisplayRecord r;
    // Filled with a pattern first, so that a field the init leaves out shows up as 0x5A bytes and
    // can't pass for a zero.
    std::memset(&r, 0x5A, sizeof r);
    DisplayRecord_Init(&r);
    for (int32_t id : r.ids)
        EXPECT_EQ(id, -1);
    EXPECT_EQ(r.colour[0], 128);
    EXPECT_EQ(r.colour[1], 255);
    EXPECT_EQ(r.colour[3], 255);
    EXPECT_FLOAT_EQ(r.value, 0.0f);
    DisplayRecord_Init(nullptr);
}

TEST_F(CharSightTurnTest, PlayersTakeUnlockedTypesTheyDoNotHaveYet) {
    CharTypeInfo types[5] = {};
    types[3].kindFlags = kCharTypeKindVehicle;
    CharList_Set(types, 5);
    // Type 2 has no collection entry: locked.
    CollectionEntry entries[4] = {{0, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                  {1, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                  {3, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                  {4, 0, 255, 0, 0, 0, "", 0.0f, 0.0f}};
    Collection_SetEntriesForTests(entries, 4);
    LevelData level = {};
    WorldInfo world = {};
    world.level = &level;
    // The level's flags are reached through the current world, so each row can change them in the
    // local record.
    WorldInfo_Current = &world;
    const struct {
        const char* what;
        int16_t offered[2];
        int32_t held[2];
        uint32_t levelFlags;
        int32_t force;
        int32_t* word;  // a word that holds the list while set
        int32_t expect[2];
    } cases[] = {
        {"new types taken", {0, 1}, {4, 4}, kLevelFlagPlay, 0, nullptr, {0, 1}},
        {"-1 keeps", {-1, 1}, {4, 4}, kLevelFlagPlay, 0, nullptr, {4, 1}},
        {"locked keeps", {2, 1}, {4, 4}, kLevelFlagPlay, 0, nullptr, {4, 1}},
        {"vehicle keeps", {3, 1}, {4, 4}, kLevelFlagPlay, 0, nullptr, {4, 1}},
        {"held by the other", {1, 0}, {4, 1}, kLevelFlagPlay, 0, nullptr, {4, 0}},
        {"no playable level", {0, 1}, {4, 4}, 0, 0, nullptr, {4, 4}},
        {"a kept level", {0, 1}, {4, 4}, kLevelFlagPlay | 0x20, 0, nullptr, {4, 4}},
        {"forced", {0, 1}, {4, 4}, 0x20, 1, nullptr, {0, 1}},
        {"list lock", {0, 1}, {4, 4}, kLevelFlagPlay, 1, &Game_ListLock, {4, 4}},
        {"vehicle area", {0, 1}, {4, 4}, kLevelFlagPlay, 1, &Cheats_VehicleArea, {4, 4}},
        {"cutscene exit",
         {0, 1},
         {4, 4},
         kLevelFlagPlay,
         1,
         &StartPlaces_Words.cutsceneExit,
         {4, 4}},
    };
    for (const auto& c : cases) {
        // Starts each row from a fresh list, since the row before may have handed out types.
        PlayerList_Init();
        for (int32_t i = 0; i < 2; ++i)
            PlayerList.records[i].curType = c.held[i];
        level.flags = c.levelFlags;
        if (c.word)
            *c.word = 1;
        PlayerList_AddUnlockedTypes(&PlayerList, c.offered, c.force);
        // Cleared at once, as a word left set would hold the list for the rows after it.
        if (c.word)
            *c.word = 0;
        EXPECT_EQ(PlayerList.records[0].curType, c.expect[0]) << c.what;
        EXPECT_EQ(PlayerList.records[1].curType, c.expect[1]) << c.what;
    }
    PlayerList_AddUnlockedTypes(nullptr, cases[0].offered, 1);
    WorldInfo_Current = nullptr;
    CollectionResetForTests();
    CharList_Set(nullptr, 0);
}

TEST_F(CharSightTurnTest, TheWheelieHintWaitsForAMarkedCharacter) {
    // More characters than the 32 that are looked at, so a mark at index 33 must go unseen while
    // the one at 5 counts.
    std::vector<GameObject> chars(40);
    GameObjects = chars.data();
    NumGameObjects = 40;
    HintRecord hint = {};
    EXPECT_EQ(Players_AnyWheelieMarked(&hint), 0) << "nobody marked";
    chars[33].charFlags3 = 0x4;
    EXPECT_EQ(Players_AnyWheelieMarked(&hint), 0) << "past the 32 slots";
    chars[5].charFlags3 = 0x4;
    EXPECT_EQ(Players_AnyWheelieMarked(&hint), 1);
    // A hint that is already pending must not be asked for again, though the marked character is
    // still there.
    hint.pending = 1;
    EXPECT_EQ(Players_AnyWheelieMarked(&hint), 0) << "already asked for";
    EXPECT_EQ(Players_AnyWheelieMarked(nullptr), 0);
    // The vector is a local, so the global list and its count are cleared together before it is
    // destroyed.
    GameObjects = nullptr;
    NumGameObjects = 0;
}

}  // namespace
