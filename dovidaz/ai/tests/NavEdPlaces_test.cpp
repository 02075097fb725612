/*
 * Drives the editor interfaces of the AI placeables through the class registry and compares what
 * they leave behind: list contents, names, pointers between objects and the framework events
 * heard. Objects are made with Create and removed with Delete, both of which go through
 * g_edClassRegistry with untyped handles, while NavEd_As and NavEd_Handle convert between handle
 * and typed pointer. The recorder hears each announcement in order, so many tests clear it just
 * before the step they measure. State is shared through g_edClassRegistry, g_levelEditor and the
 * helper singletons, which is why the fixture must set up and tear down in a fixed order.
 */
#include "dovidaz/ai/NavEdPlaces.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A moving object a locator can stand on.
struct NavEdPlacesOwner : ConvexNodeOwner {
    // The three coordinates differ so that the refresh test can tell the axes apart; its expected
    // height of 3.15 is this 3 plus a lift of 0.15.
    void GetPosition(VuVec* out) override { *out = GraphPoint(2.0f, 3.0f, 4.0f); }
    Geom* GetShape() override { return nullptr; }
};

}  // namespace

// Scene 0 of the level editor with an AI manager, the class registry with
// the nine classes registered, a framework whose object events are kept.
struct NavEdPlacesTest : GraphTest {
    // The registry takes the placeables list before the classes register, because registration
    // fills that list. The framework must exist by then too, since the locator and outline
    // interfaces end up among its listeners. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(registry.Take(&placeables));
        framework = std::make_unique<GameFramework>();
        framework->AddEventListener(&recorder);
        scene = std::make_unique<NavScene>(0);
        ASSERT_NE(AIConvexLocatorHelper::Instance()->Register(), nullptr);
        ASSERT_NE(GrouperHelper::Instance()->Register(), nullptr);
        // This one call registers two classes: the vertex class first, then the outline that owns
        // it. That is how eight calls give nine classes.
        ASSERT_NE(CustomConvexNodeHelper::Instance()->Register(), nullptr);
        ASSERT_NE(AIConvexAreaHelper::Instance()->Register(), nullptr);
        ASSERT_NE(AIConvexCreatureHelper::Instance()->Register(), nullptr);
        ASSERT_NE(AIConvexLocatorLinkHelper::Instance()->Register(), nullptr);
        ASSERT_NE(AIConvexLocatorSetHelper::Instance()->Register(), nullptr);
        ASSERT_NE(AIConvexDoorHelper::Instance()->Register(), nullptr);
    }
    // Scenes go while the registry and the framework still stand, because a dying manager can
    // delete another scene's links and announce each one. The recorder is taken off the framework
    // before the framework itself goes.
    void TearDown() override {
        other.reset();
        scene.reset();
        NavEdPlacesResetForTests();
        framework->RemoveEventListener(&recorder);
        framework.reset();
        registry.Give();  // the placeables list is this fixture's
        FrameworkMemoryResetForTests();
        GraphTest::TearDown();
    }

    AIManager& Manager() { return scene->manager; }

    // The slot picks the scene and travels inside the creation arguments, while flags and parent
    // are passed on unchanged. Tests use parent to name the outline of a new vertex. The result is
    // null when the class refuses to create.
    void* Create(EdClassInterface* helper, int32_t slot = 0, uint32_t flags = 0,
                 void* parent = nullptr) {
        ObjectCreateArgs args{1, slot};
        return g_edClassRegistry.CreateObject(helper, nullptr, 0, 0, flags, parent, &args);
    }
    void Delete(EdClassInterface* helper, void* object) {
        g_edClassRegistry.DeleteObject(helper, object, nullptr, 0, 0, nullptr);
    }
    AIConvexLocator* Locator(int32_t slot = 0) {
        return NavEd_As<AIConvexLocator>(Create(AIConvexLocatorHelper::Instance(), slot));
    }
    // The trailing 0 leaves bit 0 of the link's editorFlags clear. Asking again for the same pair
    // returns the existing link, so a test that needs two links must vary the ends or their
    // direction.
    AIConvexLocatorLink* Link(AIConvexLocator* root, AIConvexLocator* destination) {
        return AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(root, destination, 0);
    }
    // The events of one id, as (object, class) pairs.
    std::vector<std::pair<void*, EdClassInfo*>> Events(int32_t id) const {
        std::vector<std::pair<void*, EdClassInfo*>> out;
        // Keeps the order in which the events were heard, so comparing the result with an expected
        // vector checks sequence as well as content.
        for (const NavEventLog::Heard& e : recorder.heard)
            if (e.id == id)
                out.emplace_back(e.object, e.classInfo);
        return out;
    }

    // Declared before registry, so it is destroyed after it.
    EdClassInterfaceList placeables;
    EdRegistryKit registry;
    std::unique_ptr<GameFramework> framework;
    NavEventLog recorder;
    std::unique_ptr<NavScene> scene;
    // A second scene, filled in by the tests that need one. It stays null otherwise, and resetting
    // a null pointer in TearDown does nothing.
    std::unique_ptr<NavScene> other;
};

