/*
 * Tests two things: the process-wide hooks, settings and random helpers behind AIPlugs, and the
 * pools of named float values. The hook table gives each hook one row with a setter and a getter
 * of plain function type, so a single loop can set one hook and look at all the others. Hooks,
 * settings and the random generator are global state, so their fixture resets them before and
 * after each test. The pool tests touch none of that: each builds a pool of three records in an
 * arena inside its own fixture and follows records between the free and used lists.
 */
#include "dovidaz/ai/AIPlugs.h"

#include "davade/qocore/qostrhash.h"
#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Resetting on both sides keeps a test from seeing hooks or a seed left by an earlier one, and
// from passing its own on to whatever runs next in the same program.
struct AIPlugsTest : ::testing::Test {
    void SetUp() override {
        AIPlugsResetForTests();
        QoRandResetForTests();
    }
    void TearDown() override {
        AIPlugsResetForTests();
        QoRandResetForTests();
    }
};

// Stands in for every hook: the tests compare pointers, never call them.
void AIPlugsTestHook() {}
using AIPlugsTestRaw = void (*)();

template <class Fn>
Fn AIPlugsTestFake() {
    return reinterpret_cast<Fn>(&AIPlugsTestHook);
}

// One row of the hook table. The hooks differ in type, so both accessors are captureless lambdas
// turned into plain function pointers, and the getter casts its hook to one common type for
// comparing.
struct AIPlugsHookCase {
    const char* name;
    void (*set)();
    AIPlugsTestRaw (*get)();
    int32_t alsoSets;  // index of a second hook the setter sets, -1 none
};

