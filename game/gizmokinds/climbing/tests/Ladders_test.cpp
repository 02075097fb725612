// The ladder kind: the type table, the stacking of pieces, the section and
// its old versions, the builder parameters, the build-it pieces (odd rung
// counts too), the search, the grow-in, the light slots, and climbing: the
// grab, the stick's sectors, the push of a player facing away, climbers
// moving apart, the exits and the let-go lock.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/tests/dynamic_light_scene.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/characters/CharActionHandlers.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/climbing/tests/climbing_fixture.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kLaddersTestStand = 0.3f + 0.065f;

class LaddersTest : public ClimbingTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ClimbingTest::SetUp());
        for (int16_t id : {int16_t(kClimbTestIdle), int16_t(kClimbTestUp), int16_t(kClimbTestDown)})
            AddEntry(id, 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        Chars_RepelRecord = RepelRecord{};
    }
    // A character in front of the ladder at the feet height, facing it.
    GameObject* InFront(int32_t i, float feetY, uint16_t heading = 0) {
        GameObject* c = Char(i);
        c->pos = {0.0f, feetY, -kLaddersTestStand};
        c->centre = {0.0f, feetY + 0.6f, -kLaddersTestStand};
        c->heading = heading;
        return c;
    }
    void Frame(GameObject* c, uint32_t pressed = 0) {
        c->input->pressed = pressed;
        Ladder_UpdateCharacter(&world, c, c->input);
    }
    // On the ladder with the cooldown run out.
    void OnLadder(GameObject* c, GizmoLadder* l) {
        c->ctx.contextId = kClimbTestLadderState;
        c->ctx.ctxObject = l;
        c->ctx.ctxCountdown = 0.0f;
        c->onGround = 0;
    }
};

TEST_F(LaddersTest, TypesAreFoundByNameInAnyCase) {
    EXPECT_EQ(LadderTypes_Count(), 1);
    EXPECT_EQ(LadderTypes_Find("DEFAULT"), &LadderTypes_Default[0]);
    EXPECT_STREQ(LadderTypes_Find("default")->pieces[5], "ladder8");
    EXPECT_EQ(LadderTypes_Find("rope"), nullptr);
    LadderTypes_Register(nullptr);
    EXPECT_EQ(LadderTypes_Find("default"), nullptr);
    EXPECT_EQ(LadderTypes_Count(), 0);
}

TEST_F(LaddersTest, PiecesStackGreedilyBetweenTheBottomAndTheTop) {
    struct Case {
        int32_t rungs;
        std::vector<std::pair<int, int>> stack;  // piece, rungs below
    };
    const Case cases[] = {
        {6, {{0, 0}, {1, 3}}},
        {7, {{0, 0}, {2, 3}, {1, 4}}},
        {21, {{0, 0}, {5, 3}, {4, 11}, {3, 15}, {2, 17}, {1, 18}}},
        {4, {{0, 0}, {1, 3}}},  // below the least: bottom and top only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rungs);
        LadderStackEntry out[kLadderMaxStack];
        const int32_t n = Ladder_Stack(c.rungs, out, kLadderMaxStack);
        ASSERT_EQ(n, int32_t(c.stack.size()));
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].piece, c.stack[size_t(i)].first) << i;
            EXPECT_EQ(out[i].rungsBelow, c.stack[size_t(i)].second) << i;
        }
    }
}

