// The locomote kind: its section in every version, its outputs, progress and
// completion, the choice of a piece, the StackEm hold timer, and its pieces:
// pegs found on their bodies, glue joints from the physics pool, clicks,
// respawns, hits and plugs; and a level without the kind.
#include "game/gizmokinds/GizmoLocomote.h"

#include "davade/pc/qopad.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One frame at 30 frames a second. It is both the step passed to UpdatePieces and the value of
// GameFrameTime, so hand-counted frames and the kind's own timers agree: 6 frames are 0.2 s.
constexpr float kLocoDt = 1.0f / 30.0f;
constexpr uint32_t kLocoPoolBytes = 1024 * 1024;

using LocoBytes = std::vector<uint8_t>;

// Runs the recorder twice: once without a buffer to learn the size, then into a buffer of exactly
// that size. The recorder must therefore write the same bytes both times and have no side effects
// that add up; an expectation inside it is also checked twice. A size of zero or less gives an
// empty vector.
LocoBytes LocoWrite(const std::function<void()>& record) {
    GizWrite_Begin(nullptr, 0, 0);
    record();
    const int32_t size = GizWrite_End();
    LocoBytes out(size_t(size > 0 ? size : 0));
    GizWrite_Begin(out.data(), int32_t(out.size()), 0);
    record();
    GizWrite_End();
    return out;
}

// A level object with a box body of its own.
struct LocoObject {
    // The body and the special get the same matrix, so code that reads either one finds the object
    // in the same place. The half extents in `half` matter to the tests, because pegs are laid out
    // from the box.
    LocoObject(const char* name, const QoVec& at, const PholmVec& half) {
        body = new RigidBody(new PholmDynamics, new BoxGeom(half));
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoMtxSetTrans(&m, &at);
        body->SetMatrix(m);
        body->SyncDynamics();
        carrier.entity = body;
        special = std::make_unique<ZuboSpecial>(&carrier);
        // Bounded copy: a name longer than the special's field is cut rather than written past its
        // end.
        std::snprintf(special->name, sizeof special->name, "%s", name);
        special->SetWorldMatrix(&m);
    }
    // The special was built on the carrier, which points at the body, so it goes first and the
    // body last.
    ~LocoObject() {
        special.reset();
        delete body;
    }
    // Reads the translation row of the body, not of the special, so it reports where the
    // simulation has the object now.
    QoVec At() const { return {body->matrix.m[3][0], body->matrix.m[3][1], body->matrix.m[3][2]}; }
    RigidBody* body = nullptr;
    EntityObject carrier;
    std::unique_ptr<ZuboSpecial> special;
};

