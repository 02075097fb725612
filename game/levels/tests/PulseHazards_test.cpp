// Pulse hazards: the "pulses" section (defaults, minimums, dropped lines,
// hostile counts and a full level buffer), the on/off timings, the cone of
// "always_hit_player", the hits of the three direction kinds and the sound
// list.
#include "game/levels/PulseHazards.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/tests/LevelSoundTestSupport.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/interactions/GameSfx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Full health of every test character, so one default hit of 1 point must leave 7.
constexpr uint8_t kPulseTestHealth = 8;

// Wraps the lines in the tags of the section the loader looks for. The start and end keywords are
// left to the caller, so that a test can also leave them out.
std::string PulsesSection(const std::string& lines) {
    return "<pulses>\n" + lines + "\n</pulses>\n";
}

// Gives each test a level with three specials, a private level buffer and two characters. The
// globals only borrow these members as raw pointers, so they must be cleared before the fixture is
// destroyed.
class PulseHazardsTest : public LevelSoundFixture {
protected:
    static constexpr uint32_t kArenaBytes = 8192;
    std::vector<std::string> names = {"beam_a", "beam_b", "cone_dir"};
    QoSceneInstance instances[3] = {};
    // Each entry points into names and instances, and the scene points at this vector's storage,
    // so none of the three may be resized after SetUp.
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    // The bytes are left uninitialised, so the defaults the tests read from records and header
    // must have been written by the load.
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    std::unique_ptr<GameObject[]> chars{new GameObject[2]()};
    // A member rather than a local of Load, so the text handed to the loader outlives that call.
    // The next Load overwrites it.
    std::string text;

    void SetUp() override {
        LevelSoundFixture::SetUp();
        for (size_t i = 0; i < names.size(); ++i) {
            QoSceneInstance& in = instances[i];
            // Ones on the diagonal of the zeroed matrices make them identity. The third row is
            // then (0, 0, 1), the axis that the cone and special direction cases count on.
            for (int32_t k = 0; k < 4; ++k)
                in.matrix.m[k][k] = in.baseMatrix.m[k][k] = 1.0f;
            in.matrix.m[3][0] = float(i) * 10.0f;  // beam_a at the origin, beam_b at x 10
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        // Taken only after the loop, because push_back may move the vector's storage.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        WorldInfo_Current = &world;
        // These systems keep their state in globals, so what an earlier test recorded would
        // otherwise show up in this test's counts.
        QoSeamsResetForTests();
        CharActionSeamsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        GameSfxResetForTests();
        DoorSystemResetForTests();
        GameObjects = chars.get();
        NumGameObjects = 2;
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        GameFrameTime = 0.05f;
    }
    // Drops the borrowed pointers before the members they point to go away, then lets the base
    // fixture clean up last, the reverse of SetUp.
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
        LevelSoundFixture::TearDown();
    }

    // Runs the loader on a section and returns the set, or null when no pulse was kept. Nothing
    // here rewinds the arena cursor, so a second Load in the same test takes the memory after the
    // first set.
    PulseSet* Load(const std::string& lines) {
        text = PulsesSection(lines);
        world.levelTextLength = int32_t(text.size());
        Pulses_Load(&world, text.c_str());
        return world.pulses;
    }
    // Rebuilds the whole slot, so timers, velocity or flags from an earlier case do not leak into
    // the next. The reference stays valid for the test, but another call for the same index resets
    // the character behind it.
    GameObject& Char(int32_t i, QoVec at) {
        GameObject& c = chars[i];
        c = GameObject{};
        c.charFlags = 0x1 | 0x2000 | 0x100;
        c.health = c.maxHealth = kPulseTestHealth;
        c.pos = at;
        c.ctx.contextId = -1;
        return c;
    }
};

