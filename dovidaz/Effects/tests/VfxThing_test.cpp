// The VFX thing: level events, trigger firing, stopping every instance, and
// the effect-script records.
#include "dovidaz/Effects/VfxThing.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/VfxServices.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// What the thing asked of the services, in order.
struct VfxThingTestCall {
    std::string what;
    int32_t value = 0;
    VfxEmitterStart start{};
    bool hasVelocity = false;
    VuVec velocity{};
    VuVec position{};
    int32_t parent = 0;
};

class VfxThingTestServices : public VFXServices {
public:
    void* StartParticleEmitter(const VfxEmitterStart& start) override {
        Record("particles", start.source, &start);
        return &emitters[0];
    }
    void* StartRowEmitter(const VfxEmitterStart& start) override {
        Record("row", start.source, &start);
        return &emitters[1];
    }
    void ReleaseLiveItem(VfxLiveItem* item) override {
        released.push_back(item->item);
        item->item = nullptr;
    }
    void PlaySample(int32_t id, const VuVec* position) override {
        VfxThingTestCall& c = Record("sound", id, nullptr);
        c.position = *position;
    }
    int32_t StartEffect(VfxThing* thing, int32_t effect, const VuMtx* matrix,
                        int32_t parent) override {
        VfxThingTestCall& c = Record("effect", effect, nullptr);
        c.start.matrix = *matrix;
        c.parent = parent;
        return VFXServices::StartEffect(thing, effect, matrix, parent);
    }
    int32_t LoadPlacedConfig(VfxThing* thing, const char* fileName) override {
        Record(std::string("load ") + fileName, 0, nullptr);
        return VFXServices::LoadPlacedConfig(thing, fileName);
    }
    void StartSet(VfxThing* thing, VfxEffectSet* set) override {
        Record("start set", set->key, nullptr);
        VFXServices::StartSet(thing, set);
    }
    void StopSet(VfxThing* thing, VfxEffectSet* set) override {
        Record("stop set", set->key, nullptr);
        VFXServices::StopSet(thing, set);
    }

    VfxThingTestCall& Record(std::string what, int32_t value, const VfxEmitterStart* start) {
        VfxThingTestCall& c = calls.emplace_back();
        c.what = std::move(what);
        c.value = value;
        if (start) {
            c.start = *start;
            c.hasVelocity = start->velocity != nullptr;
            if (start->velocity)
                c.velocity = *start->velocity;
        }
        return c;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const VfxThingTestCall& c : calls)
            out.push_back(c.what);
        return out;
    }

    int emitters[2] = {};
    std::vector<VfxThingTestCall> calls;
    std::vector<void*> released;
};

std::vector<VuMtx> g_vfxThingTestCallbacks;
void VfxThingTestCallback(const VuMtx* m) { g_vfxThingTestCallbacks.push_back(*m); }

VuMtx VfxThingTestTranslation(float x, float y, float z) {
    VuMtx m;
    m.MakeTranslation(QoVec{x, y, z});
    return m;
}

class VfxThingTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_frameworkPool = &arena.pool;
        SetStringMemoryManager(&arena.pool);
        VfxServicesResetForTests();
        VfxEffectsResetForTests();
        VfxServicesInstall(&services);
        g_vfxThingTestCallbacks.clear();
        thing = new VfxThing;
        ASSERT_NE(thing, nullptr);
        level.AddThing(thing);
    }
    void TearDown() override {
        delete thing;
        VfxServicesResetForTests();
        VfxEffectsResetForTests();
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
    }

    // An effect of the given triggers, added to the table; its id.
    int32_t AddEffect(const char* name, const std::vector<VfxTrigger>& triggers) {
        VfxEffectDef& def = defs.emplace_back();
        std::strncpy(def.name, name, sizeof def.name);
        triggerTables.push_back(triggers);
        def.triggers = triggerTables.back().data();
        def.tableSize = int32_t(triggers.size());
        def.triggerCount = uint8_t(triggers.size());
        return VfxEffects_Add(&def);
    }
    static VfxTrigger Trigger(float time, uint8_t kind, int32_t value = -1) {
        VfxTrigger t;
        t.time = time;
        t.kind = kind;
        t.value = value;
        QoMtxSetIdentity(&t.local);
        return t;
    }
    // Starts the effect in the first free slot; the slot.
    int32_t Start(int32_t effect, const VuMtx& at) {
        const int32_t serial = VfxServicesGet()->StartEffect(thing, effect, &at, -1);
        services.calls.clear();
        return thing->FindSlot(serial);
    }
    static const VfxEffectDef* Def(int32_t id) { return VfxServicesGet()->GetEffect(id); }
    void Fire(int32_t effect, int32_t slot, float dt = 0.033f) {
        thing->FireTriggers(Def(effect), &thing->slots[slot].matrix, slot, dt);
    }
    FrameworkLevelEventData Event(ThingManager* manager, const char* folder = nullptr) {
        FrameworkLevelEventData d{};
        d.channelMask = 0xFFFFFFFFu;
        d.managerId = -1;
        d.payload = reinterpret_cast<uintptr_t>(manager);
        d.levelFolder = folder;
        return d;
    }

    TestArenaPool arena{"VFX tests", 1 << 20};
    VfxThingTestServices services;
    ThingManager level{"Level", 2};
    VfxThing* thing = nullptr;
    std::deque<VfxEffectDef> defs;
    std::deque<std::vector<VfxTrigger>> triggerTables;
};

TEST_F(VfxThingTest, ATriggerFiresOnlyInTheFrameWhoseWindowHoldsIt) {
    const int32_t e = AddEffect("Flash", {Trigger(0.5f, kVfxTriggerSound, 7)});
    const int32_t slot = Start(e, VfxThingTestTranslation(0, 0, 0));
    const float dt = 0.033f;
    for (float time : {0.447f, 0.48f, 0.513f}) {
        services.calls.clear();
        thing->slots[slot].time = time;
        thing->FireTriggers(Def(e), &thing->slots[slot].matrix, slot, dt);
        EXPECT_EQ(services.calls.size(), time == 0.48f ? 1u : 0u) << time;
    }
    // Over a run of frames from 0 it fires once.
    services.calls.clear();
    thing->slots[slot].time = 0.0f;
    for (int i = 0; i < 60; ++i) {
        thing->FireTriggers(Def(e), &thing->slots[slot].matrix, slot, dt);
        thing->slots[slot].time += dt;
    }
    EXPECT_EQ(services.calls.size(), 1u);
}