// Builds a small level by hand: a memory pool, a registry with one kind, a world with its gizmo
// set, and a character with a pad. No physics world is stepped, so a body moves only when a test
// or the kind's code sets its matrix.
class GizmoLocomoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kLocoPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kLocoPoolBytes));
        pool.Init();
        // The pool is published under three names before anything is created, since the gizmo
        // system, the lists and the physics joints take memory during the test. TearDown withdraws
        // them before it frees the region.
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        // These registries and seams are process-wide, so whatever an earlier test left in them is
        // cleared before this one registers its kind.
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        GizmoLocomoteResetForTests();
        GizmoPlugSeamsResetForTests();
        PlayerSlotsResetForTests();
        CharContextIdsResetForTests();
        // Set after the reset, which would otherwise wipe it. The StackEm test compares the
        // character's context with this same 132.
        CharContextId_StackEm = 132;
        // No count is passed with the list, so the null pair marks its end.
        static const GizmoTypeEntry kList[] = {{GizmoLocomote_Describe, nullptr},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounds the start up to a multiple of 16; an address ending in 8 moves on by 8 bytes. At
        // most 15 bytes are lost, and the window of 15 KB inside 16 KB leaves room for that.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        // The 16 extra bytes cover the rounding on the next line, so a full 32 KB remains after
        // the cursor wherever the vector starts.
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        // The anim system must be in the world before the gizmo set is created and before gizmos
        // are added, because the tests fill the anim sets of those gizmos.
        sys = new GameAnimSys(&specials);
        world.gameAnimSys = sys;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizLocomote_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kLocoDt;
        // The character counts as a live, player-driven one. Context -1 means that no action is
        // running, which is also what the tests expect after an action ends.
        wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        wren.ctx.contextId = -1;
        wren.groundBody = -1;
        wren.input = &pad;
        pad.enginePad = &enginePad;
        // 128 is the middle of a byte-wide stick axis. Left at zero, the pad would report a stick
        // pushed fully to one side.
        enginePad.state.sticks[0] = enginePad.state.sticks[1] = 128;
    }
    // Teardown runs against the order of building: the gizmo set goes while its objects, anim
    // system and pool still exist, then the objects, then the anim system, and the region is freed
    // last, once no global points at the pool.
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        objects.clear();
        delete sys;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        GizmoLocomoteResetForTests();
        GizmoPlugSeamsResetForTests();
        PlayerSlotsResetForTests();
        CharContextIdsResetForTests();
        CMListBase::SetDefaultNodePool(nullptr);
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        std::free(region);
    }
    GizmoLocomote* Add(QoVec at = {}) {
        return GizmoLocomote_From(manager->AddGizmo(&world, &at, 0, 0));
    }
    // The fixture owns the object and the set gets a bare pointer to its special. The unique_ptr
    // keeps that address fixed while the vector grows.
    GameAnimObj* Object(GameAnimSet* set, const char* name, QoVec at, PholmVec half) {
        objects.push_back(std::make_unique<LocoObject>(name, at, half));
        return GameAnimSet_AddObject(set, objects.back()->special.get(), nullptr, 1, 1, 1, 0);
    }
    // An unchecked cast, valid for members of the pieces set after Init. A plate carries a
    // LocomotePlate in the same field, so it must not be passed here.
    static LocomotePiece* P(GameAnimObj* m) { return static_cast<LocomotePiece*>(m->extra); }
    // A plate and two pieces resting side by side: pegs and sockets on a
    // 0.0762 grid.
    GizmoLocomote* Puzzle() {
        GizmoLocomote* l = Add();
        plate = Object(l->basePlates, "plate", {0.0f, 0.0f, 0.0f}, {0.3f, 0.05f, 0.3f, 0.0f});
        piece1 = Object(l->pieces, "piece1", {-0.5f, 0.5f, 0.0f}, {0.1f, 0.05f, 0.1f, 0.0f});
        piece2 = Object(l->pieces, "piece2", {0.5f, 0.5f, 0.0f}, {0.1f, 0.05f, 0.1f, 0.0f});
        // Clears the default options, so that a test turns on just the mode it is about.
        l->options = 0;
        // Init comes after the objects are in their sets. The places they have now become the
        // marks: a piece that respawns later comes back to these coordinates.
        l->Init(&world);
        return l;
    }
    // Finds the test's owner of an anim object by comparing special pointers. It returns null for
    // an object the fixture did not make, and the callers use the result unchecked, so pass only
    // objects made with Object.
    LocoObject* Of(GameAnimObj* m) {
        for (auto& o : objects)
            if (o->special.get() == m->special)
                return o.get();
        return nullptr;
    }
    // Advances the pieces with no character. Velocities set on bodies are not integrated here; a
    // test that needs the motion applies it itself.
    void Step(GizmoLocomote* l, int32_t frames) {
        for (int32_t i = 0; i < frames; ++i)
            l->UpdatePieces(nullptr, kLocoDt);
    }

    void* region = nullptr;
    MemoryManager pool{"locomote tests"};
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    ZuboSpecialList specials;
    GameAnimSys* sys = nullptr;
    LevelData level{};
    WorldInfo world{};
    GizmoLocomoteManager* manager = nullptr;
    std::vector<std::unique_ptr<LocoObject>> objects;
    GameAnimObj* plate = nullptr;
    GameAnimObj* piece1 = nullptr;
    GameAnimObj* piece2 = nullptr;
    GameObject wren{};
    PadInput pad{};
    QoPad enginePad{};
};

TEST_F(GizmoLocomoteTest, TheKindIsDescribedWithItsFlagsAndDefaults) {
    GizmoTypeDesc desc{};
    GizmoLocomote_Describe(5, &desc);
    EXPECT_STREQ(desc.typeName, "GizLocomote");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.callbacks.flags, 0x380u);
    EXPECT_EQ(desc.callbacks.createManager, GizmoLocomote_CreateManager);
    EXPECT_EQ(desc.callbacks.progressDefaults, GizmoLocomote_ResetProgress);
    EXPECT_EQ(GizKind_Locomote, 5);
    // Describe stores its argument in this global, as the check above shows. It must go back to
    // the value from SetUp before Add, or the kind would be looked up under index 5.
    GizKind_Locomote = 0;
    GizmoLocomote* l = Add();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->options, 0x1B20);
    EXPECT_EQ(l->plane, 1);
    EXPECT_EQ(l->yaw, 0x4000);
    EXPECT_FLOAT_EQ(l->useRange, 2.0f);
    EXPECT_FLOAT_EQ(l->extentZ, 0.5f);
    EXPECT_EQ(manager->GetSectionVersion(), 4);
    EXPECT_FLOAT_EQ(manager->marginY, 0.1f);
}

