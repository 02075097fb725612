// The security doors and the dig spots run by their characters: a door that
// lets a character with access in and opens for good, one that refuses, the
// progress of an opened door and its restart; a spot dug stroke by stroke
// until it is finished, the tapping rate and the spot's progress.
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/hud/HintSystem.h"
#include "game/levels/leveldata.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int32_t HatchwayDigTest_noId(const char*) { return -1; }

constexpr float kHatchwayDigTestDt = 0.1f;

class HatchwayDigTest : public CharAnimFixture {
protected:
    HatchwayDigTest() : CharAnimFixture("door and dig tests", HatchwayDigTest_noId) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kAnimBuild, 30);     // the door's try animation, 1 s
        AddEntry(kAnimSpadeDig, 30);  // a stroke, 1 s
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        CharContextIdsResetForTests();
        CharContextId_Security = 89;
        CharContextId_DigIt = 97;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
        DigSpotsResetForTests();
        static const GizmoTypeEntry kList[] = {
            {GizSecurityDoor_Describe, nullptr}, {GizDig_Describe, nullptr}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        doors = GizmoSecurityDoor_GetManager(&world);
        digs = GizmoDig_GetManager(&world);
        ASSERT_NE(doors, nullptr);
        ASSERT_NE(digs, nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kHatchwayDigTestDt;
        // One door type: no hatches or leaves (their lengths are 1), no
        // guard, tried with the build animation.
        std::memset(static_cast<void*>(&doorType), 0, sizeof doorType);
        std::strcpy(doorType.name, "hatch");
        doorType.frameModel = doorType.leftHatchModel = doorType.rightHatchModel = -1;
        doorType.leftDoorModel = doorType.rightDoorModel = -1;
        doorType.keyModel = doorType.failAction = -1;
        doorType.action = int16_t(kAnimBuild);
        doorType.flags = kSecurityDoorNoGuard;
        doorType.playerOffset = -0.25f;
        doorType.hatchLength = doorType.hatchSpeed = doorType.doorLength = doorType.doorSpeed = 1;
        doorType.openSoundId = doorType.closeSoundId = -1;
        SecurityDoorTypes_Array = &doorType;
        SecurityDoorTypes_ArrayCount = 1;
        data = CharTypeData{};
        type = CharTypeInfo{};
        type.gameData = &data;
        wren = GameObject{};
        wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        wren.ctx.contextId = -1;
        wren.type = &type;
        wren.typeIndex = 0;
        wren.model = &model;
        wren.radius = 0.3f;
        wren.height = 1.0f;
        wren.onGround = 1;
        wren.anim.currentAnim = -1;
        wren.input = &pad;
    }
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
        DigSpotsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharAnimFixture::TearDown();
    }

    GizmoSecurityDoor* AddDoor(QoVec at = {}) {
        auto* d = GizmoSecurityDoor_From(doors->AddGizmo(&world, &at, 0, 0));
        if (d)
            d->Init(&world);
        return d;
    }
    // One frame: the managers' passes round the character's step.
    void DoorFrame(uint32_t pressed) {
        pad.pressed = pressed;
        doors->Update(&world, kHatchwayDigTestDt);
        SecurityDoor_UpdateCharacter(&world, &wren);
        doors->PostUpdate(&world, kHatchwayDigTestDt);
    }
    void DigFrame(uint32_t pressed, uint32_t held) {
        pad.pressed = pressed;
        pad.held = held;
        wren.interactFrameTarget = nullptr;
        digs->Update(&world, kHatchwayDigTestDt);
        Dig_UpdateCharacter(&wren);
        digs->PostUpdate(&world, kHatchwayDigTestDt);
    }
    std::vector<int> Outputs(GizmoBase* g) {
        return {g->GetOutput(0, 0), g->GetOutput(1, 0), g->GetOutput(2, 0)};
    }

    WorldInfo world{};
    LevelData level{};
    GizmoSecurityDoorManager* doors = nullptr;
    GizmoDigManager* digs = nullptr;
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    SecurityDoorType doorType;
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    GameObject wren{};
};

}  // namespace

