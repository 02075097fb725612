/*
 * Checks the rag doll records (a state, its body tuners and its target poses) from bare
 * construction, through the class editor's helpers, to an object file and back. A state is listed
 * in an anim entry, whose owner is an anim set, or is embedded in a character definition, and
 * deletion runs down the same chain. Tests that use the helpers register the classes first, then
 * make records with CreateObject, passing the parent as the fourth argument. Destruction is
 * observed through one global counter, which SetUp clears and the tests clear again between
 * checks.
 */
#include "dovidaz/charsys/RagDoll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/RagDollClasses.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// One total for tuners and poses together, so an expected number is the sum of both: a state with
// one of each adds 2 when its parts go.
int g_ragDollTestDeleted = 0;

// Parts that count their destruction.
struct RagDollTest_Tuner : EntityTuner {
    using EntityTuner::EntityTuner;
    // The base destructor is virtual, so a delete through a plain EntityTuner pointer still
    // reaches this count.
    ~RagDollTest_Tuner() override { ++g_ragDollTestDeleted; }
};
struct RagDollTest_Pose : TargetPose {
    using TargetPose::TargetPose;
    ~RagDollTest_Pose() override { ++g_ragDollTestDeleted; }
};

// The class editor's registry, the framework pool (registry pool and list
// nodes) and a character-system pool big enough for an object file's two
// 512 KiB blocks.
class RagDollTest : public CharSysPoolsTest<SerialiseTest> {
protected:
    RagDollTest() : CharSysPoolsTest("rag doll tests") {}

    void SetUp() override {
        SerialiseTest::SetUp();
        CMListBase::SetDefaultNodePool(&pool);  // the framework's listener list
        // 0x180000 is 1.5 MiB: the two blocks take 1 MiB and about 512 KiB remains for the
        // records. The macro matters because an ASSERT inside the helper returns only from the
        // helper; without it SetUp would carry on after a failed carve.
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
        g_ragDollTestDeleted = 0;
    }
    void TearDown() override {
        // Runs before the base's TearDown, the reverse of SetUp, because deleting the records a
        // test left listed still needs the classes and their memory.
        ResetCharSys();
        SerialiseTest::TearDown();
    }

    // Keeps the order of the class's property list, so a comparison with the result checks the
    // order of registration as well as the names.
    static std::vector<std::string> PropertyNames(const EdClassInfo* c) {
        std::vector<std::string> names;
        for (const EdRef* r = c->properties.Head(); r; r = r->Next())
            names.emplace_back(r->name);
        return names;
    }
    // A set with one entry, made through the classes.
    static CharAnimEntry* MakeEntry() {
        // The set becomes the entry's parent. Callers get only the entry and reach the set through
        // entry->owner, for example to delete both.
        void* set = CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr);
        return static_cast<CharAnimEntry*>(
            CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 32, set, nullptr));
    }
};

// The whole name has to match: "RAGDOLL1" gives 0 although it begins with a known name. Unknown,
// empty and null names share the id of "NONE", so a caller cannot tell them apart by the result.
TEST(RagDollStateNames, IdsComeFromNamesWithoutRegardToCase) {
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"NONE", 0},        {"RAGDOLL", 1},     {"ragdoll", 1},
        {"DriveToAnim", 2}, {"DRIVETOPOSE", 3}, {"freeze", 4},
        {"RAGDOLL1", 0},    {"RAG DOLL", 0},    {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RagDollState_IdFromName(c.name), c.id) << (c.name ? c.name : "(null)");
}

