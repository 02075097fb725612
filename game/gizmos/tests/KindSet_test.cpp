// The level gizmo set over a registry of four kinds: two with managers
// ("ManA", "GizmoGroup"), one with light-weight records, callbacks and a
// kind context ("LightB") and one with neither ("ZeroC").
#include "game/gizmos/KindSet.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/cutscenes/cutsceneflags.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/tests/giz_test_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the kinds were asked, in order ("A:update", "B:draw", ...).
std::vector<std::string>* g_kindSetCalls = nullptr;
// The kind (by tag letter) that takes object hits; 0 none.
char g_kindSetTaker = 0;
// Read by KindSetCapacityB while a set is created; a change affects only sets made after it. SetUp
// puts it back to 2.
int32_t g_kindSetCapacity = 2;
// Only its address matters: LightB's callbacks compare the context they receive with it.
int32_t g_kindSetContext = 0;  // LightB's kind context

// Tag 'A' with "update" becomes "A:update". Without a log the note is dropped: g_kindSetCalls
// points at a fixture member and is set only between SetUp and TearDown.
void KindSetNote(char tag, const char* what) {
    if (g_kindSetCalls)
        g_kindSetCalls->push_back(std::string(1, tag) + ":" + what);
}

// Keeps the arguments of the calls that go to the whole set. The integers start at -1, a value the
// tests do not expect, so a gizmo that was passed over is noticed.
class KindSetGizmo : public TestGizmo {
public:
    void SetHiddenByCutscene(int on) override { hiddenArg = on; }
    void SetCollisionGroup(int group) override { collisionGroup = group; }
    // Logs the call without changing the layer field, so the gizmo's own layer stays readable
    // afterwards. SetLayer(2, 0) is kept as 20 and SetLayer(4, 1) as 41.
    void SetLayer(int layer, int keepHigher) override { layers.push_back(layer * 10 + keepHigher); }
    int hiddenArg = -1;
    int collisionGroup = -1;
    std::vector<int> layers;  // layer * 10 + keepHigher, per call
};

// One class serves both kinds with managers; the tag tells them apart in the log. Its overrides do
// nothing but note the call, apart from making gizmos and answering hits.
class KindSetManager : public TestGizmoManager {
public:
    KindSetManager(WorldInfo* w, uint16_t kind, char tag) : TestGizmoManager(w, kind), tag_(tag) {}
    // Makes every gizmo of these managers a KindSetGizmo, which the downcast in the fixture's
    // AddTo depends on.
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return new KindSetGizmo();
    }
    void Update(WorldInfo*, float) override { KindSetNote(tag_, "update"); }
    void PostUpdate(WorldInfo*, float) override { KindSetNote(tag_, "post-update"); }
    void Draw(WorldInfo*, float) override { KindSetNote(tag_, "draw"); }
    void DrawOverlay(void*, float) override { KindSetNote(tag_, "overlay"); }
    void CollectSounds(WorldInfo*, int32_t*, int32_t*, int) override {
        KindSetNote(tag_, "sounds");
    }
    int OnObjectHit(WorldInfo*, void*, void*) override {
        KindSetNote(tag_, "hit");
        // Answers 7 and not 1 on purpose: the set is expected to report 1 for any kind that takes
        // the hit, not to pass this number on.
        return g_kindSetTaker == tag_ ? 7 : 0;
    }
    void ResetForLoad(WorldInfo*) override { KindSetNote(tag_, "reset"); }
    void PostLoad(WorldInfo*) override { KindSetNote(tag_, "post-load"); }
    void OnLevelStart(WorldInfo*) override { KindSetNote(tag_, "start"); }
    void OnLevelEnd(int) override { KindSetNote(tag_, "end"); }
    void AfterLevelLoad(WorldInfo*) override { KindSetNote(tag_, "after-load"); }
    // Puts the moment of deletion in the log, so tests can check that managers go, how often and
    // in which order.
    ~KindSetManager() override { KindSetNote(tag_, "deleted"); }

private:
    char tag_;
};

