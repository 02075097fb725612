// The gizmo kinds that drive animation sets and their stations: switches
// (outputs, positions, the nearest search, their section), obstacles (the
// output chain, the threshold step, the weight's target, the texts over
// them, the ray and swept searches, sections of every version the reader
// takes and damaged ones) and techno stations (their section's target name,
// outputs, types and gates).
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"

#include <gtest/gtest.h>

#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/gameplay/tests/sent_bolt.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/levels/LevelObjectNames.h"
#include "game/levels/leveldata.h"
#include "game/progress/Darts.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pool is a member of the fixture, so it exists before a test body starts and outlives the
// gizmos and managers made as locals there.
class GizSetKindsTest : public ::testing::Test {
protected:
    BlowUpTestPool pool;
};

// ---- Switches ----

TEST_F(GizSetKindsTest, ASwitchRegistersAndNamesItsOutputs) {
    GizmoTypeDesc desc = {};
    GizSwitch_Describe(5, &desc);
    EXPECT_STREQ(desc.typeName, "GizSwitch");
    EXPECT_EQ(desc.callbacks.flags, 0x41C0u);
    EXPECT_EQ(desc.callbacks.createManager, GizSwitch_CreateManager);
    auto s = std::make_unique<GizSwitch>();
    // Three outputs are fixed and each position adds one, so four positions give 3 + 4 = 7.
    EXPECT_EQ(s->GetOutputCount(), 3) << "a plain switch has no numbered outputs";
    s->positionCount = 4;
    EXPECT_EQ(s->GetOutputCount(), 7);
    // Numbered outputs start at index 3 but count from 1 in their names, so the label is the index
    // less 2: index 6 reads "Output 4".
    const struct {
        int index;
        const char* name;
    } names[] = {
        {0, "Down"}, {1, "Down (Goodie)"}, {2, "Down (Baddie)"}, {3, "Output 1"}, {6, "Output 4"}};
    for (const auto& n : names)
        EXPECT_STREQ(s->GetOutputName(n.index), n.name) << n.index;
    EXPECT_EQ(s->GetOutputName(-1), nullptr);
    // The index is not held against the output count; 1000000 still gives a name, with 1000000 - 2
    // in it. A negative index gives null.
    EXPECT_STREQ(s->GetOutputName(1000000), "Output 999998") << "bounded into its buffer";
}

TEST_F(GizSetKindsTest, DownAnswersOnlyWhilePulledAndHoldingOrDown) {
    auto s = std::make_unique<GizSwitch>();
    s->Init(nullptr);
    // Holding and down count as down only together with the pulled bit: the fifth row is in the
    // down state without it and reads 0. The last row is the exception to the state rule, as a
    // used-up switch that was pulled reads 1 while ready.
    const struct {
        int16_t state;
        uint16_t flags;
        int down;
    } cases[] = {
        {kGizSwitchMoving, kGizSwitchPulled, 0},
        {kGizSwitchHolding, kGizSwitchPulled, 1},
        {kGizSwitchReturning, kGizSwitchPulled, 0},
        {kGizSwitchDown, kGizSwitchPulled, 1},
        {kGizSwitchDown, 0, 0},
        {kGizSwitchReady, kGizSwitchPulled | kGizSwitchUsedUp, 1},
    };
    for (const auto& c : cases) {
        s->state = c.state;
        s->switchFlags = c.flags;
        EXPECT_EQ(s->GetOutput(0, 0), c.down) << c.state << " " << c.flags;
        EXPECT_EQ(s->GetOutput(1, 0), 0) << "no goodie pulled it";
    }
    // Who pulled the switch is kept in a bit beside the pulled bit. With the baddie bit set,
    // output 2 follows the down state and output 1 stays 0.
    s->switchFlags = kGizSwitchPulled | kGizSwitchPulledBaddie;
    s->state = kGizSwitchDown;
    EXPECT_EQ(s->GetOutput(2, 0), 1);
    EXPECT_EQ(s->GetOutput(1, 0), 0);
}

TEST_F(GizSetKindsTest, StartPositionsOutsideTheCountStartAtTheFirst) {
    auto s = std::make_unique<GizSwitch>();
    s->positionCount = 3;
    // Start positions count from 1. With three positions, 0 is below the range, 4 is one past it
    // and 200 is far outside; all fall back to the first instead of indexing out of range.
    for (uint8_t start : {0, 4, 200}) {
        s->startPosition = start;
        s->Init(nullptr);
        EXPECT_EQ(s->currentPosition, 0) << int(start);
        // Output 3 belongs to position 0, so the output that is on has the index 3 +
        // currentPosition.
        EXPECT_EQ(s->GetOutput(3, 0), 1) << "the first numbered output is on";
    }
    // Start position 2 becomes current position 1, which turns on output 3 + 1 = 4.
    s->startPosition = 2;
    s->Init(nullptr);
    EXPECT_EQ(s->GetOutput(4, 0), 1);
    EXPECT_EQ(s->state, kGizSwitchReady);
    // Hidden, it answers only when forced.
    s->flags = uint16_t(s->flags & ~kGizmoVisible);
    EXPECT_EQ(s->GetOutput(4, 0), 0);
    // The second argument forces an answer from a switch that is hidden. Its position is
    // unchanged, so the result is 1 again.
    EXPECT_EQ(s->GetOutput(4, 1), 1);
}