TEST_F(GizmoLocomoteTest, OutputsNameOnlyWhatThePiecesHave) {
    GizmoLocomote* l = Add();
    // With no pieces even the fixed names are withheld, index 7 included, which does have a name
    // once pieces exist.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(l->GetOutputName(i), nullptr) << i;
    // In these three modes completion compares a count with the number of pieces, so a gizmo
    // without pieces is complete at once. With no mode set, as checked below, it is not.
    for (uint16_t mode :
         {kLocomoteCorrectMode, kLocomoteClickedComplete, kLocomotePluggedAtPlace}) {
        l->options = mode;
        EXPECT_EQ(l->IsComplete(), 1) << "zero of zero, " << mode;
    }
    l->options = 0;
    EXPECT_EQ(l->IsComplete(), 0);
    for (const char* n : {"a", "b", "c"})
        Object(l->pieces, n, {}, {0.1f, 0.1f, 0.1f, 0.0f});
    l->Init(&world);
    // Index 0 is the whole, 1 to 3 are the three pieces, and 7 keeps its fixed place. Names
    // therefore have gaps: 4 is null while 7 is not, and a caller must not stop at the first null.
    EXPECT_STREQ(l->GetOutputName(0), "Complete");
    EXPECT_STREQ(l->GetOutputName(3), "Piece 3 Complete");
    EXPECT_EQ(l->GetOutputName(4), nullptr);
    EXPECT_STREQ(l->GetOutputName(7), "BeingUsed");
    EXPECT_EQ(l->GetOutputName(8), nullptr);
    l->options = kLocomoteCorrectMode;
    // Output n reports piece n - 1, so correcting piece 0 raises output 1. One of three corrected
    // is not enough for output 0.
    P(l->PieceAt(0))->state = kPieceCorrected;
    EXPECT_EQ(l->GetOutput(1, 0), 1);
    EXPECT_EQ(l->GetOutput(4, 0), 0);
    EXPECT_EQ(l->GetOutput(0, 0), 0);
    P(l->PieceAt(1))->state = P(l->PieceAt(2))->state = kPieceCorrected;
    EXPECT_EQ(l->GetOutput(0, 0), 1);
    // An inactive gizmo reports 0 although its three pieces are still corrected. A second argument
    // of 1 skips that test and reads the real state.
    l->flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(l->GetOutput(0, 0), 0);
    EXPECT_EQ(l->GetOutput(0, 1), 1) << "forced";
}

TEST_F(GizmoLocomoteTest, TheSectionRoundTripsAndOldVersionsTakeTheirDefaults) {
    GizmoLocomote* l = Puzzle();
    // The name is 21 characters long but the section stores 16, so the reader gets
    // "stack_em_sixteen" with no room for a terminator in the file and has to add its own.
    std::snprintf(l->name, sizeof l->name, "%s", "stack_em_sixteen_plus");
    l->position = {1.0f, 2.0f, 3.0f};
    // Set on the second piece, not the first, so the check after loading also proves that masks
    // stay matched to their pieces.
    P(piece2)->plugMask = 0x5;
    l->useRange = 3.5f;
    l->extentX = 0.8f;
    l->extentY = 1.5f;
    l->extentZ = 0.6f;
    l->plane = 0;
    l->yaw = 0x2000;
    l->options = 0x0C01;
    l->extraValue = 7.0f;
    l->offset = {0.1f, 0.2f, 0.3f};
    const LocoBytes bytes = LocoWrite([&] { EXPECT_EQ(l->SaveData(nullptr), 1); });

    // The level's scene holds the objects the sets name.
    std::vector<QoSceneSpecialEntry> entries = {
        {nullptr, "piece1", nullptr}, {nullptr, "piece2", nullptr}, {nullptr, "plate", nullptr}};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    world.levelScene = &scene;
    // Loads a section from memory into a newly added gizmo, so fields the section leaves out show
    // their defaults and not values from an earlier read. The file must be closed before the
    // lambda returns, because the source points into the local copy.
    const auto read = [&](const LocoBytes& b, int32_t version) {
        LocoBytes copy = b;
        // The added byte lies beyond the length given to the reader. It keeps the buffer from
        // being empty even when the section is.
        copy.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, copy.data(), int64_t(b.size()), nullptr};
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoLocomote* back = Add();
        const int r = back->LoadData(&world, version);
        BinFileClose();
        return std::make_pair(back, r);
    };
    auto [back, r] = read(bytes, 4);
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(back->name, "stack_em_sixteen") << "16 bytes, ended";
    EXPECT_EQ(back->PieceCount(), 2);
    EXPECT_EQ(back->basePlates->objectCount, 1);
    EXPECT_EQ(P(back->PieceAt(1))->plugMask, 0x5);
    EXPECT_FLOAT_EQ(back->useRange, 3.5f);
    EXPECT_FLOAT_EQ(back->extentZ, 0.6f);
    EXPECT_EQ(back->plane, 0);
    EXPECT_EQ(back->yaw, 0x2000);
    EXPECT_EQ(back->options, 0x0C01);
    EXPECT_FLOAT_EQ(back->extraValue, 7.0f);
    EXPECT_FLOAT_EQ(back->offset.z, 0.3f);

    // Older sections, written by hand: each leaves out what came later.
    const auto old = [](int32_t version) {
        return LocoWrite([version] {
            GizWrite_Bytes("old_locomote_abc", 16);
            const QoVec at = {0.0f, 0.0f, 0.0f};
            GizWrite_Vec3(&at);
            for (int32_t s = 0; s < 3; ++s)
                GameAnimSet_Save(nullptr, nullptr, nullptr);
            if (version >= 2) {
                // The count and its values must be consumed although there are no pieces to take
                // them. Otherwise the use range that follows would be read from the wrong bytes.
                GizWrite_UShort(3);  // more values than pieces: skipped
                for (int32_t i = 0; i < 3; ++i)
                    GizWrite_UShort(uint16_t(i));
                GizWrite_Float(4.0f);
            }
            GizWrite_Float(0.9f);
            GizWrite_Float(1.2f);
            if (version >= 2)
                GizWrite_Float(0.4f);
            GizWrite_UChar(1);
            if (version >= 1)
                GizWrite_Short(0x1000);
            GizWrite_Short(0x0100);
            if (version >= 3)
                GizWrite_Float(2.5f);
        });
    };
    // What a loader must fill in: without a stored third extent, below version 2, extentZ repeats
    // the first extent, 0.9, rather than the 0.5 of a new gizmo; yaw stays 0x4000 in version 0;
    // the extra value is 1 until version 3. Versions 0 and 1 return 0, yet the fields they hold
    // are still taken.
    const struct {
        int32_t version;
        int result;
        float useRange, extentZ, extra;
        int16_t yaw;
    } cases[] = {
        {0, 0, 2.0f, 0.9f, 1.0f, 0x4000},
        {1, 0, 2.0f, 0.9f, 1.0f, 0x1000},
        {2, 1, 4.0f, 0.4f, 1.0f, 0x1000},
        {3, 1, 4.0f, 0.4f, 2.5f, 0x1000},
    };
    for (const auto& c : cases) {
        auto [o, result] = read(old(c.version), c.version);
        EXPECT_EQ(result, c.result) << c.version;
        EXPECT_STREQ(o->name, "old_locomote_abc") << c.version;
        EXPECT_FLOAT_EQ(o->useRange, c.useRange) << c.version;
        EXPECT_FLOAT_EQ(o->extentZ, c.extentZ) << c.version;
        EXPECT_FLOAT_EQ(o->extraValue, c.extra) << c.version;
        EXPECT_EQ(o->yaw, c.yaw) << c.version;
        EXPECT_EQ(o->options, 0x0100) << c.version;
        EXPECT_FLOAT_EQ(o->offset.x, 0.0f) << c.version;
    }
    // Cut short anywhere: refused, nothing read past the end.
    for (size_t cut : {size_t(10), size_t(40), bytes.size() - 5}) {
        LocoBytes shortBytes(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(read(shortBytes, 4).second, 0) << cut;
    }
    // The scene is a local of this test, so the world must let go of it before TearDown uses the
    // world.
    world.levelScene = nullptr;
}