TEST_F(LaddersTest, TheSectionReadsOldVersionsAndWritesTheNewest) {
    // Version 1: the name, the type, the position, yaw and rungs; flags 1
    // and no common part after it.
    const auto v1 = GizSectionBytes_Write([] {
        char name[16] = "old ladder";
        char type[16] = "default";
        GizWrite_Bytes(name, 16);
        GizWrite_Bytes(type, 16);
        const QoVec at = {1.0f, 2.0f, 3.0f};
        GizWrite_Vec3(&at);
        GizWrite_UShort(0x4000);
        GizWrite_UChar(12);
    });
    GizmoLadder* old = AddLadder({}, 6);
    old->ladderFlags = 0;
    EXPECT_EQ(GizSectionBytes_Read(v1, [&] { return old->LoadData(&world, 1); }), 0);
    EXPECT_STREQ(old->name, "old ladder");
    EXPECT_STREQ(old->typeName, "default");
    EXPECT_FLOAT_EQ(old->position.y, 2.0f);
    EXPECT_EQ(old->rungs, 12);
    EXPECT_EQ(old->ladderFlags, kLadderDrawn);
    EXPECT_FLOAT_EQ(old->height, 12 * 0.0762f);
    // Written at version 5 and read back: the common part follows (1).
    GizmoLadder* l = AddLadder({}, 30, 0x1000);
    l->ladderFlags = 0;
    const auto v5 = GizSectionBytes_Write([&] { EXPECT_EQ(l->SaveData(nullptr), 1); });
    EXPECT_EQ(v5.size(), 16u + 2u + 1u + 1u);
    GizmoLadder* back = AddLadder({}, 6);
    EXPECT_EQ(GizSectionBytes_Read(v5, [&] { return back->LoadData(&world, 5); }), 1);
    EXPECT_EQ(back->rungs, 30);
    EXPECT_EQ(back->angleY, 0x1000);
    EXPECT_EQ(back->ladderFlags, 0);
    // A record cut short fails.
    auto cut = v5;
    cut.resize(17);
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return back->LoadData(&world, 5); }), 0);
    EXPECT_EQ(ladders->GetSectionVersion(), 5);
}