TEST_F(PulseHazardsTest, LinesAreReadWithTheirDefaultsAndMinimums) {
    // The order gives the sample numbers expected below: zap_on is 0, zap_off 1, hum 2 and quiet
    // 3. The hit sound names a sample outside this list and so becomes -1.
    Samples({"zap_on", "zap_off", "hum", "quiet", "ouch"});
    // One text mixes good and bad lines, so each bad line must be skipped without ending the
    // section. The start keyword is in capitals and the end keyword in small letters, so case must
    // not matter.
    const PulseSet* set = Load(
        "pulse beam_a on_time 5\n"  // before the start: skipped
        "PULSES_START\n"
        "sfx_turnon zap_on\nsfx_turnoff zap_off\nsfx_onloop hum\nsfx_offloop quiet\n"
        "sfx_hitplayer nothing_like_it\n"
        "collide_radius\n"  // no argument: ignored
        "hit_direction_line 1 0\n"
        "no_barrel_damage\n"
        "pulse missing_one on_time 3\n"
        "pulse beam_b on_time 0 start_wait -3 gizmo gate damage_amount 2.9 always_hit_player\n"
        "pulse beam_a off_time 2.5 radius_override 0.5 cap_length_to_scale mystery 1 "
        "gizmo a_name_that_is_thirty_two_chars_\n"
        "pulses_end\n"
        "pulse beam_a\n");
    // An assertion, since everything below reads through the pointer.
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    EXPECT_EQ(set->sfxTurnOn, 0);
    EXPECT_EQ(set->sfxTurnOff, 1);
    EXPECT_EQ(set->sfxOnLoop, 2);
    EXPECT_EQ(set->sfxOffLoop, 3);
    EXPECT_EQ(set->sfxHitPlayer, -1);
    // The collide_radius line without a number leaves the default of 1 in place.
    EXPECT_EQ(set->collideRadius, 1.0f);
    EXPECT_EQ(set->hitKind, kPulseHitLine);
    EXPECT_EQ(set->hitDirX, 1.0f);
    EXPECT_EQ(set->flags, kPulsesNoBarrelDamage);
    // No cone line was read, so the axis is the default z axis.
    EXPECT_EQ(set->coneAxis.z, 1.0f);

    const Pulse& b = set->records[0];  // the missing special's line added nothing
    EXPECT_EQ(b.special.instance, &instances[1]);
    // on_time 0 is raised to a tenth of a second. off_time was not given on this line and ends at
    // the same value, while the negative start wait below becomes 0.
    EXPECT_FLOAT_EQ(b.onTime, 0.1f);
    EXPECT_FLOAT_EQ(b.offTime, 0.1f);
    EXPECT_EQ(b.startWait, 0.0f);
    EXPECT_STREQ(b.gizmoName, "gate");
    // The fraction is cut off, not rounded: 2.9 gives 2, where rounding would give 3.
    EXPECT_EQ(b.damage, 2);
    EXPECT_EQ(b.flags, kPulseAlwaysHit);
    const Pulse& a = set->records[1];
    EXPECT_EQ(a.special.instance, &instances[0]);
    EXPECT_FLOAT_EQ(a.offTime, 2.5f);
    EXPECT_FLOAT_EQ(a.radiusOverride, 0.5f);
    // The unknown word mystery and its number set no flag and do not spoil the words read before
    // them.
    EXPECT_EQ(a.flags, kPulseCapLength);
    EXPECT_STREQ(a.gizmoName, "") << "names of 32 characters or more are not copied";

    // The header follows the records, and the cursor moves past it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set->records), reinterpret_cast<uintptr_t>(arena.get()));
    // The records end wherever their size puts them, so a gap of 0 to 7 bytes is allowed for
    // aligning the header.
    EXPECT_GE(reinterpret_cast<uintptr_t>(set), reinterpret_cast<uintptr_t>(set->records + 2));
    EXPECT_LT(reinterpret_cast<uintptr_t>(set), reinterpret_cast<uintptr_t>(set->records + 2) + 8);
    EXPECT_GE(world.arenaCursor, reinterpret_cast<uintptr_t>(set + 1));
}