// Both makers pass 0 as the kind. That D's manager later reports index 3 shows that the creation
// of the set assigns the index itself.
GizmoManager* KindSetMakeA(WorldInfo* w) { return new KindSetManager(w, 0, 'A'); }
GizmoManager* KindSetMakeD(WorldInfo* w) { return new KindSetManager(w, 0, 'D'); }

// LightB's callbacks note themselves and check they get the kind context.
void KindSetNoteB(void* context, const char* what) {
    // A callback given another context logs "wrong context" in place of its name, so the ordinary
    // comparison of the call lists also checks the context.
    KindSetNote('B', context == &g_kindSetContext ? what : "wrong context");
}
void KindSetUpdateB(WorldInfo*, void* c, float) { KindSetNoteB(c, "update"); }
void KindSetPostUpdateB(WorldInfo*, void* c, float) { KindSetNoteB(c, "post-update"); }
void KindSetDrawB(WorldInfo*, void* c, float) { KindSetNoteB(c, "draw"); }
void KindSetOverlayB(void*, void* c, float) { KindSetNoteB(c, "overlay"); }
void KindSetSoundsB(WorldInfo*, void* c, int32_t*, int32_t*, int32_t) { KindSetNoteB(c, "sounds"); }
// Follows the same taker letter as the managers, so a test can let any one of the three hit
// handlers accept.
int32_t KindSetHitB(WorldInfo*, void* c, void*, void*) {
    KindSetNoteB(c, "hit");
    return g_kindSetTaker == 'B' ? 1 : 0;
}
void KindSetResetB(WorldInfo*, void* c) { KindSetNoteB(c, "reset"); }
void KindSetPostLoadB(WorldInfo*, void* c) { KindSetNoteB(c, "post-load"); }
void* KindSetContextB(WorldInfo*) { return &g_kindSetContext; }
int32_t KindSetCapacityB(WorldInfo*) { return g_kindSetCapacity; }
int32_t KindSetCapacityZero(WorldInfo*) { return 0; }
// Its address marks records added by KindSetRegisterB, as opposed to those a test adds itself.
int32_t g_kindSetRecordData = 0;
// Adds a single record by index through the same public call that the tests use, so it obeys the
// capacity like any other caller.
void KindSetRegisterB(GizmoSet* set, int32_t kind, WorldInfo*, void* c) {
    KindSetNoteB(c, "register");
    Gizmos_AddLightRecord(set, kind, nullptr, &g_kindSetRecordData);
}

// Begins with the defaults and changes only the name and the manager maker; each describe function
// here works this way, so a callback that is not named keeps its default.
void KindSetDescribeA(int32_t, GizmoTypeDesc* d) {
    *d = GizmoType_Defaults;
    d->typeName = "ManA";
    d->callbacks.createManager = KindSetMakeA;
}
// Has no manager maker, so everything for this kind goes through plain callbacks. Level start,
// level end and after-load are not set here, which is why the dispatcher test does not expect a
// "B" entry for them.
void KindSetDescribeB(int32_t, GizmoTypeDesc* d) {
    *d = GizmoType_Defaults;
    d->typeName = "LightB";
    GizmoTypeCallbacks& c = d->callbacks;
    c.recordCapacity = KindSetCapacityB;
    c.registerRecords = KindSetRegisterB;
    c.update = KindSetUpdateB;
    c.postUpdate = KindSetPostUpdateB;
    c.draw = KindSetDrawB;
    c.drawOverlay = KindSetOverlayB;
    c.collectSounds = KindSetSoundsB;
    c.objectHit = KindSetHitB;
    c.resetForLoad = KindSetResetB;
    c.postLoad = KindSetPostLoadB;
    c.createContext = KindSetContextB;
}
// Differs from a kind without the callback: it is asked for its capacity and answers 0.
void KindSetDescribeC(int32_t, GizmoTypeDesc* d) {
    *d = GizmoType_Defaults;
    d->typeName = "ZeroC";
    d->callbacks.recordCapacity = KindSetCapacityZero;
}
void KindSetDescribeD(int32_t, GizmoTypeDesc* d) {
    *d = GizmoType_Defaults;
    d->typeName = "GizmoGroup";
    d->callbacks.createManager = KindSetMakeD;
}
// The order fixes the indices that the tests use as literals: ManA 0, LightB 1, ZeroC 2,
// GizmoGroup 3. The entry with a null describe function ends the table and is not counted, so a
// set has 4 kinds.
const GizmoTypeEntry kKindSetKinds[] = {
    {KindSetDescribeA, nullptr}, {KindSetDescribeB, nullptr}, {KindSetDescribeC, nullptr},
    {KindSetDescribeD, nullptr}, {nullptr, nullptr},
};