// Builds a row from the bare hook name: the text for messages, the setter AIHost_Set plus the
// name, and the variable AIHost_ plus the name, whose decltype picks the fake's type. A hook must
// follow both spellings to be listed here.
#define AI_PLUGS_HOOK(hook, also)                                                \
    {                                                                            \
#hook, [] { AIHost_Set##hook(AIPlugsTestFake<decltype(AIHost_##hook)>()); },   \
     [] { return reinterpret_cast<AIPlugsTestRaw>(AIHost_##hook); }, also \
    }

// Indices 18 to 21 are the paired kind hooks.
const AIPlugsHookCase kAIPlugsHooks[] = {
    AI_PLUGS_HOOK(MovesFreely, -1),
    AI_PLUGS_HOOK(OnSpecialGround, -1),
    AI_PLUGS_HOOK(TakeOverMovement, -1),
    AI_PLUGS_HOOK(TakeOverDispatch, -1),
    AI_PLUGS_HOOK(MayTakeOver, -1),
    AI_PLUGS_HOOK(KeepNodeObject, -1),
    AI_PLUGS_HOOK(FormationStep, -1),
    AI_PLUGS_HOOK(ResolveSymbol, -1),
    AI_PLUGS_HOOK(CharacterWord, -1),
    AI_PLUGS_HOOK(ActionStart, -1),
    AI_PLUGS_HOOK(FindCharacter, -1),
    AI_PLUGS_HOOK(CreatureOrigin, -1),
    AI_PLUGS_HOOK(GetCharacter, -1),
    AI_PLUGS_HOOK(AfterAIDataLoad, -1),
    AI_PLUGS_HOOK(DefaultViewDistance, -1),
    AI_PLUGS_HOOK(DefaultHearDistance, -1),
    AI_PLUGS_HOOK(DefaultMaxViewHeight, -1),
    AI_PLUGS_HOOK(DefaultMinViewHeight, -1),
    AI_PLUGS_HOOK(KindMaskByName, 19),
    AI_PLUGS_HOOK(KindMaskByName2, -1),
    AI_PLUGS_HOOK(KindName, 21),
    AI_PLUGS_HOOK(KindName2, -1),
    AI_PLUGS_HOOK(KindType, -1),
    AI_PLUGS_HOOK(TypeByName, -1),
    AI_PLUGS_HOOK(TypeName, -1),
    AI_PLUGS_HOOK(ResetBody, -1),
    AI_PLUGS_HOOK(IsDisabled, -1),
    AI_PLUGS_HOOK(GroundQuery, -1),
    AI_PLUGS_HOOK(BodyTest, -1),
    AI_PLUGS_HOOK(ForceMoveTo, -1),
    AI_PLUGS_HOOK(Teleport, -1),
    AI_PLUGS_HOOK(PointBlocked, -1),
    AI_PLUGS_HOOK(LinkedThing, -1),
    AI_PLUGS_HOOK(LinkedThing2, -1),
    AI_PLUGS_HOOK(LinkedThing3, -1),
    AI_PLUGS_HOOK(ProbeScale, -1),
    AI_PLUGS_HOOK(ProbePoint, -1),
    AI_PLUGS_HOOK(ProbeFar, -1),
    AI_PLUGS_HOOK(InSpecialState, -1),
    AI_PLUGS_HOOK(Notify, -1),
    AI_PLUGS_HOOK(Notify2, -1),
    AI_PLUGS_HOOK(ObjectByIndex, -1),
    AI_PLUGS_HOOK(FlagTest, -1),
    AI_PLUGS_HOOK(Reserved, -1),
};
#undef AI_PLUGS_HOOK

// Taken from the table itself, so the loops below cover a new row without further change.
constexpr int32_t kAIPlugsHookCount = int32_t(std::size(kAIPlugsHooks));

// Each setter sets its own hook (and its pair's second, where it has one)
// and no other; the reset clears them all again.
TEST_F(AIPlugsTest, EachSetterSetsItsOwnHook) {
    // The build stops here when a row is added or removed. The name checks after it guard the
    // positions: alsoSets holds plain indices, so a row inserted before 19 or 21 would silently
    // point the pairs at the wrong hooks.
    static_assert(kAIPlugsHookCount == 44);
    ASSERT_STREQ(kAIPlugsHooks[19].name, "KindMaskByName2");
    ASSERT_STREQ(kAIPlugsHooks[21].name, "KindName2");
    const AIPlugsTestRaw fake = &AIPlugsTestHook;
    for (int32_t i = 0; i < kAIPlugsHookCount; i++) {
        SCOPED_TRACE(kAIPlugsHooks[i].name);
        // Each round starts from nothing set. All setters store the same fake, so a pointer left
        // from the previous round would look just like one set by this round's setter.
        AIPlugsResetForTests();
        for (const AIPlugsHookCase& h : kAIPlugsHooks)
            ASSERT_EQ(h.get(), nullptr) << h.name << " is set before any setter";
        kAIPlugsHooks[i].set();
        for (int32_t j = 0; j < kAIPlugsHookCount; j++) {
            // For i = 18 the fake is expected in rows 18 and 19 and null in the other 42; for i =
            // 19 it is expected in row 19 alone.
            const bool expected = j == i || j == kAIPlugsHooks[i].alsoSets;
            EXPECT_EQ(kAIPlugsHooks[j].get(), expected ? fake : nullptr) << kAIPlugsHooks[j].name;
        }
    }
}

// The second setter of a pair replaces the second hook alone: the first
// keeps what the paired setter gave it.
TEST_F(AIPlugsTest, SecondSetterOfAPairLeavesTheFirst) {
    // These hooks are really called, unlike the fakes above, so each has its true signature and a
    // result that tells which function was reached.
    const auto mask = [](const char*) -> uint32_t { return 1; };
    const auto mask2 = [](const char*) -> uint32_t { return 2; };
    const auto name = [](int32_t) -> const char* { return "a"; };
    const auto name2 = [](int32_t) -> const char* { return "b"; };
    // The paired setters must run first: each also writes the second hook and would overwrite what
    // the second setter stored.
    AIHost_SetKindMaskByName(mask);
    AIHost_SetKindName(name);
    AIHost_SetKindMaskByName2(mask2);
    AIHost_SetKindName2(name2);
    EXPECT_EQ(AIHost_KindMaskByName("x"), 1u);
    EXPECT_EQ(AIHost_KindMaskByName2("x"), 2u);
    EXPECT_STREQ(AIHost_KindName(0), "a");
    EXPECT_STREQ(AIHost_KindName2(0), "b");
    // A second call of the paired setter takes both over again.
    AIHost_SetKindMaskByName(mask2);
    // The second hook held mask2 before this call too, so only the first can show a change.
    EXPECT_EQ(AIHost_KindMaskByName("x"), 2u);
}

// Shared by the checks before any change and after the reset, so both are held to the same values.
// The float is compared exactly because it should come back as stored, with no arithmetic on it.
void AIPlugsExpectInitialSettings() {
    EXPECT_TRUE(AIScript_GetUsePak());
    EXPECT_TRUE(AIScript_GetHiResPlatform());
    EXPECT_EQ(AIObstacle_GetHalfHeight(), 0.2f);
    EXPECT_EQ(AIScript_GetMode(), 0);
    EXPECT_EQ(AIThread_GetMode(), 0);
    EXPECT_EQ(AI_GetPhysicsWorld(), nullptr);
}

TEST_F(AIPlugsTest, SettingsStartAtTheirInitialValuesAndResetRestoresThem) {
    AIPlugsExpectInitialSettings();
    // Each setting is moved away from its initial value and read back, so the final check can pass
    // only if the reset really restores it.
    AIScript_SetUsePak(false);
    AIScript_SetHiResPlatform(false);
    AIObstacle_SetHalfHeight(0.75f);
    AIScript_SetMode(2);
    AIThread_SetMode(2);
    // Only the address of this storage matters. No world is ever constructed in it, so the pointer
    // may be stored and compared but not used.
    alignas(16) unsigned char world[16];
    AI_SetPhysicsWorld(reinterpret_cast<PholmWorld*>(world));
    EXPECT_FALSE(AIScript_GetUsePak());
    EXPECT_FALSE(AIScript_GetHiResPlatform());
    EXPECT_EQ(AIObstacle_GetHalfHeight(), 0.75f);
    EXPECT_EQ(AIScript_GetMode(), 2);
    EXPECT_EQ(AIThread_GetMode(), 2);
    EXPECT_EQ(AI_GetPhysicsWorld(), reinterpret_cast<PholmWorld*>(world));
    AIPlugsResetForTests();
    AIPlugsExpectInitialSettings();
}

TEST_F(AIPlugsTest, ScriptModeKeepsOnlyZeroToTwo) {
    const struct {
        // The steps run in order on one setting, and a refused value leaves the previous one in
        // place. Setting 3 after 1 keeps 1, where clamping would give 2; setting -1 keeps 1, where
        // clamping would give 0.
        int32_t set;
        int32_t after;
    } steps[] = {{1, 1}, {3, 1}, {-1, 1}, {2, 2}, {INT32_MIN, 2}, {0, 0}, {255, 0}};
    for (const auto& s : steps) {
        AIScript_SetMode(s.set);
        EXPECT_EQ(AIScript_GetMode(), s.after) << "after setting " << s.set;
    }
}

// Many draws stay inside the range, whichever way round its ends are given.
TEST_F(AIPlugsTest, RandomRangesStayBetweenTheirEnds) {
    // Besides ordinary ranges, the rows hold a very narrow one, one with equal ends and two with
    // the higher end first.
    const struct {
        float a, b;
    } floats[] = {{0.0f, 1.0f}, {-5.0f, 5.0f}, {2.0f, 2.05f},
                  {3.0f, 3.0f}, {5.0f, 1.0f},  {-2.0f, -7.0f}};
    for (const auto& c : floats) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int32_t i = 0; i < 2000; i++) {
            const float v = RandFloatRange(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    // The last two rows span all of int32_t. Their width does not fit an int32_t, and every
    // possible result lies inside the bounds, so they exercise the range arithmetic rather than
    // the comparisons.
    const struct {
        int32_t a, b;
    } ints[] = {
        {0, 9}, {-3, 3}, {4, 4}, {6, 1}, {-1, -4}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
    for (const auto& c : ints) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const int32_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int32_t i = 0; i < 2000; i++) {
            const int32_t v = RandIntRange(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    EXPECT_EQ(RandFloatRange(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(RandIntRange(4, 4), 4);
}

// Every integer of a small range comes up, both ends included, whichever
// way round the ends are given.
TEST_F(AIPlugsTest, RandIntRangeReachesBothEnds) {
    for (const auto& ends : {std::pair{1, 4}, std::pair{4, 1}}) {
        // The set drops repeats, so equality shows both that each of the four values came up and
        // that nothing outside 1 to 4 did. With even draws, the chance of missing a value in 1000
        // tries is negligible.
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 1000; i++)
            seen.insert(RandIntRange(ends.first, ends.second));
        EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4})) << ends.first << ".." << ends.second;
    }
}

// The draws are the formulas over the engine's generator.
TEST_F(AIPlugsTest, RandomRangesFollowTheirFormulas) {
    for (uint32_t seed : {1u, 77u, 123456u}) {
        // Seeding again before each call makes it start from the same draw r, so the expected
        // value can be worked out from r.
        QoRandSetSeed(seed);
        const float r = QoRandFloat();
        QoRandSetSeed(seed);
        const float f = RandFloatRange(2.0f, 4.0f);
        // The factor 2.1 is wider than the range of 2.0, so the top end can be reached: once r
        // passes about 0.952 the sum exceeds 4.0 and is cut back to it.
        EXPECT_FLOAT_EQ(f, std::min(4.0f, 2.0f + r * 2.1f)) << seed;
        QoRandSetSeed(seed);
        // Ten values lie in 0 to 9, so r is scaled by 10 and floored: 0.37 gives 3. The cap at 9
        // covers a draw of exactly 1.0, which would give 10.
        EXPECT_EQ(RandIntRange(0, 9), std::min(9, int32_t(std::floor(double(r) * 10.0)))) << seed;
    }
}

// ---------------------------------------------------------------------------
// Named value pools, in an arena of the test's own.

struct AINamedPoolTest : ::testing::Test {
    // Create gets the cursor by address so that it can take its memory from the arena. A failed
    // assertion in SetUp makes the framework skip the test body, so the tests may use pool without
    // checking it.
    void SetUp() override {
        cursor = reinterpret_cast<uintptr_t>(arena);
        pool = AINamedPool_Create(&cursor, End(), 3);
        ASSERT_NE(pool, nullptr);
    }
    uintptr_t End() const { return reinterpret_cast<uintptr_t>(arena) + sizeof arena; }
    // Lists names in the order of the used list, not of memory: a record that is released and
    // taken again appears at the end.
    std::vector<std::string> UsedNames() const {
        std::vector<std::string> names;
        for (const AINamedValue* r = AINamedPool_First(pool); r; r = r->Next())
            names.push_back(r->name);
        return names;
    }

    // The pool and its records live in here and go away with the fixture, so nothing is freed. The
    // size is enough for three records but far too small for 1000.
    alignas(16) unsigned char arena[1024];
    uintptr_t cursor = 0;
    AINamedPool* pool = nullptr;
};

TEST_F(AINamedPoolTest, CreateNeedsRoomAndACount) {
    // A copy of the cursor, so that the refused calls can be shown to leave it where it was.
    uintptr_t at = cursor;
    EXPECT_EQ(AINamedPool_Create(&at, End(), 0), nullptr);
    EXPECT_EQ(AINamedPool_Create(&at, End(), 1000), nullptr);
    EXPECT_EQ(at, cursor);  // nothing taken
    EXPECT_EQ(AINamedPool_First(pool), nullptr);
    EXPECT_EQ(pool->free.Count(), 3);
}

TEST_F(AINamedPoolTest, FindOrAddKeepsOneRecordPerName) {
    AINamedValue* door = AINamedPool_FindOrAdd(pool, "Door", nullptr);
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->name, "Door");
    // The hash is stored with the record and must match the name as kept.
    EXPECT_EQ(door->hash, QoStrHash("Door"));
    EXPECT_EQ(door->value, 0.0f);
    door->value = 4.0f;
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "Door", nullptr), door);
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "DOOR", nullptr), door);  // case does not count
    AINamedValue* gate = AINamedPool_FindOrAdd(pool, "Gate", nullptr);
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(gate, door);
    // A record the caller already holds comes back as it is.
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "Gate", door), door);
    // None of the lookups since the value was set may have zeroed it; only a newly taken record
    // starts at 0.
    EXPECT_EQ(door->value, 4.0f);
    // An empty or null name gives null and takes no record, as the list of used names confirms.
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "", nullptr), nullptr);
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, nullptr, nullptr), nullptr);
    EXPECT_EQ(UsedNames(), (std::vector<std::string>{"Door", "Gate"}));
}