// Several defaults are not zero (bestTargetPoseId 255, startAtAnim 1, switchTime 1), so clearing a
// record's memory does not give a default record.
TEST_F(RagDollTest, NewRecordsHoldTheirDefaults) {
    const RagDollState state;
    EXPECT_EQ(state.owner, nullptr);
    EXPECT_EQ(state.bodies.Count(), 0);
    EXPECT_EQ(state.targetPoses.Count(), 0);
    EXPECT_EQ(state.stateId, 0);
    EXPECT_EQ(state.bestTargetPoseId, 255);
    EXPECT_EQ(state.blendRate, 0.0f);
    EXPECT_EQ(state.blendStart, 0.0f);
    EXPECT_EQ(state.blendEnd, 0.0f);
    EXPECT_EQ(state.impulse, 0.0f);
    EXPECT_EQ(state.impulseBoneName, nullptr);
    EXPECT_EQ(state.startAtAnim, 1);
    EXPECT_EQ(state.switchStateId, 0);
    EXPECT_EQ(state.switchTime, 1.0f);

    const char bodyName[] = "Pelvis";
    // With a null owner the tuner belongs to no state, so the test has to delete it itself.
    auto* tuner = new EntityTuner(nullptr, bodyName);
    ASSERT_NE(tuner, nullptr);
    EXPECT_STREQ(tuner->rigidBodyName, "Pelvis");
    EXPECT_NE(tuner->rigidBodyName, bodyName);  // a copy of its own
    EXPECT_EQ(tuner->velocityGain, 1.0f);
    EXPECT_EQ(tuner->kinematic, 0);
    delete tuner;

    auto* pose = new TargetPose(nullptr);
    ASSERT_NE(pose, nullptr);
    // The literal is the largest finite float, so the exact comparison holds.
    EXPECT_EQ(pose->targetTime, 3.4028235e38f);
    EXPECT_EQ(pose->targetAction, nullptr);
    EXPECT_EQ(pose->targetSubAction, nullptr);
    delete pose;

    // A definition embeds one with no owner.
    CharDef def;
    EXPECT_EQ(def.defaultRagDoll.owner, nullptr);
    EXPECT_EQ(def.defaultRagDoll.bestTargetPoseId, 255);
}