// Registers the four kinds in one arena and builds sets in another. Make hands out sets and
// remembers them, TearDown destroys them, and the log in between holds what the kinds were asked.
class KindSetTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GizmoTypes_ResetForTests();
        g_kindSetCalls = &calls;
        g_kindSetTaker = 0;
        g_kindSetCapacity = 2;
        regArena.assign(8192, 0);
        // Aligning skips at most 15 bytes, so the end lies at most 8015 bytes into the 8192 of the
        // vector.
        uintptr_t c = Aligned(regArena), e = c + 8000;
        ASSERT_NE(GizmoTypes_Register(&c, &e, kKindSetKinds, 0), nullptr);
        // Asks for kind contexts, without which LightB's callbacks would log "wrong context".
        world.kindContexts = 1;
        Arena(16384);
    }
    void TearDown() override {
        // Runs while the log and the registry are still there, because deleting the managers
        // writes notes. The creation test has destroyed its set already; the manager pointers are
        // null by then, so the second pass has none to delete.
        for (GizmoSet* s : made)
            Gizmos_DestroySet(s);
        g_kindSetCalls = nullptr;
        GizmoTypes_ResetForTests();
        GizmoPoolTest::TearDown();
    }
    // Rounds the address up to a multiple of 16: one that ends in hex 1 moves on by 15 bytes, and
    // one already aligned stays.
    static uintptr_t Aligned(std::vector<uint8_t>& v) {
        return (reinterpret_cast<uintptr_t>(v.data()) + 15) & ~uintptr_t(15);
    }
    // Fills the memory with 0xCD and not zero, so a field that set creation leaves unwritten does
    // not pass for a cleared one. The 32 extra bytes cover the loss from aligning. Calling this
    // again overwrites the storage, so sets built in it before must no longer be used.
    void Arena(uintptr_t size) {
        levelArena.assign(size + 32, 0xCD);
        cursor = Aligned(levelArena);
        end = cursor + size;
    }
    // Advances the cursor, so several sets can share the arena. A null result is handed on and not
    // remembered.
    GizmoSet* Make(WorldInfo* w) {
        GizmoSet* s = CreateGizmoSys(w, &cursor, &end);
        if (s)
            made.push_back(s);
        return s;
    }
    // Only for kinds 0 and 3: the light-weight kinds have a null manager, and the casts rely on
    // KindSetManager having made the gizmo.
    KindSetGizmo* AddTo(GizmoSet* s, int32_t kind, const char* name) {
        return static_cast<KindSetGizmo*>(
            static_cast<TestGizmoManager*>(s->kinds[kind].manager)->Add(name));
    }

    std::vector<std::string> calls;
    std::vector<uint8_t> regArena, levelArena;
    // The free part of levelArena: creation takes memory at the cursor and moves it on, and must
    // not pass the end.
    uintptr_t cursor = 0, end = 0;
    std::vector<GizmoSet*> made;
};