// Rows stand in registration order, and the loop relies on it: each class index must be greater
// than the one before, starting from -1. A class registered at another point in SetUp needs its
// row moved to match.
TEST_F(NavEdPlacesTest, ClassesAreRegisteredWithTheirFlagsGroupAndComponents) {
    struct Row {
        const char* name;
        EdClassInterface* helper;
        uint32_t flags;  // as registered, before the registry's own bits
        bool searchable;
    };
    const Row rows[] = {
        {"AI Locator", AIConvexLocatorHelper::Instance(), 0x08000040u, false},
        {"Grouper", GrouperHelper::Instance(), 0x08000000u, true},
        {"CustomConvexNodeVertex", CustomConvexNodeVertexHelper::Instance(), 0x080A0040u, false},
        {"CustomConvexNode", CustomConvexNodeHelper::Instance(), 0x08000020u, true},
        {"AI Area", AIConvexAreaHelper::Instance(), 0x08000000u, false},
        {"AI Creature", AIConvexCreatureHelper::Instance(), 0x08000000u, false},
        {"AI Link", AIConvexLocatorLinkHelper::Instance(), 0x08000020u, false},
        {"Locator Set", AIConvexLocatorSetHelper::Instance(), 0x08000020u, false},
        {"AI Door", AIConvexDoorHelper::Instance(), 0x08000000u, false},
    };
    int32_t previous = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EdClassInfo* record = g_edClassRegistry.FindClass(row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_GT(g_edClassRegistry.IndexOfClass(record), previous);  // registration order
        previous = g_edClassRegistry.IndexOfClass(record);
        EXPECT_EQ(record->classInterface, row.helper);
        EXPECT_EQ(row.helper->classInfo, record);
        // The registry adds the level-editor bit itself, except to a class that carries the
        // animation bit. The expected flags are therefore the row's own bits, this one where it
        // applies, and the listed bit for the two searchable rows.
        const uint32_t registryBits =
            (row.flags & kEdClassAnimation) ? 0u : uint32_t(kEdClassLevelEditor);
        EXPECT_EQ(record->flags, row.flags | registryBits |
                                     (row.searchable ? uint32_t(kEdClassPlaceableListed) : 0u));
        EXPECT_STREQ(record->categoryPath, "Level Editor.AI");
        EXPECT_STREQ(g_edClassRegistry.GetLayerSuffix(record->layerIndex), "_ai");
    }
    EdClassInfo* outline = g_edClassRegistry.FindClass("CustomConvexNode");
    // The tie runs both ways: the outline's Vertices component points at the vertex class, and
    // that class names the outline as its owner.
    EdComponentNode* vertices = outline->FindComponentByName("Vertices");
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->componentClass, g_edClassRegistry.FindClass("CustomConvexNodeVertex"));
    EXPECT_EQ(vertices->componentClass->ownerClass, outline);

    // Groupers and outlines are found by name, in registration order.
    EXPECT_EQ(placeables.count, 2);
    // List positions count from 1, so the two searchable classes hold 1 and 2 although seven other
    // classes register around them.
    EXPECT_EQ(GrouperHelper::Instance()->listPosition, 1);
    EXPECT_EQ(CustomConvexNodeHelper::Instance()->listPosition, 2);
    // The locator and outline interfaces hear the framework's events.
    EXPECT_TRUE(framework->listeners.Contains(
        static_cast<IFrameworkEventListener*>(AIConvexLocatorHelper::Instance())));
    EXPECT_TRUE(framework->listeners.Contains(
        static_cast<IFrameworkEventListener*>(CustomConvexNodeHelper::Instance())));
}