TEST_F(VfxThingTest, EachTriggerKindStartsItsOwnThing) {
    int data = 0;
    VfxTrigger t0 = Trigger(0.0f, kVfxTriggerParticles, 12);
    t0.scale = -2.0f;  // reverse
    t0.colour = 3;
    t0.flags = kVfxTriggerWorldOrientation;
    t0.local = VfxThingTestTranslation(1, 0, 0);
    VfxTrigger t1 = Trigger(0.0f, kVfxTriggerEffectRow, 4);
    t1.flags = kVfxTriggerStoredVelocity;
    t1.velocity.Set(0, 5, 0, 0);
    VfxTrigger t1b = Trigger(0.0f, kVfxTriggerEffectRow, 5);  // velocity from the view
    VfxTrigger t2 = Trigger(0.0f, kVfxTriggerSound, 9);
    t2.local = VfxThingTestTranslation(0, 1, 0);
    const int32_t other = AddEffect("Other", {});
    VfxTrigger t3 = Trigger(0.0f, kVfxTriggerEffect, other);
    VfxTrigger t4 = Trigger(0.0f, kVfxTriggerDataItem);
    t4.item = &data;
    VfxTrigger t5 = Trigger(0.0f, kVfxTriggerParam, 1);
    VfxTrigger t6 = Trigger(0.0f, kVfxTriggerCallback);
    t6.callback = VfxThingTestCallback;
    // Values that name nothing do nothing.
    std::vector<VfxTrigger> none = {
        Trigger(0.0f, kVfxTriggerParticles, -1),
        Trigger(0.0f, kVfxTriggerEffectRow, -1),
        Trigger(0.0f, kVfxTriggerSound, -1),
        Trigger(0.0f, kVfxTriggerEffect, -1),
        Trigger(0.0f, kVfxTriggerDataItem),
        Trigger(0.0f, kVfxTriggerCallback),
        Trigger(0.0f, 9, 1),
    };
    std::vector<VfxTrigger> all = {t0, t1, t1b, t2, t3, t4, t5, t6};
    all.insert(all.end(), none.begin(), none.end());
    const int32_t e = AddEffect("All", all);

    // The instance sits at (0, 0, 10) scaled by 2.
    VuMtx at;
    at.Set(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 10, 1);
    const int32_t slot = Start(e, at);
    thing->slots[slot].drawOrder = 6;
    Fire(e, slot);

    const std::vector<std::string> expected = {"particles", "row", "row", "sound", "effect"};
    ASSERT_EQ(services.Names(), expected);
    const VfxThingTestCall& p = services.calls[0];
    EXPECT_EQ(p.value, 12);
    EXPECT_EQ(p.start.scale, 2.0f);  // the world transform's
    EXPECT_EQ(p.start.reverse, 1);
    EXPECT_EQ(p.start.worldOrientation, 1);
    EXPECT_EQ(p.start.colour, 3);
    EXPECT_EQ(p.start.drawOrder, 6);
    EXPECT_EQ(p.start.matrix.m[3][0], 2.0f);  // local (1, 0, 0) times the instance
    EXPECT_EQ(p.start.matrix.m[3][2], 10.0f);
    EXPECT_TRUE(services.calls[1].hasVelocity);
    EXPECT_EQ(services.calls[1].velocity.y, 5.0f);
    EXPECT_EQ(services.calls[1].start.reverse, 0);
    EXPECT_FALSE(services.calls[2].hasVelocity);
    EXPECT_EQ(services.calls[3].value, 9);
    EXPECT_EQ(services.calls[3].position.y, 2.0f);
    EXPECT_EQ(services.calls[3].position.z, 10.0f);
    EXPECT_EQ(services.calls[4].value, other);
    EXPECT_EQ(services.calls[4].parent, thing->slots[slot].serial);
    EXPECT_GE(thing->FindSlot(1 + thing->slots[slot].serial), 0);  // the other effect runs

    // Three live items: the two emitters and the data item, in order.
    std::vector<std::pair<uint8_t, void*>> live;
    for (VfxLiveItem* l = thing->slots[slot].liveItems.Head(); l; l = l->Next()) {
        live.emplace_back(l->kind, l->item);
        EXPECT_EQ(l->instance, thing->slots[slot].serial);
    }
    const std::vector<std::pair<uint8_t, void*>> expectedLive = {
        {kVfxLiveParticles, &services.emitters[0]},
        {kVfxLiveEffectRow, &services.emitters[1]},
        {kVfxLiveEffectRow, &services.emitters[1]},
        {kVfxLiveData, &data},
    };
    EXPECT_EQ(live, expectedLive);
    ASSERT_EQ(g_vfxThingTestCallbacks.size(), 1u);
    EXPECT_EQ(g_vfxThingTestCallbacks[0].m[3][2], 10.0f);
}

TEST_F(VfxThingTest, ItsOwnEffectRestartsTheInstanceInsteadOfNesting) {
    int data = 0;
    VfxTrigger item = Trigger(0.0f, kVfxTriggerDataItem);
    item.item = &data;
    const int32_t e = AddEffect("Loop", {item, Trigger(1.0f, kVfxTriggerEffect, 0)});
    ASSERT_EQ(e, 0);
    const int32_t slot = Start(e, VfxThingTestTranslation(0, 0, 0));
    Fire(e, slot);
    EXPECT_EQ(thing->slots[slot].liveItems.GetCount(), 1);
    thing->slots[slot].time = 0.99f;
    const int32_t serial = thing->slots[slot].serial;
    Fire(e, slot, 0.05f);
    EXPECT_TRUE(services.calls.empty());  // nothing new was started
    EXPECT_EQ(thing->slots[slot].time, -0.05f);
    EXPECT_EQ(thing->slots[slot].serial, serial);
    EXPECT_EQ(thing->slots[slot].liveItems.GetCount(), 0);
    EXPECT_EQ(services.released, std::vector<void*>{&data});
    for (int32_t i = 0; i < kVfxInstanceSlots; ++i)
        EXPECT_EQ(thing->slots[i].effect == -1, i != slot);
}

