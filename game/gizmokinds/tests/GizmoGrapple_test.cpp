/*
 * Makes grapples through a real manager and checks their outputs, saved records, rope limits,
 * character search, drawing and builder preview. The fixture puts a memory pool and a kind index
 * in place first, then creates the manager that makes the gizmos. Most later tests call Init on a
 * gizmo after setting its fields, because Init works out the hang point and rope points that the
 * drawing and the slide limit use. Saved data goes through the two-pass writer into a byte vector
 * and comes back through the binary file reader. Characters, models and edit mode reach the code
 * through globals, so tests point these at local objects and teardown resets shared state.
 */
#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/tests/drawrecorder.h"
#include "game/maths/tests/fakeworld.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kGrapplePoolBytes = 256 * 1024;

// A grapple manager of kind 5 on the framework pool, with its gizmos made
// through the manager as a level's load makes them.
struct GrappleTest : ::testing::Test {
    // Raw block the pool is carved from. It is released last in TearDown, after the manager that
    // lives on the pool.
    void* region = nullptr;
    MemoryManager pool{"Grapple"};
    GizmoGrappleManager* manager = nullptr;
    WorldInfo world{};

    // The order matters: the pool is carved and initialised before it becomes the framework pool
    // and the list node pool, and both are in place before the manager is created. The kind index
    // is also set by hand first, as no registry runs here.
    void SetUp() override {
        // The 16 extra bytes are slack beyond the size the pool is told it may use.
        region = std::malloc(kGrapplePoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kGrapplePoolBytes));
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        GizKind_Grapple = 5;
        manager = static_cast<GizmoGrappleManager*>(GizmoGrapple_CreateManager(nullptr));
        ASSERT_NE(manager, nullptr);
    }
    // Undoes SetUp in reverse need: the manager goes while its pool is still installed, then the
    // globals are reset, and the memory itself is freed last. GameObjects may still point at a
    // test's local characters at this moment.
    void TearDown() override {
        delete manager;
        BinFileResetForTests();
        GameObjectsResetForTests();
        CharContextIdsResetForTests();
        GizmoGrappleResetForTests();
        GizKind_Grapple = -1;
        CMListBase::SetDefaultNodePool(nullptr);
        g_frameworkPool = nullptr;
        std::free(region);
    }
    GizmoGrapple* Add(const QoVec& at) {
        return GizmoGrapple_From(manager->AddGizmo(&world, &at, 0, 0));
    }
    // Runs body twice: first with no buffer, which only measures the size, then into a vector of
    // exactly that size. The body must therefore write the same bytes both times and change
    // nothing it depends on. A size of zero or less gives an empty vector.
    static std::vector<uint8_t> Written(const std::function<void()>& body) {
        GizWrite_Begin(nullptr, 0, 0);
        body();
        const int32_t size = GizWrite_End();
        std::vector<uint8_t> out(size_t(size > 0 ? size : 0));
        GizWrite_Begin(out.data(), int32_t(out.size()), 0);
        body();
        EXPECT_EQ(GizWrite_End(), size);
        return out;
    }
    // Loads the bytes into g; the answer and the bytes asked for past the end.
    int32_t Load(GizmoGrapple* g, std::vector<uint8_t> bytes, int32_t version, int64_t* past) {
        // The added byte keeps data() pointing at real storage even for an empty record. The
        // source size below leaves it out, so reading it would still count as past the end.
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        // The count of bytes asked for past the end is fetched before the file is closed.
        const int32_t r = g->LoadData(nullptr, version);
        *past = BinFileBytesPastEnd();
        BinFileClose();
        return r;
    }
};

}  // namespace

