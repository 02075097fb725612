// The light-beam kind: its section (every version's option encoding, the
// writer's remap, damaged records), switching, growth and the linger, the
// trace through mirrors (reflection, absorbing and facing mirrors, ten in a
// row, a loop, a character in the way), the one-segment check, the ribbons
// and the curio word table of the boot.
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/beams/tests/beams_support.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoprim.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/levels/leveldata.h"
#include "game/progress/PickupProgressSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Places light-beam gizmos in a small built world and checks the segments, lit bits and bytes they
// leave behind. The fixture registers the one kind, makes the world and takes its manager; helpers
// then give emitters and mirrors exact start points and directions, so lengths and hits can be
// worked out by hand. Time moves on through PostUpdate, while TraceBeam gives the hits alone,
// without waiting for growth. A beam is read back as a chain: the emitter's own segment, then that
// of the mirror it hit, and so on. The globals involved are reset around the tests.
constexpr float kLightBeamTestDt = 0.1f;

// Collects what the error hook receives. The hook is a plain function pointer and cannot capture a
// local, so the text has to live at namespace scope.
std::string g_lightBeamTestError;
// Appends rather than replaces, so several reports in a row can all be searched; a null text adds
// nothing.
void LightBeamTest_error(const char* text) { g_lightBeamTestError += text ? text : ""; }

class LightBeamTest : public ::testing::Test {
protected:
    // The resets come first because the registry, the slots and the seams are globals that an
    // earlier test may have filled. A failed ASSERT here makes gtest skip the test body, so the
    // tests use the manager without checking it.
    void SetUp() override {
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        LightBeamResetForTests();
        PlayerSlotsResetForTests();
        GameObjectsResetForTests();
        CharContextIdsResetForTests();
        PickupProgressSeamsResetForTests();
        Builder_CameraRecord = BuilderCameraRecord{};
        // The list carries no count; the pair of null pointers ends it.
        static const GizmoTypeEntry kList[] = {{GizmoLightBeam_Describe, nullptr},
                                               {nullptr, nullptr}};
        ASSERT_TRUE(beams.Make(kList));
        manager = GizmoLightBeam_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        GameFrameTime = kLightBeamTestDt;
        for (GameObject& c : chars)
            c = GameObject{};
        // The global table points at the fixture's own four characters but counts none of them. A
        // test that wants one seen by the trace fills chars[0] and raises NumGameObjects to 1.
        GameObjects = chars;
        NumGameObjects = 0;
    }
    // The world's gizmos go first, while the kind they were made from is still registered. The
    // character table is reset too, because chars dies with the fixture and the global must not
    // outlive it.
    void TearDown() override {
        beams.Clear();
        GameObjectsResetForTests();
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        LightBeamResetForTests();
        PickupProgressSeamsResetForTests();
        Builder_CameraRecord = BuilderCameraRecord{};
    }

    // Adds a gizmo of the given role and initialises it. The whole option word is set before Init,
    // since Init places the beam by role: an emitter gets a start and direction, a staff spot
    // looks for ground. Returns null when no light beam could be added.
    GizmoLightBeam* Add(int32_t role, QoVec at = {}, uint16_t options = 0) {
        auto* b = GizmoLightBeam_From(manager->AddGizmo(&world, &at, 0, 0));
        if (b) {
            b->options = uint16_t(role | options);
            b->Init(&world);
        }
        return b;
    }
    // An emitter at the point shooting along d (its start is the point).
    GizmoLightBeam* Emitter(QoVec at, QoVec d, uint16_t options = 0) {
        // Init would put the start 0.1 ahead of the point, so both values are overwritten after
        // it. A mirror 6 units away then gives a segment of exactly 6, not 5.9.
        GizmoLightBeam* e = Add(kBeamRoleEmitter, at, options);
        e->beamStart = at;
        e->beamDirection = d;
        return e;
    }
    // A mirror at the point whose beam direction (its facing) is n.
    GizmoLightBeam* Mirror(QoVec at, QoVec n, uint16_t options = 0) {
        GizmoLightBeam* m = Add(kBeamRoleMirror, at, options);
        m->beamStart = at;
        // Lets callers write facings such as (1, 0, 1), stored as about (0.707, 0, 0.707). The
        // vector must not be zero, or the division gives no usable direction.
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        m->beamDirection = {n.x / l, n.y / l, n.z / l};
        return m;
    }
    // The kinds of the chain's segments from the source.
    std::vector<int32_t> Chain(GizmoLightBeam* src) {
        std::vector<int32_t> kinds;
        LightBeamSegment* s = &src->segment;
        // The cap of 12 is above the trace's limit of ten, so a chain that ran too long would show
        // up as a wrong count, and a loop cannot hang the test.
        for (int32_t i = 0; s && i < 12; ++i) {
            kinds.push_back(s->HitKind());
            if (s->HitKind() != kBeamHitMirror)
                break;
            // The target is a gizmo only when the hit kind is a mirror; for a character hit it
            // points at a GameObject. The check above therefore has to come before this cast.
            auto* m = static_cast<GizmoLightBeam*>(s->target);
            // A mirror has a single segment, which names the emitter it currently works for. If
            // that is not src, the mirror sends nothing on for this beam and its segment must not
            // be counted.
            if (m->segment.source != src)
                break;
            s = &m->segment;
        }
        return kinds;
    }
    // Runs n frames of 0.1 s through the manager alone; no character or other game code is updated
    // in between.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            manager->PostUpdate(&world, kLightBeamTestDt);
    }

    // Owns the world and its gizmos. It is declared before the reference below because members are
    // initialised in declaration order.
    BeamsWorld beams;
    WorldInfo& world = beams.world;
    GizmoLightBeamManager* manager = nullptr;
    GameObject chars[4];
};