// When no record is kept, the load must leave both the world's pointer null and the arena cursor
// where it was, so an empty section costs no level memory.
TEST_F(PulseHazardsTest, SectionsWithoutAPulseLeaveNoHeader) {
    struct Case {
        const char* name;
        std::string lines;
        bool scene;
    };
    const Case cases[] = {
        {"no valid pulse line", "pulses_start\npulse nowhere\ncollide_radius 0.01\npulses_end",
         true},
        {"no start line", "pulse beam_a\n", true},
        {"empty pulse line", "pulses_start\npulse\n", true},
        {"no level scene", "pulses_start\npulse beam_a\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.levelScene = c.scene ? &scene : nullptr;
        // Any address other than null will do here, as it is never read through. It proves that
        // the null result comes from the load and is not left from the case before.
        world.pulses = reinterpret_cast<PulseSet*>(&scene);  // cleared by the load
        const uintptr_t cursor = world.arenaCursor;
        EXPECT_EQ(Load(c.lines), nullptr);
        EXPECT_EQ(world.arenaCursor, cursor);
    }
    // No section at all.
    world.levelScene = &scene;
    // A pulse line inside another section must not be picked up.
    text = "<other>\npulse beam_a\n</other>\n";
    Pulses_Load(&world, text.c_str());
    EXPECT_EQ(world.pulses, nullptr);
    // A null text is accepted and also ends with no pulses.
    Pulses_Load(&world, nullptr);
    EXPECT_EQ(world.pulses, nullptr);
}

TEST_F(PulseHazardsTest, AFullLevelBufferStopsTheReading) {
    // Room for two records and no header: the level keeps no pulses.
    world.arenaEnd = world.arenaCursor + 2 * sizeof(Pulse) + 8;
    // Far more lines than fit, so the limit is set by the buffer and not by the text.
    std::string lines = "pulses_start\n";
    for (int32_t i = 0; i < 50; ++i)
        lines += "pulse beam_a on_time 1\n";
    EXPECT_EQ(Load(lines), nullptr);
    // Room for two records and the header: two of the fifty lines are kept.
    world.arenaEnd = world.arenaCursor + 2 * sizeof(Pulse) + sizeof(PulseSet) + 8;
    // The end was set relative to the current cursor, so the room is right wherever the failed
    // load left it. The 8 spare bytes cover alignment and are too few for a third record.
    const PulseSet* set = Load(lines);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 2);
    // The header may end exactly at the buffer's end but not beyond it.
    EXPECT_LE(reinterpret_cast<uintptr_t>(set + 1), world.arenaEnd);
    // A hostile cone angle and damage give finite values.
    world.arenaEnd = world.arenaCursor + kArenaBytes / 2;
    set = Load(
        "pulses_start\nalways_hit_player_cone cone_dir nan 5\n"
        "pulse beam_a damage_amount 99999 on_time nan\n");
    ASSERT_NE(set, nullptr);
    // Damage stops at the largest signed 16-bit value. Plain narrowing would wrap 99999 to -31073.
    EXPECT_EQ(set->records[0].damage, 32767);
    // A comparison with NaN is false, so a careless minimum test would let it through; the time
    // must still come out as the minimum.
    EXPECT_FLOAT_EQ(set->records[0].onTime, 0.1f);
    // Only finiteness is required. A NaN cosine would make every later angle comparison false.
    EXPECT_TRUE(std::isfinite(set->coneCos));
}

// Steps one pulse through one and a half cycles. The times are sums of powers of two, so the frame
// counts do not hang on rounding: 0.125 / 0.0625 is 2 frames and 0.25 / 0.0625 is 4.
TEST_F(PulseHazardsTest, TimerSwitchesOnAndOffWithSoundsAndVisibility) {
    Samples({"zap_on", "zap_off", "hum", "quiet"});
    PulseSet* set = Load(
        "pulses_start\nsfx_turnon zap_on\nsfx_turnoff zap_off\nsfx_onloop hum\n"
        "sfx_offloop quiet\npulse beam_a on_time 0.125 off_time 0.25 start_wait -3\n");
    ASSERT_NE(set, nullptr);
    // The reset leaves the pulse off and its special hidden, which is the state the first update
    // starts from.
    Pulses_Reset(set);
    Pulse& p = set->records[0];
    EXPECT_FALSE(QoSpecialIsVisible(&p.special));
    // Frames of 1/16 s: on at once (no start wait), 2 frames on, 4 off.
    GameFrameTime = 0.0625f;
    // Counted from 0, the pulse turns on at frames 0 and 6 and off at frames 2 and 8. The run
    // stops right on a switch off, which fixes what the last sound call must be.
    const bool expected[] = {true, true, false, false, false, false, true, true, false};
    for (size_t f = 0; f < std::size(expected); ++f) {
        Pulses_Update(set);
        EXPECT_EQ(bool(p.flags & kPulseOn), expected[f]) << "frame " << f;
        EXPECT_EQ(bool(QoSpecialIsVisible(&p.special)), expected[f]) << "frame " << f;
    }
    // Two switches on, two off; each starts its loop with its handle.
    EXPECT_EQ(Sfx_RawRecord.calls, 4);
    EXPECT_EQ(Sfx_EngineRecord.calls, 4);
    // The records keep the last call, and the last switch was off, so the sample is quiet (3) and
    // the handle is the pulse's own off loop handle.
    EXPECT_EQ(Sfx_EngineRecord.sound, 3);
    EXPECT_EQ(Sfx_EngineRecord.handle, &p.offLoopHandle);
}