TEST_F(HatchwayDigTest, ACharacterWithAccessIsLetInAndTheDoorStaysOpen) {
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetOutputName(1), "Failed Entry");
    data.securityAccess = 0x1;  // type 0
    wren.pos = d->standPoint;
    // Near, without the button: the hatch opens and nothing else happens.
    DoorFrame(0);
    EXPECT_EQ(d->state, kSecurityDoorHatchOpening);
    DoorFrame(0);
    EXPECT_EQ(d->state, kSecurityDoorHatchOpen);
    // The button: granted at once (the hatch length is 1), Wren stands in
    // the state while the leaves open, and Finished lets her go.
    DoorFrame(kPadInputCarry);
    EXPECT_EQ(wren.ctx.contextId, CharContextId_Security);
    EXPECT_EQ(wren.ctx.ctxObject, d);
    EXPECT_EQ(Outputs(d), (std::vector<int>{0, 0, 1}));
    for (int32_t i = 0; i < 10 && d->state != kSecurityDoorFinished; ++i)
        DoorFrame(0);
    EXPECT_EQ(d->state, kSecurityDoorFinished);
    DoorFrame(0);
    EXPECT_EQ(Outputs(d), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(wren.ctx.contextId, -1);
    EXPECT_EQ(d->user, nullptr);
    // An opened door is no longer a door to try.
    float distance = 0.0f;
    EXPECT_EQ(SecurityDoors_FindNearest(&world, &wren.pos, &wren, &distance, -1, -1), nullptr);
    EXPECT_FLOAT_EQ(distance, 1.0e9f);
    EXPECT_EQ(SecurityDoors_FindNearest(&world, &wren.pos, nullptr, &distance, -1, -1), d);
}

TEST_F(HatchwayDigTest, WithoutAccessTheDoorStaysShutAndAwayTheHatchCloses) {
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    wren.pos = d->standPoint;
    for (int32_t i = 0; i < 5; ++i)
        DoorFrame(kPadInputCarry);
    EXPECT_FALSE(d->doorFlags & kSecurityDoorOpened);
    EXPECT_EQ(Outputs(d), (std::vector<int>{0, 0, 0}));
    // Gone (and let go), the hatch closes again.
    wren.pos = {10.0f, 0.0f, 10.0f};
    wren.ctx.contextId = -1;
    d->user = nullptr;
    for (int32_t i = 0; i < 5; ++i)
        DoorFrame(0);
    EXPECT_EQ(d->state, kSecurityDoorClosed);
    // The same with the bypass ability opens it.
    data.abilities |= 0x2000000u;
    wren.pos = d->standPoint;
    for (int32_t i = 0; i < 4; ++i)
        DoorFrame(i == 2 ? kPadInputCarry : 0u);
    EXPECT_TRUE(d->doorFlags & kSecurityDoorOpened);
}

TEST_F(HatchwayDigTest, AHatOfATypeWithAccessOpensTheDoorAndAnswersTheDisguiseQuery) {
    // Two types so that the bit of type 1 is not the look-up's fall-back 0.
    SecurityDoorType types[2] = {doorType, doorType};
    std::strcpy(types[1].name, "Vorrath");
    SecurityDoorTypes_Array = types;
    SecurityDoorTypes_ArrayCount = 2;
    const char* names[2] = {types[0].name, types[1].name};
    SecurityDoorTypes_Names = names;
    SecurityDoorTypes_Count = 2;
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    d->doorType = 1;
    CharTypeData costume{};
    struct Case {
        uint16_t hatMask;  // 0: no hat
        const char* name;
        bool access;
        bool disguise;
    } const cases[] = {
        {0, "Vorrath", false, false},     {0x1, "Vorrath", false, false},
        {0x2, "Vorrath", true, true},     {0x2, "vorrath", true, true},
        {0x2, "NoSuchType", true, false}, {0x3, "hatch", true, true},
        {0xFFFF, nullptr, true, false},
    };
    for (const Case& c : cases) {
        costume.securityAccess = c.hatMask;
        wren.hat = c.hatMask ? &costume : nullptr;
        EXPECT_EQ(d->HasAccess(&wren), c.access ? 1 : 0) << c.hatMask;
        EXPECT_EQ(SecurityDoor_DisguiseOpens(&wren, c.name), c.disguise)
            << c.hatMask << " " << (c.name ? c.name : "null");
    }
    EXPECT_FALSE(SecurityDoor_DisguiseOpens(nullptr, "Vorrath"));
    // Her own mask still counts without a hat.
    wren.hat = nullptr;
    data.securityAccess = 0x2;
    EXPECT_EQ(d->HasAccess(&wren), 1);
}