TEST_F(GizSetKindsTest, TheNearestSearchKeepsTheFirstOfEquals) {
    GizSwitchManager manager(nullptr, 0);
    GizSwitch* a = GizSwitch_From(manager.AddGizmo(nullptr, nullptr, 0, 0));
    GizSwitch* b = GizSwitch_From(manager.AddGizmo(nullptr, nullptr, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both switches are exactly 1 away from the origin. The tie goes to a, which was added first,
    // so a later switch must be strictly nearer to replace it.
    a->position = {1, 0, 0};
    b->position = {-1, 0, 0};
    const QoVec at = {0, 0, 0};
    float d = 0.0f;
    EXPECT_EQ(manager.FindNearest(&at, nullptr, &d), a);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(manager.FindNearest(nullptr, nullptr, &d), nullptr);
    // d still held 1 from the search before. A failed search must overwrite it with the large
    // start value, or a caller would read a stale distance.
    EXPECT_FLOAT_EQ(d, 1e9f);
}

TEST_F(GizSetKindsTest, SwitchProgressKeepsPulledBitsAndPositions) {
    GizSwitchManager manager(nullptr, 0);
    EXPECT_EQ(manager.CreateProgress(nullptr), nullptr) << "no switches, no record";
    GizSwitch* a = GizSwitch_From(manager.AddGizmo(nullptr, nullptr, 0, 0));
    GizSwitch* b = GizSwitch_From(manager.AddGizmo(nullptr, nullptr, 0, 0));
    ASSERT_NE(b, nullptr);
    a->positionCount = b->positionCount = 3;
    auto* record = static_cast<GizmoProgress*>(manager.CreateProgress(nullptr));
    ASSERT_NE(record, nullptr);
    // Item 3 holds a byte for each switch in list order, so byte 1 is that of b. 255 marks a
    // position that has not been stored yet.
    EXPECT_EQ(record->Item(3)->GetByte(1), 255) << "positions start unknown";
    a->switchFlags |= kGizSwitchPulled;
    a->currentPosition = 2;
    b->flags = uint16_t(b->flags & ~kGizmoActive);
    manager.StoreProgress(nullptr, record);
    // The live state is changed away from what was stored, with another flag, another position and
    // b active again, so that a restore which does nothing would fail the checks below.
    a->switchFlags = kGizSwitchInUse;
    a->currentPosition = 0;
    b->flags |= kGizmoActive;
    manager.RestoreProgress(nullptr, record);
    // Masking both bits shows two things at once: the pulled bit came back from the record and the
    // in-use bit, which is live state, was dropped.
    EXPECT_EQ(a->switchFlags & (kGizSwitchPulled | kGizSwitchInUse), kGizSwitchPulled);
    EXPECT_EQ(a->currentPosition, 2);
    EXPECT_EQ(a->state, kGizSwitchReady);
    EXPECT_FALSE(b->flags & kGizmoActive);
    // A stored position above the count is ignored.
    record->Item(3)->SetByte(0, 9);
    manager.RestoreProgress(nullptr, record);
    // The stored 9 does not fit a count of 3, so the switch goes to its configured start, less one
    // because start positions count from 1.
    EXPECT_EQ(a->currentPosition, a->startPosition - 1);
    // The record belongs to the caller once CreateProgress has returned it, so the test deletes
    // it.
    delete record;
}

TEST_F(GizSetKindsTest, ASwitchSectionReadsBackAndDamagedStringsFail) {
    auto s = std::make_unique<GizSwitch>();
    s->holdTime = 2.5f;
    s->positionCount = 3;
    s->targetPosition = 2;
    s->startPosition = 2;
    s->switchFlags = kGizSwitchWraps;
    // The helper collects what SaveData writes as plain bytes, which can then be fed back whole or
    // cut short without a real file.
    const std::vector<uint8_t> bytes = GizSectionBytes_Write([&] { s->SaveData(nullptr); });
    auto back = std::make_unique<GizSwitch>();
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(nullptr, 5); }), 1);
    EXPECT_FLOAT_EQ(back->holdTime, 2.5f);
    EXPECT_EQ(back->positionCount, 3);
    EXPECT_EQ(back->targetPosition, 2);
    // The target position counts from 1 and the numbered outputs begin at index 3, so position 2
    // gives 3 + 2 - 1 = 4.
    EXPECT_EQ(back->GetDoneOutput(), 4);
    // Just the bits that belong in the file are compared, since loading may leave run-time bits in
    // the same word.
    EXPECT_EQ(back->switchFlags & kGizSwitchFileFlags, kGizSwitchWraps);
    // Cut short anywhere, the record fails.
    for (size_t n : {size_t(1), size_t(6), bytes.size() - 1}) {
        auto cut = std::make_unique<GizSwitch>();
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(n));
        EXPECT_EQ(GizSectionBytes_Read(part, [&] { return cut->LoadData(nullptr, 5); }), 0) << n;
    }
}