TEST_F(GrappleTest, TheKindRegistersWithItsFlagsAndOutputs) {
    GizmoTypeDesc desc{};
    // Describing the kind also stores the index it is given in GizKind_Grapple, so the test must
    // put back 5, the kind the fixture's manager was created under.
    GizmoGrapple_Describe(7, &desc);
    EXPECT_STREQ(desc.typeName, "Grapple");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.callbacks.flags, 0x1C2u);
    EXPECT_EQ(desc.callbacks.createManager, GizmoGrapple_CreateManager);
    EXPECT_EQ(desc.callbacks.progressDefaults, GizmoGrapple_ResetProgress);
    EXPECT_EQ(GizKind_Grapple, 7);
    GizKind_Grapple = 5;

    GizmoGrapple* g = Add({0.0f, 3.0f, 0.0f});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetOutputCount(), 3);
    EXPECT_STREQ(g->GetOutputName(0), "Active");
    EXPECT_STREQ(g->GetOutputName(1), "Occupied");
    EXPECT_STREQ(g->GetOutputName(2), "Occupied By 2");
    EXPECT_EQ(g->GetOutputName(3), nullptr);
    EXPECT_EQ(manager->GetSectionVersion(), 15);
    // Nobody on it: active only; with a player hanging on it both
    // "Occupied" outputs agree.
    EXPECT_EQ(g->GetOutput(0, 0), 1);
    EXPECT_EQ(g->GetOutput(1, 0), 0);
    // The context ids are filled in at run time, so this must come before CharContextId_Grapple is
    // copied into the character.
    CharContextIds_SetAll();
    GameObject c{};
    c.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    c.ctx.contextId = int16_t(CharContextId_Grapple);
    // A user is recognised by its context together with the object that context refers to; there
    // is no user list on the grapple to fill in.
    c.ctx.ctxObject = g;
    GameObjects = &c;
    NumGameObjects = 1;
    EXPECT_EQ(g->GetOutput(1, 0), 1);
    EXPECT_EQ(g->GetOutput(2, 0), 1);
    // Switched off: nothing.
    g->SetActive(0);
    // The character still hangs on g here, so the zeros come from the switch and not from an empty
    // grapple.
    EXPECT_EQ(g->GetOutput(0, 0), 0);
    EXPECT_EQ(g->GetOutput(1, 0), 0);
    // On again, the attached timer starts.
    g->attachedTimer = 0.0f;
    // The timer was cleared by hand just before, so the 1.0 can only come from switching on.
    g->SetActive(1);
    EXPECT_FLOAT_EQ(g->attachedTimer, 1.0f);
}

TEST_F(GrappleTest, TheRecordRoundTripsAtVersion15) {
    GizmoGrapple* a = Add({1.0f, 4.0f, -2.0f});
    ASSERT_NE(a, nullptr);
    std::snprintf(a->name, sizeof a->name, "hook");
    a->angleY = 0x4000;
    a->angleX = 0x0100;
    a->swingFactor = 0.5f;
    a->ropeLength = 3.5f;
    // The brightness sits in bits 4 to 11: 200 << 4 is 0xC80, and (flags >> 4) & 0xFF gives 200
    // back. The draw-model bit is left out on purpose to show that an unset bit survives too.
    a->grappleFlags = uint16_t(kGrappleRope | kGrappleSlide | (200u << 4));
    a->ropeStyle = 4;
    a->grappleKind = kGrappleKindShort;
    std::snprintf(a->carrierName, sizeof a->carrierName, "boat");
    std::snprintf(a->linkedName, sizeof a->linkedName, "gate");
    const std::vector<uint8_t> bytes = Written([a] { a->SaveData(nullptr); });
    // A fresh gizmo at the default position, so values that match a's must have come from the
    // record.
    GizmoGrapple* b = Add({});
    int64_t past = 0;
    // A current record answers 1. The zero past-end count shows that the reader asks for no more
    // than the writer wrote.
    EXPECT_EQ(Load(b, bytes, 15, &past), 1);
    EXPECT_EQ(past, 0);
    EXPECT_STREQ(b->name, "hook");
    EXPECT_FLOAT_EQ(b->position.z, -2.0f);
    EXPECT_EQ(b->angleY, 0x4000);
    EXPECT_EQ(b->angleX, 0x0100);
    EXPECT_FLOAT_EQ(b->swingFactor, 0.5f);
    EXPECT_FLOAT_EQ(b->ropeLength, 3.5f);
    EXPECT_EQ(b->grappleFlags, a->grappleFlags) << "rope, slide, no model, brightness 200";
    EXPECT_EQ(b->ropeStyle, 4);
    EXPECT_EQ(b->grappleKind, kGrappleKindShort);
    EXPECT_STREQ(b->carrierName, "boat");
    EXPECT_EQ(b->carrier, nullptr) << "no level to find it in";
    EXPECT_STREQ(b->linkedName, "gate");
}