// Runs one create, walk and delete cycle for each class that can exist without a parent. Vertices
// are left out because they need an outline.
TEST_F(NavEdPlacesTest, CreationNamesAndListsEachObject) {
    struct Row {
        EdClassInterface* helper;
        CSListHeaderBase* list;
        // Reads back whatever names the class gives a new object. The lambdas capture nothing,
        // which lets them convert to this plain function pointer.
        std::string (*names)(void* object);
    };
    const Row rows[] = {
        {AIConvexLocatorHelper::Instance(), &Manager().locators,
         [](void* o) {
             auto* l = NavEd_As<AIConvexLocator>(o);
             return std::string(l->fixedName) + "/" + l->GetLongName();
         }},
        {AIConvexAreaHelper::Instance(), &Manager().areas,
         [](void* o) {
             auto* a = NavEd_As<AIConvexArea>(o);
             return std::string(a->fixedName) + "/" + a->GetLongName();
         }},
        {AIConvexCreatureHelper::Instance(), &Manager().creatures,
         [](void* o) {
             auto* c = NavEd_As<AIConvexCreature>(o);
             return std::string(c->fixedName) + "/" + c->scriptName;
         }},
        {AIConvexLocatorLinkHelper::Instance(), &Manager().locatorLinks,
         [](void* o) { return std::string(NavEd_As<AIConvexLocatorLink>(o)->GetLongName()); }},
        {AIConvexLocatorSetHelper::Instance(), &Manager().locatorSets,
         [](void* o) { return std::string(NavEd_As<AIConvexLocatorSet>(o)->fixedName); }},
        {AIConvexDoorHelper::Instance(), &Manager().doors,
         [](void* o) { return std::string(NavEd_As<AIConvexDoor>(o)->GetDoorName()); }},
        {GrouperHelper::Instance(), &Manager().groupers, [](void*) { return std::string(); }},
        {CustomConvexNodeHelper::Instance(), &Manager().customNodes,
         [](void*) { return std::string(); }},
    };
    // Matched to rows by index, so both arrays must be reordered together. Numbers start at 000
    // because each list is empty when its first object is made. The last two entries are empty
    // because their lambdas return no name.
    const char* expected[] = {"Locator000/Locator000",
                              "Area000/Area000",
                              "Creature000/default",
                              "EmptyLink",
                              "LocSet000",
                              "Door000",
                              "",
                              ""};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.helper->classInfo->name);
        // Drops the previous row's events, so that the counts of two below belong to this class
        // alone.
        recorder.heard.clear();
        void* first = Create(row.helper);
        void* second = Create(row.helper);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(row.names(first), expected[i]);
        EXPECT_EQ(row.list->Count(), 2);
        EXPECT_EQ(NavEd_As<Placeable>(first)->GetSceneIndex(), 0);
        // Walked in list order through the scenes.
        EXPECT_EQ(row.helper->CountObjects(nullptr), 2);
        // A null previous object starts the walk and a null result ends it.
        EXPECT_EQ(row.helper->NextObject(nullptr, nullptr), first);
        EXPECT_EQ(row.helper->NextObject(first, nullptr), second);
        EXPECT_EQ(row.helper->NextObject(second, nullptr), nullptr);
        EXPECT_EQ(Events(kFrameworkEventObjectCreated).size(), 2u);

        Delete(row.helper, first);
        Delete(row.helper, second);
        EXPECT_EQ(row.list->Count(), 0);
        // Exactly two, because nothing here hangs on another object: the links have no ends and
        // the sets no members, so no deletion draws in a further one.
        EXPECT_EQ(Events(kFrameworkEventObjectDeleted).size(), 2u);
    }
}