TEST_F(KindSetTest, CreationFillsOneEntryPerKindInRegistryOrder) {
    ThingManager things("level", kThingManagerLevel);
    world.thingManager = &things;
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->kindCount, 4);
    ASSERT_NE(set->errorText, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set) % 16, 0u);
    EXPECT_EQ(set->errorText[0], '\0');
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(set->kinds[k].record, GizmoTypes_Get(k));

    // Managers: kind index, set, world and the level's listeners.
    for (int32_t k : {0, 3}) {
        GizmoManager* m = set->kinds[k].manager;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Gizmos_GetManager(set, k), m);
        EXPECT_EQ(m->GetKindIndex(), k);
        EXPECT_EQ(m->GetGizmoSet(), set);
        EXPECT_EQ(m->GetWorld(), &world);
        EXPECT_EQ(m->GetEventMask(), kGizmoManagerListenMask);
        EXPECT_TRUE(things.listeners.Contains(static_cast<IFrameworkEventListener*>(m)));
    }
    // One listener for each of the two managers; the light-weight kinds add none.
    EXPECT_EQ(things.listeners.GetCount(), 2);
    // The light-weight kind: its array and context; the kind of capacity 0
    // has no array, and adding to it gives null.
    EXPECT_EQ(set->kinds[1].manager, nullptr);
    EXPECT_EQ(set->kinds[1].recordCapacity, 2);
    EXPECT_NE(set->kinds[1].records, nullptr);
    EXPECT_EQ(set->kinds[1].context, &g_kindSetContext);
    EXPECT_EQ(set->kinds[2].recordCapacity, 0);
    EXPECT_EQ(set->kinds[2].records, nullptr);
    EXPECT_EQ(Gizmos_AddLightRecord(set, 2, nullptr, &g_kindSetRecordData), nullptr);
    // With four kinds the last valid index is 3, so 4 and -1 sit just outside on either side.
    EXPECT_EQ(Gizmos_GetManager(set, 4), nullptr);
    EXPECT_EQ(Gizmos_GetManager(set, -1), nullptr);

    // The set lives in the fixture's arena and not on the heap, which is why its entries can still
    // be read after it is destroyed.
    Gizmos_DestroySet(set);
    EXPECT_EQ(set->kinds[0].manager, nullptr);
    EXPECT_EQ(set->kinds[3].manager, nullptr);
    EXPECT_EQ(things.listeners.GetCount(), 0) << "deleted managers leave the listeners";
    EXPECT_EQ(calls, (std::vector<std::string>{"A:deleted", "D:deleted"}));
}

TEST_F(KindSetTest, ContextsOnlyWhenTheWorldAsksAndSubWorldsKeepTheirParent) {
    WorldInfo parent{};
    // Turns off what SetUp asked for, so LightB gets no context even though it has a callback to
    // create one.
    world.kindContexts = 0;
    world.parentWorld = &parent;
    world.worldFlagByte = kWorldSubWorld;
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->kinds[1].context, nullptr);
    for (int32_t k : {0, 3}) {
        GizmoManager* m = set->kinds[k].manager;
        // For a sub world the manager stores the parent, marks it as such, and GetWorld then
        // answers null and not the parent. Code that wants the parent has to read the field.
        EXPECT_EQ(m->world, &parent);
        EXPECT_EQ(m->worldIsParent, 1);
        EXPECT_EQ(m->GetWorld(), nullptr);
    }
    // Recreated managers are set up the same way.
    Gizmos_RecreateManagers(&world, set);
    EXPECT_EQ(calls, (std::vector<std::string>{"A:deleted", "D:deleted"}));
    GizmoManager* fresh = set->kinds[0].manager;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->world, &parent);
    EXPECT_EQ(fresh->GetWorld(), nullptr);
    EXPECT_EQ(fresh->GetKindIndex(), 0);
    EXPECT_EQ(fresh->GetGizmoSet(), set);
    EXPECT_EQ(set->kinds[3].manager->GetKindIndex(), 3);
}