// The record holds three items: active bits and visible bits indexed by gizmo, then a byte for the
// gizmo's placed pieces. Here `a` is gizmo 0 and `b` is gizmo 1, so hiding `b` clears bit 1 of
// item 1, and placing piece2, index 1, gives 1 << 1 = 0x2.
TEST_F(GizmoLocomoteTest, ProgressKeepsActiveVisibleAndThePlacedPieces) {
    GizmoLocomote* a = Puzzle();
    GizmoLocomote* b = Add();
    a->options = kLocomoteCorrectMode;
    P(piece2)->state = kPieceCorrected;
    b->flags &= uint16_t(~kGizmoVisible);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    manager->StoreProgress(&world, record);
    EXPECT_EQ(record->Item(0)->GetBit(1), 1);
    EXPECT_EQ(record->Item(1)->GetBit(1), 0);
    EXPECT_EQ(record->Item(2)->GetByte(0), 0x2);
    // The live state is changed to the opposite of the record, so the checks below can pass only
    // if the restore really writes it.
    P(piece2)->state = kPieceIdle;
    b->flags |= kGizmoVisible;
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(P(piece2)->state, kPieceCorrecting) << "on its way to its marked place";
    EXPECT_EQ(P(piece1)->state, kPieceIdle);
    EXPECT_FALSE(b->flags & kGizmoVisible);
    // Resets the record, not the live gizmos: everything visible again and no piece placed.
    GizmoLocomote_ResetProgress(&world, record);
    EXPECT_EQ(record->Item(1)->GetBit(1), 1);
    EXPECT_EQ(record->Item(2)->GetByte(0), 0);
    // The record from CreateProgress belongs to the caller.
    delete record;
}

TEST_F(GizmoLocomoteTest, APieceIsOfferedOnlyInRangeAndWhenFaced) {
    GizmoLocomote* l = Puzzle();
    l->useRange = 1.0f;
    wren.heading = 0;  // facing +z
    // The limit is a cosine, compared directly: 0.2618 corresponds to about 74.8 degrees to either
    // side of the facing direction.
    const float c = 0.2617994f;
    const float s = std::sqrt(1.0f - c * c);
    const struct {
        const char* what;
        QoVec at;
        float cosine;
        bool offered;
    } cases[] = {
        {"straight ahead", {0.0f, 0.0f, 0.0f}, 1.0f, true},
        {"just inside the cone", {0.0f, 0.0f, 0.0f}, c + 1e-4f, true},
        {"just outside the cone", {0.0f, 0.0f, 0.0f}, c - 1e-4f, false},
        {"0.01 outside the range", {0.0f, 0.0f, -1.01f}, 1.0f, false},
    };
    for (const auto& k : cases) {
        wren.pos = k.at;
        // piece1 at the given cosine from the facing axis, 0.5 away.
        const float sk = std::sqrt(1.0f - k.cosine * k.cosine);
        QoMtx m = Of(piece1)->body->matrix;
        // Sine and cosine times 0.5 keep the piece at the same horizontal distance whatever the
        // angle. Just inside the cone it stands at about x 0.483, z 0.131 from the character. In
        // the range case the piece moves along too, so what fails there is the character's 1.01
        // from the gizmo's position, not the distance to the piece.
        m.m[3][0] = k.at.x + sk * 0.5f;
        m.m[3][2] = k.at.z + k.cosine * 0.5f;
        Of(piece1)->body->SetMatrix(m);
        Of(piece1)->special->SetWorldMatrix(&m);
        QoMtx away = m;
        // Directly behind the character the cosine is -1, so piece2 cannot be offered instead and
        // blur the result.
        away.m[3][2] = k.at.z - 0.5f;  // piece2 behind
        away.m[3][0] = k.at.x;
        Of(piece2)->body->SetMatrix(away);
        Of(piece2)->special->SetWorldMatrix(&away);
        GameAnimObj* got = nullptr;
        manager->FindForCharacter(&wren, &got);
        EXPECT_EQ(got == piece1, k.offered) << k.what;
    }
    (void)s;
}

