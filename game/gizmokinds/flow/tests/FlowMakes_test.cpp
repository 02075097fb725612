// Timers and random gizmos made by name, and special gizmos found or made
// from the level's special objects.
#include "game/gizmos/tests/gizset_support.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"

#include <string>

namespace {

enum : int32_t { kFlowMakesOther = 0, kFlowMakesTimer, kFlowMakesRandom, kFlowMakesSpecial };

// A set of the three kinds with their own managers beside a plain kind.
class FlowMakesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GizDescribeResetForTests();
        GizKind_Timer = kFlowMakesTimer;
        GizKind_Random = kFlowMakesRandom;
        GizKind_Special = kFlowMakesSpecial;
        set = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{
                {"Other", ""}, {"GizTimer", ""}, {"GizRandom", "rnd_"}, {"QoSpecial", "qaz_"}},
            &world);
        Own(kFlowMakesTimer, GizmoTimer_CreateManager(&world));
        Own(kFlowMakesRandom, GizmoRandom_CreateManager(&world));
        Own(kFlowMakesSpecial, GizmoSpecial_CreateManager(&world));
    }
    void TearDown() override {
        world.specialList = nullptr;
        set.reset();
        GizDescribeResetForTests();
    }
    // Puts the kind's own manager in place of the test set's.
    void Own(int32_t kind, GizmoManager* manager) {
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetKindIndex(), kind);
        GizmoKindEntry& entry = set->set.kinds[kind];
        delete entry.manager;
        manager->SetGizmoSet(&set->set);
        entry.manager = manager;
    }
    int32_t Count(int32_t kind) { return set->set.kinds[kind].manager->gizmos.Count(); }
    // A gizmo added to one of the kinds' own managers under a name.
    GizmoBase* AddOwn(int32_t kind, const char* name) {
        GizmoBase* g = set->set.kinds[kind].manager->AddGizmo(&world, nullptr, 0, 0);
        if (g)
            QoStrNCpy(g->name, name, kGizmoNameSize);
        return g;
    }

    WorldInfo world{};
    std::unique_ptr<GizTestSet> set;
};

TEST_F(FlowMakesTest, TimersKeepTheirRangeLowEndFirst) {
    struct Case {
        float t0, t1;
        int32_t random;
        float low, high;
    };
    const Case cases[] = {
        {2.0f, 5.0f, 0, 2.0f, 5.0f},
        {5.0f, 2.0f, 1, 2.0f, 5.0f},
        // A single time: the second is 0.
        {1.5f, 0.0f, 0, 0.0f, 1.5f},
        {-1.0f, -1.0f, 7, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t0);
        GizmoTimer* t = GizmoTimer_Create(&set->set, c.t0, c.t1, c.random, "tick");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->minTime, c.low);
        EXPECT_EQ(t->maxTime, c.high);
        EXPECT_EQ(t->options & kGizmoTimerRandomTime, c.random & 1);
        EXPECT_EQ(t->GetManager(), set->set.kinds[kFlowMakesTimer].manager);
        EXPECT_EQ(t->kindIndex, kFlowMakesTimer);
        EXPECT_EQ(t->classFlag, 1);
        EXPECT_EQ(Gizmos_FindByName(&set->set, -1, t->name), t);
    }
    EXPECT_EQ(Count(kFlowMakesTimer), 4);
}

// A name another gizmo (of any kind) already has is made unique; a free one
// is kept, cut to the name field.
TEST_F(FlowMakesTest, MadeGizmosGetNamesOfTheirOwn) {
    set->Add(kFlowMakesOther, "door");
    GizmoTimer* first = GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, "tick");
    GizmoTimer* second = GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, "TICK");
    GizmoTimer* door = GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, "door");
    GizmoRandom* dice = GizmoRandom_Create(&set->set, 2, nullptr, "tick");
    const std::string longName(40, 'x');
    GizmoTimer* cut = GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, longName.c_str());
    GizmoTimer* none = GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, nullptr);
    ASSERT_TRUE(first && second && door && dice && cut && none);
    EXPECT_STREQ(first->name, "tick");
    EXPECT_STREQ(second->name, "TICK1");
    EXPECT_STREQ(door->name, "door1");
    EXPECT_STREQ(dice->name, "tick2");
    EXPECT_EQ(std::string(cut->name), longName.substr(0, kGizmoNameSize - 1));
    EXPECT_STREQ(none->name, "");
    for (GizmoBase* g : {static_cast<GizmoBase*>(first), static_cast<GizmoBase*>(second),
                         static_cast<GizmoBase*>(door), static_cast<GizmoBase*>(dice)})
        EXPECT_EQ(Gizmos_IsNameUnique(&set->set, g->name), 1) << g->name;
}

// A taken name that cannot be made unique (it carries another kind's
// prefix) leaves the made gizmo without a name: the name keeps finding the
// gizmo that had it first.
TEST_F(FlowMakesTest, ANameThatCannotBeMadeUniqueIsLeftEmpty) {
    GizmoBase* lamp = set->Add(kFlowMakesOther, "qaz_lamp");
    GizmoBase* dice = set->Add(kFlowMakesOther, "rnd_dice");
    struct Case {
        bool timer;
        const char* name;
        const char* made;
        GizmoBase* foundByName;
    };
    const Case cases[] = {
        {true, "qaz_lamp", "", lamp},
        {false, "QAZ_LAMP", "", lamp},
        {true, "rnd_dice", "", dice},
        // The random kind's own prefix: a number makes it unique.
        {false, "rnd_dice", "rnd_dice1", dice},
        // Free names carry any prefix.
        {true, "qaz_free", "qaz_free", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GizmoBase* g =
            c.timer ? static_cast<GizmoBase*>(GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, c.name))
                    : GizmoRandom_Create(&set->set, 2, nullptr, c.name);
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->name, c.made);
        EXPECT_EQ(Gizmos_FindByName(&set->set, -1, c.name), c.foundByName ? c.foundByName : g);
    }
}