TEST_F(LaddersTest, HeightStepsStayWithinSixToFiftyButASetValueIsKept) {
    GizmoLadder* l = AddLadder({}, 6);
    EXPECT_EQ(l->StepParam(0, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(l->rungs, 6);
    EXPECT_EQ(l->StepParam(0, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(l->rungs, 7);
    l->rungs = 50;
    EXPECT_EQ(l->StepParam(0, 0, 1, 0, 0, 0), 0);
    const float up[2] = {0.0f, 1.0f}, down[2] = {0.0f, -1.0f};
    EXPECT_EQ(l->AdjustParamAnalog(const_cast<float*>(up)), 0);
    EXPECT_EQ(l->AdjustParamAnalog(const_cast<float*>(down)), 1);
    EXPECT_EQ(l->rungs, 49);
    EXPECT_EQ(l->AdjustParamAnalog(nullptr), 0);
    l->SetParamValue(0, 3.9f);
    EXPECT_EQ(l->rungs, 3);  // truncated, not clamped
    EXPECT_FLOAT_EQ(l->GetParamValue(0), 3.0f);
    EXPECT_STREQ(l->GetParamName(0), "Height");
    EXPECT_STREQ(l->GetParamName(1), "Bottom");
    EXPECT_STREQ(l->GetParamName(2), "");
    QoVec h = {};
    EXPECT_EQ(l->GetParamHandle(0, &h), 1);
    EXPECT_FLOAT_EQ(h.y, 3 * 0.0762f);
    EXPECT_EQ(l->GetParamHandle(1, &h), 0);
    EXPECT_FLOAT_EQ(h.y, 0.0f);
}

TEST_F(LaddersTest, BuildItPiecesAreOnePerMiddleRungAndScatterTheSameWayEveryTime) {
    struct Case {
        uint8_t rungs;
        int32_t count;
    };
    // Below six rungs the middle is empty, never negative.
    const Case cases[] = {{0, 2}, {4, 2}, {6, 2}, {7, 3}, {10, 6}, {255, 251}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rungs));
        GizmoLadder* l = AddLadder({}, c.rungs);
        l->rungs = c.rungs;
        EXPECT_EQ(l->BuildPieces(&world, nullptr, 0), c.count);
    }
    GizmoLadder* l = AddLadder({2.0f, 0.0f, 0.0f}, 10);
    Rand16_SetState(777);
    auto* a = static_cast<GizBuildItArray*>(l->UpdateBuildItArray(&world, nullptr, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Rand16Peek(), 777);  // the game's sequence is left as it was
    ASSERT_EQ(a->count, 6);
    EXPECT_EQ(a->owner, l);
    EXPECT_FALSE(a->ObjectDriven());
    auto* b = static_cast<GizBuildItArray*>(l->UpdateBuildItArray(&world, nullptr, 0));
    ASSERT_NE(b, nullptr);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(a->Item(i)->startPose.m[3][0], b->Item(i)->startPose.m[3][0]) << i;
        EXPECT_FLOAT_EQ(a->Item(i)->startPose.m[3][2], b->Item(i)->startPose.m[3][2]) << i;
    }
    // The built poses climb: the bottom's three rungs, then one a piece.
    EXPECT_FLOAT_EQ(a->Item(0)->endPose.m[3][1], 0.0f);
    EXPECT_NEAR(a->Item(1)->endPose.m[3][1], 3 * 0.0762f, 1e-5f);
    EXPECT_NEAR(a->Item(5)->endPose.m[3][1], 7 * 0.0762f, 1e-5f);
    // A same-sized array is kept; another size is replaced.
    EXPECT_EQ(l->UpdateBuildItArray(&world, a, 0), a);
    l->rungs = 8;
    auto* c = static_cast<GizBuildItArray*>(l->UpdateBuildItArray(&world, a, 0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 4);
    delete b;
    delete c;
    // A type no table has: no pieces.
    std::strcpy(l->typeName, "rope");
    EXPECT_EQ(l->BuildPieces(&world, nullptr, 0), 0);
}

TEST_F(LaddersTest, TheNearestLadderKeepsTheEarlierOfEqualsAndSkipsUnusableOnes) {
    GizmoLadder* a = AddLadder({-1.0f, 0.0f, 0.0f}, 20);
    GizmoLadder* b = AddLadder({1.0f, 0.0f, 0.0f}, 20);
    const QoVec p = {0.0f, 0.5f, 0.0f};
    float d = 0.0f;
    QoVec at = {};
    EXPECT_EQ(ladders->FindNearest(&p, nullptr, &d, &at, 1), a);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    a->SetActive(0);
    EXPECT_EQ(ladders->FindNearest(&p, nullptr, &d, nullptr, 1), b);
    EXPECT_EQ(ladders->FindNearest(&p, nullptr, &d, nullptr, 0), a);
    EXPECT_EQ(a->GetOutput(0, 0), 0);
    EXPECT_EQ(b->GetOutput(0, 0), 1);
    // A character's top must lie within the ladder's span.
    GameObject* c = InFront(0, 5.0f);
    EXPECT_EQ(ladders->FindNearest(&c->centre, c, &d, nullptr, 1), nullptr);
    EXPECT_FLOAT_EQ(d, 1.0e9f);
}

TEST_F(LaddersTest, AHiddenLadderGrowsBackOverTwentyFramesOnlyWithTheGrowFlag) {
    GizmoLadder* l = AddLadder({}, 10);
    for (const int32_t grow : {0, 1}) {
        SCOPED_TRACE(grow);
        ladders->growFlag = grow;
        l->SetVisible(0);
        l->SetVisible(1);
        EXPECT_FLOAT_EQ(l->appearScale, grow ? 0.0f : 1.0f);
        for (int32_t i = 0; i < 10; ++i)
            ladders->PostUpdate(&world, kClimbTestDt);
        EXPECT_NEAR(l->appearScale, grow ? 0.5f : 1.0f, 1e-5f);
        for (int32_t i = 0; i < 10; ++i)
            ladders->PostUpdate(&world, kClimbTestDt);
        EXPECT_NEAR(l->appearScale, 1.0f, 1e-5f);
    }
    GizmoManager* growing = GizmoLadderManager_CreateGrowing(&world);
    ASSERT_NE(growing, nullptr);
    EXPECT_EQ(static_cast<GizmoLadderManager*>(growing)->growFlag, 1);
    delete growing;
}

TEST_F(LaddersTest, LightSlotsComeFromTheArenaAndAreClearedAndDeleted) {
    std::vector<uint8_t> arena(512);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + 16;  // too short
    EXPECT_EQ(DynamicLights_ReserveBufferSpace(&cursor, &end, 8), nullptr);
    EXPECT_EQ(DynamicLights_ReserveBufferSpace(nullptr, &end, 8), nullptr);
    end = cursor + arena.size();
    EXPECT_EQ(DynamicLights_ReserveBufferSpace(&cursor, &end, 0), nullptr);
    DynamicLights* lights = DynamicLights_ReserveBufferSpace(&cursor, &end, 8);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->capacity, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lights->slots) % 16, 0u);
    int markers[3] = {};
    lights->slots[0] = &markers[0];
    lights->slots[1] = &markers[1];
    lights->slots[3] = &markers[2];  // after an empty slot: never reached
    lights->count = 4;
    lights->flag = 1;
    static int32_t deleted = 0;
    deleted = 0;
    DynamicLights_DeleteLight = [](void*) { ++deleted; };
    EXPECT_EQ(DynamicLights_ClearFlags(lights), 4);
    EXPECT_EQ(lights->flag, 0);
    world.dynamicLights = lights;
    Ladders_Reset(&world);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(lights->slots[0], nullptr);
    EXPECT_EQ(lights->count, 0);
    EXPECT_EQ(DynamicLights_ClearFlags(nullptr), 0);
}

// By default a slot's light goes back to the dynamic-light class: made
// through the class registry, it is deleted there at the level's end.
TEST_F(LaddersTest, TheLevelEndGivesTheSlotsLightsBackToTheLightClass) {
    LaddersResetForTests();
    QoDynamicLightEditor* lightClass = QoDynamicLightEditor::Instance();
    DynamicLightTestScene scene(0);
    lightClass->Register();
    std::vector<uint8_t> arena(512);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    DynamicLights* lights = DynamicLights_ReserveBufferSpace(&cursor, &end, 8);
    ASSERT_NE(lights, nullptr);
    ObjectCreateArgs args{1, 0};
    for (int32_t i = 0; i < 2; ++i)
        lights->slots[i] =
            g_edClassRegistry.CreateObject(lightClass, nullptr, 0, 0, 0, nullptr, &args);
    ASSERT_NE(lights->slots[1], nullptr);
    lights->count = 2;
    ASSERT_EQ(lightClass->CountObjects(nullptr), 2);
    world.dynamicLights = lights;
    Ladders_Reset(&world);
    EXPECT_EQ(lightClass->CountObjects(nullptr), 0);
    EXPECT_EQ(lights->slots[0], nullptr);
    EXPECT_EQ(lights->count, 0);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 0) << "their engine lights too";
    DynamicLightEditorResetForTests();
}