TEST_F(GizmoLocomoteTest, ReleasingTheButtonEndsStackEmAboutAFifthOfASecondLater) {
    GizmoLocomote* l = Puzzle();
    // Half a unit behind piece1, at its height and facing it. From the gizmo at the origin that is
    // about 0.87, within the default use range of 2.
    wren.pos = {-0.5f, 0.5f, -0.5f};
    wren.heading = 0;
    // Starting the action takes a fresh press together with a target and its interaction kind.
    // Clearing `pressed` afterwards leaves a button that is merely held.
    pad.pressed = pad.held = kLocomoteMagicButton;
    wren.interactFrameTarget = piece1;
    wren.interactFrameKind = kLocomoteInteractionKind;
    GizmoLocomote_UpdateCharacter(&wren);
    ASSERT_EQ(wren.ctx.contextId, 132);
    EXPECT_EQ(wren.ctx.ctxObject, piece1);
    EXPECT_EQ(GizmoLocomote_IsLevitating(&wren, l), 1);
    EXPECT_EQ(GizLocomote_IsUsedBy(l, &wren), 1);
    pad.pressed = 0;
    // Ten frames are 0.33 s, longer than the 0.2 s release delay, so this also shows that the
    // timer does not run down while the button is held.
    for (int32_t i = 0; i < 10; ++i) {
        GizmoLocomote_UpdateCharacter(&wren);
        manager->PostUpdate(&world, kLocoDt);
    }
    EXPECT_EQ(wren.ctx.contextId, 132) << "held";
    EXPECT_EQ(P(piece1)->state, kPieceLevitate);
    pad.held = 0;
    int32_t frames = 0;
    // The bound of 30 frames turns a context that never ends into a failed check instead of an
    // endless loop.
    while (wren.ctx.contextId == 132 && frames < 30) {
        GizmoLocomote_UpdateCharacter(&wren);
        ++frames;
    }
    // 0.2 s is 6 frames; the tolerance of two frames accepts about 4 to 8.
    EXPECT_NEAR(float(frames) * kLocoDt, 0.2f, 2.0f * kLocoDt);
    EXPECT_GT(frames, 1) << "not at once";
    EXPECT_EQ(GizmoLocomote_IsLevitating(&wren, l), 0);
    // The release from gizmos ends it at once.
    pad.pressed = pad.held = kLocomoteMagicButton;
    wren.interactFrameTarget = piece1;
    wren.interactFrameKind = kLocomoteInteractionKind;
    GizmoLocomote_UpdateCharacter(&wren);
    ASSERT_EQ(wren.ctx.contextId, 132);
    // The button is still held here, so the end comes from this call and not from the release
    // timer.
    GizmoLocomote_EndAction(&wren, 1);
    EXPECT_EQ(wren.ctx.contextId, -1);
}

TEST_F(GizmoLocomoteTest, PegsAndSocketsLieOnTheGridOfEachBody) {
    GizmoLocomote* l = Puzzle();
    l->BuildPegs();
    int32_t pegs = 0, sockets = 0;
    // The array ends at the first null or when it is full, so both are tested. Pegs lie 0.015
    // above the top face at 0.05, sockets 0.015 above the bottom face at -0.05.
    for (int32_t i = 0; i < kLocomotePegsMax && P(piece1)->pegs[i]; ++i, ++pegs) {
        EXPECT_NEAR(P(piece1)->pegs[i]->position.y, 0.05f + 0.015f, 1e-4f);
        EXPECT_EQ(P(piece1)->pegs[i]->kind, 0);
    }
    for (int32_t i = 0; i < kLocomotePegsMax && P(piece1)->sockets[i]; ++i, ++sockets) {
        EXPECT_NEAR(P(piece1)->sockets[i]->position.y, -0.05f + 0.015f, 1e-4f);
        EXPECT_EQ(P(piece1)->sockets[i]->kind, 1);
    }
    EXPECT_EQ(pegs, 9) << "3 x 3 from 0.04 inside, 0.0762 apart";
    EXPECT_EQ(sockets, 9);
    // The first peg is the half extent less the inset: -0.1 + 0.04 = -0.06. The next two, at
    // 0.0162 and 0.0924, still lie within 0.1, and a fourth at 0.1686 would not.
    EXPECT_NEAR(P(piece1)->pegs[0]->position.x, -0.06f, 1e-4f);
    int32_t platePegs = 0;
    for (ZuboPegPoint* const* p = static_cast<LocomotePlate*>(plate->extra)->pegs; *p; ++p)
        ++platePegs;
    // The same rule on the wider plate: from -0.26 the eighth peg is at 0.2734, within 0.3, and a
    // ninth would be at 0.3496.
    EXPECT_EQ(platePegs, 8 * 8);
    EXPECT_TRUE(P(piece1)->pieceFlags & kPiecePegsBuilt);
    l->BuildPegs();  // once only
    // Slot 9 follows the nine pegs; had the second call appended its own, it would be filled.
    EXPECT_EQ(P(piece1)->pegs[9], nullptr);
}

