// Gizmo groups: templates and their members, instances chained in the flow
// graph in member order, removal and relinking, the .giz record, duplicate
// claims split by position, and the gizmo core reaching groups through its
// hooks.
#include "flowkinds_support.h"

#include "davade/qofile/qobinfile.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizStream.h"

#include <string>

namespace {

class GizmoGroupsTest : public FlowKindsTest {
protected:
    void SetUp() override {
        FlowKindsTest::SetUp();
        if (HasFatalFailure())
            return;
        templ = GizmoGroup_CreateTemplate(&world, nullptr);
        ASSERT_NE(templ, nullptr);
        for (int32_t i = 0; i < 3; ++i) {
            const std::string name = "member" + std::to_string(i + 1);
            member[i] = AddPlain(name.c_str());
            ASSERT_EQ(templ->AddMember(member[i], 1, 0), 1);
        }
    }
    // A placed gizmo of member i (0 to 2), an instance of it.
    GizmoBase* Placed(int32_t i, const QoVec& at = {}) {
        GizmoBase* g = AddPlain(("placed" + std::to_string(i + 1)).c_str(), at);
        g->templateGizmo = member[i];
        return g;
    }
    // The flow links between the sole boxes of the gizmos, as "a>b" for each
    // pair (a above b) in the order given.
    std::string Chain(std::initializer_list<GizmoBase*> gizmos) {
        std::string out;
        for (GizmoBase* a : gizmos)
            for (GizmoBase* b : gizmos) {
                FLOWBOX* x = FlowGraph_FindSingleGizmoBox(world.gizFlow, a);
                FLOWBOX* y = FlowGraph_FindSingleGizmoBox(world.gizFlow, b);
                if (x && y && FlowBox_HasChild(x, y) && FlowBox_HasParent(y, x))
                    out += std::string(a->name) + ">" + b->name + " ";
            }
        return out;
    }
    GizmoGroupManager* Groups() { return GizmoGroups_Manager(&world); }

    GizmoGroupTemplate* templ = nullptr;
    GizmoBase* member[3] = {};
};

TEST_F(GizmoGroupsTest, TemplatesListTheirMembersAndSelectOne) {
    EXPECT_STREQ(templ->name, "group");
    EXPECT_EQ(templ->members.Count(), 3);
    EXPECT_EQ(templ->selected, templ->ItemAt(0)) << "the first added is selected";
    EXPECT_EQ(GizmoGroup_TemplateOf(member[1]), templ);
    // Unique refuses a second listing; the list stays.
    EXPECT_EQ(templ->AddMember(member[1], 1, 0), 0);
    EXPECT_EQ(templ->members.Count(), 3);
    // The core's slots follow the list: member and selected bit.
    ASSERT_EQ(templ->slots.slotCount, 3);
    EXPECT_EQ(templ->slots.slots[2].templateGizmo, member[2]);
    templ->Select(templ->ItemAt(2));
    EXPECT_EQ(templ->slots.slots[0].flags & kGizmoSlotStartsOn, 0);
    EXPECT_EQ(templ->slots.slots[2].flags & kGizmoSlotStartsOn, kGizmoSlotStartsOn);
    templ->Select(nullptr);
    EXPECT_EQ(templ->selected, templ->ItemAt(0));
    // A second template gets a name of its own.
    GizmoGroupTemplate* other = GizmoGroup_CreateTemplate(&world, "group");
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->name, "group1");
    EXPECT_EQ(GizmoGroup_CreateTemplate(nullptr, "x"), nullptr);
}