TEST_F(LaddersTest, APlayerFacingTheLadderGrabsItAndFacingAwayIsPushedOff) {
    GizmoLadder* l = AddLadder({}, 24);
    GameObject* c = InFront(0, 0.0f, 0x8000);
    c->onGround = 1;
    Frame(c);
    EXPECT_FALSE(Climbing(c));
    EXPECT_EQ(Chars_RepelRecord.calls, 1);
    EXPECT_FLOAT_EQ(Chars_RepelRecord.strength, 5.0f);
    // Facing it, from the ground: on and climbing up at once.
    c->heading = 0x1000;
    Frame(c);
    ASSERT_TRUE(Climbing(c));
    EXPECT_EQ(c->ctx.ctxObject, l);
    EXPECT_EQ(c->heading, 0);
    EXPECT_TRUE(c->ladderClimbBits & kLadderClimbUp);
    EXPECT_TRUE(c->ladderClimbBits & kLadderClimbMounted);
    EXPECT_EQ(c->ctx.ctxAnim, kClimbTestUp);
    float rates[3] = {};
    EXPECT_EQ(Ladder_StateControl(c, 0, nullptr, 0.0f, rates), 7);
    EXPECT_FLOAT_EQ(rates[2], 10.0f);
    EXPECT_FLOAT_EQ(c->wantedVel.y, 1.0f);  // the step off the floor
    EXPECT_EQ(c->onGround, 0);
    // From the air it holds still until the stick is pushed.
    GameObject* d = InFront(1, 0.5f);
    d->onGround = 0;
    Frame(d);
    ASSERT_TRUE(Climbing(d));
    EXPECT_EQ(d->ctx.ctxAnim, kClimbTestIdle);
    EXPECT_FALSE(d->ladderClimbBits & (kLadderClimbUp | kLadderClimbDown));
}