TEST_F(PulseHazardsTest, ThePulsesGizmoIsFoundAtResetAndAShownGizmoLetsItRun) {
    // The gizmos must exist before Pulses_Reset, which turns the names read by the load into
    // pointers.
    GizTestSet gizmos({{"GizGate", ""}}, &world);
    GizmoBase* gate = gizmos.Add(0, "gate");
    PulseSet* set = Load(
        "pulses_start\npulse beam_a gizmo gate on_time 1 off_time 1\n"
        "pulse beam_b gizmo nowhere\n");
    ASSERT_NE(set, nullptr);
    // Set by hand so that the check for flags 0 shows the reset clearing it.
    set->records[0].flags |= kPulseDisabled;  // held by its gizmo before
    Pulses_Reset(set);
    Pulse& p = set->records[0];
    ASSERT_EQ(p.gizmo, gate);
    // A name that matches no gizmo leaves a null pointer, and the record is still kept.
    EXPECT_EQ(set->records[1].gizmo, nullptr);
    EXPECT_EQ(p.flags, 0);
    // A hidden gizmo holds the pulse off; shown, it lets the pulse run.
    gate->flags &= ~kGizmoVisible;
    Pulses_Update(set);
    // Compared as a whole, so the on bit must be clear while the disabled bit is set.
    EXPECT_EQ(p.flags, kPulseDisabled);
    EXPECT_FALSE(QoSpecialIsVisible(&p.special));
    gate->flags |= kGizmoVisible;
    Pulses_Update(set);
    // A single update both drops the disabled bit and switches the pulse on.
    EXPECT_EQ(p.flags, kPulseOn);
}

