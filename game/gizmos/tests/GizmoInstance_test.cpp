/*
 * Tests how a gizmo manager makes instances from a template and how an instance then moves,
 * toggles and finally takes along linked gizmos of another kind. The fixture puts two test
 * managers in one kind set and gives the template a two-slot group record; the group double stands
 * in for the code that links a new instance to that record. Linked gizmos are reached through the
 * instance's linkedExtras but listed by the manager of their own kind, so the tests look at both
 * sides. Counters on the double show whether and when the group code was reached.
 */
#include "giz_test_double.h"

#include "davade/pc/qoreport.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/levels/leveldata.h"

#include <cstring>

// A level with two kinds: kind 1 holds the templates and instances, kind 2
// is the dig kind (linked kind 0) whose gizmos the group double makes.
class GizmoInstanceTest : public GizmoPoolTest {
protected:
    // The base fixture is set up first, then the managers, then the group record that points at
    // gizmos made by those managers. The double has to be installed before a test creates an
    // instance.
    void SetUp() override {
        GizmoPoolTest::SetUp();
        level.flags2 = 0;
        world.level = &level;
        items = std::make_unique<TestGizmoManager>(&world, 1, "items");
        digs = std::make_unique<TestGizmoManager>(&world, 2, "digs");
        set.Put(1, items.get());
        set.Put(2, digs.get());
        items->SetGizmoSet(set.get());
        digs->SetGizmoSet(set.get());
        // Linked kind 0 now resolves to kind 2 in the set, which is the digs manager. The
        // linked-kind calls take the linked number 0, not the set's number 2.
        Gizmo_LinkedKindIndex[0] = 2;
        // Indexed by kind number, so entry 0 has no maker. A test can clear entry 2 to make the
        // creation of a hole fail.
        groups.makers = {nullptr, items.get(), digs.get()};
        groups.Install();

        templ = items->Add("crate");
        digTemplate = digs->Add("hole");
        slots[0] = {templ, kGizmoSlotStartsOn};
        slots[1] = {digTemplate, 0};
        group = {slots, 2};
        // The record and its slots are members of the fixture; the template only points at them,
        // so a test may change the slot flags until it makes its instance.
        templ->groupRecord = &group;
    }
    void TearDown() override {
        digs.reset();
        items.reset();
        GizmoPoolTest::TearDown();
    }

    LevelData level{};
    TestKindSet set;
    std::unique_ptr<TestGizmoManager> items, digs;
    GizmoGroupDouble groups;
    GizmoGroupSlot slots[2] = {};
    GizmoGroupRecord group{};
    TestGizmo* templ = nullptr;
    TestGizmo* digTemplate = nullptr;
};

TEST_F(GizmoInstanceTest, InstanceTakesTheTemplatesSettings) {
    templ->savedWord = 0x30;
    templ->layer = 4;
    templ->params[5] = 77;
    const QoVec at = {5.0f, 0.0f, -1.0f};
    auto* inst = static_cast<TestGizmo*>(
        items->CreateInstance(&world, templ, &at, 0x100, 0x2000, 0x300, 9, 11, nullptr, 1));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->templateGizmo, templ);
    // The instance's name is the letter i put before the template's name, so "crate" gives
    // "icrate".
    EXPECT_STREQ(inst->name, "icrate");
    EXPECT_EQ(inst->handle, inst);
    EXPECT_EQ(inst->position.x, 5.0f);
    EXPECT_EQ(inst->angleX, 0x100);
    EXPECT_EQ(inst->angleY, 0x2000);
    EXPECT_EQ(inst->angleZ, 0x300);
    EXPECT_EQ(inst->savedWord, 0x30);
    EXPECT_EQ(inst->layer, 4);
    EXPECT_EQ(inst->params[5], 77) << "the kind's clone copies its own settings";
    EXPECT_EQ(inst->flags, kGizmoVisible | kGizmoActive | kGizmoDynamic);
    EXPECT_EQ(inst->placements, 1) << "placed once as it is made";
    EXPECT_EQ(items->instanceCount, 1);
    ASSERT_NE(inst->linkedExtras, nullptr);
    EXPECT_EQ(inst->linkedExtras->linkedId, 9);
    EXPECT_EQ(inst->linkedExtras->word, 11);
}

TEST_F(GizmoInstanceTest, InstanceNamesAreCutToTheField) {
    std::memset(templ->name, 'n', sizeof templ->name - 1);
    // The name field holds 32 bytes, so the template's name is 31 letters long. With the leading i
    // that would be 32 characters; the cut to 30 leaves the i and 29 letters, which makes index 29
    // the last one.
    templ->name[31] = '\0';
    GizmoBase* inst = items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(inst, nullptr);
    // Through the unique-name rule: at most size - 2 characters are kept.
    EXPECT_EQ(std::strlen(inst->name), 30u);
    EXPECT_EQ(inst->name[0], 'i');
    EXPECT_EQ(inst->name[29], 'n');
}