// ---- Obstacles ----

// An obstacle record of a section version, written field by field as the
// files of that version hold it (an empty animation set).
std::vector<uint8_t> GizSetKinds_obstacle(int32_t v, uint32_t coins, const std::string& oldName) {
    // The record has no field tags, so the order and width of the writes are the format. The
    // version decides which fields exist and how wide two of them are; a single wrong width would
    // shift all that follows.
    GizFixtureBytes b;
    // Before version 23 the record opens with its own name in a fixed 16 bytes and a position.
    if (v < 23) {
        char name[16];
        std::memset(name, 0, sizeof name);
        // Copies at most 16 characters into the zeroed field. A name of exactly 16 fills it and
        // leaves no terminator, which one of the cases below relies on.
        std::memcpy(name, oldName.data(), std::min(oldName.size(), sizeof name));
        b.Raw(name, 16);
        b.Vec({1, 2, 3});
    }
    b.Vec({4, 5, 6});  // trigger centre
    b.F32(1.5f);       // return delay
    b.F32(2.0f);       // trigger radius
    b.Vec({1, 1, 1});  // box
    b.U16(0x4000);     // box yaw
    b.I32(0);          // flags
    b.I32(0);          // hook value
    b.U8(2);           // mode
    b.U8(8);           // kind
    b.F32(0.0f);       // weight capacity
    b.F32(0.0f);       // latch time
    b.F32(0.0f);       // shake
    b.F32(1.0f);       // the stored float
    if (v >= 28)
        b.F32(3.0f);  // move strength
    b.U8(255);        // player filter
    b.U8(3);          // the set record: version, no members
    b.U8(0);
    b.F32(1.0f);
    b.F32(1.0f);
    b.F32(0.0f);
    b.U8(0);  // the dropped name
    // The coin value takes 32 bits from version 34 on and 16 bits before that.
    if (v >= 34)
        b.I32(int32_t(coins));
    else
        b.U16(uint16_t(coins));
    b.U16(0);
    b.U16(0);
    b.Vec({});
    b.F32(12.0f);
    b.Str("");
    b.Str("");
    b.Str("");  // only character
    // The active frames go the other way: 16 bits each from version 34 on and 32 bits before.
    if (v >= 34) {
        b.U16(2);
        b.U16(9);
    } else {
        b.I32(2);
        b.I32(9);
    }
    if (v >= 24)
        b.Str("");
    if (v >= 25)
        b.U8(1);
    if (v >= 27)
        b.U8(0);
    if (v >= 29)
        b.U8(0);
    // The string that came with version 26 is written last, after the bytes of versions 27 and 29.
    // The tail is therefore not in version order.
    if (v >= 26)
        b.Str("");
    return b.out;
}

TEST_F(GizSetKindsTest, ObstacleSectionsOfEveryVersionTheReaderTakes) {
    // The versions stand on both sides of the changes in layout: 22 and 23 for the name, 23 and 28
    // for the move strength, 33 and 34 for the field widths.
    for (int32_t v : {22, 23, 28, 30, 31, 32, 33, 34}) {
        auto o = std::make_unique<GizmoObstacle>();
        const auto bytes = GizSetKinds_obstacle(v, 40000, "gate");
        ASSERT_EQ(GizSectionBytes_Read(bytes, [&] { return o->LoadData(nullptr, v); }), 1) << v;
        EXPECT_EQ(o->kind, 8) << v;
        EXPECT_EQ(o->obstMode, 2) << v;
        // 40000 does not fit a signed 16-bit value. Read as signed it would be -25536 and widen to
        // 4294941760, so this catches a wrong extension in the older versions.
        EXPECT_EQ(o->coinValue, 40000u) << v;
        EXPECT_FLOAT_EQ(o->moveStrength, v >= 28 ? 3.0f : 0.0f) << v;
        // This field lies behind the coin value and the strings, so reading 9 also shows that the
        // reader kept in step with the record up to here.
        EXPECT_EQ(o->activeFrameEnd, 9) << v;
        if (v < 23) {
            EXPECT_STREQ(o->name, "gate");
        }
    }
    // Older than 22: refused.
    auto old = std::make_unique<GizmoObstacle>();
    // The bytes are a good version 22 record and just the version passed to the reader is 21, so
    // the refusal comes from the number and not from the content.
    EXPECT_EQ(GizSectionBytes_Read(GizSetKinds_obstacle(22, 1, "x"),
                                   [&] { return old->LoadData(nullptr, 21); }),
              0);
    // A 16-byte old name without its terminator is cut, never read past.
    auto full = std::make_unique<GizmoObstacle>();
    ASSERT_EQ(GizSectionBytes_Read(GizSetKinds_obstacle(22, 1, "abcdefghijklmnop"),
                                   [&] { return full->LoadData(nullptr, 22); }),
              1);
    // All 16 bytes of the field were letters. The last one, p, gives way to the terminator and 15
    // remain.
    EXPECT_STREQ(full->name, "abcdefghijklmno");
    // The record cut short fails.
    auto cut = std::make_unique<GizmoObstacle>();
    auto bytes = GizSetKinds_obstacle(34, 1, "");
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return cut->LoadData(nullptr, 34); }), 0);
}