// Slot -1 does have a manager in this test, yet creation there must still fail, so finding a
// manager is not enough. The remaining slots have none. Missing creation arguments are refused as
// well.
TEST_F(NavEdPlacesTest, CreationOutsideAManagedSceneMakesNothing) {
    other = std::make_unique<NavScene>(-1);  // the framework's scene is not a level-editor one
    EdClassInterface* helpers[] = {AIConvexLocatorHelper::Instance(),
                                   AIConvexAreaHelper::Instance(),
                                   AIConvexCreatureHelper::Instance(),
                                   AIConvexLocatorLinkHelper::Instance(),
                                   AIConvexLocatorSetHelper::Instance(),
                                   AIConvexDoorHelper::Instance(),
                                   GrouperHelper::Instance(),
                                   CustomConvexNodeHelper::Instance()};
    for (EdClassInterface* helper : helpers)
        for (int32_t slot : {-1, 5, 120, 1000, -2}) {
            SCOPED_TRACE(std::string(helper->classInfo->name) + " in " + std::to_string(slot));
            EXPECT_EQ(Create(helper, slot), nullptr);
            EXPECT_EQ(helper->CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);
            EXPECT_EQ(helper->CountObjects(nullptr), 0);
        }
    EXPECT_EQ(other->manager.locators.Count() + other->manager.doors.Count(), 0);
    // A refused creation must not be announced, or listeners would be handed an object that does
    // not exist.
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(NavEdPlacesTest, NewLocatorsTakeTheCreationOptionAndJoinTheCurrentSet) {
    AIConvexLocator* plain = Locator();
    // Creation flag 0x10 arrives in the new locator as spareByte 1; without it the byte is 0.
    auto* marked = NavEd_As<AIConvexLocator>(Create(AIConvexLocatorHelper::Instance(), 0, 0x10));
    EXPECT_EQ(plain->spareByte, 0);
    EXPECT_EQ(marked->spareByte, 1);
    EXPECT_EQ(plain->sets.GetCount(), 0);

    AIConvexLocatorSetHelper* sets = AIConvexLocatorSetHelper::Instance();
    auto* set = NavEd_As<AIConvexLocatorSet>(Create(sets));
    // While a current set is chosen, each new locator joins it. The plain locator above was made
    // before this and so belongs to no set.
    sets->currentSet = set;
    AIConvexLocator* member = Locator();
    EXPECT_EQ(set->MemberCount(), 1);
    EXPECT_EQ(AILocatorSet::GetLocator(set, 0), member);

    // Deleting the current set clears it; the member forgets the set.
    Delete(sets, NavEd_Handle(set));
    EXPECT_EQ(sets->currentSet, nullptr);
    EXPECT_EQ(member->sets.GetCount(), 0);
    // With the current set cleared, a new locator joins nothing. Had the pointer been kept, this
    // creation would have reached into the deleted set.
    EXPECT_EQ(Locator()->sets.GetCount(), 0);
}

// Three locators form a chain in which a has one link out and one link in, while the link from b
// to c does not touch it and must survive.
TEST_F(NavEdPlacesTest, DeletingALocatorDeletesItsLinksFirstEachAnnounced) {
    AIConvexLocator* a = Locator();
    AIConvexLocator* b = Locator();
    AIConvexLocator* c = Locator();
    AIConvexLocatorLink* out = Link(a, b);
    AIConvexLocatorLink* in = Link(c, a);
    AIConvexLocatorLink* kept = Link(b, c);
    ASSERT_TRUE(out && in && kept);
    recorder.heard.clear();

    Delete(AIConvexLocatorHelper::Instance(), NavEd_Handle(a));
    EdClassInfo* links = AIConvexLocatorLinkHelper::Instance()->classInfo;
    // The locator's own announcement comes first, and the links follow from inside its deletion,
    // the outgoing one before the incoming one. A listener therefore hears of the locator while
    // its links still exist.
    const std::vector<std::pair<void*, EdClassInfo*>> expected = {
        {NavEd_Handle(a), AIConvexLocatorHelper::Instance()->classInfo},
        {NavEd_Handle(out), links},
        {NavEd_Handle(in), links},
    };
    EXPECT_EQ(Events(kFrameworkEventObjectDeleted), expected);
    // Each link deletion gives the outer deletion's mark back.
    std::vector<uint8_t> marks;
    for (const NavEventLog::Heard& e : recorder.heard)
        if (e.id == kFrameworkEventObjectDeleted)
            marks.push_back(e.deleting);
    // The first value is 0 because the locator is announced before the mark is raised, and the
    // links are announced under it, giving 1 and 1. If the first link's deletion cleared the mark
    // instead of restoring it, the third value would be 0.
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 1, 1}));
    EXPECT_EQ(Manager().locatorLinks.Count(), 1);
    EXPECT_EQ(Manager().locatorLinks.Head(), kept);
    EXPECT_EQ(Manager().locators.Count(), 2);
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
}