TEST_F(KindSetTest, WithoutARegistryOrArenaRoomThereIsLessOfASet) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    // The bytes a complete set takes from the aligned start; it serves below as the size at which
    // everything just fits.
    const uintptr_t whole = cursor - Aligned(levelArena);
    Gizmos_DestroySet(set);
    // Forgets the destroyed set, because the next Arena call overwrites the memory it lived in and
    // TearDown would otherwise visit it again.
    made.clear();

    struct Case {
        uintptr_t size;
        bool set, kinds, records, text;
    };
    // Each block is rounded up to 16 bytes as the arena hands them out; a size of 100, for
    // example, would count as 112.
    const uintptr_t head = (sizeof(GizmoSet) + 15) & ~uintptr_t(15);
    const uintptr_t entries = (sizeof(GizmoKindEntry) * 4 + 15) & ~uintptr_t(15);
    // The sizes stop creation at successive stages. One byte short of the head gives no set; 8
    // bytes beyond it cannot hold the entries; 8 bytes beyond the entries cannot hold the records
    // or the text. The last size leaves a single byte spare.
    const Case cases[] = {
        {head - 1, false, false, false, false},
        {head + 8, true, false, false, false},  // no entries: no kinds
        {head + entries + 8, true, true, false, false},
        {whole + 1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Arena(c.size);
        calls.clear();
        GizmoSet* s = Make(&world);
        ASSERT_EQ(s != nullptr, c.set);
        if (!s)
            continue;
        EXPECT_EQ(s->kindCount > 0, c.kinds);
        EXPECT_EQ(s->errorText != nullptr, c.text);
        if (c.kinds) {
            EXPECT_EQ(s->kinds[1].records != nullptr, c.records);
            EXPECT_EQ(s->kinds[1].recordCapacity, c.records ? 2 : 0);
            EXPECT_EQ(Gizmos_AddLightRecord(s, 1, nullptr, nullptr) != nullptr, c.records);
            EXPECT_NE(s->kinds[0].manager, nullptr) << "managers come from the pool";
        }
        // The dispatchers visit only what is there.
        Gizmos_Update(s, &world, 0.1f);
        // A, B and D answer. LightB is still updated when its array did not fit, since its
        // callback does not depend on having records, and ZeroC has no update to note.
        EXPECT_EQ(calls.size(), c.kinds ? 3u : 0u);
        Gizmos_DestroySet(s);
        made.pop_back();
    }

    // A capacity too large for any arena: no array, nothing written.
    for (int32_t capacity : {INT32_MAX, 0x0AAAAAAB}) {
        // Set before Make, which reads the capacity. With INT32_MAX records even one byte each
        // would outgrow an arena of 16384, so the set is made without the array and the recorded
        // capacity falls to 0.
        g_kindSetCapacity = capacity;
        Arena(16384);
        GizmoSet* s = Make(&world);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kinds[1].records, nullptr) << capacity;
        EXPECT_EQ(s->kinds[1].recordCapacity, 0);
        EXPECT_EQ(Gizmos_AddLightRecord(s, 1, nullptr, nullptr), nullptr);
        Gizmos_DestroySet(s);
        // Removed from the list before the arena is refilled on the next pass.
        made.pop_back();
    }

    GizmoTypes_ResetForTests();
    Arena(16384);
    EXPECT_EQ(Make(&world), nullptr) << "no registry";
}