TEST_F(GizmoInstanceTest, FailuresAndBuilderLevels) {
    // A failed creation and a null template both have to come back as null before anything is
    // counted or linked; the zero instanceCount and links below show that neither left a trace.
    items->failCreate = true;
    EXPECT_EQ(items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(items->CreateBuilderInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr),
              nullptr);
    EXPECT_EQ(items->CreateInstance(&world, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(items->instanceCount, 0);
    EXPECT_EQ(groups.links, 0);
    items->failCreate = false;

    // A builder-made level hands no instance to the group code.
    level.flags2 = kLevelFlag2BuiltByBuilder;
    GizmoBase* inst = items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(groups.links, 0);
    EXPECT_EQ(inst->linkedExtras, nullptr);
}

TEST_F(GizmoInstanceTest, MovingAnInstanceMovesItsLinkedGizmos) {
    auto* inst = static_cast<TestGizmo*>(
        items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0));
    // The hole does not exist until this toggle makes it, so the moves below need it switched on
    // first.
    ASSERT_EQ(inst->ToggleLinkedKind(0), 1);
    auto* hole = static_cast<TestGizmo*>(inst->GetLinkedKind(0));
    ASSERT_NE(hole, nullptr);
    // The hole is a plain gizmo: give it a template so that it re-places.
    hole->templateGizmo = digTemplate;

    const QoVec to = {3.0f, 4.0f, 5.0f};
    inst->SetPosition(&to);
    inst->SetYaw(0x1234);
    EXPECT_EQ(hole->position.y, 4.0f);
    EXPECT_EQ(hole->angleY, 0x1234);
    // The hole got its template after it was made, so the instance's SetPosition and SetYaw are
    // what re-place it. Both must pass through the instance to its linked gizmos.
    EXPECT_EQ(hole->placements, 2);
    EXPECT_EQ(inst->linkedExtras->position.z, 5.0f);
    EXPECT_EQ(inst->linkedExtras->yaw, 0x1234);

    // A gizmo that is no instance is not re-placed.
    const int32_t before = templ->placements;
    templ->SetPosition(&to);
    templ->SetAngleX(5);
    templ->SetAngleZ(6);
    templ->SetPosition(nullptr);
    // The setters still store their values on a plain gizmo; what they skip is the placing. The
    // null position is ignored, so x keeps the 3.0 from the earlier call.
    EXPECT_EQ(templ->placements, before);
    EXPECT_EQ(templ->position.x, 3.0f);
}

TEST_F(GizmoInstanceTest, LinkedKindOperations) {
    GizmoBase* inst = items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(inst, nullptr);
    struct Case {
        int kind;
        int has;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}};
    // HasLinkedKind says that the record offers such a slot, IsLinkedKindPresent that its gizmo
    // exists now. Linked kind 0 therefore answers 1 and 0 before the first toggle, while the
    // others, the negative one included, answer 0 to both.
    for (const Case& c : cases) {
        EXPECT_EQ(inst->HasLinkedKind(c.kind), c.has) << c.kind;
        EXPECT_EQ(inst->IsLinkedKindPresent(c.kind), 0) << c.kind;
        EXPECT_EQ(inst->GetLinkedKind(c.kind), nullptr) << c.kind;
        // Kind 0 is left out because toggling it would make the hole, which the steps after the
        // loop check from a clean start.
        if (!c.has) {
            EXPECT_EQ(inst->ToggleLinkedKind(c.kind), 0) << c.kind;
        }
    }
    // On: made from the slot's template, initialised, and off as its slot
    // does not start on.
    CharGameMode = 1;
    EXPECT_EQ(inst->ToggleLinkedKind(0), 1);
    auto* hole = static_cast<TestGizmo*>(inst->GetLinkedKind(0));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->manager, digs.get());
    // A linked gizmo is named after its instance, then a dot, then its own template.
    EXPECT_STREQ(hole->name, "icrate.hole");
    EXPECT_EQ(hole->inits, 1);
    EXPECT_EQ(hole->flags & (kGizmoVisible | kGizmoActive), 0);
    EXPECT_EQ(inst->IsLinkedKindPresent(0), 1);
    EXPECT_EQ(groups.refreshes, 1);
    // Off: its manager removes it.
    EXPECT_EQ(inst->ToggleLinkedKind(0), 1);
    EXPECT_EQ(inst->GetLinkedKind(0), nullptr);
    // The one left is the template "hole"; a toggle off must not remove that.
    EXPECT_EQ(digs->gizmos.GetCount(), 1);

    // Nothing could be made: no success is reported.
    groups.makers[2] = nullptr;
    EXPECT_EQ(inst->ToggleLinkedKind(0), 0);
    EXPECT_EQ(inst->GetLinkedKind(0), nullptr);

    // Without linked extras every answer is 0 or null.
    EXPECT_EQ(templ->HasLinkedKind(0), 0);
    EXPECT_EQ(templ->ToggleLinkedKind(0), 0);
    EXPECT_EQ(templ->GetMarkedLink(), nullptr);
}