TEST_F(HatchwayDigTest, AnOpenedDoorComesBackFinishedAndARestartClosesIt) {
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    d->doorFlags |= kSecurityDoorOpened;
    auto* saved = static_cast<GizmoProgress*>(doors->CreateProgress(&world));
    ASSERT_NE(saved, nullptr);
    doors->StoreProgress(&world, saved);
    d->Init(&world);
    EXPECT_EQ(Outputs(d), (std::vector<int>{0, 0, 0}));
    doors->RestoreProgress(&world, saved);
    EXPECT_EQ(d->state, kSecurityDoorFinished);
    EXPECT_EQ(Outputs(d), (std::vector<int>{1, 0, 1}));
    d->SetActive(0);
    d->SetActive(1);
    EXPECT_EQ(d->state, kSecurityDoorClosed);
    EXPECT_EQ(Outputs(d), (std::vector<int>{0, 0, 0}));
    delete saved;
}

TEST_F(HatchwayDigTest, HoldingTheButtonDigsTheSpotStrokeByStroke) {
    data.flagWords[3] |= 0x4;  // digs without a tool
    const QoVec at = {0.0f, 0.0f, 0.0f};
    GizmoDig* s = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(s, nullptr);
    s->Init(&world);
    EXPECT_EQ(Digs_FindByName(&world, s->name), s);
    EXPECT_EQ(Digs_TotalCoins(&world), 1000);
    wren.pos = {0.2f, 0.0f, 0.0f};
    DigFrame(kPadInputCarry, kPadInputCarry);
    ASSERT_EQ(wren.ctx.contextId, CharContextId_DigIt);
    EXPECT_EQ(wren.ctx.ctxAnim, kAnimSpadeDig);
    // Held, a stroke takes its animation's second: three strokes in about
    // thirty frames, then the spot is finished and Wren stands up.
    int32_t frames = 0;
    for (; frames < 60 && wren.ctx.contextId == CharContextId_DigIt; ++frames)
        DigFrame(0, kPadInputCarry);
    EXPECT_EQ(s->done, 3);
    EXPECT_TRUE(s->IsDone());
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(wren.ctx.contextId, -1);
    // A finished spot offers itself no more.
    EXPECT_EQ(digs->FindNearest(&wren, 1, 2), nullptr);
    EXPECT_EQ(digs->FindNearest(&wren, 2, 2), s);
    EXPECT_EQ(digs->FindNearest(&wren, 2, 1), nullptr);  // not a mechanic spot
}

TEST_F(HatchwayDigTest, TappingRaisesTheRateAndTheProgressKeepsTheStrokes) {
    // Tapping: each frame without the button the bonus follows the falling
    // accumulator; held, it drops slowly.
    wren.charFlags &= ~kCharFlagPlayerControlled;
    EXPECT_FLOAT_EQ(Dig_Rate(&wren), 1.0f);
    Dig_TapAccumulator = 2.0f;
    Dig_Bonus = 1.6f;
    EXPECT_FLOAT_EQ(Dig_Rate(&wren), 2.6f);

    const QoVec at = {};
    GizmoDig* s = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(s, nullptr);
    s->Init(&world);
    s->done = 2;
    s->stateFlags |= kDigCoinsGiven;
    auto* saved = static_cast<GizmoProgress*>(digs->CreateProgress(&world));
    ASSERT_NE(saved, nullptr);
    digs->StoreProgress(&world, saved);
    s->Init(&world);
    EXPECT_EQ(s->done, 0);
    digs->RestoreProgress(&world, saved);
    EXPECT_EQ(s->done, 2);
    EXPECT_FLOAT_EQ(s->progress, 2.0f);
    EXPECT_TRUE(s->stateFlags & kDigCoinsGiven);
    // A restart buries it again; the coins come again only with option 0x1.
    s->SetActive(0);
    s->SetActive(1);
    EXPECT_EQ(s->done, 0);
    EXPECT_TRUE(s->stateFlags & kDigCoinsGiven);
    s->options |= kDigCoinsAgain;
    s->SetActive(0);
    s->SetActive(1);
    EXPECT_FALSE(s->stateFlags & kDigCoinsGiven);
    delete saved;
}