TEST_F(KindSetTest, LightRecordsAreAddedByIndexOrTypeNameUntilTheArrayIsFull) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    int a = 0, b = 0;
    GIZMO* first = Gizmos_AddLightRecord(set, 1, nullptr, &a);
    ASSERT_EQ(first, &set->kinds[1].records[0]);
    EXPECT_EQ(first->handle, &a);
    EXPECT_EQ(first->kindIndex, 1);
    EXPECT_EQ(first->classFlag, 0);
    // By name (the index is then not used), ignoring case; null data leaves
    // the handle empty.
    GIZMO* second = Gizmos_AddLightRecord(set, 3, "lightb", nullptr);
    ASSERT_EQ(second, &set->kinds[1].records[1]);
    EXPECT_EQ(second->handle, nullptr);
    EXPECT_EQ(second->kindIndex, 1);
    EXPECT_EQ(set->kinds[1].recordCount, 2);

    // By now both places of the array are taken, so even a plain add to kind 1 is refused. The
    // indices 9 and -1 lie outside the four kinds, and kind 0 is run by a manager.
    const struct {
        int32_t kind;
        const char* name;
    } refused[] = {{1, nullptr}, {1, "NoSuchKind"}, {9, nullptr}, {-1, nullptr}, {0, nullptr}};
    for (const auto& r : refused)
        EXPECT_EQ(Gizmos_AddLightRecord(set, r.kind, r.name, &b), nullptr) << r.kind << r.name;
    EXPECT_EQ(Gizmos_AddLightRecord(nullptr, 1, nullptr, &b), nullptr);
    // The refusals leave the count alone.
    EXPECT_EQ(set->kinds[1].recordCount, 2);

    // Clearing: by index, or by name when the index is -1.
    EXPECT_EQ(Gizmos_ClearLightRecords(set, -1, "NoSuchKind"), 0);
    EXPECT_EQ(Gizmos_ClearLightRecords(set, 7, nullptr), 0);
    // Returns 1 once a kind is found. The records are wiped in place, so pointers from earlier
    // adds now look at zeroed entries.
    EXPECT_EQ(Gizmos_ClearLightRecords(set, -1, "LightB"), 1);
    EXPECT_EQ(set->kinds[1].recordCount, 0);
    EXPECT_EQ(set->kinds[1].records[0].handle, nullptr) << "the array is zeroed";
    EXPECT_EQ(set->kinds[1].records[0].kindIndex, 0);
    // Here the index wins over the name, the reverse of adding. Kind 2 has no array at all, so 1
    // means that the kind exists and not that anything was removed.
    EXPECT_EQ(Gizmos_ClearLightRecords(set, 2, "LightB"), 1) << "the index is used";

    // Rebuilding empties every kind and lets it register its records again.
    Gizmos_AddLightRecord(set, 1, nullptr, &a);
    // The array is full again on purpose: if rebuilding did not empty it first, the add in
    // KindSetRegisterB would be refused and the count would stay at 2 instead of 1.
    Gizmos_AddLightRecord(set, 1, nullptr, &a);
    calls.clear();
    Gizmos_RebuildLightRecords(set, nullptr, &world);
    EXPECT_EQ(calls, (std::vector<std::string>{"B:register"}));
    EXPECT_EQ(set->kinds[1].recordCount, 1);
    EXPECT_EQ(set->kinds[1].records[0].handle, &g_kindSetRecordData);
}

TEST_F(KindSetTest, EveryDispatcherVisitsTheKindsInRegistryOrder) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    int target = 0;
    int32_t list[4] = {}, count = 0;
    // Joins a dispatcher with the note it should cause: what is the text after the tag, so "draw"
    // expects "A:draw", "B:draw" and "D:draw".
    struct Case {
        const char* what;
        std::function<void()> run;
        bool lightKind;  // the light-weight kind has a callback for it
    };
    const Case cases[] = {
        {"reset", [&] { Gizmos_ResetForLoad(set, &world); }, true},
        {"post-load", [&] { Gizmos_PostLoad(set, &world); }, true},
        {"update", [&] { Gizmos_Update(set, &world, 0.5f); }, true},
        {"post-update", [&] { Gizmos_PostUpdate(set, &world, 0.5f); }, true},
        {"draw", [&] { Gizmos_Draw(set, &world, 0.5f); }, true},
        {"overlay", [&] { Gizmos_DrawOverlay(set, &target, 0.5f); }, true},
        {"sounds", [&] { Gizmos_CollectSounds(set, &world, list, &count, 4); }, true},
        {"hit", [&] { EXPECT_EQ(Gizmos_OnObjectHit(set, &world, &target, nullptr), 0); }, true},
        {"start", [&] { Gizmos_LevelStart(set, &world); }, false},
        {"end", [&] { Gizmos_LevelEnd(set, 0); }, false},
        {"after-load", [&] { Gizmos_AfterLevelLoad(&world); }, false},
    };
    // Gizmos_AfterLevelLoad receives only the world and finds the set through this pointer.
    world.gizmos = set;
    for (const Case& c : cases) {
        calls.clear();
        c.run();
        // ZeroC never appears in the expected list, as it has neither a manager nor a callback to
        // write a note.
        std::vector<std::string> expected = {std::string("A:") + c.what};
        if (c.lightKind)
            expected.push_back(std::string("B:") + c.what);
        expected.push_back(std::string("D:") + c.what);
        EXPECT_EQ(calls, expected) << c.what;
    }

    // Nothing without a registry or a set.
    Gizmos_DestroySet(set);
    made.clear();
    calls.clear();
    Gizmos_Update(nullptr, &world, 0.5f);
    // With the registry gone, the same calls run once more on the destroyed set, whose memory is
    // still in the arena, and must not reach any kind.
    GizmoTypes_ResetForTests();
    for (const Case& c : cases)
        c.run();
    EXPECT_TRUE(calls.empty());
}

