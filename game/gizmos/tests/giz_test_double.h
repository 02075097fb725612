// A gizmo kind for the tests: a gizmo that counts what is done to it and a
// manager that records the removals it hears, over a framework pool of the
// fixture's own. The fixture also installs a group-code double whose
// templates and linked-extras records live in the fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/characters/PlayStyle.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/gizmomanager.h"

// What happened, in order, as text ("deleted:a", "removed:b@m1", ...).
inline std::vector<std::string>* g_gizmoTestLog = nullptr;

class TestGizmo : public GizmoBase {
public:
    ~TestGizmo() override {
        if (g_gizmoTestLog)
            g_gizmoTestLog->push_back(std::string("dtor:") + name);
    }
    void Draw(WorldInfo*, float) override {
        draws++;
        if (g_gizmoTestLog)
            g_gizmoTestLog->push_back(std::string("draw:") + name);
    }
    void Init(WorldInfo*) override { inits++; }
    void UpdatePlacement() override { placements++; }
    void OnLevelStart(WorldInfo*) override { levelStarts++; }

    int32_t draws = 0;
    int32_t inits = 0;
    int32_t placements = 0;
    int32_t levelStarts = 0;
    int32_t padding[7] = {};  // makes the class bigger than GizmoBase
};

class TestGizmoManager : public GizmoManager {
public:
    TestGizmoManager(WorldInfo* w, uint16_t kind, const char* tag = "m")
        : GizmoManager(w, kind), tag_(tag) {}

    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return failCreate ? nullptr : new TestGizmo();
    }
    GizmoBase* CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* p, uint16_t, uint16_t yaw,
                          uint16_t, void*) override {
        GizmoBase* g = AddGizmo(w, p, yaw, 0);
        if (g && source)
            g->params[5] = source->params[5];
        return g;
    }
    void OnGizmoRemoved(GizmoBase* g) override {
        if (g_gizmoTestLog)
            g_gizmoTestLog->push_back(std::string("removed:") + g->name + "@" + tag_);
    }
    void OnGizmoDeleted(GizmoBase* g) override {
        if (g_gizmoTestLog)
            g_gizmoTestLog->push_back(std::string("deleted:") + g->name);
    }
    void OnSceneLinked(void* ai) override { heard.push_back({257, ai}); }
    void OnAiGraphLinked(void* ai) override { heard.push_back({258, ai}); }
    void OnSceneReset(void* ai) override { heard.push_back({259, ai}); }

    // A named gizmo at the tail.
    TestGizmo* Add(const char* name, int dynamic = 0) {
        auto* g = static_cast<TestGizmo*>(AddGizmo(world, nullptr, 0, dynamic));
        if (g)
            snprintf(g->name, sizeof g->name, "%s", name);
        return g;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
            out.push_back(g->name);
        return out;
    }

    struct Heard {
        int32_t id;
        void* payload;
    };
    std::vector<Heard> heard;
    bool failCreate = false;

private:
    const char* tag_;
};

// The group-code double: every template gizmo with a group record has its
// slots in the fixture; linking an instance gives it a record with one entry
// per slot (the instance itself in slot 0 when asked), and making a gizmo
// from a slot's template adds one to the manager of the fixture's kinds.
struct GizmoGroupDouble {
    static inline GizmoGroupDouble* current = nullptr;

    std::vector<std::unique_ptr<GizmoLinkedExtras>> records;
    std::vector<std::unique_ptr<GizmoBase*[]>> entries;
    std::vector<TestGizmoManager*> makers;  // by kind index
    bool selfInSlot0 = false;
    int32_t links = 0, drops = 0, releases = 0, refreshes = 0;
    int32_t dropsAtRelease = -1;  // drops seen when a group was last released

    static void Link(WorldInfo*, GizmoBase* instance, int32_t linkedId, int32_t extra) {
        GizmoGroupDouble* d = current;
        d->links++;
        GizmoGroupRecord* group = instance->templateGizmo->groupRecord;
        if (!group)
            return;
        auto rec = std::make_unique<GizmoLinkedExtras>();
        auto list = std::make_unique<GizmoBase*[]>(group->slotCount);
        for (int32_t i = 0; i < group->slotCount; ++i)
            list[i] = nullptr;
        if (d->selfInSlot0 && group->slotCount > 0)
            list[0] = instance;
        rec->gizmos = list.get();
        rec->count = group->slotCount;
        snprintf(rec->name, sizeof rec->name, "%s", instance->name);
        rec->linkedId = linkedId;
        rec->word = extra;
        instance->linkedExtras = rec.get();
        d->records.push_back(std::move(rec));
        d->entries.push_back(std::move(list));
    }
    static void Drop(GizmoLinkedExtras* extras, GizmoBase* instance, int32_t) {
        current->drops++;
        for (int32_t i = 0; i < extras->count; ++i)
            if (extras->gizmos[i] == instance)
                extras->gizmos[i] = nullptr;
    }
    static void Release(GizmoBase*, GizmoGroupRecord*) {
        current->releases++;
        current->dropsAtRelease = current->drops;
    }
    static GizmoBase* Create(WorldInfo* w, GizmoBase* templ, const char* name, int32_t, int32_t) {
        const uint8_t kind = templ->kindIndex;
        if (kind >= current->makers.size() || !current->makers[kind])
            return nullptr;
        GizmoBase* g = current->makers[kind]->AddGizmo(w, nullptr, 0, 0);
        if (g) {
            std::string joined = std::string(name) + "." + templ->name;
            snprintf(g->name, sizeof g->name, "%s", joined.substr(0, sizeof g->name - 1).c_str());
        }
        return g;
    }
    static void Refresh(GizmoBase*) { current->refreshes++; }

    void Install() {
        current = this;
        GizmoGroup_Hooks = {Link, Drop, Release, Create, Refresh, nullptr, nullptr};
    }
};

// The framework pool (the lists' node pool too) and a world record; every
// global the gizmo code reads is reset on both sides.
class GizmoPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        block_.reset(new uint8_t[kRegion]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        g_gizmoTestLog = &log;
    }
    void TearDown() override {
        g_gizmoTestLog = nullptr;
        ResetGlobals();
    }
    static void ResetGlobals() {
        FrameworkMemoryResetForTests();
        CMListBase::SetDefaultNodePool(nullptr);
        GizmoManagerResetForTests();
        GizmoGroupResetForTests();
        GizmoUnlinkResetForTests();
        BuilderGizmoTapsResetForTests();
        GizmoGroupDouble::current = nullptr;
        CharGameMode = 0;
    }
    // The pool as a whole: linear top, free-list count and bucket counts.
    std::vector<uintptr_t> PoolState() {
        uintptr_t cursor = 0, end = 0;
        pool.LockGetTop(&cursor, &end);
        pool.UnlockSetTop(cursor);
        std::vector<uintptr_t> s{cursor, uintptr_t(pool.freeListCount)};
        for (uint32_t c : pool.bucketCounts)
            s.push_back(c);
        return s;
    }

    static constexpr uint32_t kRegion = 1u << 20;
    std::unique_ptr<uint8_t[]> block_;
    MemoryManager pool{"gizmo tests"};
    WorldInfo world{};
    std::vector<std::string> log;
};