// A join takes one block from the physics pool and has to give it back. RefreshJoins then works
// out the state from the joins left: a clicked piece on the plate stays clicked, a piece joined to
// a clicked one is glued, and a piece without joins is idle.
TEST_F(GizmoLocomoteTest, JoinsComeFromThePhysicsPoolAndDecideGluedAndIdle) {
    GizmoLocomote* l = Puzzle();
    const uint32_t before = PholmPool_AllocCount();
    QoMtx at;
    QoMtxSetIdentity(&at);
    ASSERT_EQ(l->Join(piece1, plate, &at, nullptr), 1);
    EXPECT_EQ(PholmPool_AllocCount(), before + 1);
    EXPECT_EQ(P(piece1)->joinedTo, plate);
    P(piece1)->state = kPieceClicked;
    l->RefreshJoins(piece1);
    EXPECT_EQ(P(piece1)->state, kPieceClicked);
    ASSERT_EQ(l->Join(piece2, piece1, &at, nullptr), 1);
    l->RefreshJoins(piece2);
    EXPECT_EQ(P(piece2)->state, kPieceGlued) << "resting on a clicked piece";
    const uint32_t freeBefore = PholmPool_FreeBytes();
    // UnjoinPair removes the joint between two named objects, while Unjoin below names just the
    // piece. After both, the gizmo's list of joins is empty.
    l->UnjoinPair(piece2, piece1, nullptr);
    EXPECT_GT(PholmPool_FreeBytes(), freeBefore) << "the joint went back";
    l->RefreshJoins(piece2);
    EXPECT_EQ(P(piece2)->state, kPieceIdle);
    l->Unjoin(piece1, nullptr);
    l->RefreshJoins(piece1);
    EXPECT_EQ(P(piece1)->state, kPieceIdle);
    EXPECT_EQ(l->joins, nullptr);
}

TEST_F(GizmoLocomoteTest, AClickSnapsTheSocketOnThePegAndAMissFallsBackToIdle) {
    GizmoLocomote* l = Puzzle();
    l->BuildPegs();
    LocomotePiece* p = P(piece1);
    // Over the plate's first peg, a little high and off.
    const QoVec peg = {-0.26f, 0.05f + 0.015f, -0.26f};
    QoMtx m;
    QoMtxSetIdentity(&m);
    // The piece's first socket is at (-0.06, -0.035, -0.06) from its centre, so the centre that
    // fits the peg is (-0.20, 0.10, -0.20). The added 0.01 and 0.05 start it at (-0.19, 0.15,
    // -0.20), close enough to be caught but not yet in place.
    const QoVec at = {peg.x + 0.06f + 0.01f, peg.y + 0.035f + 0.05f, peg.z + 0.06f};
    QoMtxSetTrans(&m, &at);
    Of(piece1)->body->SetMatrix(m);
    Of(piece1)->body->SyncDynamics();
    const QoVec hold = at;
    // The mover starts at the piece's own position, so levitation has no distance to pull it
    // before the press down is handled.
    manager->mover.Begin(&hold, &manager->frame);
    l->currentPiece = piece1;
    p->state = kPieceLevitate;
    p->pieceFlags |= kPiecePressDown;
    Step(l, 1);
    ASSERT_EQ(p->state, kPieceClicking);
    EXPECT_EQ(p->clickPartner, plate);
    // The test moves the body as the physics world would.
    for (int32_t i = 0; i < 20 && p->state == kPieceClicking; ++i) {
        QoMtx x = Of(piece1)->body->matrix;
        x.m[3][0] += Of(piece1)->body->dynamics->linearVelocity.x * kLocoDt;
        x.m[3][1] += Of(piece1)->body->dynamics->linearVelocity.y * kLocoDt;
        x.m[3][2] += Of(piece1)->body->dynamics->linearVelocity.z * kLocoDt;
        Of(piece1)->body->SetMatrix(x);
        Step(l, 1);
    }
    ASSERT_EQ(p->state, kPieceClicked);
    EXPECT_EQ(l->releaseRequest, 1);
    EXPECT_EQ(l->JoinCount(piece1), 1);
    // Works back from the centre to the first socket, which must now coincide with the peg: the
    // offsets of 0.01 and 0.05 are gone.
    const QoVec socket = {Of(piece1)->At().x - 0.06f, Of(piece1)->At().y - 0.035f,
                          Of(piece1)->At().z - 0.06f};
    EXPECT_NEAR(socket.x, -0.26f, 1e-4f);
    EXPECT_NEAR(socket.y, 0.065f, 1e-4f);
    EXPECT_NEAR(Of(piece1)->At().y, 0.1f, 1e-4f) << "flush on the plate";
    EXPECT_NEAR(socket.z, -0.26f, 1e-4f);

    // piece2 starts a click it never reaches: after 0.5 s it is Idle again.
    P(piece2)->state = kPieceClicking;
    // The state is assigned directly, so its clock and target are set by hand as well. The target
    // is far away and the body is not moved, so the click can only time out.
    P(piece2)->stateTime = 0.0f;
    P(piece2)->clickPartner = plate;
    P(piece2)->clickTarget = {5.0f, 5.0f, 5.0f, 1.0f};
    // 14 frames are 0.47 s, just under the limit; 3 more make 0.57 s, just over it.
    Step(l, 14);
    EXPECT_EQ(P(piece2)->state, kPieceClicking);
    Step(l, 3);
    EXPECT_EQ(P(piece2)->state, kPieceIdle);
}