TEST_F(RagDollTest, ACopySharesThePartsAndNeverDeletesThem) {
    {
        // The source lives in an inner block so that its destructor has run by the time the last
        // count is checked.
        RagDollState source;
        source.stateId = kRagDollStateDriveToPose;
        // The values differ from the defaults (2 against 255, startAtAnim 0 against 1, switchTime
        // 4 against 1), so a field the assignment left out would show.
        source.bestTargetPoseId = 2;
        source.blendRate = 0.5f;
        source.blendStart = 0.25f;
        source.blendEnd = 0.75f;
        source.impulse = 12.0f;
        // The record owns this string and releases it, so it must be given a duplicate and not the
        // literal.
        source.impulseBoneName = CharSysStrDup("Spine");
        source.startAtAnim = 0;
        source.switchStateId = kRagDollStateFreeze;
        source.switchTime = 4.0f;
        auto* pelvis = new RagDollTest_Tuner(&source, "Pelvis");
        auto* head = new RagDollTest_Tuner(&source, "Head");
        // A tuner's constructor does not list it; the caller adds it to bodies. The order of
        // adding is the order that ElementAt gives below.
        ASSERT_TRUE(source.bodies.AddTail(pelvis) && source.bodies.AddTail(head));
        // Unlike a tuner, a pose adds itself to its owner's targetPoses in its constructor, which
        // the count of 1 confirms. Adding it by hand as well would list it twice.
        auto* pose = new RagDollTest_Pose(&source);
        ASSERT_EQ(source.targetPoses.Count(), 1);
        source.bodies.Pack();  // a packed source copies the same

        // The second round copies again after the first copy has been destroyed, which shows that
        // neither the assignment nor that destruction harmed the source.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            RagDollState copy;
            copy.impulseBoneName = CharSysStrDup("Old");      // replaced
            auto* own = new RagDollTest_Tuner(&copy, "Own");  // the copy owned it before
            ASSERT_TRUE(copy.bodies.AddTail(own));
            // The assignment first has to let go of what the copy held: the part it owned is
            // deleted, which gives the count of 1, and "Old" is replaced. Only then may it list
            // the source's parts.
            copy = source;
            EXPECT_EQ(g_ragDollTestDeleted, 1);  // only its own part went
            g_ragDollTestDeleted = 0;
            // The reference makes the next line a self-assignment. If that released the string or
            // the lists before reading them, the checks below would find "Spine" or the two bodies
            // gone.
            const RagDollState& same = copy;
            copy = same;  // nothing changes
            EXPECT_EQ(copy.owner, nullptr);
            ASSERT_EQ(copy.bodies.Count(), 2);
            EXPECT_EQ(copy.bodies.ElementAt(0), pelvis);
            EXPECT_EQ(copy.bodies.ElementAt(1), head);
            ASSERT_EQ(copy.targetPoses.Count(), 1);
            EXPECT_EQ(copy.targetPoses.ElementAt(0), pose);
            EXPECT_EQ(copy.stateId, kRagDollStateDriveToPose);
            EXPECT_EQ(copy.bestTargetPoseId, 2);
            EXPECT_EQ(copy.blendRate, 0.5f);
            EXPECT_EQ(copy.blendStart, 0.25f);
            EXPECT_EQ(copy.blendEnd, 0.75f);
            EXPECT_EQ(copy.impulse, 12.0f);
            EXPECT_STREQ(copy.impulseBoneName, "Spine");
            // Parts are shared by pointer but the string is duplicated, so each record can release
            // its own.
            EXPECT_NE(copy.impulseBoneName, source.impulseBoneName);
            EXPECT_EQ(copy.startAtAnim, 0);
            EXPECT_EQ(copy.switchStateId, kRagDollStateFreeze);
            EXPECT_EQ(copy.switchTime, 4.0f);
            // This flag tells the two kinds of state apart: at 0 the destructor leaves the listed
            // parts alone, so the source must outlive any use of them through the copy.
            EXPECT_EQ(copy.ownsParts, 0);
        }
        EXPECT_EQ(g_ragDollTestDeleted, 0);
        EXPECT_STREQ(source.impulseBoneName, "Spine");
        ASSERT_EQ(source.bodies.Count(), 2);
        EXPECT_STREQ(source.bodies.ElementAt(0)->rigidBodyName, "Pelvis");
        EXPECT_STREQ(source.bodies.ElementAt(1)->rigidBodyName, "Head");
        EXPECT_EQ(source.targetPoses.ElementAt(0), pose);
    }
    // Three is pelvis, head and pose, each deleted once although two copies had listed them too.
    EXPECT_EQ(g_ragDollTestDeleted, 3);  // the authored source deleted its parts
}