TEST_F(FlowMakesTest, RandomGizmosClampTheirOutputCount) {
    const int32_t chances[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        int32_t count;
        const int32_t* chances;
        int32_t kept;
        int32_t copied;
    };
    const Case cases[] = {
        {3, chances, 3, 3}, {0, chances, 0, 0},  {-2, chances, 0, 0},
        {8, chances, 8, 8}, {12, chances, 8, 8}, {4, nullptr, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        GizmoRandom* r = GizmoRandom_Create(&set->set, c.count, c.chances, "dice");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->outputCount, c.kept);
        for (int32_t i = 0; i < kGizmoRandomOutputs; ++i)
            EXPECT_EQ(r->chances[i], i < c.copied ? chances[i] : 0) << i;
        EXPECT_EQ(r->kindIndex, kFlowMakesRandom);
    }
}

// Without a set, a registered kind or a manager of the kind's class nothing
// is made; an unset kind has no manager.
TEST_F(FlowMakesTest, NothingIsMadeWithoutTheKindsManager) {
    EXPECT_EQ(GizmoTimer_Create(nullptr, 1.0f, 0.0f, 0, "t"), nullptr);
    EXPECT_EQ(GizmoRandom_Create(nullptr, 1, nullptr, "r"), nullptr);
    // The kinds swapped: each finds the other's manager.
    GizKind_Timer = kFlowMakesRandom;
    GizKind_Random = kFlowMakesTimer;
    EXPECT_EQ(GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, "t"), nullptr);
    EXPECT_EQ(GizmoRandom_Create(&set->set, 1, nullptr, "r"), nullptr);
    GizKind_Timer = -1;
    GizKind_Random = -1;
    EXPECT_EQ(GizmoTimer_Create(&set->set, 1.0f, 0.0f, 0, "t"), nullptr);
    EXPECT_EQ(GizmoRandom_Create(&set->set, 1, nullptr, "r"), nullptr);
    EXPECT_EQ(Count(kFlowMakesTimer) + Count(kFlowMakesRandom), 0);
    // An unset kind gets no manager (not one of kind 0).
    GizKind_Special = -1;
    EXPECT_EQ(GizmoTimer_CreateManager(&world), nullptr);
    EXPECT_EQ(GizmoRandom_CreateManager(&world), nullptr);
    EXPECT_EQ(GizmoSpecial_CreateManager(&world), nullptr);
}

TEST_F(FlowMakesTest, SpecialGizmosAreFoundOrMadeFromTheLevelSpecial) {
    ZuboSpecialList specials;
    QoSceneSpecialEntry entry{nullptr, "boo_crane"};
    auto* crane = new ZuboSpecial();
    crane->sceneObject = crane->MakeObject(false);
    crane->sceneObject->special.entry = &entry;
    specials.Link(crane);
    world.specialList = &specials;

    // Made: named with the prefix, the special kept as its level object.
    GizmoBase* made = GizmoSpecial_FindOrCreate(&world, "crane");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "qaz_crane");
    EXPECT_EQ(made->GetLevelObject(), crane);
    EXPECT_EQ(made->kindIndex, kFlowMakesSpecial);
    EXPECT_EQ(Count(kFlowMakesSpecial), 1);
    // Found: the same gizmo, ignoring case; nothing new.
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "CRANE"), made);
    EXPECT_EQ(Count(kFlowMakesSpecial), 1);

    // A gizmo of the kind is found without a special of that name; one of
    // another kind is not.
    GizmoBase* placed = AddOwn(kFlowMakesSpecial, "qaz_lamp");
    set->Add(kFlowMakesOther, "qaz_bell");
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "lamp"), placed);
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "bell"), nullptr);

    // No such special, no name, no set or no kind: nothing.
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "nowhere"), nullptr);
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, ""), nullptr);
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, nullptr), nullptr);
    EXPECT_EQ(GizmoSpecial_FindOrCreate(nullptr, "crane"), nullptr);
    EXPECT_EQ(Count(kFlowMakesSpecial), 2);
    GizKind_Special = -1;
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "crane"), nullptr);
}

// The name is cut to the name field, and the cut name is what a second
// look-up finds.
TEST_F(FlowMakesTest, LongSpecialNamesAreCut) {
    const std::string longName(40, 'k');
    ZuboSpecialList specials;
    const std::string sceneName = "boo_" + longName;
    QoSceneSpecialEntry entry{nullptr, sceneName.c_str()};
    auto* special = new ZuboSpecial();
    special->sceneObject = special->MakeObject(false);
    special->sceneObject->special.entry = &entry;
    specials.Link(special);
    world.specialList = &specials;

    GizmoBase* made = GizmoSpecial_FindOrCreate(&world, longName.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->name), ("qaz_" + longName).substr(0, kGizmoNameSize - 1));
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, longName.c_str()), made);
    EXPECT_EQ(Count(kFlowMakesSpecial), 1);
}

}  // namespace