TEST_F(GizmoLocomoteTest, APieceOutsideThePlayBoxReturnsToItsMarkAfterFourSeconds) {
    GizmoLocomote* l = Puzzle();
    l->options = kLocomoteRespawnOutside;
    l->extentX = 2.0f;
    // With no yaw the play box lies along the world axes, so x = 3 is plainly outside an extent of
    // 2 while piece1 at -0.5 stays inside.
    l->yaw = 0;
    QoMtx m = Of(piece2)->body->matrix;
    m.m[3][0] = 3.0f;
    Of(piece2)->body->SetMatrix(m);
    Step(l, 1);
    EXPECT_EQ(P(piece2)->state, kPieceOutOfBounds);
    EXPECT_EQ(P(piece1)->state, kPieceIdle);
    // The samples lie 0.1 s, or three frames, from the changes near 2, 3 and 4 s, so the rounding
    // of whole frames cannot tip a check.
    const struct {
        float seconds;
        int32_t state;
    } timeline[] = {{1.9f, kPieceOutOfBounds},
                    {2.1f, kPieceRespawn},
                    {3.1f, kPieceRespawnWait},
                    {4.1f, kPieceIdle}};
    // Starts at one frame because the step above has already been taken.
    float t = kLocoDt;
    for (const auto& k : timeline) {
        while (t < k.seconds) {
            Step(l, 1);
            t += kLocoDt;
        }
        EXPECT_EQ(P(piece2)->state, k.state) << k.seconds;
    }
    EXPECT_NEAR(Of(piece2)->At().x, 0.5f, 1e-5f) << "at its marked place";
}

TEST_F(GizmoLocomoteTest, HitsKnockPiecesLooseAndPlugsTakeThem) {
    GizmoLocomote* l = Puzzle();
    QoMtx at;
    QoMtxSetIdentity(&at);
    l->Join(piece1, plate, &at, nullptr);
    P(piece1)->state = kPieceClicked;
    const QoVec dir = {2.0f, 0.0f, 0.0f};
    EXPECT_EQ(GizmoLocomotes_OnObjectHit(&world, piece1, &dir), 1);
    EXPECT_EQ(P(piece1)->state, kPieceIdle);
    EXPECT_EQ(l->JoinCount(piece1), 0);
    // The speed along x is 450 times the frame time: 450 / 30 = 15.
    EXPECT_NEAR(Of(piece1)->body->dynamics->linearVelocity.x, 450.0f * kLocoDt, 1e-3f);
    EXPECT_EQ(GizmoLocomotes_OnObjectHit(&world, plate, &dir), 0) << "not a piece";

    // A plug of the piece's identity bits within reach takes it.
    PlugTestLevel plugs(&world);
    GizmoPlug plug;
    // The plug takes bit 0x2 within 0.5 of where piece2 rests. The mask goes through 0x0, 0x1 and
    // 0x3: the first two share no bit with 0x2, the third does, and the plug then records just the
    // shared bit.
    PlugTestLevel::Set(&plug, Of(piece2)->At(), 0x2, 0.5f);
    plugs.Link(&plug);
    Step(l, 1);
    EXPECT_EQ(P(piece2)->state, kPieceIdle) << "no identity bits";
    P(piece2)->plugMask = 0x1;
    Step(l, 1);
    EXPECT_EQ(P(piece2)->state, kPieceIdle) << "bits the plug does not take";
    P(piece2)->plugMask = 0x3;
    Step(l, 1);
    EXPECT_EQ(P(piece2)->state, kPiecePlugged);
    EXPECT_EQ(plug.pluggedMask, 0x2);
    // piece1 is clicked and piece2 is still plugged, so a plugged piece counts as done in this
    // mode too.
    l->options = kLocomoteClickedComplete;
    P(piece1)->state = kPieceClicked;
    EXPECT_EQ(l->IsComplete(), 1);
}

