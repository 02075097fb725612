// A level with the ledge and ladder kinds registered, two characters with
// an anim model (the ledge and climb anims of their ids) and a pad each.
#pragma once

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LedgePieces.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Builds a small playable world around the climbing code, so that a test can place pieces, set a
// character's fields and run single steps by hand. Setup goes from the animation tables to the
// context ids, then the gizmo kinds, then the world whose gizmo set supplies both managers, and
// last the characters. Many globals are pointed at members of the fixture on the way, such as the
// current world, the player slots and the object list. Teardown therefore has to unhook or reset
// them before those members die.
constexpr int32_t kClimbTestLedgeState = 88;
constexpr int32_t kClimbTestLadderState = 119;
// This state is 0, so a character in no state has to carry -1; an id left at zero would count as
// jumping.
constexpr int32_t kClimbTestJumpState = 0;
constexpr float kClimbTestDt = 0.1f;
// The climb anims' ids in these tests.
constexpr int32_t kClimbTestIdle = 400, kClimbTestUp = 401, kClimbTestDown = 402;

// No name resolves to an id through this lookup; the tests work with the numeric ids entered
// during setup.
inline int32_t ClimbTest_animId(const char*) { return -1; }

class ClimbingTest : public CharAnimFixture {
protected:
    ClimbingTest() : CharAnimFixture("climbing tests", ClimbTest_animId) {}

    void SetUp() override {
        // A fatal failure in the base setup returns only from that function, so the macro is what
        // stops this one from going on with half a fixture.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        for (int16_t id : {kLedgeAnimIdle, kLedgeAnimLeft, kLedgeAnimRight})
            AddEntry(id, 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        // Indexed by animation id, so it needs a slot for each possible id; all but the three
        // climb entries stay null.
        animNames.assign(size_t(kCharAnimIdCount), nullptr);
        animNames[kClimbTestIdle] = "climb_idle";
        animNames[kClimbTestUp] = "climb_up";
        animNames[kClimbTestDown] = "climb_down";
        CharAnimNames_Set(animNames.data(), nullptr);
        leap::ForgetAnimIds();
        LedgePieces_Init();
        CharContextIdsResetForTests();
        CharContextId_Ledge = kClimbTestLedgeState;
        CharContextId_Ladder = kClimbTestLadderState;
        CharContextId_Jump = kClimbTestJumpState;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        PlayerSlotsResetForTests();
        LaddersResetForTests();
        LadderTypes_Register(LadderTypes_Default);
        static const GizmoTypeEntry kList[] = {
            {GizmoLedge_Describe, nullptr}, {GizmoLadder_Describe, nullptr}, {nullptr, nullptr}};
        // Aligning to 16 bytes loses at most 15 bytes, and 15 + 15 * 1024 still fits in the 16 *
        // 1024 allocated, so the end stays inside the buffer.
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        // The kinds have to be registered before MakeWorld, which asserts that the new gizmo set
        // holds a manager for both.
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        MakeWorld();
        GameFrameTime = kClimbTestDt;
        GameCam_Main.yaw = 0;
        data = CharTypeData{};
        data.gravity = -10.0f;
        data.jumpSpeed = 4.0f;
        type = CharTypeInfo{};
        // Both characters share this one type and its data, so an ability or a gravity changed by
        // a test applies to both.
        type.gameData = &data;
        // Sized once, before any address is taken: the player slots and the object list keep
        // pointers into this vector, and growing it later would leave them dangling.
        chars.assign(2, GameObject{});
        for (size_t i = 0; i < chars.size(); ++i) {
            GameObject* c = &chars[i];
            c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
            c->ctx.contextId = -1;
            c->type = &type;
            c->typeIndex = 0;
            c->model = &model;
            c->radius = 0.3f;
            c->scale = 1.0f;
            c->height = 1.2f;
            c->halfHeight = 0.6f;
            c->boxMin = {-0.3f, 0.0f, -0.3f};
            c->boxMax = {0.3f, 1.2f, 0.3f};
            c->anim.currentAnim = -1;
            c->anim.startAnim = -1;
            c->input = &pads[i];
            pads[i] = PadInput{};
            PlayerCharacters[i] = c;
        }
        GameObjects_Install(chars.data());
        NumGameObjects = int32_t(chars.size());
    }
    void TearDown() override {
        // The gizmo set goes first, while the kinds it was built from are still registered.
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GameObjects_Forget(chars.data());
        NumGameObjects = 0;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        PlayerSlotsResetForTests();
        LaddersResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharAnimNames_Set(nullptr, nullptr);
        leap::ForgetAnimIds();
        CharAnimFixture::TearDown();
    }

    void MakeWorld() {
        // The 16 spare bytes cover the loss from aligning, so the arena always offers a full 64
        // KB.
        levelArena.assign(64 * 1024 + 16, 0);
        world = WorldInfo{};
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 64 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        ledges = GizmoLedge_GetManager(&world);
        ladders = GizmoLadder_GetManager(&world);
        ASSERT_NE(ledges, nullptr);
        ASSERT_NE(ladders, nullptr);
        WorldInfo_Current = &world;
    }

    // A ledge of the piece's type code at the point and yaw.
    GizmoLedge* AddLedge(QoVec at, uint16_t yaw = 0, char code = '8', uint8_t options = 0) {
        auto* l = GizmoLedge_From(ledges->AddGizmo(&world, &at, yaw, 0));
        // The code and options are set before Init because Init turns the code into the piece's
        // type index; setting them afterwards would leave the index of the earlier code.
        if (l) {
            l->typeCode = code;
            l->options = options;
            l->Init(&world);
        }
        return l;
    }
    GizmoLadder* AddLadder(QoVec at, uint8_t rungs, uint16_t yaw = 0) {
        auto* l = GizmoLadder_From(ladders->AddGizmo(&world, &at, yaw, 0));
        if (l) {
            // Names the type set registered in SetUp; like the rungs, it has to be in place before
            // Init runs.
            std::strcpy(l->typeName, "default");
            l->rungs = rungs;
            l->Init(&world);
        }
        return l;
    }
    GameObject* Char(int32_t i) { return &chars[size_t(i)]; }
    bool Hanging(const GameObject* c) const { return c->ctx.contextId == kClimbTestLedgeState; }
    bool Climbing(const GameObject* c) const { return c->ctx.contextId == kClimbTestLadderState; }

    std::vector<const char*> animNames;
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    LevelData level{};
    WorldInfo world{};
    GizmoLedgeManager* ledges = nullptr;
    GizmoLadderManager* ladders = nullptr;
    CharTypeData data{};
    CharTypeInfo type{};
    std::vector<GameObject> chars;
    PadInput pads[2] = {};
};