TEST_F(GizSetKindsTest, ObstacleOutputsFallThroughToTheNextAndSwitchedOffReadsOne) {
    auto o = std::make_unique<GizmoObstacle>();
    EXPECT_EQ(o->GetOutputCount(), 8);
    EXPECT_STREQ(o->GetOutputName(6), "WithinActiveFrames");
    EXPECT_STREQ(o->GetOutputName(7), "Been Whipped");
    // An intact obstacle that was not whipped: output 5 passes to 6, 6 passes to 7, and 7 answers
    // 0.
    EXPECT_EQ(o->GetOutput(5, 0), 0);
    o->state = kObstWhipped;
    EXPECT_EQ(o->GetOutput(7, 0), 1);
    EXPECT_EQ(o->GetOutput(6, 0), 1) << "outside its frames it reads output 7";
    EXPECT_EQ(o->GetOutput(5, 0), 1) << "intact it reads output 6";
    // The assignment replaces the whipped state. Output 5 now answers for itself, while 6 still
    // passes to 7, which is back at 0.
    o->state = kObstDestroyed;
    EXPECT_EQ(o->GetOutput(5, 0), 1);
    EXPECT_EQ(o->GetOutput(6, 0), 0);
    // With neither the visible nor the active bit set, even a destroyed obstacle reads 0 on output
    // 5.
    o->flags = 0;
    EXPECT_EQ(o->GetOutput(5, 0), 0) << "hidden and inactive";
    // The flag word is still 0 here, so being switched off is looked at before visibility: all
    // eight outputs read 1.
    o->obstacleFlags = kObstSwitchedOff;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(o->GetOutput(i, 0), 1) << i;
    o->kind = 11;
    EXPECT_EQ(o->GetDoneOutput(), 5);
}

TEST_F(GizSetKindsTest, TheThresholdStepsAndStopsAtOne) {
    auto o = std::make_unique<GizmoObstacle>();
    o->kind = 8;
    // The step grows with the value: 100 below 10000, 1000 at 10000 and 20000, and 10000 at
    // 150000. So 9900 goes up to 10000, but 10000 goes up to 11000. The range ends at 1 and
    // 1000000; 50 less 100 stops at 1 and does not wrap around in the unsigned value.
    const struct {
        uint32_t value;
        int up;
        uint32_t after;
    } cases[] = {
        {0, 1, 100},           {9900, 1, 10000}, {10000, 1, 11000}, {150000, 1, 160000},
        {1000000, 1, 1000000}, {50, 0, 1},       {1, 0, 1},         {20000, 0, 19000},
    };
    for (const auto& c : cases) {
        o->coinValue = c.value;
        // Up and down are separate arguments, and each row sets exactly one of them.
        o->StepParam(0, 0, c.up, !c.up, 0, 0);
        EXPECT_EQ(o->coinValue, c.after) << c.value << (c.up ? " up" : " down");
    }
    EXPECT_EQ(o->GetParamCount(), 1);
    // With this sub-kind the gate offers no parameter to step at all, although the kind is the
    // same.
    o->subKind = 3;
    EXPECT_EQ(o->GetParamCount(), 0);
}

TEST_F(GizSetKindsTest, TheTriggerBoxTurnsWithItsYaw) {
    auto o = std::make_unique<GizmoObstacle>();
    o->kind = 5;
    o->triggerCentre = {0, 0, 0};
    o->boxHalfExtents = {2, 1, 0.5f};
    // x is 1.5, within the half extent of 2 but well outside the 0.5 that the box has along z. The
    // same point can therefore pass before the turn and fail after it.
    const QoVec alongX = {1.5f, 0.5f, 0};
    EXPECT_TRUE(o->IsInTriggerBox(&alongX));
    o->boxYaw = 0x4000;  // a quarter turn: the long side lies along z
    EXPECT_FALSE(o->IsInTriggerBox(&alongX));
    const QoVec alongZ = {0, 0.5f, 1.5f};
    EXPECT_TRUE(o->IsInTriggerBox(&alongZ));
    // The box is not centred in height. Its half height is 1, yet a point 0.1 under the centre is
    // already outside, so the centre lies on the floor of the box.
    const QoVec below = {0, -0.1f, 1.5f};
    EXPECT_FALSE(o->IsInTriggerBox(&below));
    // The same point passes now, because a kind without a box accepts any position and leaves the
    // choice to other checks.
    o->kind = 1;
    EXPECT_TRUE(o->IsInTriggerBox(&below)) << "other kinds have no box";
}