TEST_F(KindSetTest, AnObjectHitStopsAtTheFirstKindThatTakesIt) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    const struct {
        char taker;
        // The set's answer is 1 for A and D as well, though their managers return 7.
        int32_t result;
        // The list ends with the kind that takes the hit: with taker B, D is not asked. Without a
        // taker all three are asked and the result is 0.
        std::vector<std::string> asked;
    } cases[] = {
        {0, 0, {"A:hit", "B:hit", "D:hit"}},
        {'A', 1, {"A:hit"}},
        {'B', 1, {"A:hit", "B:hit"}},
        {'D', 1, {"A:hit", "B:hit", "D:hit"}},
    };
    int hit = 0;
    for (const auto& c : cases) {
        calls.clear();
        g_kindSetTaker = c.taker;
        EXPECT_EQ(Gizmos_OnObjectHit(set, &world, &hit, nullptr), c.result) << c.taker;
        EXPECT_EQ(calls, c.asked) << c.taker;
    }
}

TEST_F(KindSetTest, WholeSetOperationsReachEveryClassGizmo) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    // Spread over both managers, with two gizmos in the first, so an operation that stops after
    // one gizmo or one kind fails.
    KindSetGizmo* gizmos[] = {AddTo(set, 0, "a1"), AddTo(set, 0, "a2"), AddTo(set, 3, "d1")};
    for (KindSetGizmo* g : gizmos)
        ASSERT_NE(g, nullptr);

    // One gizmo already carries the hidden flag, and the call must still reach it: its hiddenArg
    // is checked like that of the others.
    gizmos[1]->SetCutsceneHiddenFlag(true);
    Gizmos_SetHiddenByCutscene(set, 1);
    for (KindSetGizmo* g : gizmos) {
        EXPECT_TRUE(g->IsCutsceneHidden()) << g->name;
        EXPECT_EQ(g->hiddenArg, kCutsceneHideValue);
    }
    Gizmos_SetHiddenByCutscene(set, 0);
    for (KindSetGizmo* g : gizmos) {
        EXPECT_EQ(g->flags & kGizmoCutsceneHidden, 0) << g->name;
        // Taking the cutscene hiding back must leave the ordinary visible and active flags set.
        EXPECT_EQ(g->flags & (kGizmoVisible | kGizmoActive), kGizmoVisible | kGizmoActive);
        EXPECT_EQ(g->hiddenArg, 0);
    }

    for (KindSetGizmo* g : gizmos)
        g->mode = 3;
    Gizmos_SetCollisionGroup(set);
    Gizmos_ResetModes(set);
    for (KindSetGizmo* g : gizmos) {
        EXPECT_EQ(g->collisionGroup, 6);
        EXPECT_EQ(g->mode, 0);
    }
}

TEST_F(KindSetTest, LayersGoToTheLevelLayerThenHigherGizmosKeepTheirOwn) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    KindSetGizmo* low = AddTo(set, 0, "low");
    KindSetGizmo* same = AddTo(set, 0, "same");
    KindSetGizmo* high = AddTo(set, 3, "high");
    // One gizmo below, one at and one above the level's layer of 2.
    low->layer = 1;
    same->layer = 2;
    high->layer = 4;
    // Two specials of the level: one placed, one the level lacks.
    QoSceneInstance placed{};
    // The second special keeps its null instance, so the layer call has to cope with a special
    // that has nothing behind it.
    WorldSpecial specials[2] = {};
    specials[0].handle.instance = &placed;
    world.specials = specials;
    world.specialCount = 2;
    world.levelLayer = 2;
    world.gizmos = set;

    // First every gizmo is sent SetLayer(2, 0), logged as 20. Only the one whose own layer, 4, is
    // above 2 then gets SetLayer(4, 1), logged as 41; an equal layer brings no second call.
    Gizmos_SetLayer(&world);
    EXPECT_EQ(low->layers, (std::vector<int>{20}));
    EXPECT_EQ(same->layers, (std::vector<int>{20}));
    EXPECT_EQ(high->layers, (std::vector<int>{20, 41}));
    EXPECT_EQ(QoSpecialGetLayer(&specials[0].handle), 2);

    world.gizmos = nullptr;
    Gizmos_SetLayer(&world);  // no set: nothing
    EXPECT_EQ(low->layers.size(), 1u);
}