TEST_F(VfxThingTest, FlaggedTriggersWaitWhileTheSkipSwitchIsOn) {
    VfxTrigger flagged = Trigger(0.0f, kVfxTriggerSound, 1);
    flagged.flags = kVfxTriggerSkippable;
    const int32_t e = AddEffect("Skip", {flagged, Trigger(0.0f, kVfxTriggerSound, 2)});
    const int32_t slot = Start(e, VfxThingTestTranslation(0, 0, 0));
    g_vfxSwitches.skipTriggers = 1;
    Fire(e, slot);
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0].value, 2);
    g_vfxSwitches.skipTriggers = 0;
    services.calls.clear();
    Fire(e, slot);
    EXPECT_EQ(services.calls.size(), 2u);
}

TEST_F(VfxThingTest, TheTriggerCountReadsNoFurtherThanTheTable) {
    const int32_t e = AddEffect("Short", {Trigger(0.0f, kVfxTriggerSound, 1)});
    defs.back().triggerCount = 200;  // more than the table holds
    const int32_t slot = Start(e, VfxThingTestTranslation(0, 0, 0));
    Fire(e, slot);
    EXPECT_EQ(services.calls.size(), 1u);
    defs.back().triggerCount = 0;
    services.calls.clear();
    Fire(e, slot);
    EXPECT_TRUE(services.calls.empty());
    // Slots outside the block and missing definitions do nothing.
    thing->FireTriggers(Def(e), &thing->slots[0].matrix, kVfxInstanceSlots, 1.0f);
    thing->FireTriggers(Def(e), &thing->slots[0].matrix, -1, 1.0f);
    thing->FireTriggers(nullptr, &thing->slots[0].matrix, 0, 1.0f);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(VfxThingTest, StoppingEveryInstanceFreesSlotsAndBeamsAndRestartsTheCurrentSet) {
    int data = 0;
    VfxTrigger item = Trigger(0.0f, kVfxTriggerDataItem);
    item.item = &data;
    const int32_t e = AddEffect("Held", {item});
    const int32_t slot = Start(e, VfxThingTestTranslation(3, 0, 0));
    Fire(e, slot);
    VfxBeamDef beamDef;
    int32_t beamHandle = -1;
    const QoVec beamStart = {0, 0, 0}, beamEnd = {1, 0, 0};
    ASSERT_NE(thing->beams.Beam(&beamHandle, &beamStart, &beamEnd, &beamDef, false), nullptr);

    // With no current set, nothing starts again.
    thing->StopAllInstances();
    for (const VfxInstanceSlot& s : thing->slots) {
        EXPECT_EQ(s.effect, -1);
        EXPECT_EQ(s.serial, -1);
        EXPECT_EQ(s.parent, -1);
        EXPECT_EQ(s.time, 0.0f);
        EXPECT_EQ(s.flags & kVfxInstanceRunFlags, 0);
        EXPECT_EQ(s.matrix.m[3][0], 0.0f);
        EXPECT_EQ(s.liveItems.GetCount(), 0);
    }
    EXPECT_EQ(services.released, std::vector<void*>{&data});
    EXPECT_EQ(thing->beams.live.GetCount(), 0);
    EXPECT_EQ(thing->beams.spare.GetCount(), 0);
    EXPECT_TRUE(services.calls.empty());

    // A current set starts again.
    EXPECT_EQ(thing->StartEffectSet(0), 0);  // no set has the key
    VfxEffectSet* set = new VfxEffectSet;
    set->key = 4;
    VfxStartRecord record{e, -1, VfxThingTestTranslation(0, 1, 0)};
    VfxRecordNode_Append(&set->starts, &record);
    thing->sets.InsertAfter(set, nullptr);
    EXPECT_EQ(thing->StartEffectSet(4), 1);
    EXPECT_EQ(set->started, 1);
    EXPECT_EQ(thing->currentSetKey, 4);
    const int32_t first = set->starts.Head()->record.instance;
    EXPECT_GE(thing->FindSlot(first), 0);
    thing->StopAllInstances();
    const int32_t again = set->starts.Head()->record.instance;
    EXPECT_NE(again, first);
    EXPECT_EQ(thing->FindSlot(first), -1);
    ASSERT_GE(thing->FindSlot(again), 0);
    EXPECT_EQ(thing->slots[thing->FindSlot(again)].matrix.m[3][1], 1.0f);
}

// The level events, with the placed-effect file on disk.
// The file layer's scratch root, set up and torn down by the level fixture.
struct VfxThingTestFiles : FileLayerTest {
    void TestBody() override {}
};

class VfxThingLevelTest : public VfxThingTest {
protected:
    void SetUp() override {
        VfxThingTest::SetUp();
        QoFParResetForTests();
        files.SetUp();
        files.mk("levels");
        files.mk("levels/one");
        files.put("levels/one/VFX_Placed.cfg",
                  "; placed effects\nBegin_inst x\nVFX Spark\nEnd_inst\nVFX \"Missing One\"\n");
        AddEffect("Other", {});
        spark = AddEffect("spark", {});
        QoSetWarningHook(VfxThingLevelTest::Warned);
        warnings = 0;
    }
    void TearDown() override {
        QoReportResetForTests();
        QoFParResetForTests();
        files.TearDown();
        VfxThingTest::TearDown();
    }
    static void Warned(const char*) { ++warnings; }
    int Send(int32_t id, ThingManager* manager, const char* folder = nullptr) {
        FrameworkLevelEventData d = Event(manager, folder);
        d.eventId = id;
        return thing->OnEvent(id, &d);
    }

    VfxThingTestFiles files;
    int32_t spark = -1;
    static inline int warnings = 0;
};

TEST_F(VfxThingLevelTest, LevelEventsLoadStartStopAndFreeThePlacedEffects) {
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, "LEVELS\\ONE"), 1);
    ASSERT_EQ(services.Names(), std::vector<std::string>{"load LEVELS\\ONE\\VFX_Placed.cfg"});
    ASSERT_EQ(thing->placedSetId, 0);
    VfxEffectSet* set = thing->FindSet(0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->names.GetCount(), 2);
    EXPECT_STREQ(set->names.Head()->name, "Spark");
    EXPECT_EQ(set->names.Head()->words[0], spark);
    EXPECT_STREQ(set->names.Tail()->name, "Missing One");
    EXPECT_EQ(set->names.Tail()->words[0], -1);
    ASSERT_EQ(set->starts.GetCount(), 2);  // the placed effects
    EXPECT_EQ(set->starts.Head()->record.effect, spark);

    // Loaded once only.
    services.calls.clear();
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, "LEVELS\\ONE"), 1);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(thing->sets.GetCount(), 1);
    EXPECT_EQ(set->starts.GetCount(), 2);

    EXPECT_EQ(Send(kFrameworkEventEnterLevel, &level), 1);
    EXPECT_EQ(set->started, 1);
    const int32_t serial = set->starts.Head()->record.instance;
    ASSERT_GE(thing->FindSlot(serial), 0);
    EXPECT_EQ(thing->slots[thing->FindSlot(serial)].effect, spark);
    EXPECT_EQ(set->starts.Tail()->record.instance, -1);  // the missing one never plays

    EXPECT_EQ(Send(kFrameworkEventExitLevel, &level), 1);
    EXPECT_EQ(set->started, 0);
    EXPECT_EQ(thing->FindSlot(serial), -1);
    EXPECT_EQ(thing->currentSetKey, -1);

    EXPECT_EQ(Send(kFrameworkEventLevelFreed, &level), 1);
    EXPECT_EQ(thing->placedSetId, -1);
    EXPECT_EQ(thing->sets.GetCount(), 0);
    EXPECT_EQ(warnings, 0);
}