TEST_F(GizmoInstanceTest, MarkedLinkIsTheFirstSlotThatStartsOn) {
    // Puts the instance itself in slot 0 of its own record. That slot has the starts-on flag and
    // slot 1 has none, so the marked link is the instance.
    groups.selfInSlot0 = true;
    GizmoBase* inst = items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(inst->GetMarkedLink(), inst);
}

TEST_F(GizmoInstanceTest, BuilderInstanceMakesItsCompanionGizmos) {
    // The with-instance flag is what has slot 1 filled during the creation. Slot 0 has only the
    // starts-on flag, which is not enough to make a gizmo there.
    slots[1].flags = kGizmoSlotWithInstance | kGizmoSlotStartsOn;
    auto* inst = static_cast<TestGizmo*>(
        items->CreateBuilderInstance(&world, templ, nullptr, 0, 0, 0, 4, 5, nullptr));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->inits, 1);
    EXPECT_EQ(inst->flags & kGizmoDynamic, 0);
    EXPECT_EQ(inst->levelObject, nullptr) << "the builder has no pieces yet";
    auto* hole = static_cast<TestGizmo*>(inst->linkedExtras->gizmos[1]);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->inits, 1);
    EXPECT_EQ(inst->linkedExtras->gizmos[0], nullptr) << "slot 0 is not made with the instance";
}

TEST_F(GizmoInstanceTest, DeleteGizmoTakesTheLinkedGizmosAcrossManagers) {
    groups.selfInSlot0 = true;
    slots[1].flags = kGizmoSlotWithInstance;
    GizmoBase* inst = items->CreateBuilderInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(digs->gizmos.GetCount(), 2);
    // The instance is in the items manager and its companion in digs, so one delete has to reach
    // both lists and still leave the two templates alone.
    items->DeleteGizmo(inst);
    EXPECT_EQ(items->Names(), (std::vector<std::string>{"crate"}));
    EXPECT_EQ(digs->Names(), (std::vector<std::string>{"hole"}));
    EXPECT_EQ(Builder_RedrawFlags[0], 1);
    EXPECT_EQ(Builder_RedrawFlags[1], 1);
    EXPECT_EQ(items->instanceCount, 0);

    // Not listed in its own record: the instance still goes.
    groups.selfInSlot0 = false;
    GizmoBase* second =
        items->CreateBuilderInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(second, nullptr);
    items->DeleteGizmo(second);
    EXPECT_EQ(items->Names(), (std::vector<std::string>{"crate"}));
    EXPECT_EQ(digs->Names(), (std::vector<std::string>{"hole"}));

    // A plain gizmo goes alone; the template's group is released.
    items->DeleteGizmo(templ);
    EXPECT_EQ(items->gizmos.GetCount(), 0);
    EXPECT_EQ(groups.releases, 1);
}

TEST_F(GizmoInstanceTest, TemplateGroupIsReleasedAfterItsInstances) {
    ASSERT_NE(items->CreateInstance(&world, templ, nullptr, 0, 0, 0, 0, 0, nullptr, 0), nullptr);
    // Removing the template takes its instance as well. The instance has to drop out of the group
    // before the group is released, and dropsAtRelease records how many had done so at that
    // moment.
    items->RemoveGizmo(templ, 0);
    EXPECT_EQ(items->gizmos.GetCount(), 0);
    EXPECT_EQ(groups.releases, 1);
    EXPECT_EQ(groups.dropsAtRelease, 1);
}

// Past the linked gizmos it takes at once, DeleteGizmo says so.
TEST_F(GizmoInstanceTest, DeleteGizmoWarnsWhenALinkedGizmoStays) {
    // The hook is a lambda without captures, so it can count only in something static. The zero
    // below is needed because a static keeps its value when the test is repeated.
    static int32_t warnings;
    warnings = 0;
    QoSetWarningHook([](const char*) { ++warnings; });
    std::vector<GizmoBase*> linked;
    // One more than a single delete takes. With the template, digs holds 66 gizmos; 64 go with the
    // instance and 2 stay, which is the case that warns.
    for (int i = 0; i < 65; ++i)
        linked.push_back(digs->Add("dug"));
    // The record and the vector behind it belong to this test and must outlive the DeleteGizmo
    // call that walks them.
    GizmoLinkedExtras record{};
    record.gizmos = linked.data();
    record.count = int32_t(linked.size());
    TestGizmo* inst = items->Add("inst");
    inst->templateGizmo = templ;
    inst->linkedExtras = &record;
    items->DeleteGizmo(inst);
    EXPECT_EQ(items->Names(), (std::vector<std::string>{"crate"}));
    EXPECT_EQ(digs->gizmos.GetCount(), 2) << "the template and one linked gizmo";
    EXPECT_EQ(warnings, 1);
    // The hook and the report's state are global, so both are put back for the tests that follow.
    QoSetWarningHook(nullptr);
    QoReportResetForTests();
}