TEST_F(GizSetKindsTest, WeightPlaysFromTheStartOrASeeSawsMiddleTowardTheEnd) {
    // The range is 10 to 30. A plain obstacle starts at 10, so half weight gives 10 + 0.5 * 20 =
    // 20 and negative weight is held at 10. A see-saw starts at the middle and moves half the
    // range either way: half weight gives 20 + 0.5 * 10 = 25 and -1 gives 10. A latch time above 1
    // is an upper limit on the result, here 24 in place of 30.
    const struct {
        const char* what;
        float m;
        bool seeSaw;
        float latch;
        float target;
    } cases[] = {
        {"capacity 2, one of weight 1: half way", 0.5f, false, 0.0f, 20.0f},
        {"full weight: the end", 1.0f, false, 0.0f, 30.0f},
        {"a negative weight stays at the start", -1.0f, false, 0.0f, 10.0f},
        {"a see-saw without weight: the middle", 0.0f, true, 0.0f, 20.0f},
        {"a see-saw weighed the other way: the start", -1.0f, true, 0.0f, 10.0f},
        {"a see-saw half weighed", 0.5f, true, 0.0f, 25.0f},
        {"a latch time caps it", 1.0f, false, 24.0f, 24.0f},
        {"a latch time of 1 or below does not", 1.0f, false, 1.0f, 30.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GizmoObstacle_WeightTarget(10.0f, 30.0f, c.m, c.seeSaw, c.latch), c.target)
            << c.what;
}

TEST_F(GizSetKindsTest, ThePresenceFiltersPassOnlyTheCharactersTheyName) {
    CharTypeInfo car{}, walker{};
    car.kindFlags = kCharTypeKindVehicle;
    int32_t item = 0;
    // The rows pair a character that lacks what a filter asks for with one that has it. The last
    // two give the character everything, a player who holds something and is a vehicle, so a
    // refusal can come from the filter under test alone.
    const struct {
        const char* what;
        uint32_t obstacleFlags;
        bool player, holding, vehicle;
        bool passes;
    } cases[] = {
        {"no filter", 0, false, false, false, true},
        {"players only: a creature", kObstPlayersOnly, false, false, false, false},
        {"players only: a player", kObstPlayersOnly, true, false, false, true},
        {"holding only: empty hands", kObstHoldingOnly, true, false, false, false},
        {"holding only: holding", kObstHoldingOnly, true, true, false, true},
        {"vehicles only: on foot", kObstVehiclesOnly, true, false, false, false},
        {"vehicles only: a vehicle", kObstVehiclesOnly, true, false, true, true},
        {"no characters at all", kObstNoCharacters, true, true, true, false},
        {"stand-on types only: no type is one", kObstStandOnOnly, true, true, true, false},
    };
    auto o = std::make_unique<GizmoObstacle>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        o->obstacleFlags = c.obstacleFlags;
        // Zeroed for each row, so the character carries nothing beyond what is set below.
        GameObject ch{};
        ch.charFlags = kCharFlagInUse | kCharFlagActive |
                       (c.player ? uint32_t(kCharFlagPlayerControlled) : 0u);
        // A player has both the controlled bit and an index of 0 or above. The creature gets -1,
        // so the two signs agree in each row.
        ch.playerIndex = c.player ? 0 : -1;
        ch.heldItem = c.holding ? &item : nullptr;
        ch.type = c.vehicle ? &car : &walker;
        EXPECT_EQ(GizmoObstacle_CharacterPasses(o.get(), &ch), c.passes);
    }
}

// Two standing obstacles of a manager's target list (their centre and
// bound radius as the bounds give them).
struct GizSetKindsObstacles {
    GizmoObstacleManager manager{nullptr, 3};
    // Centre and radius are set by hand, as no model is loaded to derive them from. The search
    // goes over the active list and not the full one, so each Add asks again for all gizmos and
    // syncs: with the third Add, the first two would leave the list if they did not ask anew.
    GizmoObstacle* Add(const QoVec& centre, uint32_t obstacleFlags = 0) {
        auto* o = GizmoObstacle_From(manager.AddGizmo(nullptr, &centre, 0, 0));
        if (!o)
            return nullptr;
        o->centre = centre;
        o->boundRadius = 0.5f;
        o->obstacleFlags = obstacleFlags;
        // Each frame's sync keeps only those that ask again.
        for (GizmoBase* g = manager.gizmos.Head(); g; g = g->Next())
            g->flags |= kGizmoWantsActive;
        manager.SyncActiveList();
        return o;
    }
};