TEST_F(VfxThingLevelTest, AnotherManagersEventsLeaveTheEffectsAlone) {
    ThingManager other("Other", 3);
    ASSERT_EQ(Send(kFrameworkEventLevelLoaded, &level, "levels\\one"), 1);
    services.calls.clear();
    for (int32_t id : {kFrameworkEventLevelLoaded, kFrameworkEventEnterLevel,
                       kFrameworkEventExitLevel, kFrameworkEventLevelFreed}) {
        EXPECT_EQ(Send(id, &other, "levels\\one"), 1);
        EXPECT_EQ(Send(id, nullptr, "levels\\one"), 1);
    }
    EXPECT_EQ(thing->OnEvent(kFrameworkEventEnterLevel, nullptr), 1);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(thing->FindSet(0)->started, 0);
    EXPECT_EQ(thing->placedSetId, 0);
    // Other events of its own manager change nothing either.
    EXPECT_EQ(Send(kFrameworkEventGameTick, &level), 1);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(VfxThingLevelTest, AFolderThatLeavesTheDataFolderOrIsTooLongLoadsNothing) {
    const std::string longFolder(300, 'a');
    for (const char* folder : {"..\\..\\etc", "\\levels\\one", "c:\\levels", longFolder.c_str()}) {
        warnings = 0;
        EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, folder), 1) << folder;
        EXPECT_EQ(warnings, 1) << folder;
    }
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, nullptr), 1);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(thing->placedSetId, -1);
    // A missing file gives an empty set.
    EXPECT_EQ(Send(kFrameworkEventLevelLoaded, &level, "levels\\two"), 1);
    ASSERT_EQ(thing->placedSetId, 0);
    EXPECT_EQ(thing->FindSet(0)->names.GetCount(), 0);
    EXPECT_EQ(Send(kFrameworkEventEnterLevel, &level), 1);
    EXPECT_EQ(thing->FindSet(0)->started, 1);
}