// Writes one mirror, looks at the raw option word, then loads the bytes into a gizmo of another
// role, so that values already in the target cannot make the comparison pass.
TEST_F(LightBeamTest, TheWriterRemapsTheOptionWordAndTheReaderTakesItBack) {
    GizmoLightBeam* b = Add(kBeamRoleMirror);
    b->angleX = 1;
    b->angleY = 0x4000;
    b->angleZ = 3;
    b->headPitch = -2;
    b->headYaw = 5;
    b->receiveAngleX = 6;
    b->receiveAngleY = -7;
    b->startDelay = 1.5f;
    b->growSpeed = 4.0f;
    b->beamRadius = 0.25f;
    b->scale = 2.0f;
    // Bits 8 (aim lock), 9 and 13 (moon) move; the run-time bits stay home.
    b->options = uint16_t(kBeamRoleMirror | kBeamAbsorbing | kBeamAimLock | kBeamStored9 |
                          kBeamMoon | kBeamLit | kBeamLocked);
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(b->SaveData(nullptr), 1); });
    // Five 16-bit angles (10 bytes), two receive angles (4), four floats (16) and the option word
    // (2) make 32, which puts the word at bytes 30 and 31, low byte first.
    ASSERT_EQ(bytes.size(), 32u);
    const uint16_t word = uint16_t(bytes[30] | (bytes[31] << 8));
    // Worked through: mirror and absorbing stay as 0x0009, stored bit 9 becomes 0x0100, moon
    // becomes 0x1000 and aim lock becomes 0x2000, giving 0x3109. The lit and locked bits are not
    // in the word.
    EXPECT_EQ(word, 0x0009 | 0x0100 | 0x1000 | 0x2000) << "9 -> 8, 13 -> 12, 8 -> 13";
    GizmoLightBeam* back = Add(kBeamRoleEmitter);
    // The target is lit before loading and the source was both lit and locked. Afterwards the
    // target must be lit and not locked, which shows that the two top bits come from the gizmo and
    // not from the record.
    back->options = uint16_t(back->options | kBeamLit);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 14); }), 1);
    EXPECT_EQ(back->options, uint16_t(b->options & 0x3FFF) | kBeamLit) << "bits 14, 15 kept";
    EXPECT_EQ(back->angleY, 0x4000);
    EXPECT_EQ(back->headPitch, -2);
    EXPECT_EQ(back->receiveAngleY, -7);
    EXPECT_FLOAT_EQ(back->startDelay, 1.5f);
    EXPECT_FLOAT_EQ(back->growSpeed, 4.0f);
    EXPECT_FLOAT_EQ(back->beamRadius, 0.25f);
    EXPECT_FLOAT_EQ(back->scale, 2.0f);
    EXPECT_EQ(manager->GetSectionVersion(), 14);
}