// Two names of the same hash still get records of their own.
TEST_F(AINamedPoolTest, NamesOfEqualHashStayApart) {
    // The test depends on this pair colliding. If the hash function changes, this fails first, and
    // another colliding pair is needed.
    ASSERT_EQ(QoStrHash("0~"), QoStrHash("1/"));
    AINamedValue* a = AINamedPool_FindOrAdd(pool, "0~", nullptr);
    AINamedValue* b = AINamedPool_FindOrAdd(pool, "1/", nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Release has to compare names as well: going by hash alone it could free the record of "0~"
    // instead.
    EXPECT_TRUE(AINamedPool_ReleaseByName(pool, "1/"));
    EXPECT_EQ(UsedNames(), (std::vector<std::string>{"0~"}));
}

// A name is kept to 31 characters: names that differ only further on share
// the record.
TEST_F(AINamedPoolTest, LongNamesAreCutTo31Characters) {
    const std::string base(31, 'n');
    AINamedValue* r = AINamedPool_FindOrAdd(pool, (base + "ABCDEF").c_str(), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), base);
    // The hash is taken from the cut name. A hash of the full 37 characters would keep the lookups
    // below from finding this record by another long name.
    EXPECT_EQ(r->hash, QoStrHash(base.c_str()));
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, (base + "X").c_str(), nullptr), r);
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, base.c_str(), nullptr), r);
    // Release cuts its argument the same way, so a third ending still reaches the shared record.
    EXPECT_TRUE(AINamedPool_ReleaseByName(pool, (base + "Y").c_str()));
    EXPECT_EQ(AINamedPool_First(pool), nullptr);
}