TEST_F(GizmoGroupsTest, PlacedMembersChainInMemberOrder) {
    Graph();
    GizmoBase* first = Placed(0);
    GizmoBase* third = Placed(2);
    GizmoGroup* group = GizmoGroup_AddPlaced(&world, first, 0, 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->linkedId, 1);
    EXPECT_EQ(GizmoGroup_AddPlaced(&world, third, group->linkedId, 1), group);
    EXPECT_EQ(Chain({first, third}), "placed1>placed3 ");
    EXPECT_EQ(Gizmos_InSameGroup(first, third), 1);
    // The middle one goes between them.
    GizmoBase* second = Placed(1);
    EXPECT_EQ(GizmoGroup_AddPlaced(&world, second, group->linkedId, 1), group);
    EXPECT_EQ(Chain({first, second, third}), "placed1>placed2 placed2>placed3 ");
    EXPECT_EQ(group->FindPlacedOf(member[1]), second);
    EXPECT_EQ(group->duplicate, 0);

    // The selected member's gizmo is shown and on, the others hidden and off.
    group->ApplySelection();
    EXPECT_TRUE(first->flags & kGizmoVisible);
    EXPECT_FALSE(second->flags & (kGizmoVisible | kGizmoActive));

    // Taking out the middle one links its neighbours; the last one deletes
    // the instance.
    EXPECT_EQ(group->RemoveInstance(second, 1), 0);
    EXPECT_EQ(second->linkedExtras, nullptr);
    EXPECT_EQ(Chain({first, second, third}), "placed1>placed3 ");
    EXPECT_EQ(group->RemoveInstance(first, 1), 0);
    EXPECT_EQ(Groups()->groups.GetCount(), 1);
    EXPECT_EQ(group->RemoveInstance(third, 1), 1);
    EXPECT_EQ(Groups()->groups.GetCount(), 0);

    // A gizmo whose template heads no group joins none.
    EXPECT_EQ(GizmoGroup_AddPlaced(&world, AddPlain("loose"), 0, 1), nullptr);
}

TEST_F(GizmoGroupsTest, IdsAreRenumberedAndClaimedPlacesSplitByPosition) {
    GizmoBase* a = Placed(0, {1.0f, 0.0f, 0.0f});
    GizmoBase* b = Placed(0, {5.0f, 0.0f, 0.0f});
    GizmoBase* c = Placed(1, {5.0f, 0.0f, 0.0005f});
    GizmoGroup* g = GizmoGroup_AddPlaced(&world, a, 7, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->linkedId, 7);
    EXPECT_EQ(GizmoGroups_NextId(Groups()), 8);
    EXPECT_EQ(GizmoGroup_AddPlaced(&world, b, 7, 0), g);
    EXPECT_EQ(g->duplicate, 1) << "two gizmos for one member";
    EXPECT_EQ(GizmoGroup_AddPlaced(&world, c, 7, 0), g);

    // The rebuild sets them aside and groups them again by place.
    GizmoGroups_Rebuild(&world);
    EXPECT_EQ(world.groupRelink, 1);
    ASSERT_EQ(Groups()->groups.GetCount(), 2);
    EXPECT_NE(GizmoGroup_Of(a), GizmoGroup_Of(b));
    EXPECT_EQ(GizmoGroup_Of(b), GizmoGroup_Of(c)) << "b and c stand at one place";
    EXPECT_EQ(GizmoGroup_Of(a)->linkedId, -1);
    GizmoGroups_Renumber(Groups());
    EXPECT_EQ(GizmoGroup_Of(a)->linkedId, 1);
    EXPECT_EQ(GizmoGroup_Of(b)->linkedId, 2);

    // The relink runs once per mark.
    Graph();
    GizmoGroupTemplate_FlowSetUp(&world);
    EXPECT_EQ(world.groupRelink, 0);
    EXPECT_EQ(Chain({b, c}), "placed1>placed2 ");
    GizmoGroups_LinkAll(&world);
    EXPECT_EQ(world.gizFlow->boxes.GetCount(), 2);
}