// The option encodings of the older sections, each group with its own
// fields before the options.
TEST_F(LightBeamTest, OlderSectionsReadTheirOwnOptionEncodings) {
    // Writes the fields in front of the options as the given version lays them out. The thresholds
    // have to match the reader's, because one field too many or too few would shift the option
    // bytes that follow.
    const auto common = [](int32_t v) {
        if (v <= 1) {
            // The length byte counts the terminating zero: "ab" is written as 3, two letters and a
            // zero. Up to version 1 the record also holds its own name and position.
            GizWrite_UChar(3);
            GizWrite_Bytes("ab", 2);
            GizWrite_UChar(0);
            const QoVec p = {1.0f, 2.0f, 3.0f};
            GizWrite_Vec3(&p);
        }
        GizWrite_UShort(0x4000);  // yaw first before version 3
        GizWrite_UShort(0x0100);
        if (v >= 3)
            GizWrite_UShort(0x0200);
        GizWrite_Short(10);
        GizWrite_Short(20);
        if (v >= 9) {
            GizWrite_Short(1);
            GizWrite_Short(2);
        }
        if (v >= 7) {
            GizWrite_Float(0.5f);
            GizWrite_Float(3.0f);
        }
        if (v >= 8)
            GizWrite_Float(0.1f);
    };
    const auto bytes = [](std::initializer_list<uint8_t> b) {
        for (uint8_t x : b)
            GizWrite_UChar(x);
    };
    // Each case pairs a version with the option bytes that follow the common fields and the option
    // word they should become in memory.
    const struct Case {
        int32_t version;
        std::function<void()> options;
        uint16_t expect;
    } cases[] = {
        // Bytes: emitter, no models, absorbing (versions 0-3: bit 5 set).
        {0,
         [&] {
             // A zero in the first byte means mirror, the next two set 0x4 and 0x8, and 2, 'x', 0
             // is a string that is read past and dropped. Bit 0x20 has no byte here and is set
             // regardless.
             bytes({0, 1, 1, 2, 'x', 0});
         },
         kBeamRoleMirror | 0x4 | 0x8 | 0x20},
        {3,
         [&] {
             bytes({1, 0, 1, 1, 'y', 0});
         },
         kBeamRoleEmitter | 0x8 | 0x20},
        // From 4 bits 5 and 6; from 5 bit 9; version 5 still has the string.
        {4,
         [&] {
             // Emitter, then three zeros, then the byte for bit 6, giving 0x40. The final 1, 0 is
             // an empty string: length 1, just the terminator. With a byte of its own, bit 5 is
             // now clear.
             bytes({1, 0, 0, 0, 1, 1, 0});
         },
         0x40},
        {5,
         [&] {
             // Mirror 0x1, the fourth byte gives bit 5 (0x20), the sixth gives bit 9 (0x200), and
             // the 4 starts the dropped string "abc" with its zero.
             bytes({0, 0, 0, 1, 0, 1, 4, 'a', 'b', 'c', 0});
         },
         0x1 | 0x20 | 0x200},
        // From 9 bits 10-12 (no string); from 10 bit 7.
        {9,
         [&] {
             bytes({1, 0, 0, 0, 0, 0, 1, 0, 1});
         },
         0x400 | 0x1000},
        {10,
         [&] {
             // Bit 7 comes last, after the bytes for bits 10 to 12: the eighth byte gives 0x800
             // and the tenth gives 0x80.
             bytes({1, 0, 0, 0, 0, 0, 0, 1, 0, 1});
         },
         0x800 | 0x80},
        // Version 11: bit 0 the emitter, bits 1-6 option bits 2-7, 7-10 bits 9-12.
        {11, [] { GizWrite_UShort(uint16_t(0x0 | (0x3 << 1) | (0x5 << 7))); },
         kBeamRoleMirror | 0x4 | 0x8 | 0x200 | 0x800},
        // Version 12: bits 0-7, and 8-11 for bits 9-12.
        {12, [] { GizWrite_UShort(uint16_t(0x82 | (0xA << 8))); }, 0x82 | 0x400 | 0x1000},
        // Version 13: the newest word.
        {13, [] { GizWrite_UShort(0x2101); }, 0x1 | 0x200 | 0x100},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = GizSectionBytes_Write([&] {
            common(c.version);
            c.options();
        });
        GizmoLightBeam* g = Add(kBeamRoleEmitter);
        // Bit 13 goes before version 13; bits 8, 14 and 15 stay.
        g->options = uint16_t(kBeamMoon | kBeamAimLock | kBeamLocked);
        ASSERT_EQ(GizSectionBytes_Read(data, [&] { return g->LoadData(&world, c.version); }), 1)
            << c.version;
        // From version 13 the word also carries bit 8, so the old aim lock is replaced by the
        // stored one. Before that the section has no place for it and the gizmo's own bit
        // survives.
        const uint16_t kept = c.version >= 13 ? kBeamLocked : (kBeamAimLock | kBeamLocked);
        EXPECT_EQ(g->options, uint16_t(c.expect | kept)) << c.version;
        // The same two numbers are written in the same order for all versions, so they swap
        // places: 0x4000 is the yaw before version 3 and the X angle from then on.
        EXPECT_EQ(g->angleY, c.version >= 3 ? 0x0100 : 0x4000) << c.version;
        EXPECT_EQ(g->angleX, c.version >= 3 ? 0x4000 : 0x0100) << c.version;
        EXPECT_FLOAT_EQ(g->startDelay, c.version >= 7 ? 0.5f : 0.0f) << c.version;
        // None of these versions stores a scale, so the reader has to leave 1.0 and not zero.
        EXPECT_FLOAT_EQ(g->scale, 1.0f) << c.version;
        if (c.version <= 1) {
            EXPECT_STREQ(g->name, "ab");
            EXPECT_FLOAT_EQ(g->position.z, 3.0f);
        }
    }
    // Damaged records fail: cut short, a broken dropped string, an unknown
    // version.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        int32_t version;
    } bad[] = {
        {"cut in the angles", {0, 0x40, 0}, 14},
        {"no option word", std::vector<uint8_t>(30, 0), 14},
        {"dropped string damaged", GizSectionBytes_Write([&] {
             common(4);
             // The last byte stands where version 4 keeps its string length, and no text follows
             // it. A string whose content is dropped must still be read correctly for the record
             // to count.
             bytes({1, 0, 0, 0, 0, 0x90});
         }),
         4},
        {"version 15", std::vector<uint8_t>(32, 0), 15},
    };
    for (const auto& b : bad) {
        GizmoLightBeam* g = Add(kBeamRoleEmitter);
        EXPECT_EQ(GizSectionBytes_Read(b.data, [&] { return g->LoadData(&world, b.version); }), 0)
            << b.what;
    }
}