TEST_F(AINamedPoolTest, FullPoolGivesNullUntilARecordIsReleased) {
    AINamedValue* a = AINamedPool_FindOrAdd(pool, "a", nullptr);
    AINamedValue* b = AINamedPool_FindOrAdd(pool, "b", nullptr);
    AINamedValue* c = AINamedPool_FindOrAdd(pool, "c", nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "d", nullptr), nullptr);
    EXPECT_EQ(AINamedPool_FindOrAdd(pool, "b", nullptr), b);  // a used name still found

    // A value other than zero, so that the check after the release shows it being cleared.
    b->value = 9.0f;
    EXPECT_TRUE(AINamedPool_ReleaseByName(pool, "B"));
    EXPECT_FALSE(AINamedPool_ReleaseByName(pool, "b"));  // gone already
    EXPECT_EQ(b->name[0], '\0');
    EXPECT_EQ(b->value, 0.0f);
    AINamedValue* d = AINamedPool_FindOrAdd(pool, "d", nullptr);
    // With three records in the pool, the one just released is the only one left to hand out. Any
    // pointer still held to b now refers to "d".
    EXPECT_EQ(d, b);
    EXPECT_EQ(d->value, 0.0f);
    EXPECT_EQ(UsedNames(), (std::vector<std::string>{"a", "c", "d"}));

    // Releasing by record: the pool's used records only.
    EXPECT_TRUE(AINamedPool_Release(pool, a));
    EXPECT_FALSE(AINamedPool_Release(pool, a));  // now free: no double link
    // The stranger bears the name of a used record, so a release that matched by name would free
    // "c". The record has to be recognised by its address.
    AINamedValue stranger{};
    std::strcpy(stranger.name, "c");
    EXPECT_FALSE(AINamedPool_Release(pool, &stranger));
    EXPECT_FALSE(AINamedPool_Release(pool, nullptr));
    EXPECT_EQ(UsedNames(), (std::vector<std::string>{"c", "d"}));
    // Three records less the used "c" and "d" leave one; a second linking of a would show here as
    // a wrong count.
    EXPECT_EQ(pool->free.Count(), 1);
}