TEST_F(LaddersTest, TheCharacterControlPutsAPlayerOnTheLadder) {
    // The game's per-character control (the default action handler) runs
    // the ladders' step.
    GizmoLadder* l = AddLadder({}, 24);
    GameObject* c = InFront(0, 0.5f);
    c->groundY = kGameObjectNoGround;
    CharAction_Default(c);
    ASSERT_TRUE(Climbing(c));
    EXPECT_EQ(c->ctx.ctxObject, l);
}

TEST_F(LaddersTest, TheStickSectorsChooseUpDownOrHold) {
    GizmoLadder* l = AddLadder({}, 40);
    struct Case {
        uint16_t angle;
        uint32_t bits;
    };
    const Case cases[] = {
        {0x0000, kLadderClimbUp},   {0x2AA9, kLadderClimbUp},   {0x2AAA, 0}, {0x5555, 0},
        {0x5556, kLadderClimbDown}, {0xAAA9, kLadderClimbDown}, {0xAAAA, 0}, {0xD555, 0},
        {0xD556, kLadderClimbUp}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        GameObject* c = InFront(0, 1.0f);
        OnLadder(c, l);
        c->input->stickMag = 1.0f;
        c->input->stickAngle = k.angle;
        Frame(c);
        ASSERT_TRUE(Climbing(c));
        EXPECT_EQ(c->ladderClimbBits & (kLadderClimbUp | kLadderClimbDown), k.bits);
    }
}

TEST_F(LaddersTest, ClimbersTooCloseMoveApart) {
    GizmoLadder* l = AddLadder({}, 40);
    for (const float gap : {0.2f, 0.0f}) {
        SCOPED_TRACE(gap);
        GameObject* low = InFront(0, 1.0f);
        GameObject* high = InFront(1, 1.0f + gap);
        OnLadder(low, l);
        OnLadder(high, l);
        Frame(low);
        Frame(high);
        // At equal heights both climb up.
        EXPECT_TRUE(low->ladderClimbBits & (gap > 0.0f ? kLadderClimbDown : kLadderClimbUp));
        EXPECT_TRUE(high->ladderClimbBits & kLadderClimbUp);
    }
}

TEST_F(LaddersTest, TheExitsAndTheLetGoLock) {
    GizmoLadder* l = AddLadder({}, 24);  // 1.8288 high
    // The top: a forced jump up to 0.2 above the ladder's top.
    GameObject* c = InFront(0, 0.7f);
    OnLadder(c, l);
    Frame(c);
    EXPECT_EQ(c->ctx.contextId, kClimbTestJumpState);
    EXPECT_TRUE(c->ladderClimbBits & kLadderClimbToppedOut);
    EXPECT_TRUE(c->ladderActionBits & kLadderJumpedOff);
    EXPECT_NEAR(c->vel.y, std::sqrt(2.0f * 10.0f * (24 * 0.0762f + 0.2f - 1.9f)), 1e-4f);
    // The bottom: climbing down at the foot.
    c = InFront(0, 0.0f);
    c->ctx.contextId = -1;
    OnLadder(c, l);
    c->input->stickMag = 1.0f;
    c->input->stickAngle = 0x8000;
    Frame(c);
    EXPECT_FALSE(Climbing(c));
    EXPECT_TRUE(c->ladderActionBits & kLadderLetGoLock);
    // Let go in the air: no grab again until on the ground with the stick.
    c = InFront(0, 0.5f);
    c->input->stickMag = 0.0f;
    c->ladderActionBits = 0;
    OnLadder(c, l);
    Frame(c, kPadInputCarry);
    EXPECT_FALSE(Climbing(c));
    EXPECT_TRUE(c->ladderActionBits & kLadderLetGoLock);
    Frame(c);
    EXPECT_FALSE(Climbing(c));
    c->onGround = 1;
    c->pos.y = 0.0f;
    Frame(c);
    EXPECT_FALSE(Climbing(c));
    c->input->stickMag = 1.0f;
    Frame(c);
    EXPECT_TRUE(Climbing(c));
}