TEST_F(VfxThingTest, NodeBuildersCopyTheirSourceAndCutLongNames) {
    CSListHeader<VfxNamedNode> names;
    VfxNamedNode source;
    std::memset(source.name, 'n', sizeof source.name);  // no terminator of its own
    source.flag = 7;
    source.words[0] = 11;
    source.words[1] = 12;
    VfxNamedNode* n = VfxNamedNode_Append(&names, &source);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::strlen(n->name), size_t(kVfxNodeNameSize - 1));
    EXPECT_EQ(n->flag, 7);
    EXPECT_EQ(n->words[1], 12);
    EXPECT_EQ(names.Tail(), n);
    CSListHeader<VfxRecordNode> records;
    VfxStartRecord r{3, 4, VfxThingTestTranslation(1, 2, 3)};
    VfxRecordNode_Append(&records, &r);
    VfxRecordNode* second = VfxRecordNode_Append(&records, &r);
    ASSERT_EQ(records.GetCount(), 2);
    EXPECT_EQ(records.Tail(), second);
    EXPECT_EQ(second->record.instance, 4);
    EXPECT_EQ(second->record.matrix.m[3][2], 3.0f);
    EXPECT_EQ(VfxNamedNode_Append(nullptr, &source), nullptr);
    EXPECT_EQ(VfxRecordNode_Append(&records, nullptr), nullptr);
    names.DeleteAll();
    records.DeleteAll();
}

struct VfxThingTestCommand : CSListLink<VfxThingTestCommand> {};

TEST_F(VfxThingTest, PurgingFreesFinishedInstancesAndPoolsTheirCommands) {
    CSListHeader<VfxInstance> list;
    VfxThingTestCommand commands[3];
    const int32_t ids[] = {-1, 5, -1};
    for (int i = 0; i < 3; ++i) {
        VfxInstance* in = new VfxInstance(thing);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->id, -1);
        EXPECT_EQ(in->owner, thing);
        EXPECT_EQ(in->commands.GetCount(), 0);
        EXPECT_EQ(in->run.time, 0.0f);
        in->id = ids[i];
        in->run.time = 2.0f;
        in->commands.InsertAfter(&commands[i], nullptr);
        list.InsertAfter(in, nullptr);
    }
    VfxThing::PurgeFinished(&list);
    ASSERT_EQ(list.GetCount(), 1);
    VfxInstance* kept = list.Head();
    EXPECT_EQ(kept->id, 5);
    EXPECT_EQ(kept->commands.GetCount(), 1);
    EXPECT_EQ(kept->run.time, 2.0f);
    EXPECT_EQ(thing->freeCommands.GetCount(), 2);
    EXPECT_EQ(thing->freeCommands.head, &commands[0]);
    EXPECT_EQ(thing->freeCommands.tail, &commands[2]);

    kept->ClearCommands();
    EXPECT_EQ(kept->commands.GetCount(), 0);
    EXPECT_EQ(thing->freeCommands.GetCount(), 3);
    kept->id = -1;
    VfxThing::PurgeFinished(&list);
    EXPECT_EQ(list.GetCount(), 0);
    VfxThing::PurgeFinished(nullptr);
    thing->freeCommands.UnlinkAll();

    // Without a pool the commands are only unlinked.
    CSListHeaderBase loose;
    loose.InsertAfter(&commands[0], nullptr);
    EffectList_Clear(&loose, nullptr);
    EXPECT_EQ(loose.GetCount(), 0);
    EXPECT_EQ(loose.head, nullptr);
}