TEST_F(GizSetKindsTest, TheRaySearchTakesTheNearestStandingObstacleInItsCone) {
    const ConeBoltType cone;
    GizSetKindsObstacles level;
    // The farther obstacle is added first, so taking the first hit in list order would give the
    // wrong answer.
    GizmoObstacle* far = level.Add({0, 0, 6});
    GizmoObstacle* nearer = level.Add({0, 0, 4});
    // At a distance of 3 this is the closest of the three, so just the test of direction keeps it
    // from being chosen.
    level.Add({0, 0, -3});  // behind
    ASSERT_TRUE(far && nearer);
    const QoVec origin = {0, 0, 0}, ahead = {0, 0, 1};
    BoltAimTarget* target = nullptr;
    float d = 0.0f;
    // The limit of 100 is a squared distance, and so is the value handed back: the obstacle at z =
    // 4 gives 16.
    ASSERT_EQ(level.manager.FindRayTarget(nullptr, nullptr, &origin, &ahead, 10.0f, 100.0f, 1, 0, 0,
                                          &target, &d),
              1);
    // The search hands out the aim record inside the obstacle and not the obstacle, so later code
    // can follow any kind of target in the same way.
    EXPECT_EQ(target, &nearer->aim);
    EXPECT_FLOAT_EQ(target->position.z, 4.0f);
    EXPECT_FLOAT_EQ(d, 16.0f);
    // There is no sync after this, so the destroyed obstacle is still in the active list and the
    // search itself has to look at the state.
    nearer->state |= kObstDestroyed;
    ASSERT_EQ(level.manager.FindRayTarget(nullptr, nullptr, &origin, &ahead, 10.0f, 100.0f, 1, 0, 0,
                                          &target, &d),
              1);
    EXPECT_EQ(target, &far->aim) << "a destroyed obstacle is no target";
    // The remaining target is 6 away, or 36 squared. That was within 100 but is beyond 25, so
    // nothing is found.
    EXPECT_EQ(level.manager.FindRayTarget(nullptr, nullptr, &origin, &ahead, 10.0f, 25.0f, 1, 0, 0,
                                          &target, &d),
              0)
        << "beyond the distance";
}

TEST_F(GizSetKindsTest, ASweptBoltBreaksOrMarksAnObstacleAndIsDeflectedOtherwise) {
    // An obstacle that neither breaks nor takes a whip sends the bolt back and keeps its state.
    // The other two hits change the state and send nothing. The last row is breakable too, yet the
    // bodies bit comes first: no hit is reported and the state stays as it was.
    const struct {
        const char* what;
        uint32_t obstacleFlags;
        uint32_t state;
        int found;
        int32_t deflections;
        uint32_t after;
    } cases[] = {
        {"plain: deflected", 0, 0, 1, 1, 0},
        {"breakable: destroyed", kObstBreakable, 0, 1, 0, kObstDestroyed},
        {"whippable: whipped", kObstWhippable, 0, 1, 0, kObstWhipped | kObstPresent},
        {"with bodies: left to the physics", kObstBreakable, kObstHasBodies, 0, 0, kObstHasBodies},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GizSetKindsObstacles level;
        GizmoObstacle* o = level.Add({0, 0, 2}, c.obstacleFlags);
        ASSERT_TRUE(o);
        o->state = c.state;
        bolt_test::SentBolt shot({0, 0, 1.4f}, {0, 0, 1.0f});
        // The near side of the bound is at 2 - 0.5 = 1.5. With a bolt radius of 0.1 just the last
        // point, at 1.4, comes up to it, so the search has to go through all three points.
        const QoVec points[3] = {{0, 0, 1.0f}, {0, 0, 1.2f}, {0, 0, 1.4f}};
        EXPECT_EQ(level.manager.FindSweptTarget(nullptr, nullptr, points, 3, 0.1f, 0, 0, &shot.bolt,
                                                1, 0),
                  c.found);
        const Bolt* off = shot.Sent();
        EXPECT_EQ(off != nullptr, c.deflections == 1);
        if (off) {
            // The bolt flew toward +z, so a returned one must point mostly toward -z. The bound
            // leaves room for some spread and does not ask for an exact reversal.
            EXPECT_LT(off->direction.z, -0.7f) << "back the way it came";
        }
        // The state is compared as a whole, so an extra bit set by the hit would fail as well.
        EXPECT_EQ(o->state, c.after);
        // A single point 7 units from the obstacle's centre misses by far, whatever state the
        // first sweep left.
        const QoVec away[1] = {{0, 0, -5}};
        EXPECT_EQ(
            level.manager.FindSweptTarget(nullptr, nullptr, away, 1, 0.1f, 0, 0, &shot.bolt, 1, 0),
            0);
    }
}

TEST_F(GizSetKindsTest, GatesPrintTheirThresholdAndCountersTheirCount) {
    auto o = std::make_unique<GizmoObstacle>();
    // The first value is above 2147483647, the largest signed 32-bit number, so it comes out right
    // just when printed as unsigned. Kinds that print nothing return false, and sub-kind 3
    // silences a gate that would otherwise show its coins.
    const struct {
        const char* what;
        uint8_t kind, subKind;
        int32_t editing;
        uint32_t coins;
        const char* text;  // null: nothing printed
    } cases[] = {
        {"a coin gate", 8, 0, 0, 4000000000u, "4,000,000,000"},
        {"a gate of builder counters", 8, 3, 0, 5, nullptr},
        {"a timer while the builder edits", 12, 0, 1, 0, "5"},
        {"a timer in play", 12, 0, 0, 0, nullptr},
        {"a counter in play", 13, 0, 0, 0, "2/7"},
        {"a counter while the builder edits", 13, 0, 1, 0, "7"},
        {"a plate", 1, 0, 0, 0, nullptr},
    };
    // For the counter the first parameter is the goal and the second the count so far: play shows
    // "2/7" and the builder sees the goal alone, "7".
    o->param[0] = 7;
    o->param[1] = 2;
    for (const auto& c : cases) {
        o->kind = c.kind;
        o->subKind = c.subKind;
        o->coinValue = c.coins;
        char text[40] = "unchanged";
        EXPECT_EQ(GizmoObstacle_DrawText(o.get(), c.editing, text, int32_t(sizeof text)),
                  c.text != nullptr)
            << c.what;
        if (c.text) {
            EXPECT_STREQ(text, c.text) << c.what;
        }
    }
    char small[8];
    EXPECT_FALSE(GizmoObstacle_DrawText(o.get(), 0, small, int32_t(sizeof small)));
}