TEST_F(RagDollTest, ClassesRegisterUnderTheEntryWithTheirProperties) {
    CharSys_RegisterClasses(&g_edClassRegistry);
    const int32_t count = g_edClassRegistry.classCount;
    // The classes are already registered at this point, so this second call has to return the
    // existing record and add none.
    EdClassInfo* state = RagDollStateHelper::Register(&g_edClassRegistry);
    EXPECT_EQ(g_edClassRegistry.classCount, count);  // once
    EdClassInfo* entry = g_edClassRegistry.FindClass("Character Anim Entry");
    EdClassInfo* tuner = g_edClassRegistry.FindClass("Body Tuning Parameters");
    EdClassInfo* pose = g_edClassRegistry.FindClass("Target Pose Parameters");
    ASSERT_TRUE(state && entry && tuner && pose);
    EXPECT_EQ(state, g_edClassRegistry.FindClass("Rag Doll State"));

    // The flags are a mask of bits that must be set; others may be set too. 0x40020020 is the
    // 0x20020 of the other two classes plus 0x40000000.
    const struct {
        EdClassInfo* info;
        EdClassInterface* helper;
        uint32_t flags;
        std::vector<std::string> properties;
    } classes[] = {
        {state,
         RagDollStateHelper::Instance(),
         0x40020020u,
         {"State Id", "Best Target Pose Id", "Blend Rate", "Blend Start", "Blend End",
          "Start At Anim", "Impulse", "Impulse Bone Name", "Switch State Id", "Switch Time"}},
        {tuner,
         EntityTunerHelper::Instance(),
         0x20020u,
         {"Rigid Body Name", "Velocity Gain", "Kinematic"}},
        {pose,
         TargetPoseHelper::Instance(),
         0x20020u,
         {"Target Action", "Target Sub Action", "Target Time"}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.info->name);
        EXPECT_EQ(c.info->classInterface, c.helper);
        EXPECT_EQ(c.info->flags & c.flags, c.flags);
        EXPECT_STREQ(c.info->categoryPath, "Animation Editor");
        EXPECT_EQ(PropertyNames(c.info), c.properties);
    }
    // The state class hangs under the entry class as a component, while the tuner and pose classes
    // name the state class as their owner. The helpers' parent arguments follow the same nesting.
    ASSERT_NE(entry->FindComponentByName("Rag Doll"), nullptr);
    EXPECT_EQ(entry->FindComponentByName("Rag Doll")->componentClass, state);
    EXPECT_EQ(tuner->ownerClass, state);
    EXPECT_STREQ(tuner->nameInOwner, "Bodies");
    EXPECT_EQ(pose->ownerClass, state);
    EXPECT_STREQ(pose->nameInOwner, "Target Poses");
}