TEST_F(GizmoLocomoteTest, ARespawnOntoATakenMarkLooksForAFreePegOfThePlate) {
    GizmoLocomote* l = Puzzle();
    l->options = kLocomoteFindFreePlace;
    l->BuildPegs();
    // piece1 stands on piece2's mark; piece2 respawns.
    QoMtx m = Of(piece1)->body->matrix;
    m.m[3][0] = 0.5f;
    Of(piece1)->body->SetMatrix(m);
    // The player stands where piece2 comes back: pushed out of its circle.
    wren.pos = {0.52f, 0.0f, 0.0f};
    wren.radius = 0.2f;
    // The character is found through the player slots, so it must be in one to be pushed.
    PlayerCharacters[0] = &wren;
    l->SetPieceState(piece2, kPieceRespawnWait, nullptr);
    Step(l, 1);
    // The distance to clear is the character's radius plus the half diagonal of the piece's base:
    // 0.2 + 0.1 * 1.41 = 0.341.
    EXPECT_GT(std::hypot(wren.pos.x - 0.5f, wren.pos.z), 0.2f + 0.1f * 1.41f);
    // With the step above this makes 31 frames, 1.03 s, just past the one-second respawn wait.
    Step(l, 30);
    EXPECT_EQ(P(piece2)->state, kPieceClicked);
    EXPECT_EQ(P(piece2)->joinPartner, plate);
    EXPECT_NEAR(Of(piece2)->At().x, -0.26f + 0.06f, 1e-4f) << "the plate's first peg";
    EXPECT_NEAR(Of(piece2)->At().y, 0.1f, 1e-4f);
    // A free mark is taken as it is.
    m.m[3][0] = -0.5f;
    Of(piece1)->body->SetMatrix(m);
    // The joint to the plate must go before the second respawn, or the piece would still be held
    // there and not be free to come to rest at its mark.
    l->Unjoin(piece2, nullptr);
    l->SetPieceState(piece2, kPieceRespawnWait, nullptr);
    Step(l, 31);
    EXPECT_EQ(P(piece2)->state, kPieceIdle);
    EXPECT_NEAR(Of(piece2)->At().x, 0.5f, 1e-5f);
    // The slot points at a member of the fixture and must not outlive it.
    PlayerCharacters[0] = nullptr;
}

TEST_F(GizmoLocomoteTest, APluggedPieceInPlayLeavesWhenNoPlugIsInReach) {
    GizmoLocomote* l = Puzzle();
    l->options = kLocomotePluggedInPlay;
    PlugTestLevel plugs(&world);
    GizmoPlug plug;
    PlugTestLevel::Set(&plug, Of(piece2)->At(), 0x1, 0.3f);
    plugs.Link(&plug);
    P(piece2)->plugMask = 0x1;
    Step(l, 1);
    ASSERT_EQ(P(piece2)->state, kPiecePlugged);
    // The plug is already taken, by this very piece. It has to go on counting as in reach, or the
    // piece would drop out on the next step.
    Step(l, 5);
    EXPECT_EQ(P(piece2)->state, kPiecePlugged) << "its own plug in reach";
    EXPECT_FALSE(Of(piece2)->body->IsKinematic()) << "in play";
    QoMtx m = Of(piece2)->body->matrix;
    // One unit away is well beyond the plug's reach of 0.3, so the next step lets the piece go and
    // clears the plug's mask.
    m.m[3][0] += 1.0f;
    Of(piece2)->body->SetMatrix(m);
    Step(l, 1);
    EXPECT_EQ(P(piece2)->state, kPieceIdle);
    EXPECT_EQ(plug.pluggedMask, 0) << "the plug is free again";
}

// Uses no fixture, so there is no pool, registry or gizmo set behind these calls; a missing
// manager must be noticed before anything else is touched.
TEST(GizmoLocomoteAbsent, ALevelWithoutTheKindFindsNoManagerAndDoesNothing) {
    WorldInfo world{};
    GameObject ch{};
    ch.ctx.contextId = -1;
    EXPECT_EQ(GizLocomote_GetManager(&world), nullptr);
    EXPECT_EQ(GizLocomote_GetManager(nullptr), nullptr);
    WorldInfo* saved = WorldInfo_Current;
    // UpdateCharacter and EndAction take no world, so the empty one is made current for them. The
    // former value is put back at the end for the tests that follow.
    WorldInfo_Current = &world;
    GizmoLocomote_UpdateCharacter(&ch);
    GizmoLocomote_LevelStep(&world);
    GizmoLocomote_ResetBodies(&world);
    GizmoLocomote_EndAction(&ch, 0);
    EXPECT_EQ(GizLocomote_IsUsedBy(nullptr, &ch), 0);
    EXPECT_EQ(GizmoLocomotes_OnObjectHit(&world, nullptr, nullptr), 0);
    EXPECT_EQ(ch.ctx.contextId, -1);
    WorldInfo_Current = saved;
}

}  // namespace