TEST_F(GrappleTest, AnOldRecordKeepsItsNamesBoundedAndLeavesTheCommonFields) {
    // Version 11: a 16-byte name without a terminator, a carrier name of 40
    // characters behind its length byte, a 16-byte linked name.
    const std::vector<uint8_t> bytes = Written([] {
        // All 16 bytes are letters, so the reader has to supply the terminator itself for the
        // string comparison below to hold.
        GizWrite_Bytes("ABCDEFGHIJKLMNOP", 16);
        const QoVec at = {2.0f, 5.0f, 1.0f};
        GizWrite_Vec3(&at);
        GizWrite_UShort(0x8000);
        GizWrite_Float(1.5f);
        GizWrite_UChar(1);
        GizWrite_Float(2.5f);
        GizWrite_UShort(0);
        GizWrite_UChar(0);
        GizWrite_UChar(40);
        // Longer than the carrier field keeps. The reader must still step over all 40 characters,
        // or the style, linked name and brightness after them would be read from the wrong place.
        GizWrite_Bytes("0123456789012345678901234567890123456789", 40);
        GizWrite_UChar(1);
        // A style outside the table must not be kept as an index; it loads as style 0.
        GizWrite_UChar(9);  // no such style row
        GizWrite_Bytes("QRSTUVWXYZabcdef", 16);
        GizWrite_UChar(77);
    });
    GizmoGrapple* g = Add({});
    int64_t past = 0;
    // The answer is 0 although the fields were read in full, the same answer a truncated record
    // gives. The past-end count is what tells the two apart.
    EXPECT_EQ(Load(g, bytes, 11, &past), 0) << "the core skips the common fields";
    EXPECT_EQ(past, 0);
    EXPECT_STREQ(g->name, "ABCDEFGHIJKLMNOP");
    EXPECT_FLOAT_EQ(g->position.y, 5.0f);
    EXPECT_TRUE(g->IsRope());
    EXPECT_FLOAT_EQ(g->ropeLength, 2.5f);
    EXPECT_EQ(std::strlen(g->carrierName), sizeof g->carrierName - 1);
    EXPECT_STREQ(g->linkedName, "QRSTUVWXYZabcdef");
    EXPECT_EQ(g->ropeStyle, 0);
    EXPECT_EQ((g->grappleFlags >> 4) & 0xFF, 77);
    EXPECT_EQ(g->grappleKind, 0) << "no kind byte before 13";

    // Version 3: no rope byte, the length 2.0, the model drawn.
    const std::vector<uint8_t> v3 = Written([] {
        GizWrite_Bytes("old", 3);
        // Pads "old" to the fixed 16-byte name: 3 + 13.
        GizWrite_Bytes("\0\0\0\0\0\0\0\0\0\0\0\0\0", 13);
        const QoVec at = {0.0f, 1.0f, 0.0f};
        GizWrite_Vec3(&at);
        GizWrite_UShort(0);
        GizWrite_Float(0.75f);
    });
    GizmoGrapple* h = Add({});
    // Set beforehand so that the load has to clear it: a version 3 record has no rope byte, and a
    // stale flag would otherwise survive.
    h->grappleFlags = kGrappleRope;
    EXPECT_EQ(Load(h, v3, 3, &past), 0);
    EXPECT_EQ(past, 0);
    EXPECT_STREQ(h->name, "old");
    EXPECT_FALSE(h->IsRope());
    EXPECT_FLOAT_EQ(h->ropeLength, 2.0f);
    EXPECT_FLOAT_EQ(h->swingFactor, 0.75f);
    EXPECT_TRUE(h->grappleFlags & kGrappleDrawModel);
    // With no brightness byte in the record, the default is 128.
    EXPECT_EQ((h->grappleFlags >> 4) & 0xFF, 128);

    // A record cut short fails.
    std::vector<uint8_t> cut = bytes;
    // The last 19 bytes are one flag, the style, the 16-byte linked name and the brightness.
    // Cutting 20 also takes the carrier name's final character, so the data ends inside that name.
    cut.resize(cut.size() - 20);
    GizmoGrapple* k = Add({});
    EXPECT_EQ(Load(k, cut, 11, &past), 0);
    EXPECT_GT(past, 0);
}