TEST_F(VfxThingTest, AnEntryGivesBackTheNamesItHolds) {
    VfxEntry entry;
    entry.FreeNames();  // none: nothing happens
    entry.name = ShortString_Make(&arena.pool, "Spark");
    entry.FreeNames();
    EXPECT_EQ(entry.name, nullptr);
    entry.name = ShortString_Make(&arena.pool, "Spark");
    entry.pendingName = ShortString_Make(&arena.pool, "Pending name");
    ASSERT_NE(entry.pendingName, nullptr);
    entry.FreeNames();
    EXPECT_EQ(entry.name, nullptr);
    EXPECT_EQ(entry.pendingName, nullptr);
    // TearDown sees every block back in the pool.
}

TEST_F(VfxThingTest, BuiltInServicesMakeAndGiveBackEmitters) {
    VfxServicesInstall(nullptr);
    VfxTrigger t = Trigger(0.0f, kVfxTriggerParticles, 3);
    t.colour = 2;
    VfxTrigger fixed = t;
    fixed.flags = kVfxTriggerWorldOrientation;
    VfxTrigger row = Trigger(0.0f, kVfxTriggerEffectRow, 8);
    row.flags = kVfxTriggerStoredVelocity;
    row.velocity.Set(1, 2, 3, 0);
    const int32_t e = AddEffect("Emit", {t, fixed, row});
    VuMtx at;
    at.Set(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);  // a quarter turn at (5, 6, 7)
    const int32_t slot = Start(e, at);
    thing->slots[slot].drawOrder = 9;
    Fire(e, slot);
    ASSERT_EQ(thing->slots[slot].liveItems.GetCount(), 3);
    VfxLiveItem* l = thing->slots[slot].liveItems.Head();
    const auto* pe = static_cast<const ParticleEmitter*>(l->item);
    EXPECT_EQ(pe->type, 3);
    EXPECT_EQ(pe->colour, 2);
    EXPECT_EQ(pe->priority, 9);
    EXPECT_EQ(pe->position.x, 5.0f);
    EXPECT_EQ(pe->emissionFrame.m[0][1], 1.0f);  // the matrix as its emission frame
    EXPECT_EQ(pe->emissionFrame.m[3][0], 0.0f);
    EXPECT_EQ(pe->placementMatrix.m[0][0], 1.0f);
    const auto* pf = static_cast<const ParticleEmitter*>(l->Next()->item);
    EXPECT_EQ(pf->placementMatrix.m[0][1], 1.0f);  // world orientation: as its placement
    EXPECT_EQ(pf->emissionFrame.m[0][0], 1.0f);
    const auto* pr = static_cast<const ParticleEmitter*>(l->Next()->Next()->item);
    EXPECT_EQ(pr->type, 8);
    EXPECT_EQ(pr->baseVelocity.z, 3.0f);
    // Giving the slot up gives the emitters back (TearDown checks the pool).
    thing->ResetSlot(slot);
    EXPECT_EQ(thing->slots[slot].liveItems.GetCount(), 0);
    // Without a sound interface a sound trigger does nothing.
    VfxServicesGet()->PlaySample(1, nullptr);
}

}  // namespace