// ---- Techno stations ----

std::vector<uint8_t> GizSetKinds_techno(int32_t n, const std::string& target) {
    GizFixtureBytes b;
    b.U16(0x8000);
    b.Str("Winch");
    b.U8(3);
    // The length is written apart from the name's own bytes, so a test can claim a length that the
    // data does not have.
    b.I32(n);
    b.Raw(target.data(), target.size());
    b.U8(2);
    b.F32(1.5f);
    b.I32(1);
    b.F32(20.0f);
    return b.out;
}

TEST_F(GizSetKindsTest, ATechnoTargetNameIsBoundedAndCut) {
    auto t = std::make_unique<GizmoTechno>();
    // The length of 6 includes the terminator. The string is built with an explicit size, since a
    // plain literal would end at the zero and lose that byte.
    ASSERT_EQ(GizSectionBytes_Read(GizSetKinds_techno(6, std::string("gate3\0", 6)),
                                   [&] { return t->LoadData(nullptr, 10); }),
              1);
    EXPECT_STREQ(t->link.targetName, "gate3");
    EXPECT_EQ(t->targetUse, 3);
    EXPECT_FLOAT_EQ(t->range, 20.0f);
    EXPECT_EQ(t->technoFlags, 1);
    EXPECT_EQ(t->type, &TechnoTypes[0]);
    // A longer name is cut to 31 characters.
    const std::string longName(40, 'w');
    auto cut = std::make_unique<GizmoTechno>();
    // The name is kept to 31 characters, but the reader still has to get past all 40 bytes,
    // because the fields behind the name would otherwise be read from the middle of it.
    ASSERT_EQ(GizSectionBytes_Read(GizSetKinds_techno(40, longName),
                                   [&] { return cut->LoadData(nullptr, 10); }),
              1);
    EXPECT_EQ(std::string(cut->link.targetName), std::string(31, 'w'));
    // A negative count, one past the section's end, or an old version fail.
    for (int32_t n : {-1, 1000}) {
        auto bad = std::make_unique<GizmoTechno>();
        EXPECT_EQ(GizSectionBytes_Read(GizSetKinds_techno(n, "gate"),
                                       [&] { return bad->LoadData(nullptr, 10); }),
                  0)
            << n;
    }
    auto old = std::make_unique<GizmoTechno>();
    EXPECT_EQ(GizSectionBytes_Read(GizSetKinds_techno(5, "gate"),
                                   [&] { return old->LoadData(nullptr, 9); }),
              0);
    // The section written reads back.
    const auto bytes = GizSectionBytes_Write([&] { t->SaveData(nullptr); });
    auto back = std::make_unique<GizmoTechno>();
    ASSERT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(nullptr, 10); }), 1);
    // A load leaves the name in this member as well as in the link, which was checked for the
    // first station above.
    EXPECT_STREQ(back->fileTargetName, "gate3");
}

TEST_F(GizSetKindsTest, TechnoOutputsNeedATargetAndTheTypesFallBack) {
    auto t = std::make_unique<GizmoTechno>();
    t->Init(nullptr);
    EXPECT_EQ(t->GetOutputCount(), 3);
    EXPECT_STREQ(t->GetOutputName(0), "Active");
    EXPECT_STREQ(t->GetOutputName(1), "Special Button Down");
    EXPECT_STREQ(t->GetOutputName(2), "Got Handle");
    EXPECT_STREQ(t->GetOutputName(3), "Unknown");
    EXPECT_EQ(t->GetOutput(2, 0), 0) << "without a target the outputs read 0";
    int marker = 0;
    // The address of a plain int will do as a target here, since the station is just asked for an
    // output and nothing is done with the target itself.
    t->link.target = &marker;
    EXPECT_EQ(t->GetOutput(2, 0), 1) << "it starts with its handle";
    t->technoFlags = kTechnoNoHandle;
    // Init works out the state a station starts in, so it is run again with the flag set.
    t->Init(nullptr);
    EXPECT_EQ(t->GetOutput(2, 0), 0);
    EXPECT_EQ(TechnoType_Find("winch"), &TechnoTypes[0]);
    // An unknown name or null gives the first type and not null, so a station has a usable type
    // even when its section names one that does not exist.
    EXPECT_EQ(TechnoType_Find("no such type"), &TechnoTypes[0]);
    EXPECT_EQ(TechnoType_Find(nullptr), &TechnoTypes[0]);
}