TEST_F(LightBeamTest, RolesOutputsPlacementAndProgress) {
    GizmoLightBeam* e = Add(kBeamRoleEmitter, {1.0f, 1.0f, 1.0f});
    GizmoLightBeam* m = Add(kBeamRoleMirror);
    GizmoLightBeam* s = Add(kBeamRoleStaffSpot);
    EXPECT_EQ(e->GetOutputCount(), 0);
    EXPECT_EQ(e->GetOutputName(0), nullptr);
    EXPECT_EQ(m->GetOutputCount(), 1);
    EXPECT_STREQ(m->GetOutputName(0), "Got Beam");
    EXPECT_STREQ(s->GetOutputName(0), "Got Beam");
    EXPECT_EQ(m->GetOutputName(1), nullptr);
    // The emitter's beam: (0, 0, -1) through the head, 0.1 ahead.
    EXPECT_NEAR(e->beamDirection.z, -1.0f, 1e-6f);
    EXPECT_NEAR(e->beamStart.z, 0.9f, 1e-6f);
    EXPECT_TRUE(e->Lit()) << "an emitter switched on is lit";
    // A staff spot over no ground keeps the no-ground marker height.
    EXPECT_EQ(s->receiveNormal.y, kLightBeamNoGround);
    m->options |= kBeamLit;
    // The first argument picks the output and a non-zero second one makes a hidden gizmo answer
    // too.
    EXPECT_EQ(m->GetOutput(0, 0), 1);
    m->SetVisible(0);
    EXPECT_EQ(m->GetOutput(0, 0), 0) << "hidden";
    EXPECT_EQ(m->GetOutput(0, 1), 1) << "forced";
    // SetFinished: the query form, then the switch.
    EXPECT_EQ(e->SetFinished(1, 1), 1);
    EXPECT_EQ(e->SetFinished(0, 1), 0);
    EXPECT_EQ(e->SetFinished(1, 0), 1);
    EXPECT_FALSE(e->IsActive());

    // Progress: active and visible bits, restored without switching.
    void* record = manager->CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    manager->StoreProgress(&world, record);
    // Both gizmos are flipped after the store, so the restore has something to undo: the emitter
    // must go off again and the mirror must be hidden again.
    e->SetActive(1);
    m->SetVisible(1);
    manager->RestoreProgress(&world, record);
    EXPECT_FALSE(e->IsActive());
    EXPECT_FALSE(m->IsVisible());
    EXPECT_TRUE(s->IsActive() && s->IsVisible());
    // The record arrives as a void pointer and belongs to the caller; deleting it needs its real
    // type back.
    delete static_cast<GizmoProgress*>(record);
    // CollectSounds names the three sounds once a gizmo exists.
    int32_t list[8] = {};
    int32_t count = 0;
    manager->CollectSounds(&world, list, &count, 8);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list[0], 258);
    EXPECT_EQ(list[2], 260);
}