// A scene's manager going leaves nothing pointing into it: the editor's
// current set is cleared and other scenes' links that end at its locators
// are deleted, each announced.
TEST_F(NavEdPlacesTest, DestroyingASceneLeavesNoPointerIntoIt) {
    other = std::make_unique<NavScene>(1);
    AIConvexLocatorSetHelper* sets = AIConvexLocatorSetHelper::Instance();
    sets->currentSet = NavEd_As<AIConvexLocatorSet>(Create(sets));
    AIConvexLocator* here = Locator();
    AIConvexLocator* there = Locator(1);
    AIConvexLocator* stays = Locator(1);
    // A link is kept by the scene of its root, so this one sits in scene 1 although it ends in
    // scene 0. It is the one that would be left pointing at a freed locator.
    AIConvexLocatorLink* into = Link(there, here);
    AIConvexLocatorLink* kept = Link(there, stays);
    // The link from here to there belongs to the dying scene and goes with it without an
    // announcement, which is why it is missing from the expected events.
    ASSERT_TRUE(into && kept && Link(here, there));
    recorder.heard.clear();

    // From here on Manager() must not be called, because it dereferences the scene pointer that is
    // now null.
    scene.reset();
    EXPECT_EQ(sets->currentSet, nullptr);
    EXPECT_EQ(other->manager.locatorLinks.Count(), 1);
    EXPECT_EQ(other->manager.locatorLinks.Head(), kept);
    const std::vector<std::pair<void*, EdClassInfo*>> announced = {
        {NavEd_Handle(into), AIConvexLocatorLinkHelper::Instance()->classInfo}};
    EXPECT_EQ(Events(kFrameworkEventObjectDeleted), announced);
    // The other scene carries on with what it has left.
    g_levelEditor.currentSceneSlot = 1;
    AIConvexLocatorLinkHelper::Instance()->RenameLinks();
    EXPECT_NE(Locator(1), nullptr);
}

// A link is identified by its root and destination in that order, so a to b and b to a are two
// links. The last argument sets or clears bit 0 of editorFlags, on a link that is found as well as
// on a new one.
TEST_F(NavEdPlacesTest, FindOrCreateLinkKeepsOneLinkPerDirection) {
    AIConvexLocatorLinkHelper* links = AIConvexLocatorLinkHelper::Instance();
    AIConvexLocator* a = Locator();
    AIConvexLocator* b = Locator();
    recorder.heard.clear();

    AIConvexLocatorLink* ab = links->FindOrCreateLink(a, b, 1);
    AIConvexLocatorLink* ba = links->FindOrCreateLink(b, a, 0);
    ASSERT_TRUE(ab && ba);
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab->root, a);
    EXPECT_EQ(ab->destination, b);
    EXPECT_EQ(ab->editorFlags & 1, 1);
    // The numbers are the places of root and destination in the locator list: a is 0 and b is 1,
    // so the reverse link reads Link_1_0.
    EXPECT_STREQ(ab->GetLongName(), "Link_0_1");
    EXPECT_STREQ(ba->GetLongName(), "Link_1_0");
    // One announcement per new link, after it was named.
    const std::vector<std::pair<void*, EdClassInfo*>> created = {
        {NavEd_Handle(ab), links->classInfo}, {NavEd_Handle(ba), links->classInfo}};
    EXPECT_EQ(Events(kFrameworkEventObjectCreated), created);

    recorder.heard.clear();
    // Finding the existing link updates its flag from 1 to 0, but adds nothing to the list and
    // announces nothing.
    EXPECT_EQ(links->FindOrCreateLink(a, b, 0), ab);
    EXPECT_EQ(ab->editorFlags & 1, 0);
    EXPECT_EQ(Manager().locatorLinks.Count(), 2);
    EXPECT_TRUE(recorder.heard.empty());
    // A link cannot be made without a root, so the result is null.
    EXPECT_EQ(links->FindOrCreateLink(nullptr, b, 0), nullptr);
}