TEST_F(GizSetKindsTest, TheGatesSwingEasedAndMirrored) {
    // A full turn is 65536 units, so the fully open angle of 29127 is 160 degrees: 160 / 360 *
    // 65536 = 29127.1. Half open gives half of that, as the easing is even about its middle. The
    // tolerance of 1 allows for rounding.
    const struct {
        float open;
        uint16_t angle;
    } cases[] = {{0.0f, 0}, {0.5f, 14563}, {1.0f, 29127}};
    for (const auto& c : cases)
        EXPECT_NEAR(GizmoTechno_GateAngle(c.open), c.angle, 1) << c.open;
    auto t = std::make_unique<GizmoTechno>();
    t->Init(nullptr);
    t->gateOpen = 1.0f;
    QoMtx first, second;
    t->GateMatrix(0, &first);
    t->GateMatrix(1, &second);
    // Swung 160 degrees the two ways about y: the x axes point to mirrored
    // sides.
    EXPECT_NEAR(first.m[0][2], -second.m[0][2], 1e-4f);
    // The sine of 160 degrees is 0.342. The sign is left out, since which gate swings which way is
    // not what is tested.
    EXPECT_NEAR(std::fabs(first.m[0][2]), 0.342f, 1e-3f);
}

// The level's specials of the winch's parts and gates are found at load, and
// each station gets objects of its own made from them at its parts' poses;
// a part the level has no special for gets none.
TEST_F(GizSetKindsTest, AStationMakesItsPartsFromTheLevelsSpecials) {
    ZuboSpecialList list;
    // The first four names are parts and the fifth is the left gate. They carry four characters in
    // front that the names in the type table lack, so the lookup has to match them in spite of
    // that.
    const char* const names[] = {"boo_winch_drum", "boo_winch_crank", "boo_winch_pawl",
                                 "boo_winch_handle", "boo_winch_gate_left"};  // no right gate
    ZuboSpecial* defined[5] = {};
    for (int32_t i = 0; i < 5; ++i) {
        defined[i] = new ZuboSpecial();
        std::snprintf(defined[i]->name, sizeof defined[i]->name, "%s", names[i]);
        list.Link(defined[i]);
    }
    LevelData level{};
    WorldInfo world{};
    world.level = &level;
    world.specialList = &list;
    GizmoTechnoManager manager{nullptr, 0};
    const QoVec at = {2.0f, 0.0f, -3.0f};
    // The station is both moved and turned by a quarter, so parts placed without its rotation
    // would miss the poses compared below.
    GizmoTechno* t = GizmoTechno_From(manager.AddGizmo(nullptr, &at, 0x4000, 0));
    ASSERT_NE(t, nullptr);
    // Set by hand, because no section is read here that would choose the type.
    t->type = &TechnoTypes[0];
    for (int32_t i = 0; i < kTechnoParts; ++i)
        EXPECT_STREQ(GameSpecials_GetName(TechnoTypes[0].parts[i].special), names[i] + 4) << i;
    // The first step of two: it finds the level's specials by name and keeps them per type, with
    // null for the missing right gate. The objects of the stations are made later, by PostLoad,
    // which reads these tables.
    manager.ResetForLoad(&world);
    for (int32_t i = 0; i < kTechnoParts; ++i)
        EXPECT_EQ(manager.typeParts[0][i], defined[i]) << i;
    EXPECT_EQ(manager.typeGates[0][0], defined[4]);
    EXPECT_EQ(manager.typeGates[0][1], nullptr);
    manager.PostLoad(&world);
    for (int32_t i = 0; i < kTechnoParts; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(t->parts[i], nullptr);
        EXPECT_EQ(t->parts[i]->definition, defined[i]);
        // The object made points both to the special it came from and to its station, so either
        // can be reached from it.
        EXPECT_EQ(t->parts[i]->ownerRecord, t);
        QoMtx pose;
        // The expected place is asked from the station itself. Row 3 of the matrix holds the
        // position.
        t->PartMatrix(i, &pose, 0);
        EXPECT_NEAR(t->parts[i]->GetPosition().x, pose.m[3][0], 1e-5f);
        EXPECT_NEAR(t->parts[i]->GetPosition().z, pose.m[3][2], 1e-5f);
    }
    ASSERT_NE(t->gates[0], nullptr);
    EXPECT_EQ(t->gates[0]->definition, defined[4]);
    EXPECT_EQ(t->gates[1], nullptr);
    // The list holds the five specials of the level and five objects made from them, four parts
    // and one gate.
    EXPECT_EQ(list.Count(), 5 + 5);
    // A second load pass makes no more.
    manager.PostLoad(&world);
    // The count is the same after the second pass, so slots that are already filled are left
    // alone.
    EXPECT_EQ(list.Count(), 5 + 5);
    // Without a special list nothing is made.
    GizmoTechno* bare = GizmoTechno_From(manager.AddGizmo(nullptr, &at, 0, 0));
    ASSERT_NE(bare, nullptr);
    world.specialList = nullptr;
    manager.PostLoad(&world);
    EXPECT_EQ(bare->parts[0], nullptr);
}

}  // namespace