TEST_F(RagDollTest, TheClassesCountWalkCreateAndDeleteUnderTheirParents) {
    CharSys_RegisterClasses(&g_edClassRegistry);
    RagDollStateHelper& states = *RagDollStateHelper::Instance();
    EntityTunerHelper& tuners = *EntityTunerHelper::Instance();
    TargetPoseHelper& poses = *TargetPoseHelper::Instance();
    CharAnimEntry* entry = MakeEntry();
    ASSERT_NE(entry, nullptr);

    // Nothing without a parent.
    EXPECT_EQ(states.CreateObject(nullptr, 4, 32, nullptr, nullptr), nullptr);
    EXPECT_EQ(tuners.CreateObject(nullptr, 4, 32, nullptr, nullptr), nullptr);
    EXPECT_EQ(poses.CreateObject(nullptr, 4, 32, nullptr, nullptr), nullptr);
    // The casts give the three helpers one common type, which the braced list needs.
    for (EdClassInterface* helper :
         {static_cast<EdClassInterface*>(&states), static_cast<EdClassInterface*>(&tuners),
          static_cast<EdClassInterface*>(&poses)}) {
        EXPECT_EQ(helper->CountObjects(nullptr), 0);
        EXPECT_EQ(helper->NextObject(nullptr, nullptr), nullptr);
    }

    auto* first = static_cast<RagDollState*>(states.CreateObject(nullptr, 4, 32, entry, nullptr));
    auto* second = static_cast<RagDollState*>(states.CreateObject(nullptr, 4, 32, entry, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->owner, entry);
    EXPECT_EQ(states.CountObjects(entry), 2);
    entry->ragDollStates.Pack();  // as binding leaves it
    // A null object starts the walk and null ends it; the order is that of creation.
    EXPECT_EQ(states.NextObject(nullptr, entry), first);
    EXPECT_EQ(states.NextObject(first, entry), second);
    EXPECT_EQ(states.NextObject(second, entry), nullptr);
    // A state on the stack that no entry lists. A walk from it must stop, and deleting it must be
    // refused, since it was not allocated with new.
    RagDollState stranger;
    EXPECT_EQ(states.NextObject(&stranger, entry), nullptr);
    // Despite the name, the result is the owner's address as an integer.
    EXPECT_EQ(states.GetObjectKind(second), reinterpret_cast<intptr_t>(entry));

    // The tuner helper reads its first argument as EntityTunerParams; with null the tuner is still
    // made, but its name stays null.
    EntityTunerParams params{"Pelvis"};
    auto* pelvis = static_cast<EntityTuner*>(tuners.CreateObject(&params, 4, 32, first, nullptr));
    auto* unnamed = static_cast<EntityTuner*>(tuners.CreateObject(nullptr, 4, 32, first, nullptr));
    auto* pose = static_cast<TargetPose*>(poses.CreateObject(nullptr, 4, 32, first, nullptr));
    ASSERT_TRUE(pelvis && unnamed && pose);
    EXPECT_STREQ(pelvis->rigidBodyName, "Pelvis");
    EXPECT_EQ(unnamed->rigidBodyName, nullptr);
    // CreateObject lists the tuner in its parent, so no AddTail is needed here as it is after a
    // bare new.
    EXPECT_EQ(tuners.CountObjects(first), 2);
    EXPECT_EQ(tuners.NextObject(nullptr, first), pelvis);
    EXPECT_EQ(tuners.NextObject(pelvis, first), unnamed);
    EXPECT_EQ(tuners.NextObject(unnamed, first), nullptr);
    EXPECT_EQ(tuners.GetObjectKind(pelvis), reinterpret_cast<intptr_t>(first));
    EXPECT_EQ(poses.CountObjects(first), 1);
    EXPECT_EQ(poses.NextObject(nullptr, first), pose);
    EXPECT_EQ(poses.GetObjectKind(pose), reinterpret_cast<intptr_t>(first));
    EXPECT_EQ(poses.CountObjects(second), 0);

    // Deleting: found through the parent given or the owner; a stranger is
    // not deleted.
    EXPECT_EQ(tuners.DeleteObject(unnamed, 0, second, nullptr), 0);
    EXPECT_EQ(tuners.DeleteObject(unnamed, 0, nullptr, nullptr), 1);
    EXPECT_EQ(tuners.CountObjects(first), 1);
    EXPECT_EQ(poses.DeleteObject(pose, 0, first, nullptr), 1);
    EXPECT_EQ(poses.CountObjects(first), 0);
    EXPECT_EQ(states.DeleteObject(&stranger, 0, entry, nullptr), 0);
    // Pelvis is still listed in first and goes with it, so neither pointer may be used after this.
    EXPECT_EQ(states.DeleteObject(first, 0, entry, nullptr), 1);  // with its tuner
    EXPECT_EQ(states.CountObjects(entry), 1);
    EXPECT_EQ(states.NextObject(nullptr, entry), second);
}

TEST_F(RagDollTest, DestroyingAnEntryOrDefinitionDeletesItsStatesParts) {
    CharSys_RegisterClasses(&g_edClassRegistry);
    // An ASSERT in here leaves only the lambda, not the test.
    const auto makeAndDestroy = [this] {
        CharAnimEntry* entry = MakeEntry();
        ASSERT_NE(entry, nullptr);
        for (int i = 0; i < 2; ++i) {
            auto* state = static_cast<RagDollState*>(
                RagDollStateHelper::Instance()->CreateObject(nullptr, 4, 32, entry, nullptr));
            ASSERT_NE(state, nullptr);
            state->impulseBoneName = CharSysStrDup("Spine");
            state->bodies.AddTail(new RagDollTest_Tuner(state, "Pelvis"));
            // The pointer can be dropped because the constructor has already listed the pose in
            // the state.
            new RagDollTest_Pose(state);
        }
        entry->ragDollStates.Pack();
        // Read before the delete, because the entry goes with its set.
        void* set = entry->owner;
        EXPECT_EQ(CharAnimSetHelper::Instance()->DeleteObject(set, 0, nullptr, nullptr), 1);
        // Two states with a tuner and a pose each make 4.
        EXPECT_EQ(g_ragDollTestDeleted, 4);
        g_ragDollTestDeleted = 0;

        auto* def = static_cast<CharDef*>(
            CharDefHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
        ASSERT_NE(def, nullptr);
        def->defaultRagDoll.bodies.AddTail(new RagDollTest_Tuner(&def->defaultRagDoll, "Head"));
        new RagDollTest_Pose(&def->defaultRagDoll);
        EXPECT_EQ(CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr), 1);
        EXPECT_EQ(g_ragDollTestDeleted, 2);
        g_ragDollTestDeleted = 0;
    };
    makeAndDestroy();
    // The first round may raise the top of the pool, so the mark is taken after it. If blocks were
    // not given back, the second round would have to take new ones and the top would move.
    const uintptr_t top = Top();
    makeAndDestroy();
    EXPECT_EQ(Top(), top);  // the second round took only blocks the first gave back
}

TEST_F(RagDollTest, AnEditedRagDollRecordAsksForARefresh) {
    GameFramework game;
    CharSys_RegisterClasses(&g_edClassRegistry);
    for (IFrameworkEventListener* helper :
         {static_cast<IFrameworkEventListener*>(RagDollStateHelper::Instance()),
          static_cast<IFrameworkEventListener*>(EntityTunerHelper::Instance()),
          static_cast<IFrameworkEventListener*>(TargetPoseHelper::Instance())})
        EXPECT_TRUE(game.listeners.Contains(helper));

    // A refresh needs both the property event and one of the three rag doll classes. The fourth
    // row has the right event with another class, the fifth the right class with another event.
    const struct {
        const char* className;
        int32_t eventId;
        bool refresh;
    } cases[] = {
        {"Body Tuning Parameters", kFrameworkEventPropertyEdited, true},
        {"Rag Doll State", kFrameworkEventPropertyEdited, true},
        {"Target Pose Parameters", kFrameworkEventPropertyEdited, true},
        {"Character Anim Entry", kFrameworkEventPropertyEdited, false},
        {"Body Tuning Parameters", kFrameworkEventObjectChanged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // Only a change of the number is checked, not by how much it grows.
        const uint32_t generation = RagDoll_Generation();
        PropertyEditedEvent record{};
        record.channelMask = 0xFFFFFFFFu;
        record.classInfo = g_edClassRegistry.FindClass(c.className);
        ASSERT_NE(record.classInfo, nullptr);
        // The broadcast returns 1 for the rows without a refresh too, so its result does not say
        // whether a helper reacted.
        EXPECT_EQ(FrameworkBroadcastEvent(&game.listeners, c.eventId, &record), 1);
        EXPECT_EQ(RagDoll_Generation() != generation, c.refresh);
    }
    // A record without a class record changes nothing either.
    const uint32_t generation = RagDoll_Generation();
    PropertyEditedEvent empty{};
    empty.channelMask = 0xFFFFFFFFu;
    EXPECT_EQ(FrameworkBroadcastEvent(&game.listeners, kFrameworkEventPropertyEdited, &empty), 1);
    EXPECT_EQ(RagDoll_Generation(), generation);

    // The class interfaces leave the list when they go.
    RagDollClassesResetForTests();
    EXPECT_EQ(game.listeners.GetCount(), 0);
}

TEST_F(RagDollTest, AStateWithATunerAndAPoseReadsBackFromAnObjectFile) {
    CharSys_RegisterClasses(&g_edClassRegistry);
    CharAnimEntry* entry = MakeEntry();
    ASSERT_NE(entry, nullptr);
    auto* state = static_cast<RagDollState*>(
        RagDollStateHelper::Instance()->CreateObject(nullptr, 4, 32, entry, nullptr));
    ASSERT_NE(state, nullptr);
    state->stateId = RagDollState_IdFromName("DRIVETOPOSE");
    // Zero here and in startAtAnim differs from the defaults 255 and 1, so a value lost on the way
    // to the file or back would read as the default.
    state->bestTargetPoseId = 0;
    // This and the other fractions used here are exact in binary, so they can be compared for
    // equality after the round trip.
    state->blendRate = 2.5f;
    state->startAtAnim = 0;
    state->impulse = -3.0f;
    state->impulseBoneName = CharSysStrDup("Spine2");
    state->switchStateId = kRagDollStateRagDoll;
    state->switchTime = 0.5f;
    EntityTunerParams params{"Pelvis"};
    auto* tuner = static_cast<EntityTuner*>(
        EntityTunerHelper::Instance()->CreateObject(&params, 4, 32, state, nullptr));
    auto* pose = static_cast<TargetPose*>(
        TargetPoseHelper::Instance()->CreateObject(nullptr, 4, 32, state, nullptr));
    ASSERT_TRUE(tuner && pose);
    tuner->velocityGain = 0.25f;
    tuner->kinematic = 1;
    pose->targetAction = CharSysStrDup("Fall");
    pose->targetSubAction = CharSysStrDup("fall_back");
    pose->targetTime = 1.5f;
    const std::string file = CharSysWriteObjectFile();
    // The originals go before the load, so the single set found afterwards can come only from the
    // file.
    g_charAnimSetList.DeleteAll();

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(g_charAnimSetList.GetCount(), 1);
    CharAnimSet* set = g_charAnimSetList.Head()->value;
    CharAnimEntry* read = set->entries.Head();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->ragDollStates.Count(), 1);
    RagDollState* s = read->ragDollStates.ElementAt(0);
    // The owner must be the newly read entry; the addresses from before the write mean nothing
    // now. The tuner and the pose are checked the same way against the new state.
    EXPECT_EQ(s->owner, read);
    EXPECT_EQ(s->stateId, kRagDollStateDriveToPose);
    EXPECT_EQ(s->bestTargetPoseId, 0);
    EXPECT_EQ(s->blendRate, 2.5f);
    EXPECT_EQ(s->startAtAnim, 0);
    EXPECT_EQ(s->impulse, -3.0f);
    EXPECT_STREQ(s->impulseBoneName, "Spine2");
    EXPECT_EQ(s->switchStateId, kRagDollStateRagDoll);
    EXPECT_EQ(s->switchTime, 0.5f);
    ASSERT_EQ(s->bodies.Count(), 1);
    const EntityTuner* t = s->bodies.ElementAt(0);
    EXPECT_EQ(t->owner, s);
    EXPECT_STREQ(t->rigidBodyName, "Pelvis");
    EXPECT_EQ(t->velocityGain, 0.25f);
    EXPECT_EQ(t->kinematic, 1);
    ASSERT_EQ(s->targetPoses.Count(), 1);
    const TargetPose* p = s->targetPoses.ElementAt(0);
    EXPECT_EQ(p->owner, s);
    EXPECT_STREQ(p->targetAction, "Fall");
    EXPECT_STREQ(p->targetSubAction, "fall_back");
    EXPECT_EQ(p->targetTime, 1.5f);
    // Empties the list so that the damaged loads below start with nothing left from this one.
    g_charAnimSetList.DeleteAll();

    // Cut or damaged, the file gives no crash and leaves nothing it cannot
    // delete.
    for (size_t cut = 1; cut < file.size(); cut += 5) {
        CharSys_LoadObjectFile(file.data(), int32_t(cut), nullptr, nullptr);
        g_charAnimSetList.DeleteAll();
    }
    std::string flipped = file;
    for (size_t i = 0; i < flipped.size(); i += 7) {
        // The damage adds up: by the third pass bytes 0, 7 and 14 are all changed. XOR with a
        // value that is not zero changes each byte it touches, and each is touched once, so none
        // returns to its old value.
        flipped[i] = char(flipped[i] ^ 0x5A);
        CharSys_LoadObjectFile(flipped.data(), int32_t(flipped.size()), nullptr, nullptr);
        g_charAnimSetList.DeleteAll();
    }
}

}  // namespace