// Dust over an unfinished spot while player 1 plays: about 25 puffs a second
// of the normal set (twelve of sixteen the dust id, else one of the four
// others) on the ground 0.05 m up at the centre of a spot placed by a
// matrix; the mechanic set and its fixed effect for a mechanic spot; nothing
// for ids of -1, a finished spot or without a player.
TEST_F(HatchwayDigTest, DustRisesFromAnUnfinishedSpotOnTheGround) {
    FakeWorld ground;
    ground.floors.push_back({-50, 50, -50, 50, -0.25f, 0});
    const QoVec at = {1.0f, 0.0f, 2.0f};
    GizmoDig* s = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(s, nullptr);
    s->Init(&world);
    s->options |= kDigPlacedByMatrix;
    s->centre = at;
    g_particlesLastEmit = {};
    s->EmitDust(1.0f);
    EXPECT_EQ(g_particlesLastEmit.calls, 0) << "ids of -1";
    Dig_DustIds.dust = 20;
    Dig_DustIds.variantDust = 30;
    for (int32_t i = 0; i < 4; ++i)
        Dig_DustIds.others[i] = 21 + i;
    Dig_DustIds.mechanic = 40;
    Dig_DustIds.mechanicFixed = 41;
    s->EmitDust(1.0f);
    EXPECT_GT(g_particlesLastEmit.calls, 10);
    EXPECT_GE(g_particlesLastEmit.type, 20);
    EXPECT_LE(g_particlesLastEmit.type, 24);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.x, 1.0f);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.y, -0.2f);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.z, 2.0f);
    // A mechanic spot: the fixed effect of 30 with each puff.
    s->kind = 1;
    g_particlesLastEmit = {};
    s->EmitDust(1.0f);
    EXPECT_GT(g_particlesLastEmit.calls, 0);
    EXPECT_EQ(g_particlesLastEmit.type, 41);
    EXPECT_EQ(g_particlesLastEmit.count, 30);
    // Through the manager: only with a player, only while unfinished.
    s->kind = 0;
    g_particlesLastEmit = {};
    digs->PostUpdate(&world, 1.0f);
    EXPECT_EQ(g_particlesLastEmit.calls, 0) << "no player 1";
    PlayerCharacters[0] = &wren;
    digs->PostUpdate(&world, 1.0f);
    EXPECT_GT(g_particlesLastEmit.calls, 0);
    g_particlesLastEmit = {};
    s->stateFlags |= kDigFinished;
    s->done = s->required;
    digs->PostUpdate(&world, 1.0f);
    EXPECT_EQ(g_particlesLastEmit.calls, 0) << "finished";
    PlayerCharacters[0] = nullptr;
}