// One step is 0.1 and is clamped to the limit: 1.45 + 0.1 gives 1.5 for a short grapple and 5.95 +
// 0.1 gives 6.0 for the other kind. A clamped step still reports a change; a step from the limit
// itself reports 0.
TEST_F(GrappleTest, TheRopeLengthStepsWithinItsLimits) {
    const struct {
        bool isShort;
        float start;
        int up, down;
        float after;
        int changed;
    } cases[] = {
        {true, 1.45f, 1, 0, 1.5f, 1}, {true, 1.5f, 1, 0, 1.5f, 0},   {true, 0.75f, 0, 1, 0.7f, 1},
        {true, 0.7f, 0, 1, 0.7f, 0},  {false, 5.95f, 1, 0, 6.0f, 1}, {false, 6.0f, 1, 0, 6.0f, 0},
        {false, 2.0f, 1, 0, 2.1f, 1},
    };
    GizmoGrapple* g = Add({});
    for (const auto& c : cases) {
        g->grappleKind = c.isShort ? kGrappleKindShort : 0;
        // Written straight to the field, without Init, so only StepParam's own limits act on it.
        g->ropeLength = c.start;
        EXPECT_EQ(g->StepParam(0, 0, c.up, c.down, 0, 0), c.changed) << c.start;
        EXPECT_NEAR(g->ropeLength, c.after, 1e-5f) << c.start;
    }
    // There is a single parameter, index 0, so index 1 changes nothing even with up pressed.
    EXPECT_EQ(g->StepParam(1, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(g->GetParamCount(), 1);
    EXPECT_EQ(g->GetDefaultParam(), 0);
}

TEST_F(GrappleTest, InitHangsTheRopeStraightDownAndTheProgressKeepsTwoBits) {
    GizmoGrapple* g = Add({0.0f, 3.0f, 0.0f});
    g->grappleKind = kGrappleKindShort;
    g->ropeLength = 4.0f;
    // Given a stale value so that the check below shows Init clearing it.
    g->held = 1;
    g->Init(&world);
    EXPECT_FLOAT_EQ(g->ropeLength, 1.5f) << "a short rope is at most 1.5";
    EXPECT_FALSE(g->HasGround()) << "no world to find ground in";
    EXPECT_EQ(g->held, 0);
    // The hang point lies 0.1 below the gizmo's position.
    EXPECT_FLOAT_EQ(g->hangPoint.y, 2.9f);
    for (int32_t i = 0; i < kGrappleRopePoints; ++i) {
        // The capped length of 1.5 is shared over six points, 0.25 apart: the first is at 2.75 and
        // the last at 1.5. They are measured from the position at 3.0, not from the hang point.
        EXPECT_NEAR(g->ropeTargets[i].y, 3.0f - float(i + 1) * 0.25f, 1e-5f) << i;
        EXPECT_EQ(g->rope[i].colour, 0xFFFFFFFFu);
    }
    GizmoGrapple* h = Add({2.0f, 3.0f, 0.0f});
    h->Init(&world);
    h->SetActive(0);
    void* progress = manager->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    manager->StoreProgress(&world, progress);
    // Only g changes after the store, so restoring must switch it back on, while h, off when
    // stored, must not be switched on with it.
    g->SetActive(0);
    manager->RestoreProgress(&world, progress);
    EXPECT_TRUE(g->flags & kGizmoActive);
    EXPECT_FALSE(h->flags & kGizmoActive) << "restored from its bit after Init";
    // CreateProgress hands its block to the caller as a void pointer; it needs its real type back
    // to be deleted, and must go before the pool does.
    delete static_cast<GizmoProgress*>(progress);
}

TEST_F(GrappleTest, TheSearchSkipsARopeTwoShareAndAnswersTheNearest) {
    GizmoGrapple* near = Add({0.0f, 3.0f, 0.0f});
    GizmoGrapple* far = Add({4.0f, 3.0f, 0.0f});
    near->Init(&world);
    far->Init(&world);
    const QoVec at = {3.0f, 3.0f, 0.0f};
    float d = 0.0f;
    // The point is 1 from the far grapple and 3 from the near one. With a limit of 0.5 neither is
    // in reach.
    EXPECT_EQ(manager->FindForCharacter(&at, nullptr, 100.0f, &d, 0, 0, 0), far);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(manager->FindForCharacter(&at, nullptr, 0.5f, nullptr, 0, 0, 0), nullptr);
    // A kind mask must share a bit with the kind.
    EXPECT_EQ(manager->FindForCharacter(&at, nullptr, 100.0f, nullptr, 0, 0, 1), nullptr);

    // Two characters on the far rope: a third is never offered it.
    CharContextIds_SetAll();
    far->grappleFlags |= kGrappleRope;
    GameObject on[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        on[i].charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        on[i].ctx.contextId = int16_t(i < 2 ? CharContextId_Grapple : -1);
        on[i].ctx.ctxObject = i < 2 ? far : nullptr;
        // A smaller rope position is nearer the top, so on[1] at 0.2 is listed before on[0] at
        // 1.0.
        on[i].ctx.grappleRopePos = i == 0 ? 1.0f : 0.2f;
        on[i].radius = 0.3f;
    }
    GameObjects = on;
    NumGameObjects = 3;
    GameObject* users[2] = {};
    EXPECT_EQ(GizmoGrapple_CountUsers(users, far, nullptr, nullptr), 2);
    EXPECT_EQ(users[0], &on[1]) << "the one higher up first";
    EXPECT_EQ(users[1], &on[0]);
    // The user array may be null when just the count is wanted, and the character passed third is
    // left out of it: 2 - 1 = 1.
    EXPECT_EQ(GizmoGrapple_CountUsers(nullptr, far, &on[0], nullptr), 1);
    GameObject& third = on[2];
    third.ctx.contextId = int16_t(CharContextId_Jump);
    third.ctx.ctxTimer = 0.5f;
    third.topPoint = {4.0f, 2.0f, 0.0f};
    third.pos = {4.0f, 1.0f, 0.0f};
    // The limit of 0.0 is not what refuses the rope here: the same call finds it as soon as one of
    // the two users has left.
    EXPECT_EQ(manager->FindForCharacter(&third.pos, &third, 0.0f, nullptr, 0, 0, 0), nullptr);
    on[1].ctx.contextId = -1;  // one leaves: now it may
    EXPECT_EQ(manager->FindForCharacter(&third.pos, &third, 0.0f, nullptr, 0, 0, 0), far);
    // On the ground a player does not take a rope.
    third.onGround = 1;
    third.ctx.contextId = -1;
    EXPECT_EQ(manager->FindForCharacter(&third.pos, &third, 0.0f, nullptr, 0, 0, 0), nullptr);
}

TEST_F(GrappleTest, TheSlideLimitKeepsTheClimberOffTheGroundAndOnTheRope) {
    GizmoGrapple* g = Add({0.0f, 3.0f, 0.0f});
    g->Init(&world);
    // Set after Init, which finds no ground in this test's empty world.
    g->groundMarker.y = 0.005f;  // ground under it
    g->grappleFlags |= kGrappleRope;
    g->ropeLength = 2.5f;
    GameObject c{};
    c.boxMin = {0.0f, 0.0f, 0.0f};
    c.boxMax = {0.0f, 1.0f, 0.0f};
    c.topPoint = {0.0f, 1.0f, 0.0f};
    c.centre = {0.0f, 0.5f, 0.0f};
    // hang 2.9 - (ground 0.005 + 1 + 0.1); the rope caps it at 2.5 - 0.35.
    EXPECT_NEAR(GizmoGrapple_MaxRopeLength(g, &c), 1.795f, 1e-4f);
    g->ropeLength = 1.5f;
    // Now the rope is the tighter bound: 1.5 - 0.35 = 1.15, below the 1.795 the ground allows.
    EXPECT_NEAR(GizmoGrapple_MaxRopeLength(g, &c), 1.15f, 1e-4f);
    g->groundMarker.y = 2.8f;
    // The ground bound would be 2.9 - (2.8 + 1 + 0.1) = -1.0, which is raised to 0.
    EXPECT_EQ(GizmoGrapple_MaxRopeLength(g, &c), 0.0f) << "never below 0";
}

TEST_F(GrappleTest, ARopeNobodyHangsOnIsDrawnFromTheHookThroughItsSixPoints) {
    GizmoGrapple* rope = Add({0.0f, 4.0f, 0.0f});
    GizmoGrapple* hook = Add({2.0f, 4.0f, 0.0f});
    GizmoGrapple* hidden = Add({4.0f, 4.0f, 0.0f});
    ASSERT_TRUE(rope && hook && hidden);
    rope->grappleFlags |= kGrappleRope;
    hidden->grappleFlags |= kGrappleRope;
    for (GizmoGrapple* g : {rope, hook, hidden})
        g->Init(&world);
    hidden->SetVisible(0);
    DrawRecorder rec;
    manager->Draw(&world, 0.0f);
    // Asserted, not just expected, because calls[0] is read next. Of the three grapples, hook
    // lacks the rope flag and hidden is invisible, so one ribbon is left.
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
    EXPECT_EQ(GrappleHangingRope_Draws, 1);
    const DrawRecorder::Call& c = rec.calls[0];
    ASSERT_EQ(c.points.size(), 7u);
    EXPECT_FLOAT_EQ(c.points[0].y, 4.0f);
    // Straight down, a sixth of the 2.0 rope apart.
    EXPECT_NEAR(c.points[6].y, 2.0f, 1e-5f);
    // A cut-scene hides it too.
    rope->flags |= kGizmoCutsceneHidden;
    manager->Draw(&world, 0.0f);
    // The recorder is not cleared between the draws, so a count still at 1 means the second draw
    // added no ribbon.
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
}

// The marker models and a floor of each kind under two ropes: a plain floor
// under the first, a killing one under the second.
TEST_F(GrappleTest, TheMarkerUnderARopeIsLeftOffAKillingFloor) {
    // Must exist before Init, which looks for the ground under each rope.
    FakeWorld floors;
    constexpr int32_t kPlain = 2, kKilling = 3;
    floors.floors.push_back({-1.0f, 1.0f, -1.0f, 1.0f, 0.5f, kPlain});
    floors.floors.push_back({3.0f, 5.0f, -1.0f, 1.0f, 0.5f, kKilling});
    const uint32_t savedFlags = SurfaceTypeTable[kKilling].flags;
    SurfaceTypeTable[kKilling].flags |= kSurfaceFlagKill;
    QoSceneInstance marker = {};
    const QoHSpecial savedModel = TargetMarkers[0].model;
    // The marker needs a scene instance to be drawn at all, so the shared model borrows a local
    // one for this test.
    TargetMarkers[0].model = {nullptr, nullptr, &marker};
    GizmoGrapple* safe = Add({0.0f, 4.0f, 0.0f});
    GizmoGrapple* deadly = Add({4.0f, 4.0f, 0.0f});
    ASSERT_TRUE(safe && deadly);
    for (GizmoGrapple* g : {safe, deadly}) {
        g->grappleFlags |= kGrappleRope;
        g->Init(&world);
    }
    DrawRecorder rec;
    manager->Draw(&world, 0.0f);
    // The shared table and marker model are put back before the counts are asserted, since a
    // failed ASSERT leaves the test at once.
    SurfaceTypeTable[kKilling].flags = savedFlags;
    TargetMarkers[0].model = savedModel;
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 2) << "both ropes hang";
    ASSERT_EQ(rec.Count(DrawRecorder::kFaded), 1);
    for (const DrawRecorder::Call& c : rec.calls)
        if (c.kind == DrawRecorder::kFaded) {
            // A third of a marker 0.005 above the plain floor.
            EXPECT_FLOAT_EQ(c.matrix.m[3][0], 0.0f);
            EXPECT_FLOAT_EQ(c.matrix.m[3][1], 0.505f);
            // The length of the matrix's first row in the ground plane gives the scale whatever
            // the marker's turn about the vertical.
            EXPECT_NEAR(std::hypot(c.matrix.m[0][0], c.matrix.m[0][2]), 0.333f, 1e-4f);
        }
}

// The hook model from the level's slot of the grapple's kind, with the
// pending matrix once; the builder's models and a short grapple's rope only
// in the builder's edit mode.
TEST_F(GrappleTest, TheHookModelAndTheBuildersModelsAreDrawnFromTheirSlots) {
    QoSceneInstance instances[3] = {};
    const QoHSpecial hooks[3] = {{nullptr, nullptr, &instances[0]},
                                 {nullptr, nullptr, &instances[1]},
                                 {nullptr, nullptr, &instances[2]}};
    for (int32_t i = 0; i < 3; ++i)
        GizmoGrapple_HookModels[i] = &hooks[i];
    GizmoGrapple* hook = Add({1.0f, 3.0f, 2.0f});
    GizmoGrapple* whip = Add({5.0f, 3.0f, 2.0f});
    ASSERT_TRUE(hook && whip);
    // Bit 1 of the kind picks hook slot 2, while kind 0 uses slot 0. The short bit is there to
    // hide the rope in normal play.
    whip->grappleKind = kGrappleKindShort | 0x2;
    whip->grappleFlags |= kGrappleRope;
    for (GizmoGrapple* g : {hook, whip})
        g->Init(&world);
    hook->pendingMatrixSet = 1;
    hook->pendingMatrix = QoMtx{};
    // A height of 9 cannot be mistaken for the gizmo's own 3, so the recorded height tells which
    // matrix was used.
    hook->pendingMatrix.m[3][1] = 9.0f;
    DrawRecorder rec;
    // Gathers the heights at which one model was drawn. Models are matched by address, so callers
    // must pass the very object the draw uses, not a copy.
    const auto drawn = [&rec](const QoHSpecial* model) {
        std::vector<float> heights;
        for (const DrawRecorder::Call& c : rec.calls)
            if (c.kind == DrawRecorder::kSpecial && c.special == model)
                heights.push_back(c.matrix.m[3][1]);
        return heights;
    };
    manager->Draw(&world, 0.0f);
    EXPECT_EQ(drawn(&hooks[0]), std::vector<float>{9.0f}) << "the pending matrix";
    EXPECT_EQ(drawn(&hooks[2]), std::vector<float>{3.0f}) << "short, the kind's bit 1";
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 0) << "a short rope hides outside the builder";
    rec.calls.clear();
    manager->Draw(&world, 0.0f);
    EXPECT_EQ(drawn(&hooks[0]), std::vector<float>{3.0f}) << "the pending matrix is used once";
    // The draw-model bit off: no hook model.
    hook->grappleFlags &= ~kGrappleDrawModel;
    rec.calls.clear();
    manager->Draw(&world, 0.0f);
    EXPECT_TRUE(drawn(&hooks[0]).empty());

    // In the builder's edit mode the float and the propeller show, and the
    // short grapple's rope is drawn.
    QoSceneSpecialEntry entries[2] = {};
    manager->floatModel = {nullptr, &entries[0], &instances[0]};
    manager->propModel = {nullptr, &entries[1], &instances[1]};
    Builder_EditMode = 1;
    rec.calls.clear();
    manager->Draw(&world, 0.0f);
    // Switched off again before the checks, so the mode is on for this one draw.
    Builder_EditMode = 0;
    // Two draws, one for each grapple. The single ribbon is whip's, as hook has no rope flag.
    EXPECT_EQ(drawn(&manager->floatModel).size(), 2u);
    EXPECT_EQ(drawn(&manager->propModel).size(), 2u);
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
    // The slots point into this test's local array, so they must be emptied before it goes out of
    // scope.
    for (const QoHSpecial*& slot : GizmoGrapple_HookModels)
        slot = nullptr;
}