TEST_F(KindSetTest, GroupGizmosRefreshTheirRecords) {
    GizmoGroupDouble groups;
    groups.Install();
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    // A gizmo of another kind, which must not be counted among the refreshes.
    AddTo(set, 0, "not a group");
    AddTo(set, 3, "g1");
    AddTo(set, 3, "g2");
    world.gizmos = set;
    Gizmos_RefreshGroups(&world);
    EXPECT_EQ(groups.refreshes, 2);
}

TEST_F(KindSetTest, MissingSpecialsAreNotedOnlyWhileAFileLoads) {
    GizmoSet* set = Make(&world);
    ASSERT_NE(set, nullptr);
    QoHSpecial handle{};
    QoScene scene{};
    // A failed search returns 0 in any state; only the writing of the note depends on the load
    // flag.
    EXPECT_EQ(Gizmos_FindSpecial(&scene, &handle, "Crate", 1, set, "Door01", nullptr), 0);
    EXPECT_STREQ(set->errorText, "") << "no load running";

    // Sets the flags by hand in place of a running load.
    set->flags = kGizmoSetLoading | kGizmoSetErrorSecond;
    Gizmos_FindSpecial(&scene, &handle, "Crate", 1, set, "Door01", nullptr);
    Gizmos_FindSpecial(nullptr, &handle, "Lamp", 1, set, "A", "B");
    Gizmos_FindSpecial(&scene, &handle, "Bare", 1, set, nullptr, nullptr);
    // Each line is the special's name, then two tabs and the text for each of the two names that
    // is given, then a newline. A null scene is noted just like a scene that lacks the special.
    EXPECT_STREQ(set->errorText, "Crate\t\tDoor01\nLamp\t\tA\t\tB\nBare\n");
    EXPECT_EQ(set->flags & kGizmoSetErrorOverflow, 0);

    // A line that does not fit is left out whole and the overflow noted.
    std::string longName(kGizmoSetErrorTextSize, 'x');
    // A copy, since errorText is the live buffer that the next call might change.
    const std::string before = set->errorText;
    Gizmos_FindSpecial(&scene, &handle, longName.c_str(), 1, set, nullptr, nullptr);
    EXPECT_EQ(before, set->errorText);
    EXPECT_NE(set->flags & kGizmoSetErrorOverflow, 0);

    // Besides the text this drops the overflow flag and kGizmoSetErrorSecond.
    Gizmos_ClearErrorText(set);
    EXPECT_STREQ(set->errorText, "");
    EXPECT_EQ(set->flags, kGizmoSetLoading) << "the load flag stays";

    // A special the scene holds is found, and nothing is noted.
    QoSceneInstance placed{};
    QoSceneSpecialEntry entry{nullptr, "Crate", &placed};
    // A single entry serves as an array of one, hence the count of 1.
    scene.specials = &entry;
    scene.specialCount = 1;
    // Case is ignored: "CRATE" finds the entry "Crate". The result is 1 and the handle now names
    // the scene it was found in, while the load flag is still set, so the empty text is due to the
    // find.
    EXPECT_EQ(Gizmos_FindSpecial(&scene, &handle, "CRATE", 1, set, "Door01", nullptr), 1);
    EXPECT_EQ(handle.scene, &scene);
    EXPECT_STREQ(set->errorText, "");
}

}  // namespace