// A link with a group is named after the group and the lowest number not yet used in it. A link
// without one is named after its two locators' places in the list.
TEST_F(NavEdPlacesTest, LinkNamesTakeTheFirstFreeGroupNumberOrTheLocatorPlaces) {
    AIConvexLocator* locators[8];
    for (AIConvexLocator*& l : locators)
        l = Locator();
    auto named = [&](AIConvexLocator* root, AIConvexLocator* destination, const char* group,
                     const char* name) {
        AIConvexLocatorLink* link = Link(root, destination);
        link->SetEdgeGroup(group);
        link->SetLongName(name);
        return link;
    };
    // Groups compare without regard to case, so Gate and GATE together hold 00 and 02, leaving 01
    // as the first free number. The new name keeps the spelling of the link's own group, giving
    // gate_01.
    named(locators[0], locators[1], "Gate", "Gate_00");
    named(locators[1], locators[2], "GATE", "Gate_02");
    named(locators[2], locators[3], "Bridge", "Bridge_01");  // another group
    named(locators[3], locators[4], "Gate", "Gate_x");       // no number
    // A negative suffix takes no number. If it were read as 1, then 00, 01 and 02 would all be in
    // use and the expected name would become gate_03.
    named(locators[4], locators[5], "Gate", "Gate_-1");

    struct Row {
        const char* group;
        AIConvexLocator* root;
        AIConvexLocator* destination;
        const char* name;
    };
    // Bridge has 01 in use but not 00, so the gap at the start is filled first. An empty group
    // counts as no group, just like null, and a missing locator is written as NULL in its place.
    const Row rows[] = {
        {"gate", locators[5], locators[6], "gate_01"},
        {"Bridge", locators[5], locators[6], "Bridge_00"},
        {"", locators[3], locators[7], "Link_3_7"},
        {nullptr, locators[3], nullptr, "Link_3_NULL"},
        {nullptr, nullptr, locators[7], "Link_NULL_7"},
        {nullptr, nullptr, nullptr, "Link_NULL_NULL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ObjectCreateArgs args{1, 0};
        // The constructor takes the destination before the root, the reverse of FindOrCreateLink.
        // The link lives on the stack and is gone before the next row.
        AIConvexLocatorLink link(&args, row.destination, row.root, 0.0f, nullptr);
        link.SetEdgeGroup(row.group);
        AIConvexLocatorLink_MakeName(&link);
        EXPECT_STREQ(link.GetLongName(), row.name);
    }

    // A long group name is cut, never overrun.
    ObjectCreateArgs args{1, 0};
    AIConvexLocatorLink link(&args, nullptr, nullptr, 0.0f, nullptr);
    const std::string longGroup(400, 'g');
    link.SetEdgeGroup(longGroup.c_str());
    AIConvexLocatorLink_MakeName(&link);
    // Checks that some name results from the 400-character group, without fixing where it is cut.
    EXPECT_GT(std::strlen(link.GetLongName()), 0u);
}

// One link has a name and the other has had it removed. The first keeps its name, yet both are
// announced in list order, since the event goes out for each link and not just for a changed one.
TEST_F(NavEdPlacesTest, RenameLinksNamesTheUnnamedAndAnnouncesEveryLink) {
    AIConvexLocator* a = Locator();
    AIConvexLocator* b = Locator();
    AIConvexLocatorLink* named = Link(a, b);
    AIConvexLocatorLink* unnamed = Link(b, a);
    named->SetLongName("Kept");
    unnamed->SetLongName(nullptr);
    recorder.heard.clear();

    g_levelEditor.currentSceneSlot = 0;
    AIConvexLocatorLinkHelper::Instance()->RenameLinks();
    EXPECT_STREQ(named->GetLongName(), "Kept");
    EXPECT_STREQ(unnamed->GetLongName(), "Link_1_0");
    EdClassInfo* links = AIConvexLocatorLinkHelper::Instance()->classInfo;
    const std::vector<std::pair<void*, EdClassInfo*>> renamed = {{NavEd_Handle(named), links},
                                                                 {NavEd_Handle(unnamed), links}};
    // RenameLinks announces under 0x8008, apart from the created and deleted events.
    EXPECT_EQ(Events(0x8008), renamed);
}

// Outline and vertices can be deleted from either end. Deleting the outline removes its vertices
// one by one, and removing the last vertex removes the outline, so both routes end in the same
// place.
TEST_F(NavEdPlacesTest, AnOutlineGoesWithItsLastVertex) {
    CustomConvexNodeHelper* outlines = CustomConvexNodeHelper::Instance();
    CustomConvexNodeVertexHelper* vertices = CustomConvexNodeVertexHelper::Instance();
    EdClassInfo* outlineClass = outlines->classInfo;
    EdClassInfo* vertexClass = vertices->classInfo;

    // Vertices need their outline.
    EXPECT_EQ(Create(vertices), nullptr);
    EXPECT_EQ(vertices->CountObjects(nullptr), 0);
    EXPECT_EQ(vertices->NextObject(nullptr, nullptr), nullptr);

    // Three vertices: the deletion announces each vertex (with the outline
    // as parent), then the outline from the last vertex's deletion.
    void* outline = Create(outlines);
    std::vector<void*> made;
    const VuVec corners[] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), GraphPoint(1, 0, 0)};
    for (const VuVec& corner : corners) {
        void* v = Create(vertices, 0, 0, outline);
        ASSERT_NE(v, nullptr);
        NavEd_As<CustomConvexNodeVertex>(v)->SetPosition(corner);
        made.push_back(v);
    }
    EXPECT_EQ(vertices->CountObjects(outline), 3);
    EXPECT_EQ(vertices->NextObject(nullptr, outline), made[0]);
    EXPECT_EQ(vertices->NextObject(made[2], outline), nullptr);
    // For a vertex, the object kind is its outline's handle in integer form.
    EXPECT_EQ(vertices->GetObjectKind(made[1]), reinterpret_cast<intptr_t>(outline));
    recorder.heard.clear();

    Delete(outlines, outline);
    // The outline is announced twice: once as the deletion starts, and again when its last vertex
    // takes it along. A listener must not treat the second announcement as a new object at the
    // same address.
    const std::vector<std::pair<void*, EdClassInfo*>> expected = {
        {outline, outlineClass}, {made[0], vertexClass},  {made[1], vertexClass},
        {made[2], vertexClass},  {outline, outlineClass},
    };
    EXPECT_EQ(Events(kFrameworkEventObjectDeleted), expected);
    for (const NavEventLog::Heard& e : recorder.heard) {
        if (e.classInfo == vertexClass) {
            EXPECT_EQ(e.parent, outline);
        }
    }
    // The outline must leave the list within the last vertex's deletion, and the outer call must
    // not remove it again.
    EXPECT_EQ(Manager().customNodes.Count(), 0);

    // Deleting one vertex of two recomputes the outline; the last takes it along.
    outline = Create(outlines);
    void* first = Create(vertices, 0, 0, outline);
    void* second = Create(vertices, 0, 0, outline);
    Delete(vertices, first);
    EXPECT_EQ(Manager().customNodes.Count(), 1);
    EXPECT_EQ(vertices->CountObjects(outline), 1);
    recorder.heard.clear();
    Delete(vertices, second);
    EXPECT_EQ(Manager().customNodes.Count(), 0);
    // Starting from the vertex, the outline is announced once, after its last vertex, because
    // there is no outer outline deletion this time.
    const std::vector<std::pair<void*, EdClassInfo*>> last = {{second, vertexClass},
                                                              {outline, outlineClass}};
    EXPECT_EQ(Events(kFrameworkEventObjectDeleted), last);

    // An outline without vertices simply goes.
    outline = Create(outlines);
    Delete(outlines, outline);
    EXPECT_EQ(Manager().customNodes.Count(), 0);
}