TEST_F(LaddersTest, ASwitchedOffLadderDropsItsClimberAndAClearedOneHoldsIt) {
    GizmoLadder* l = AddLadder({}, 24);
    GameObject* c = InFront(0, 0.5f);
    OnLadder(c, l);
    c->ladderActionBits = kLadderLetGoLock;
    l->SetActive(0);
    Frame(c);
    EXPECT_FALSE(Climbing(c));
    EXPECT_FALSE(c->ladderActionBits & kLadderLetGoLock);
    // Without a state gizmo the climber stays, without moving.
    OnLadder(c, nullptr);
    c->ctx.ctxObject = nullptr;
    Frame(c);
    EXPECT_TRUE(Climbing(c));
    EXPECT_EQ(Ladder_StateControl(c, 0, nullptr, 0.0f, nullptr), 0);
}

// The placement preview stacks the pieces along the up axis of the given
// angles (a quarter turn about z lays the ladder along -x), with the
// asked-for height or the ladder's own rungs, faded by the colour's top
// byte; a ladder of no known type draws nothing.
TEST_F(LaddersTest, ThePreviewStacksThePiecesAlongItsTurnedUpAxisFaded) {
    GizmoLadder* l = AddLadder({}, 21);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    QoFadedDraws = QoFadedDrawRecord{};
    // The fixture's level lacks the pieces: a preview with nothing drawn.
    EXPECT_EQ(ladders->DrawPreview(l, &at, 0, 0, 0x4000, 1.0f, 0x80FFFFFFu, 0, 0.0f), 1);
    EXPECT_EQ(QoFadedDraws.calls, 0);
    SceneObject shown[kLadderPieces];
    std::vector<std::unique_ptr<ZuboSpecial>> kept;
    std::vector<ZuboSpecial*> table(kLadderPieces, nullptr);
    for (int32_t p = 0; p < kLadderPieces; ++p) {
        kept.push_back(std::make_unique<ZuboSpecial>(&shown[p]));
        table[p] = kept.back().get();
    }
    ZuboSpecial** const levelPieces = ladders->pieces;
    const int32_t levelPieceCount = ladders->pieceCount;
    ladders->pieces = table.data();
    ladders->pieceCount = kLadderPieces;
    EXPECT_EQ(ladders->DrawPreview(nullptr, &at, 0, 0, 0x4000, 1.0f, 0x80FFFFFFu, 0, 0.0f), 0);
    // 21 rungs: the bottom (3 rungs), 8, 4, 2, 1 and the top, 18 rungs up.
    EXPECT_EQ(ladders->DrawPreview(l, &at, 0, 0, 0x4000, 1.0f, 0x80FFFFFFu, 0, 0.0f), 1);
    EXPECT_EQ(QoFadedDraws.calls, 6);
    EXPECT_NEAR(QoFadedDraws.fade, 128.0f / 255.0f, 1e-6f);
    const float up = 18.0f * kLadderRungSpacing;
    EXPECT_NEAR(std::fabs(QoFadedDraws.matrix.m[3][0] - at.x), up, 1e-4f);
    EXPECT_NEAR(QoFadedDraws.matrix.m[3][1], at.y, 1e-4f);
    EXPECT_NEAR(QoFadedDraws.matrix.m[3][2], at.z, 1e-4f);
    // A height asked for: 6 rungs are the bottom and the top only.
    QoFadedDraws = QoFadedDrawRecord{};
    EXPECT_EQ(ladders->DrawPreview(l, &at, 0, 0, 0, 1.0f, 0xFF000000u, 0, 6.9f), 1);
    EXPECT_EQ(QoFadedDraws.calls, 2);
    EXPECT_NEAR(QoFadedDraws.matrix.m[3][1], at.y + 3.0f * kLadderRungSpacing, 1e-4f);
    EXPECT_EQ(QoFadedDraws.fade, 1.0f);
    // A ladder of no known type: nothing.
    l->type = nullptr;
    std::strcpy(l->typeName, "nosuchtype");
    EXPECT_EQ(ladders->DrawPreview(l, &at, 0, 0, 0, 1.0f, 0xFF000000u, 0, 0.0f), 0);
    ladders->pieces = levelPieces;
    ladders->pieceCount = levelPieceCount;
}

}  // namespace