// The builder's preview: a rope hanging straight down from the point and
// the hook offset, the point itself for a short grapple.
TEST_F(GrappleTest, ThePreviewHangsTheRopeFromThePointAndTheHookOffset) {
    GizmoGrapple* rope = Add({0.0f, 0.0f, 0.0f});
    ASSERT_NE(rope, nullptr);
    rope->grappleFlags |= kGrappleRope;
    // Init is not called, so its 1.5 cap on short ropes plays no part and both cases below hang
    // the full 3.0.
    rope->ropeLength = 3.0f;
    DrawRecorder rec;
    const QoVec at = {2.0f, 5.0f, 1.0f};
    EXPECT_EQ(manager->PlaceGizmo(nullptr, &at, 0, 0, 0, 1.0f, -1, 1, 0.0f), 0);
    // Without the preview flag the call still answers 1 for a real gizmo; a null one answers 0
    // even with the flag.
    EXPECT_EQ(manager->PlaceGizmo(rope, &at, 0, 0, 0, 1.0f, -1, 0, 0.0f), 1);
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 0) << "no preview flag, no rope";
    struct Case {
        const char* what;
        uint8_t kind;
        QoVec top;
    } cases[] = {
        {"hook offset", 0, {2.0f, 4.977f, 1.169f}},
        {"short: the point", kGrappleKindShort, {2.0f, 5.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        rope->grappleKind = c.kind;
        rec.calls.clear();
        EXPECT_EQ(manager->PlaceGizmo(rope, &at, 0, 0, 0, 1.0f, -1, 1, 0.0f), 1);
        ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 1) << c.what;
        const DrawRecorder::Call& r = rec.calls.back();
        ASSERT_EQ(r.points.size(), 7u);
        EXPECT_NEAR(r.points[0].x, c.top.x, 1e-4f) << c.what;
        EXPECT_NEAR(r.points[0].y, c.top.y, 1e-4f) << c.what;
        EXPECT_NEAR(r.points[0].z, c.top.z, 1e-4f) << c.what;
        // The rope ends its full length below its own top: 4.977 - 3.0 = 1.977 with the hook
        // offset, 5.0 - 3.0 = 2.0 for the short grapple.
        EXPECT_NEAR(r.points[6].y, c.top.y - 3.0f, 1e-4f) << c.what;
        EXPECT_NEAR(r.points[6].x, c.top.x, 1e-4f) << c.what;
    }
}