// A vertex listed by an outline other than its owner leaves that list too
// when deleted, so that deleting the listing outline ends.
TEST_F(NavEdPlacesTest, AVertexLeavesTheParentsListAsWellAsItsOwners) {
    CustomConvexNodeHelper* outlines = CustomConvexNodeHelper::Instance();
    CustomConvexNodeVertexHelper* vertices = CustomConvexNodeVertexHelper::Instance();
    void* listing = Create(outlines);
    void* owning = Create(outlines);
    void* stray = Create(vertices, 0, 0, listing);
    // The owning outline gets a vertex of its own, so the count of 1 at the end shows that
    // removing the stray left it alone.
    ASSERT_NE(Create(vertices, 0, 0, owning), nullptr);
    ASSERT_NE(stray, nullptr);
    // Changes the owner without moving the vertex between lists, so the listing outline still
    // holds a vertex that names another outline.
    NavEd_As<CustomConvexNodeVertex>(stray)->owner = NavEd_As<CustomConvexNode>(owning);
    Delete(outlines, listing);
    ASSERT_EQ(Manager().customNodes.Count(), 1);
    EXPECT_EQ(Manager().customNodes.Head(), NavEd_As<CustomConvexNode>(owning));
    EXPECT_EQ(vertices->CountObjects(owning), 1);
}