TEST_F(AINamedPoolTest, ResetZeroesValuesAndClearFreesAll) {
    AINamedValue* a = AINamedPool_FindOrAdd(pool, "a", nullptr);
    AINamedValue* b = AINamedPool_FindOrAdd(pool, "b", nullptr);
    ASSERT_TRUE(a && b);
    a->value = 1.5f;
    b->value = -2.0f;
    // Values go back to zero while names and records stay in use, so pointers held by callers
    // remain valid.
    AINamedPool_ResetValues(pool);
    EXPECT_EQ(a->value, 0.0f);
    EXPECT_EQ(b->value, 0.0f);
    EXPECT_EQ(UsedNames(), (std::vector<std::string>{"a", "b"}));

    AINamedPool_Clear(pool);
    EXPECT_EQ(AINamedPool_First(pool), nullptr);
    EXPECT_EQ(pool->free.Count(), 3);
    // Reading a after the clear is allowed because its memory belongs to the arena; the empty name
    // marks it as given back.
    EXPECT_EQ(a->name[0], '\0');
    // Taking three new names proves that all records are usable again, not merely counted as free.
    for (const char* n : {"x", "y", "z"})
        EXPECT_NE(AINamedPool_FindOrAdd(pool, n, nullptr), nullptr) << n;
}

}  // namespace