// A buried spot is in reach of a character whose collision box reaches down
// to it, whatever the height of its position (the middle of the box for a
// running character); without a box the height counts up from the position.
TEST_F(HatchwayDigTest, ABuriedSpotIsInReachOfTheCharactersBox) {
    const QoVec at = {0.0f, 0.0f, 0.0f};
    GizmoDig* s = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(s, nullptr);
    s->Init(&world);
    s->centre = {0.0f, -0.25f, 0.0f};
    s->radius = 0.5f;
    wren.pos = {0.2f, 0.5f, 0.0f};
    struct Case {
        float boxLow, boxHigh;
        bool found;
    } const cases[] = {{0.0f, 1.0f, true}, {0.3f, 1.3f, false}, {0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        wren.boxMin = {0.0f, c.boxLow, -0.2f};
        wren.boxMax = {0.4f, c.boxHigh, 0.2f};
        EXPECT_EQ(digs->FindNearest(&wren, 1, 2) == s, c.found) << c.boxLow << " " << c.boxHigh;
    }
}

// The guard of a door: the last level character of the door's security type
// when none has the open animations (characters of other types are passed
// by); a door that needs its guard's answer is of no use while the guard's
// model lacks "access_yes". Without a guard the door keeps none.
TEST_F(HatchwayDigTest, TheGuardIsALevelCharacterOfTheDoorsType) {
    CharTypeData guardData{}, otherData{};
    guardData.securityType = 0;
    otherData.securityType = 3;
    CharTypeInfo guardType{}, otherType{};
    guardType.gameData = &guardData;
    otherType.gameData = &otherData;
    GameObject first{}, other{}, last{};
    for (GameObject* g : {&first, &other, &last}) {
        g->charFlags = kCharFlagInUse | kCharFlagActive;
        g->model = &model;
    }
    first.type = &guardType;
    other.type = &otherType;
    last.type = &guardType;
    WorldCharEntry list[3] = {{&first}, {&other}, {&last}};
    world.charList = list;
    world.charListCount = 3;
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->guardType, 2);
    EXPECT_EQ(d->guardModel, &model);
    EXPECT_FALSE(d->doorFlags & kSecurityDoorGuardOpenAnims);
    int32_t answer = 0, anim = 0;
    EXPECT_FALSE(d->PickAnims(&wren, 1, &answer, &anim)) << "no access_yes";
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(d->PickAnims(&wren, 0, &answer, &anim)) << "no answer needed";
    // Another type: no guard.
    d->doorType = 1;
    d->Init(&world);
    EXPECT_EQ(d->guardType, -1);
    EXPECT_EQ(d->guardModel, nullptr);
    EXPECT_EQ(d->guardPlayer.instance, nullptr);
    world.charList = nullptr;
    world.charListCount = 0;
}

// A spot placed by a matrix: its centres at the matrix's translation and
// option 0x8 (its dust then rises at the centre); MoveTo does the same at a
// point. An instance of a template spot takes the template's stored centre
// moved to its own place. The previews draw nothing without their models.
TEST_F(HatchwayDigTest, SpotsPlacedByAMatrixOrAsInstancesMoveTheirCentres) {
    const QoVec at = {0.0f, 0.0f, 0.0f};
    GizmoDig* s = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    GizmoDig* copy = GizmoDig_From(digs->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(copy, nullptr);
    s->Init(&world);
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec to = {3.0f, 1.0f, -2.0f};
    QoMtxSetTrans(&m, &to);
    s->SetMatrix(&m);
    EXPECT_FLOAT_EQ(s->centre.x, 3.0f);
    EXPECT_FLOAT_EQ(s->endCentre.z, -2.0f);
    EXPECT_FLOAT_EQ(s->storedCentre.y, 1.0f);
    EXPECT_TRUE(s->options & kDigPlacedByMatrix);
    const QoVec point = {-1.0f, 0.0f, 4.0f};
    s->MoveTo(&point);
    EXPECT_FLOAT_EQ(s->centre.x, -1.0f);
    EXPECT_FLOAT_EQ(s->centre.z, 4.0f);
    // The instance: the template's stored centre 1 m east of its position,
    // turned a quarter with the instance at (10, 0, 10).
    s->position = {0.0f, 0.0f, 0.0f};
    s->storedCentre = {1.0f, 0.0f, 0.0f};
    copy->templateGizmo = s;
    copy->position = {10.0f, 0.0f, 10.0f};
    copy->angleY = 0x4000;
    copy->UpdatePlacement();
    QoMtx turn;
    QoMtxSetIdentity(&turn);
    QoMtxRotateY(&turn, 0x4000);
    EXPECT_NEAR(copy->storedCentre.x, 10.0f + turn.m[0][0], 1e-4f);
    EXPECT_NEAR(copy->storedCentre.z, 10.0f + turn.m[0][2], 1e-4f);
    s->UpdatePlacement();  // no template: nothing moves
    EXPECT_FLOAT_EQ(s->storedCentre.x, 1.0f);
    EXPECT_EQ(digs->PlaceGizmo(nullptr, &point, 0, 0, 0, 1.0f, -1, 0, 0.0f), 0);
    GizmoSecurityDoor* d = AddDoor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(doors->PlaceGizmo(d, &point, 0, 0, 0, 1.0f, -1, 0, 0.0f), 0) << "no frame object";
    EXPECT_EQ(doors->PlaceGizmo(nullptr, &point, 0, 0, 0, 1.0f, -1, 0, 0.0f), 0);
}