TEST_F(GizmoGroupsTest, TheRecordSelectsTheFirstItemWithoutASelectedOne) {
    struct Case {
        int32_t sectionVersion;
        int32_t flags[2];
        int32_t selected;
    };
    const Case cases[] = {{2, {0, 0}, 0}, {2, {0, 1}, 1}, {1, {1, 1}, 0}, {0, {2, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectionVersion);
        const std::vector<uint8_t> bytes = FlowKinds_Write([&] {
            if (c.sectionVersion < 2) {
                GizWrite_String("old");
                const QoVec at = {1.0f, 2.0f, 3.0f};
                GizWrite_Vec3(&at);
            }
            GizWrite_UShort(0x1234);
            GizWrite_Int(1);
            GizWrite_Int(2);
            for (int32_t i = 0; i < 2; ++i) {
                GizWrite_String(member[i]->name);
                GizWrite_Int(c.flags[i]);
            }
        });
        auto* read = static_cast<GizmoGroupTemplate*>(
            Manager(kFlowKindsGroup)->AddGizmo(&world, nullptr, 0, 0));
        EXPECT_EQ(FlowKinds_Read(bytes, [&] { return read->LoadData(&world, c.sectionVersion); }),
                  1);
        EXPECT_EQ(read->angleY, 0x1234);
        EXPECT_EQ(read->members.Count(), 2);
        EXPECT_EQ(read->selected, read->ItemAt(c.selected));
        if (c.sectionVersion < 2) {
            EXPECT_STREQ(read->name, "old");
        }
        // Resolved, the writer gives the newest form back with the names.
        Groups()->ResolveTemplates();
        const std::vector<uint8_t> again = FlowKinds_Write([&] { read->SaveData(nullptr); });
        EXPECT_EQ(again.size(), 2u + 8u + 2u * (1u + 8u + 4u));
    }
    // A count the record cannot hold refuses it.
    const std::vector<uint8_t> cut = FlowKinds_Write([] {
        GizWrite_UShort(0);
        GizWrite_Int(1);
        GizWrite_Int(1000);
    });
    auto* bad =
        static_cast<GizmoGroupTemplate*>(Manager(kFlowKindsGroup)->AddGizmo(&world, nullptr, 0, 0));
    EXPECT_EQ(FlowKinds_Read(cut, [&] { return bad->LoadData(&world, 2); }), 0);
    EXPECT_EQ(bad->members.Count(), 0);
}

// The core makes and removes instances; the installed hooks keep the groups.
TEST_F(GizmoGroupsTest, TheCoreReachesTheGroupsThroughItsHooks) {
    GizmoManager* plain = Manager(kFlowKindsPlain);
    GizmoBase* one = plain->CreateInstance(&world, member[0], nullptr, 0, 0, 0, 4, 0, nullptr, 0);
    GizmoBase* two = plain->CreateInstance(&world, member[1], nullptr, 0, 0, 0, 4, 0, nullptr, 0);
    ASSERT_TRUE(one && two);
    ASSERT_NE(one->linkedExtras, nullptr);
    EXPECT_EQ(one->linkedExtras, two->linkedExtras);
    EXPECT_EQ(one->linkedExtras->linkedId, 4);
    GizmoGroup_PrepareSave(world.gizmos);
    EXPECT_EQ(one->linkedExtras->linkedId, 1);
    // The core's linked-kind walk sees the template's slots.
    EXPECT_EQ(one->GetMarkedLink(), one);
    // Removing the member's template gizmo takes it off the template.
    plain->RemoveGizmo(two, 1);
    EXPECT_EQ(GizmoGroup_Of(one)->PlacedAt(1), nullptr);
    plain->RemoveGizmo(member[2], 1);
    EXPECT_EQ(templ->members.Count(), 2);
    // Removing the template lets the members and placed gizmos go free.
    Manager(kFlowKindsGroup)->RemoveGizmo(templ, 1);
    EXPECT_EQ(member[0]->groupRecord, nullptr);
    EXPECT_EQ(one->linkedExtras, nullptr);
    EXPECT_EQ(Groups()->groups.GetCount(), 0);
}

}  // namespace