// An object's stored scene index can disagree with the list it is in. Deletion must find the real
// list, or a freed object would stay linked in it.
TEST_F(NavEdPlacesTest, DeletionUnlinksEvenWhenTheSceneByteNamesNoManager) {
    other = std::make_unique<NavScene>(1);
    struct Row {
        EdClassInterface* helper;
        CSListHeaderBase* list;
    };
    const Row rows[] = {
        {AIConvexLocatorHelper::Instance(), &Manager().locators},
        {AIConvexAreaHelper::Instance(), &Manager().areas},
        {AIConvexCreatureHelper::Instance(), &Manager().creatures},
        {AIConvexLocatorLinkHelper::Instance(), &Manager().locatorLinks},
        {AIConvexLocatorSetHelper::Instance(), &Manager().locatorSets},
        {AIConvexDoorHelper::Instance(), &Manager().doors},
        {GrouperHelper::Instance(), &Manager().groupers},
        {CustomConvexNodeHelper::Instance(), &Manager().customNodes},
    };
    // Outside the level-editor slots, a slot without manager, a slot whose
    // manager does not hold the object.
    for (int32_t slot : {-1, 7, 1})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.helper->classInfo->name) + " moved to " +
                         std::to_string(slot));
            void* kept = Create(row.helper);
            void* moved = Create(row.helper);
            // Alters just the stored index; the object stays in scene 0's list.
            NavEd_As<Placeable>(moved)->SetSceneIndex(slot);
            Delete(row.helper, moved);
            // One object left means the moved one was unlinked and its neighbour was not. Deleting
            // that neighbour next empties the list for the following slot.
            EXPECT_EQ(row.list->Count(), 1);
            EXPECT_EQ(row.helper->NextObject(nullptr, nullptr), kept);
            Delete(row.helper, kept);
            EXPECT_EQ(row.list->Count(), 0);
        }

    // A moved locator still takes its links along.
    AIConvexLocator* a = Locator();
    AIConvexLocator* b = Locator();
    Link(a, b);
    Link(b, a);
    // Both links end at a, one in each direction, and must go although a no longer names the scene
    // that holds them.
    a->SetSceneIndex(-1);
    Delete(AIConvexLocatorHelper::Instance(), NavEd_Handle(a));
    EXPECT_EQ(Manager().locatorLinks.Count(), 0);
    EXPECT_EQ(Manager().locators.Count(), 1);

    // A link of another scene that ends at a deleted locator goes too.
    AIConvexLocator* there = Locator(1);
    // The root lies in scene 1, so the link is kept there while its destination is in scene 0.
    // Deleting b must therefore look through the links of other scenes too.
    Link(there, b);
    ASSERT_EQ(other->manager.locatorLinks.Count(), 1);
    Delete(AIConvexLocatorHelper::Instance(), NavEd_Handle(b));
    EXPECT_EQ(other->manager.locatorLinks.Count(), 0);
}

TEST_F(NavEdPlacesTest, RefreshCarriesALocatorOnItsMovingOwner) {
    AIConvexLocator* locator = Locator();
    // A position unlike the owner's in each axis, so an unwanted carry would show.
    locator->position = {5.0f, 6.0f, 7.0f};
    AIConvexLocatorHelper* helper = AIConvexLocatorHelper::Instance();
    helper->RefreshObject(NavEd_Handle(locator), 0);
    EXPECT_EQ(locator->position.y, 6.0f);  // not attached: unchanged

    NavEdPlacesOwner owner;
    locator->movingOwner = &owner;
    helper->RefreshObject(NavEd_Handle(locator), 0);
    EXPECT_EQ(locator->position.x, 2.0f);
    // The locator takes the owner's x and z as they are and rides 0.15 above its y: 3 + 0.15 =
    // 3.15. That sum is rounded, so it gets the tolerant comparison, while 2 and 4 are exact.
    EXPECT_FLOAT_EQ(locator->position.y, 3.15f);
    EXPECT_EQ(locator->position.z, 4.0f);
    // The owner is a local and dies before TearDown destroys the scene, so the locator must let go
    // of it first.
    locator->movingOwner = nullptr;

    FrameworkEventData data{};
    // Both interfaces answer 1 even for an event whose data is zeroed.
    EXPECT_EQ(helper->OnEvent(kFrameworkEventObjectCreated, &data), 1);
    EXPECT_EQ(CustomConvexNodeHelper::Instance()->OnEvent(0x8003, &data), 1);
}

// The list of scene 0 ends after one locator, so the step from first to second has to cross into
// scene 1 instead of ending the walk. The count adds up both scenes, 1 + 2 = 3.
TEST_F(NavEdPlacesTest, WalksGoOnFromSceneToScene) {
    other = std::make_unique<NavScene>(1);
    AIConvexLocatorHelper* helper = AIConvexLocatorHelper::Instance();
    void* first = Create(helper, 0);
    void* second = Create(helper, 1);
    void* third = Create(helper, 1);
    EXPECT_EQ(other->manager.locators.Count(), 2);
    EXPECT_EQ(helper->CountObjects(nullptr), 3);
    EXPECT_EQ(helper->NextObject(nullptr, nullptr), first);
    EXPECT_EQ(helper->NextObject(first, nullptr), second);
    EXPECT_EQ(helper->NextObject(second, nullptr), third);
    EXPECT_EQ(helper->NextObject(third, nullptr), nullptr);
}