TEST_F(PulseHazardsTest, ThePlayerConeNeedsDistanceRangeAndAngle) {
    PulseSet* set = Load("pulses_start\npulse beam_a\n");
    ASSERT_NE(set, nullptr);
    Pulse& p = set->records[0];
    const QoVec axis = {0.0f, 0.0f, 1.0f};
    // The angle limit is passed as a cosine, so a larger value means a narrower cone.
    const float cos45 = 0.7071f;
    struct Case {
        const char* name;
        QoVec at;
        bool in;
    };
    // The player at (3, 0, 1) is 3.16 away, well within range, but its cosine is 1 / 3.16 = 0.32,
    // below 0.7071. The range itself still counts as inside, and a player exactly at the special
    // has no direction and is refused.
    const Case cases[] = {
        {"at the special itself", {0, 0, 0}, false},
        {"ahead", {0, 0, 3}, true},
        {"at the range", {0, 0, 5}, true},
        {"beyond the range", {0, 0, 5.01f}, false},
        {"behind", {0, 0, -3}, false},
        {"outside the angle", {3, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentPlayerChar[0] = &Char(0, c.at);
        EXPECT_EQ(Pulses_PlayerInCone(&axis, cos45, 5.0f, 0, &p), c.in);
    }
    // The special turns to the player: its third row is 10 r.
    CurrentPlayerChar[0] = &Char(0, {0, 1, 2});
    // The offset (0, 1, 2) is 2.24 long with a cosine of 0.89, so it passes. The row written is
    // ten times the raw offset, (0, 10, 20), not a unit vector, and the first row stays as it was.
    ASSERT_TRUE(Pulses_PlayerInCone(&axis, cos45, 5.0f, 0, &p));
    EXPECT_FLOAT_EQ(instances[0].matrix.m[2][1], 10.0f);
    EXPECT_FLOAT_EQ(instances[0].matrix.m[2][2], 20.0f);
    EXPECT_FLOAT_EQ(instances[0].matrix.m[0][0], 1.0f);
    // Not a player, recovering or immune: not counted.
    chars[0].untargetableTime = 1.0f;
    // A limit of -1 admits every direction, so the refusal can only come from the character's
    // state.
    EXPECT_FALSE(Pulses_PlayerInCone(&axis, -1.0f, 5.0f, 0, &p));
    // Cleared again so that the next refusal rests on the status word alone.
    chars[0].untargetableTime = 0.0f;
    chars[0].statusWord = 0x10000000;
    EXPECT_FALSE(Pulses_PlayerInCone(&axis, -1.0f, 5.0f, 0, &p));
}

// The on and off times of 10 s are far longer than the four updates of 0.05 s, so each change seen
// here follows the player and not the timer.
TEST_F(PulseHazardsTest, AlwaysHitFollowsThePlayerInTheCone) {
    PulseSet* set = Load(
        "pulses_start\nalways_hit_player_cone cone_dir 90 4\n"
        "pulse beam_a always_hit_player on_time 10 off_time 10\n");
    ASSERT_NE(set, nullptr);
    Pulses_Reset(set);
    Pulse& p = set->records[0];
    // Both behind the axis and beyond the range of 4. A pulse run by the timer alone would already
    // be on after this first update.
    CurrentPlayerChar[0] = &Char(0, {0, 0, -8});  // outside
    chars[1].charFlags = 0;
    Pulses_Update(set);
    EXPECT_FALSE(p.flags & kPulseOn);
    chars[0].pos = {0.0f, 0.0f, 2.0f};  // enters
    Pulses_Update(set);
    EXPECT_TRUE(p.flags & kPulseOn);
    Pulses_Update(set);
    EXPECT_TRUE(p.flags & kPulseOn);
    chars[0].pos = {0.0f, 0.0f, -8.0f};  // leaves
    Pulses_Update(set);
    EXPECT_FALSE(p.flags & kPulseOn);
}

// Each case puts one character near one pulse and checks damage, stop and knock together. The
// sideways limit in all of them is the default collide radius of 1.
TEST_F(PulseHazardsTest, HitsByDirectionKind) {
    struct Case {
        const char* name;
        std::string header;
        const char* special;
        QoVec at;
        bool hit;
        uint32_t knock;  // the 3-bit knock direction
    };
    // The first two rows differ only in the side of the line: s is 0.5 for z -0.5 and -0.5 for z
    // 0.5, and that sign picks knock 4 or 3. At z 2 the distance of 2 exceeds the radius. For
    // beam_b, (11, 0, 0.5) lies 1 outward and 0.5 sideways, while (9, 0, 0.5) lies 1 inward.
    const Case cases[] = {
        // Line kind: d0 = (z, 0, -x) of (1, 0): (0, 0, -1); distance s = r.d0.
        {"line, near, in front", "hit_direction_line 1 0", "beam_a", {0.5f, 0, -0.5f}, true, 4},
        {"line, near, other side", "hit_direction_line 1 0", "beam_a", {0.5f, 0, 0.5f}, true, 3},
        {"line, behind", "hit_direction_line 1 0", "beam_a", {-0.5f, 0, 0.2f}, false, 0},
        {"line, too far", "hit_direction_line 1 0", "beam_a", {0.5f, 0, 2.0f}, false, 0},
        // Special kind: along the special's z axis, within the cap.
        {"special, on the axis", "hit_direction_special", "beam_a", {0.3f, 0, 4.0f}, true, 4},
        {"special, behind it", "hit_direction_special", "beam_a", {0.0f, 0, -1.0f}, false, 0},
        {"special, beside the axis", "hit_direction_special", "beam_a", {2.0f, 0, 4.0f}, false, 0},
        // Radius origin (the default): d from (0, 0, 0) to beam_b at x 10.
        {"radius origin, outward", "", "beam_b", {11.0f, 0, 0.5f}, true, 4},
        {"radius origin, inward", "", "beam_b", {9.0f, 0, 0.5f}, false, 0},
        {"radius origin, wide", "", "beam_b", {11.0f, 0, 1.5f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for every case, because the rumble count below must start from zero each time.
        CharActionSeamsResetForTests();
        CharInteractionsResetForTests();
        PulseSet* set =
            Load("pulses_start\n" + c.header + "\npulse " + c.special + " start_wait 0\n");
        ASSERT_NE(set, nullptr);
        Pulses_Reset(set);
        GameObject& target = Char(0, c.at);
        // Three different nonzero parts, so it shows that the hit stops the x movement but keeps
        // the vertical speed.
        target.vel = {1.0f, 2.0f, 3.0f};
        chars[1].charFlags = 0;
        Pulses_Update(set);
        // Without this a miss could pass merely because the pulse was off.
        ASSERT_TRUE(set->records[0].flags & kPulseOn);
        // A hit takes its one hit point.
        EXPECT_EQ(target.health, c.hit ? kPulseTestHealth - 1 : kPulseTestHealth);
        if (!c.hit)
            continue;
        // The hazard itself is no character, so the hit names no attacker.
        EXPECT_EQ(target.lastAttacker, nullptr);
        EXPECT_EQ(Rumble_Record.shortCalls, 2);  // the hurt player's and the pulse's
        EXPECT_EQ(target.vel.x, 0.0f);
        EXPECT_EQ(target.vel.y, 2.0f);
        // The knock direction is held in bits 26 to 28 of the state word.
        EXPECT_EQ((target.stateFlags2 >> 26) & 7u, c.knock);
    }
}

// Both characters stand on the beam's axis, so only their protection can spare them. The exclusion
// of the second is never lifted, and it must stay unhurt through both updates.
TEST_F(PulseHazardsTest, HitsSkipProtectedCharactersAndHonourTheAnswer) {
    PulseSet* set = Load("pulses_start\nhit_direction_special\npulse beam_a damage_amount 3\n");
    ASSERT_NE(set, nullptr);
    Pulses_Reset(set);
    GameObject& a = Char(0, {0, 0, 1});
    GameObject& b = Char(1, {0, 0, 2});
    a.hitRecovery = 0.5f;
    b.hitExclusion = 2;
    Pulses_Update(set);
    EXPECT_EQ(a.health, kPulseTestHealth);
    EXPECT_EQ(b.health, kPulseTestHealth);
    a.hitRecovery = 0.0f;
    a.health = 3;  // the 3 hit points of the pulse kill it: the hit answers 2
    a.vel = {1, 1, 1};
    Pulses_Update(set);
    EXPECT_EQ(a.deadKind, 2);
    EXPECT_EQ(b.health, kPulseTestHealth);
    EXPECT_GE(Rumble_Record.mediumCalls, 1);
    // The first update spared this character as well, so no earlier knock can be left in these
    // bits.
    EXPECT_EQ((a.stateFlags2 >> 26) & 7u, 0u) << "a hit answered 2 is not knocked";
}

TEST_F(PulseHazardsTest, CollectSfxAddsTheSetSamples) {
    SfxIdList list{};
    // Filled by hand, as collecting needs only the sample numbers and no loaded section.
    PulseSet set{};
    set.sfxTurnOn = 7;
    set.sfxTurnOff = -1;
    set.sfxOnLoop = 9;
    set.sfxOffLoop = 7;
    set.sfxHitPlayer = -1;
    Pulses_CollectSfx(&set, &list);
    // Five fields give two entries: the -1 values are skipped and the second 7 is not added again.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.ids[0], 7);
    EXPECT_EQ(list.ids[1], 9);
    // A level without pulses passes null, which must leave the list as it is.
    Pulses_CollectSfx(nullptr, &list);
    EXPECT_EQ(list.count, 2);
}

}  // namespace