TEST_F(LightBeamTest, GrowthWaitsForTheDelayThenGrowsAtItsSpeed) {
    // No delay, no speed: full at once.
    GizmoLightBeam* quick = Emitter({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    Frames(1);
    EXPECT_EQ(quick->segment.Growth(), kBeamGrowFull);
    EXPECT_EQ(quick->segment.HitKind(), kBeamHitNothing);
    EXPECT_FLOAT_EQ(quick->segment.length, 20.0f) << "nothing hit: 20 units";
    quick->SetActive(0);

    // Delay 1.5, speed 4, a mirror 6 units away: showing after 1.5 s, full
    // 1.5 s later.
    GizmoLightBeam* e = Emitter({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    GizmoLightBeam* m = Mirror({5.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 1.0f}, kBeamAbsorbing);
    // These are set after Init has already switched the emitter on. Because switching on twice
    // does nothing, it goes off and on again so that the growth starts over under the new values.
    e->startDelay = 1.5f;
    e->growSpeed = 4.0f;
    e->SetActive(0);
    e->SetActive(1);
    EXPECT_EQ(e->segment.Growth(), kBeamGrowWaiting);
    int32_t shown = -1, full = -1;
    for (int32_t f = 1; f <= 40 && full < 0; ++f) {
        Frames(1);
        if (shown < 0 && e->segment.Growth() >= kBeamGrowing)
            shown = f;
        if (e->segment.Growth() == kBeamGrowFull)
            full = f;
    }
    // At 0.1 s a frame the 1.5 s delay takes 15 frames. The 6 units at speed 4 take another 1.5 s,
    // so the beam is full on frame 30.
    EXPECT_EQ(shown, 15);
    EXPECT_EQ(full, 30);
    EXPECT_EQ(e->segment.HitKind(), kBeamHitMirror);
    EXPECT_TRUE(m->Lit());
    EXPECT_EQ(m->GetOutput(0, 0), 1) << "Got Beam";
}

TEST_F(LightBeamTest, LingerFadesForAQuarterSecondAndASecondSwitchOnChangesNothing) {
    GizmoLightBeam* e = Emitter({}, {0.0f, 0.0f, -1.0f}, kBeamLinger);
    Frames(1);
    const float length = e->segment.length;
    // The return value 0 says that nothing changed, as the emitter is on already.
    EXPECT_EQ(e->SetActive(1), 0);
    EXPECT_EQ(e->segment.Growth(), kBeamGrowFull) << "already on: nothing restarts";
    EXPECT_EQ(e->segment.length, length);
    e->SetActive(0);
    EXPECT_TRUE(e->IsActive()) << "lingers";
    EXPECT_FLOAT_EQ(e->fade, 1.0f);
    Frames(2);
    EXPECT_TRUE(e->IsActive());
    // Two frames use 0.2 of the 0.25 s, leaving 1 - 0.2 / 0.25 = 0.2. The third frame passes the
    // end and switches the emitter off.
    EXPECT_NEAR(e->fade, 0.2f, 1e-5f);
    Frames(1);
    EXPECT_FALSE(e->IsActive()) << "off after 0.25 s";
    EXPECT_FALSE(e->Lit());
    Frames(1);
    EXPECT_FALSE(e->IsActive()) << "stays off";
}

TEST_F(LightBeamTest, TheTraceReflectsStopsAtAbsorbersAndSkipsMirrorsFacingAway) {
    GizmoLightBeam* e = Emitter({}, {0.0f, 0.0f, -1.0f});
    // Facing back at 45 degrees: the beam turns to +x, on to a second
    // mirror facing -x that absorbs it.
    GizmoLightBeam* m1 = Mirror({0.0f, 0.0f, -5.0f}, {1.0f, 0.0f, 1.0f});
    GizmoLightBeam* m2 = Mirror({4.0f, 0.0f, -5.0f}, {-1.0f, 0.0f, 0.0f}, kBeamAbsorbing);
    // Facing away from the beam: never taken.
    GizmoLightBeam* away = Mirror({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f});
    Frames(3);
    // The absorbing mirror still gets a segment that names the source, but that segment hits
    // nothing, which is the third entry.
    EXPECT_EQ(Chain(e), (std::vector<int32_t>{kBeamHitMirror, kBeamHitMirror, kBeamHitNothing}));
    EXPECT_EQ(e->segment.target, m1);
    // With n = (0.707, 0, 0.707) and d = (0, 0, -1), d·n is -0.707, and d - 2(d·n)n gives (1, 0,
    // 0).
    EXPECT_NEAR(m1->segment.direction.x, 1.0f, 1e-5f) << "reflected";
    EXPECT_EQ(m1->segment.target, m2);
    EXPECT_EQ(m2->segment.source, e);
    EXPECT_TRUE(m1->Lit() && m2->Lit());
    EXPECT_FALSE(away->Lit());
    EXPECT_EQ(LightBeam_ChainHas(e, kBeamHitMirror, m2), 1);
    EXPECT_EQ(LightBeam_ChainHas(e, kBeamHitMirror, away), 0);
    // A redirecting mirror sends the beam along its own direction.
    m1->options |= kBeamRedirect;
    manager->TraceBeam(&world, e);
    // The mirror's own direction is (0.707, 0, 0.707), so z is now the root of one half where
    // reflection gave 0.
    EXPECT_NEAR(m1->segment.direction.z, std::sqrt(0.5f), 1e-5f);
    // Switching the emitter off unlights what it reached.
    e->SetActive(0);
    EXPECT_FALSE(m1->Lit());
    EXPECT_FALSE(m2->Lit());
    EXPECT_EQ(m2->GetOutput(0, 0), 0);
}

TEST_F(LightBeamTest, TenMirrorsInARowAndALoopEndTheTrace) {
    // Eleven mirrors on a line along +x, each taking the beam from behind
    // its receive normal and sending it on along its own direction.
    GizmoLightBeam* e = Emitter({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    std::vector<GizmoLightBeam*> ms;
    for (int32_t i = 0; i < 11; ++i) {
        // A beam along +x would meet the back of a mirror facing +x. The directional option makes
        // the receive normal (-1, 0, 0) decide instead, and redirecting sends the beam on along +x
        // rather than back to where it came from.
        GizmoLightBeam* m = Mirror({2.0f * float(i + 1), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                   kBeamRedirect | kBeamDirectional);
        m->receiveNormal = {-1.0f, 0.0f, 0.0f};
        ms.push_back(m);
    }
    Frames(12);
    const std::vector<int32_t> kinds = Chain(e);
    ASSERT_EQ(kinds.size(), 10u) << "at most ten segments";
    for (int32_t k : kinds)
        EXPECT_EQ(k, kBeamHitMirror);
    EXPECT_TRUE(ms[9]->Lit()) << "the tenth is lit";
    // The ten segments are the emitter's and those of the first nine mirrors. The tenth mirror is
    // where the last one ends, so it is lit but has no segment for this source.
    EXPECT_NE(ms[9]->segment.source, e) << "and sends nothing on";
    EXPECT_FALSE(ms[10]->Lit());
}

TEST_F(LightBeamTest, TwoMirrorsFacingEachOtherStopTheTrace) {
    // a turns the beam to +x, b sends it straight back to a: a loop.
    GizmoLightBeam* src = Emitter({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    GizmoLightBeam* a = Mirror({0.0f, 0.0f, -3.0f}, {1.0f, 0.0f, 1.0f});
    GizmoLightBeam* b = Mirror({3.0f, 0.0f, -3.0f}, {-1.0f, 0.0f, 0.0f}, kBeamRedirect);
    manager->TraceBeam(&world, src);
    EXPECT_EQ(src->segment.target, a);
    EXPECT_EQ(b->segment.target, a) << "b sends it back to a";
    // A mirror has room for one segment only. When b's beam comes back, a already carries this
    // source's beam, so the trace stops there and does not overwrite it.
    EXPECT_EQ(a->segment.HitKind(), kBeamHitNothing) << "a's segment ends the loop";
    EXPECT_EQ(a->segment.source, src);
}

TEST_F(LightBeamTest, ACharacterBetweenEmitterAndMirrorBlocksTheMirror) {
    GizmoLightBeam* e = Emitter({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    GizmoLightBeam* m = Mirror({0.0f, 1.0f, -8.0f}, {0.0f, 0.0f, 1.0f});
    GameObject& c = chars[0];
    c.charFlags = kCharFlagInUse | kCharFlagActive;
    // Halfway to the mirror at z = -8, so the shorter of the two distances, 4, has to win.
    c.pos = {0.0f, 0.0f, -4.0f};
    c.radius = 0.3f;
    c.halfHeight = 1.0f;
    c.ctx.contextId = -1;
    NumGameObjects = 1;
    manager->TraceBeam(&world, e);
    EXPECT_EQ(e->segment.HitKind(), kBeamHitCharacter);
    EXPECT_EQ(e->segment.target, &c);
    EXPECT_NEAR(e->segment.length, 4.0f, 1e-4f) << "to its centre";
    EXPECT_FALSE(m->Lit());
    // A character aiming a staff counts only for beams that hit aimers.
    CharContextId_LightBeam = 129;
    c.ctx.contextId = 129;
    manager->TraceBeam(&world, e);
    EXPECT_EQ(e->segment.target, m);
    e->options |= kBeamHitsAimers;
    manager->TraceBeam(&world, e);
    EXPECT_EQ(e->segment.target, &c);
    // Stepping aside: the next checks see the way clear and trace again.
    c.ctx.contextId = -1;
    c.pos.x = 3.0f;
    int32_t asked = 0;
    // A check tests one segment and not the entire beam, so up to two calls are allowed before it
    // has to notice the change.
    for (int32_t i = 0; i < 2 && !asked; ++i)
        asked = manager->NeedsRetrace(e);
    EXPECT_EQ(asked, 1);
}

// A steady ten-mirror chain: each frame the source re-tests one segment
// with one ray cast.
TEST_F(LightBeamTest, ASteadyChainCastsOneRayPerSourcePerFrame) {
    GizmoLightBeam* e = Emitter({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 10; ++i) {
        GizmoLightBeam* m = Mirror({2.0f * float(i + 1), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                   kBeamRedirect | kBeamDirectional);
        m->receiveNormal = {-1.0f, 0.0f, 0.0f};
    }
    Frames(3);
    ASSERT_EQ(Chain(e).size(), 10u);
    // Twenty-five frames go round the ten segments more than twice, so the wrap from the last one
    // back to the first is covered too.
    for (int32_t f = 0; f < 25; ++f) {
        const uint32_t before = WorldRayCast_GetCount();
        manager->PostUpdate(&world, kLightBeamTestDt);
        // Exactly one cast also shows that the mirrors, which have no beam of their own, add none.
        // The unsigned difference stays right even if the counter wraps.
        EXPECT_EQ(WorldRayCast_GetCount() - before, 1u) << f;
    }
    // A mirror moved: the full trace runs on its own frame, casting once per
    // segment reached.
    e->segment.SetRetrace(true);
    const uint32_t before = WorldRayCast_GetCount();
    manager->PostUpdate(&world, kLightBeamTestDt);
    EXPECT_GE(WorldRayCast_GetCount() - before, 10u);
}

TEST_F(LightBeamTest, TheRibbonIsOneBatchWithScrollingUAndAPulsingAlpha) {
    GizmoLightBeam* e = Emitter({}, {0.0f, 0.0f, -1.0f});
    Mirror({0.0f, 0.0f, -5.0f}, {1.0f, 0.0f, 1.0f}, kBeamAbsorbing);
    Frames(3);
    LightBeam_DrawStats = LightBeamDrawRecord{};
    // The alpha pulses with the frame counter, so it is fixed at a known point of the wave.
    world.frameCounter = 0;
    manager->DrawBeam(e);
    EXPECT_EQ(LightBeam_DrawStats.quads, 1) << "one segment up to the absorbing mirror";
    EXPECT_EQ(LightBeam_DrawStats.lastFormat, 0x25);
    // Frame 0: cos 0 = 1, alpha 250 doubled and capped.
    EXPECT_EQ(LightBeam_DrawStats.lastColour >> 24, 255u);
    EXPECT_EQ(LightBeam_DrawStats.sparks, 0) << "a mirror end has no sparks";
    // A full end on nothing sparks twice.
    GizmoLightBeam* open = Emitter({10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Frames(2);
    // Cleared before each draw so that the counts cover that one call.
    LightBeam_DrawStats = LightBeamDrawRecord{};
    manager->DrawBeam(open);
    EXPECT_EQ(LightBeam_DrawStats.quads, 1);
    EXPECT_EQ(LightBeam_DrawStats.sparks, 2);
    // A dark emitter walks without drawing; the builder's editing mode
    // neither animates nor draws, but traces.
    open->options |= kBeamDark;
    LightBeam_DrawStats = LightBeamDrawRecord{};
    manager->DrawBeam(open);
    EXPECT_EQ(LightBeam_DrawStats.quads, 0);
    open->options &= uint16_t(~kBeamDark);
    Builder_CameraRecord.mode = 1;
    open->SetActive(0);
    open->SetActive(1);
    // A finite speed and a growth forced back to off give a known start: if growth ran at all, two
    // frames would move it on.
    open->growSpeed = 1.0f;
    open->segment.SetGrowth(kBeamGrowOff);
    Frames(2);
    EXPECT_EQ(open->segment.Growth(), kBeamGrowOff) << "no growth while editing";
    EXPECT_FLOAT_EQ(open->segment.length, 20.0f) << "traced";
}

TEST_F(LightBeamTest, ThePreviewPlacesAtTheGivenPointAndPutsTheGizmoBack) {
    GizmoLightBeam* e = Add(kBeamRoleEmitter, {1.0f, 2.0f, 3.0f});
    const QoVec at = {5.0f, 0.0f, 0.0f};
    EXPECT_EQ(manager->DrawPreview(e, &at, 0, 0x8000, 0, 1), 0) << "no emitter head: nothing";
    // The world's shared table holds the head (entry 40).
    std::vector<WorldSpecial> shared(41, WorldSpecial{});
    shared[40].present = 1;
    world.specials = shared.data();
    world.specialCount = 41;
    ASSERT_NE(manager->HeadModel(&world), nullptr);
    EXPECT_EQ(manager->DrawPreview(e, &at, 0, 0x8000, 0, 1), 1);
    EXPECT_NEAR(e->beamStart.x, 5.0f, 1e-5f) << "re-placed at the preview's point";
    // 0x8000 is half of the 0x10000 full turn, so (0, 0, -1) becomes (0, 0, 1). The beam stays at
    // the preview's place while position and angle are restored.
    EXPECT_NEAR(e->beamDirection.z, 1.0f, 1e-5f) << "turned half round";
    EXPECT_FLOAT_EQ(e->position.x, 1.0f) << "its own place put back";
    EXPECT_EQ(e->angleY, 0);
    EXPECT_EQ(manager->DrawPreview(nullptr, &at, 0, 0, 0, 1), 0);
    // The table is a local vector, so the world has to let go of it before it is destroyed.
    world.specials = nullptr;
    world.specialCount = 0;
}

TEST_F(LightBeamTest, FindNearestAndMarkAllForRetrace) {
    GizmoLightBeam* a = Add(kBeamRoleMirror, {1.0f, 0.0f, 0.0f});
    GizmoLightBeam* b = Add(kBeamRoleEmitter, {3.0f, 0.0f, 0.0f});
    GizmoLightBeam* s = Add(kBeamRoleStaffSpot, {6.0f, 0.0f, 0.0f});
    const QoVec p = {2.6f, 0.0f, 0.0f};
    float d = 0.0f;
    // From x = 2.6 the distances are 1.6 to a, 0.4 to b and 3.4 to s. With b hidden, a is the next
    // best.
    EXPECT_EQ(LightBeams_FindNearest(manager, &p, nullptr, &d), b);
    EXPECT_NEAR(d, 0.4f, 1e-5f);
    b->SetVisible(0);
    GameObject who{};
    EXPECT_EQ(LightBeams_FindNearest(manager, &p, &who, &d), a) << "hidden gizmos skipped";
    EXPECT_EQ(LightBeams_FindNearest(nullptr, &p, nullptr, &d), nullptr);
    // The distance is written even without a manager, so a caller comparing distances reads a very
    // large one and not a leftover.
    EXPECT_EQ(d, 1.0e9f);
    b->segment.SetRetrace(false);
    s->segment.SetRetrace(false);
    a->segment.SetRetrace(false);
    EXPECT_EQ(LightBeams_MarkAllForRetrace(), 0);
    // b is still hidden here and is marked all the same: marking goes by role, not by visibility.
    EXPECT_TRUE(b->segment.Retrace());
    EXPECT_TRUE(s->segment.Retrace());
    EXPECT_FALSE(a->segment.Retrace()) << "mirrors are no sources";
}

TEST_F(LightBeamTest, TheCurioWordTableFitsOrTheStepFailsWritingNothing) {
    PickupProgress_Answers.curioGameCount = 5;
    std::vector<uint8_t> arena(64, 0xAB);
    // One byte past the start makes the cursor unlikely to be aligned, so the table has to be
    // moved up to a multiple of 4. Five words of 4 bytes then put the cursor at table + 20.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data()) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
    EXPECT_EQ(Curios_Init(&cursor, &end), 5);
    const uintptr_t table = reinterpret_cast<uintptr_t>(Curios_WordTable);
    EXPECT_EQ(table % 4, 0u);
    EXPECT_GE(table, reinterpret_cast<uintptr_t>(arena.data()) + 1);
    EXPECT_EQ(cursor, table + 20);
    EXPECT_EQ(Curios_WordCount, 5);

    // A short arena: reported, the cursor kept, nothing written.
    std::vector<uint8_t> small(24, 0xCD);
    uintptr_t c2 = reinterpret_cast<uintptr_t>(small.data()) + 8;
    // Only 12 bytes are offered where five words need 20. The 0xCD fill on both sides would reveal
    // a write inside the range or beyond it.
    uintptr_t e2 = c2 + 12;
    g_lightBeamTestError.clear();
    QoSetErrorHook(LightBeamTest_error);
    EXPECT_EQ(Curios_Init(&c2, &e2), -1);
    // Taken out before the checks, so that only errors from this one call are collected.
    QoSetErrorHook(nullptr);
    EXPECT_NE(g_lightBeamTestError.find("Curios_Init"), std::string::npos);
    EXPECT_EQ(c2, reinterpret_cast<uintptr_t>(small.data()) + 8);
    for (uint8_t byte : small)
        EXPECT_EQ(byte, 0xCD);
    EXPECT_EQ(Curios_WordTable, reinterpret_cast<uint32_t*>(table)) << "the old table kept";
}

}  // namespace
