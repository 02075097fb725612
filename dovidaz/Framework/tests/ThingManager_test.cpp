/*
 * Exercises the thing managers and the meta-manager that walks them: set-up, update and render
 * phases, event delivery, moves between lists and destruction. Recording things write entries such
 * as "sys:u0" to a shared log, a name with u, r or e for update, render or event and its number,
 * so one comparison checks who was called and in what order. The fixture takes the System and
 * Global managers from the meta-manager, adds a level manager and empties the first two. Things on
 * a test's stack are only linked into a manager, which must unhook them and not delete them.
 */
#include "dovidaz/Framework/ThingManager.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <memory>
#include <thread>

namespace {

using namespace framework_test;

using Names = std::vector<std::string>;

Names ThingNames(const ThingManager* manager) {
    Names names;
    for (BaseThing* t = manager->things.Head(); t; t = t->Next())
        names.push_back(t->GetName());
    return names;
}

// The default id of -1 names no particular manager, so none is filtered out; a test passes a
// number to narrow the walk.
ThingUpdateData UpdateData(int32_t managerId = -1) {
    ThingUpdateData d{};
    d.channelMask = 0xFFFFFFFFu;
    d.managerId = managerId;
    d.two = 2;
    return d;
}

class Things : public FrameworkTest {
protected:
    // Init has to come before the two pointers are read, since it makes the System and Global
    // managers. Those are borrowed: only the level manager is destroyed in TearDown.
    void SetUp() override {
        FrameworkTest::SetUp();
        Meta().Init();
        system = Meta().systemManager;
        global = Meta().globalManager;
        level = new ThingManager("Level", kThingManagerLevel);
        level->filterId = 2;
        Meta().AddManager(level);
        // Only the recording things take part.
        system->ClearThings();
        global->ClearThings();
    }
    void TearDown() override {
        // DestroyManager clears the pointer it is given, so a test that already destroyed the
        // level manager leaves null here and the call does nothing.
        Meta().DestroyManager(&level);
        FrameworkTest::TearDown();
    }

    ThingManager* system = nullptr;
    ThingManager* global = nullptr;
    ThingManager* level = nullptr;
};

TEST_F(Things, ManagersAreSetUpWithTheirThingsInOrder) {
    framework->CreateSoundInterface();
    (new GameGUIThing)->Init(&framework->pool);
    // Neither pointer is kept: the test reaches and deletes both objects through g_gameGUIThing
    // and g_loadSaveThing. They exist before the set-up of the System manager, which lists them.
    new LoadSaveThing;
    ThingManager* sys = framework->CreateSystemThingManager();
    ThingManager* glob = framework->CreateGlobalThingManager();
    Meta().SetupSystemManager(sys);
    Meta().SetupGlobalManager(glob);

    EXPECT_EQ(ThingNames(sys), (Names{"FrameworkImpose", "LevelEditor", "GameGUI", "SoundInterface",
                                      "LoadSaveThing"}));
    EXPECT_EQ(ThingNames(glob), (Names{"FrameworkThing", "OverlaySystem", "GlobalThing",
                                       "PholmManager", "CutSceneThing", "SoundObjectManager",
                                       "SceneObjectManager", "SceneNodeManager", "RTLManager"}));
    EXPECT_STREQ(sys->name.CStr(), "System");
    EXPECT_EQ(sys->id, 0);
    EXPECT_STREQ(glob->name.CStr(), "Global");
    EXPECT_EQ(glob->id, 1);
    ASSERT_NE(glob->pholmManager, nullptr);
    EXPECT_EQ(glob->pholmManager->mode, PholmManager::kGlobalMode);
    EXPECT_EQ(glob->rtlManager->owningManager, glob);
    EXPECT_EQ(g_frameworkThing.owner, glob);

    // The masks the things are made with.
    EXPECT_EQ(g_frameworkThing.updateMask, 0x1u);
    EXPECT_EQ(g_frameworkThing.renderMask, 0x80u);
    EXPECT_EQ(framework->frameState.overlay.updateMask, 0x2u);
    EXPECT_EQ(framework->impose.renderMask, 0x0u);
    EXPECT_EQ(g_gameGUIThing->renderMask, 0x81u);
    EXPECT_EQ(g_levelEditor.updateMask, 0x3u);
    // Bit n stands for phase n: 0x43 is phases 0, 1 and 6, and 0x601 below is phases 0, 9 and 10.
    EXPECT_EQ(g_levelEditor.renderMask, 0x43u);
    EXPECT_EQ(glob->pholmManager->renderMask, 0x41u);
    EXPECT_EQ(g_globalEffects.renderMask, 0x601u);
    EXPECT_EQ(framework->soundInterface->eventMask, 0x4200u);
    EXPECT_TRUE(framework->listeners.Contains(
        static_cast<IFrameworkEventListener*>(framework->soundInterface)));

    // The System and Global managers from Init: Global active, the meta-manager
    // a framework listener.
    EXPECT_TRUE(Meta().IsActive(global));
    EXPECT_FALSE(Meta().IsActive(system));
    EXPECT_TRUE(framework->listeners.Contains(&Meta()));
    EXPECT_EQ(GetThingMetaManager(), &Meta());

    ThingManager* lsc = new ThingManager("hub_LSC_TM", 2);
    Meta().SetupPhysicsManager(lsc);
    EXPECT_EQ(ThingNames(lsc), (Names{"PholmManager", "SoundObjectManager", "SceneObjectManager",
                                      "SceneNodeManager", "RTLManager"}));
    ThingManager* lvl = new ThingManager("hub", 2);
    Meta().SetupLevelManager(lvl);
    EXPECT_EQ(lvl->pholmManager->mode, PholmManager::kLevelMode);

    for (ThingManager* m : {sys, glob, lsc, lvl}) {
        // Clearing a manager only unhooks its things, so the managers a set-up made are gathered
        // and deleted separately. A null slot is harmless, as delete ignores it.
        BaseThing* made[] = {m->aiManager,          m->pholmManager,     m->soundObjectManager,
                             m->sceneObjectManager, m->sceneNodeManager, m->rtlManager};
        m->ClearThings();
        for (BaseThing* t : made)
            delete t;
        delete m;
    }
    delete g_gameGUIThing;
    delete g_loadSaveThing;
}

TEST_F(Things, PhasesRunInOrderOverSystemThenActiveManagers) {
    // The phases are the outer loop: twice has bits 0 and 1, and runs again only after phase 0 has
    // reached the level manager. In each phase the System things come first, then the active
    // managers in list order.
    RecThing twice("twice", 0x3), sys("sys", 0x5), last("last", 0x4), lvl("lvl", 0x1),
        none("none", 0x0);
    global->AddThing(&twice);
    global->AddThing(&last);
    global->AddThing(&none);
    system->AddThing(&sys);
    level->AddThing(&lvl);

    ThingUpdateData d = UpdateData();
    Meta().Update(&d);
    EXPECT_EQ(Log(), (Names{"sys:u0", "twice:u0", "lvl:u0", "twice:u1", "sys:u2", "last:u2"}));
    EXPECT_EQ(g_currentThingManager, nullptr);
}

TEST_F(Things, UpdateDataSelectsManagersAndThePauseWordIsFresh) {
    RecThing g("g"), l("l"), sys("sys");
    // The System thing changes the pause word in the middle of the walk. The level thing then sees
    // 7 and not the 3 in the caller's data, so the word is read again from the framework.
    sys.onUpdate = [](RecThing*) { g_gameFramework->frameState.pause = 7; };
    system->AddThing(&sys);
    global->AddThing(&g);
    level->AddThing(&l);

    // The data asks for id 2: filter 1 keeps the Global manager out, while -1 further down lets it
    // in. The System thing runs both times.
    global->filterId = 1;
    ThingUpdateData d = UpdateData(2);
    d.pause = 3;
    Meta().Update(&d);
    EXPECT_EQ(Log(), (Names{"sys:u0", "l:u0"}));
    EXPECT_EQ(l.lastPause, 7);

    Log().clear();
    global->filterId = -1;
    Meta().Update(&d);
    EXPECT_EQ(Log(), (Names{"sys:u0", "g:u0", "l:u0"}));
}

TEST_F(Things, AnImposedPopupLeavesOnlyTheSystemThingsAndPausesTheGameOnce) {
    RecThing sys("sys", 0x3F), g("g", 0x3F), l("l");
    system->AddThing(&sys);
    global->AddThing(&g);
    level->AddThing(&l);
    Game().world = true;
    ImposedState popup;

    framework->impose.current = &popup;
    // Three frames under the popup must pause the game once, so the pause is tied to the popup's
    // arrival and not to each update.
    for (int frame = 0; frame < 3; ++frame) {
        Log().clear();
        ++QoFrameCount;
        ThingUpdateData d = UpdateData();
        Meta().Update(&d);
        EXPECT_EQ(Log(), (Names{"sys:u0", "sys:u1", "sys:u2", "sys:u3", "sys:u4", "sys:u5"}));
        EXPECT_EQ(QoTimePaused, 1);
        // The effects refresh once per frame with no time passing.
        EXPECT_EQ(g_globalEffects.lastFrame, QoFrameCount);
        EXPECT_EQ(d.pause, 1);
    }
    EXPECT_EQ(Game().pauseCalls, 1);
    EXPECT_TRUE(Game().paused);

    framework->impose.current = nullptr;
    // A second update without the popup must not unpause again.
    for (int frame = 0; frame < 2; ++frame) {
        ThingUpdateData d = UpdateData();
        Meta().Update(&d);
    }
    EXPECT_EQ(Game().unpauseCalls, 1);
    EXPECT_FALSE(Game().paused);
    EXPECT_EQ(QoTimePaused, 0);

    // A game paused by someone else stays paused after the popup.
    Game().paused = true;
    framework->impose.current = &popup;
    ThingUpdateData d = UpdateData();
    Meta().Update(&d);
    framework->impose.current = nullptr;
    // The popup did not do the pausing this time, so its going must not undo it: both counts stay
    // at 1.
    Meta().Update(&d);
    EXPECT_EQ(Game().pauseCalls, 1);
    EXPECT_EQ(Game().unpauseCalls, 1);
    EXPECT_TRUE(Game().paused);

    // Outside a level the popup pauses nothing.
    Game().paused = false;
    Game().world = false;
    framework->impose.current = &popup;
    Meta().Update(&d);
    EXPECT_EQ(Game().pauseCalls, 1);
}

TEST_F(Things, EventsReachManagersByFilterAndAnswersCombine) {
    RecThing sys("sys", 1, 1, 0), g("g"), l("l", 1, 1, 0), e("e");
    system->AddThing(&sys);
    global->AddThing(&g);
    level->AddThing(&l);
    ThingManager* loading = new ThingManager("loading", 2);
    loading->filterId = 3;
    // Added to the event list alone, this manager takes its turn after the active ones.
    loading->AddThing(&e);
    Meta().AddEventManager(loading);

    FrameworkEventData d = {0, 0xFFFFFFFFu, 2, 0};
    l.eventAnswer = 1;
    // 0x4002 has bit 0x4000, so the id filter applies: 2 matches the level manager, while the
    // Global and loading managers are passed over.
    EXPECT_EQ(Meta().OnEvent(0x4002, &d), 1);  // the System thing's 0 does not count
    EXPECT_EQ(Log(), (Names{"sys:e4002", "l:e4002"}));

    Log().clear();
    // With -1 the Global manager accepts the id 3, the loading manager matches it exactly, and the
    // level manager, at 2, is left out.
    global->filterId = -1;
    d.managerId = 3;
    Meta().OnEvent(0x4003, &d);
    EXPECT_EQ(Log(), (Names{"sys:e4003", "g:e4003", "e:e4003"}));

    // Without bit 0x4000 the manager id is not looked at.
    Log().clear();
    l.eventAnswer = 0;
    EXPECT_EQ(Meta().OnEvent(0x8001, &d), 0);
    EXPECT_EQ(Log(), (Names{"sys:e8001", "g:e8001", "l:e8001", "e:e8001"}));

    ThingManager empty("empty", 2);
    // A manager with no things answers 1, not 0.
    EXPECT_EQ(empty.OnEvent(0x8001, &d), 1);
    Meta().DestroyManager(&loading);
}

// The sound interface is a framework listener and a thing of the System
// manager: a broadcast reaches it on both ways, and each event acts once.
// Entering the level makes the pending level settings the active ones; a
// second entry would have put back the defaults and freed the overrides.
TEST_F(Things, TheSoundInterfaceActsOnceOnEachBroadcast) {
    SoundInterface* sound = framework->CreateSoundInterface();
    ASSERT_NE(sound, nullptr);
    system->AddThing(sound);
    sound->SetLevelVolumeScale(0.5f);
    SampleOverride* override = SoundPoolNew<SampleOverride>();
    ASSERT_NE(override, nullptr);
    // From here the sound interface holds the override and lets it go when the level is freed, so
    // the test does not free it.
    sound->pendingOverrides[3] = override;
    FrameworkEventData d = {0, 0xFFFFFFFFu, -1, 0};
    FrameworkBroadcastEvent(&framework->listeners, kFrameworkEventEnterLevel, &d);
    EXPECT_EQ(sound->GetLevelVolumeScale(), 0.5f);
    EXPECT_EQ(sound->activeOverrides[3], override);
    EXPECT_EQ(sound->pendingOverrides[3], nullptr);
    // The level freed: the overrides go, once.
    FrameworkBroadcastEvent(&framework->listeners, kFrameworkEventLevelFreed, &d);
    EXPECT_EQ(sound->activeOverrides[3], nullptr);
    EXPECT_EQ(sound->GetLevelVolumeScale(), 1.0f);
    // Unhooked before the delete, since the System manager would otherwise keep a link to freed
    // memory; the framework's pointer is cleared for the same reason.
    system->RemoveThing(sound);
    delete sound;
    framework->soundInterface = nullptr;
}

TEST_F(Things, SuspendingALevelsUpdatesLeavesItsRenderingAndEvents) {
    RecThing l("l", 1, 1), g("g", 1, 1);
    level->AddThing(&l);
    global->AddThing(&g);
    // The number picks the manager: 2 stops the level's updates, and 1 further down stops the
    // Global manager's rendering. Each switch acts on one kind of call, so l still gets its render
    // and event here.
    EXPECT_EQ(Meta().SetUpdateEnabled(2, false), 0);
    ThingUpdateData d = UpdateData();
    Meta().Update(&d);
    Meta().RenderPhase(0, &d);
    Meta().OnEvent(0x8001, &d);
    EXPECT_EQ(Log(), (Names{"g:u0", "g:r0", "l:r0", "g:e8001", "l:e8001"}));

    Log().clear();
    Meta().SetUpdateEnabled(2, true);
    Meta().SetRenderEnabled(1, false);
    Meta().Update(&d);
    Meta().RenderPhase(0, &d);
    EXPECT_EQ(Log(), (Names{"g:u0", "l:u0", "l:r0"}));
}

TEST_F(Things, RenderPhasesVisitActiveManagersThenTheSystemManager) {
    // Only bits 0 and 7 are in use. Rendering takes the active managers first and the System
    // manager last in each phase, unlike updating, so sys comes after l in phase 0 and after g in
    // phase 7.
    RecThing sys("sys", 0, 0x81), g("g", 0, 0x80), l("l", 0, 0x1);
    system->AddThing(&sys);
    global->AddThing(&g);
    level->AddThing(&l);
    FrameworkEventData d = {0, 0xFFFFFFFFu, -1, 0};
    for (int32_t phase = 0; phase < kThingRenderPhases; ++phase)
        Meta().RenderPhase(phase, &d);
    EXPECT_EQ(Log(), (Names{"l:r0", "sys:r0", "g:r7", "sys:r7"}));
}

TEST_F(Things, ManagersMoveBetweenTheirLists) {
    ThingManager* m = new ThingManager("m", 2);
    RecThing t("t");
    m->AddThing(&t);
    // Adding a manager to the active list takes it out of the event list, and later out of the
    // parked list, so it is not walked from two places.
    Meta().AddEventManager(m);
    EXPECT_TRUE(Meta().IsEventManager(m));
    Meta().AddManager(m);
    EXPECT_TRUE(Meta().IsActive(m));
    EXPECT_FALSE(Meta().IsEventManager(m));
    Meta().ParkManager(m);
    EXPECT_FALSE(Meta().IsActive(m));
    EXPECT_TRUE(Meta().IsParked(m));
    Meta().AddManager(m);
    EXPECT_FALSE(Meta().IsParked(m));

    m->retireWord = 5;
    // Retiring takes the manager out and unhooks its things but keeps the object alive, which is
    // why m can be filled and added again below.
    Meta().RetireManager(m);
    EXPECT_FALSE(Meta().IsActive(m));
    EXPECT_EQ(m->retireWord, 0);
    EXPECT_EQ(m->things.GetCount(), 0);
    EXPECT_EQ(t.owner, nullptr);
    EXPECT_EQ(t.next, nullptr);

    m->AddThing(&t);
    Meta().AddManager(m);
    Meta().DestroyManager(&m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(t.owner, nullptr);
    Meta().DestroyManager(&m);
    Meta().DestroyManager(nullptr);
}

TEST_F(Things, DestroyingALevelManagerDestroysThePhysicsManagerItsSetUpMade) {
    ThingManager* m = new ThingManager("Moor", kThingManagerLevel);
    Meta().SetupLevelManager(m);
    const int32_t before = Meta().active.GetCount();
    Meta().AddManager(m);
    ASSERT_NE(m->pholmManager, nullptr);
    ASSERT_NE(m->pholmManager->world, nullptr);
    // A body no placed object owns: the physics manager's end takes it out
    // of the level's world.
    std::unique_ptr<RigidBody> body(new RigidBody(nullptr, new SphereGeom(0.5f)));
    // The world only links the body, which the unique_ptr owns and which outlives the manager. Its
    // world pointer must be cleared, or it would point at a world that is gone.
    m->pholmManager->world->AddEntity(body.get());
    ASSERT_NE(body->world, nullptr);
    Meta().DestroyManager(&m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(Meta().active.GetCount(), before);
    EXPECT_EQ(body->world, nullptr);
}

// The level manager a Global thing destroys from its update.
ThingManager** g_doomedManager = nullptr;

TEST_F(Things, AManagerDestroyedDuringTheWalkIsPassedByAndDeletedAfterIt) {
    RecThing killer("killer"), l("l");
    killer.onUpdate = [](RecThing*) {
        // The lambda captures nothing, so the pointer to clear comes from a global. Deleting the
        // level manager on the spot would leave the outer walk holding a dead pointer, so the
        // deletion waits until that walk ends.
        g_thingMetaManager->DestroyManager(g_doomedManager);
        // A walk inside the walk deletes nothing either.
        FrameworkEventData e = {0, 0xFFFFFFFFu, -1, 0};
        g_thingMetaManager->OnEvent(0x8001, &e);
    };
    global->AddThing(&killer);
    level->AddThing(&l);
    ASSERT_EQ(global->Next(), level);  // the walk holds the level manager next
    g_doomedManager = &level;
    ThingUpdateData d = UpdateData();
    Meta().Update(&d);
    g_doomedManager = nullptr;
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(Log(), (Names{"killer:u0", "killer:e8001"}));
    EXPECT_EQ(Meta().active.GetCount(), 1);
    EXPECT_EQ(l.owner, nullptr);
}

TEST_F(Things, AManagerDestroyedOnAnotherThreadGoesAtTheNextWalk) {
    RecThing l("l");
    level->AddThing(&l);
    // Kept because DestroyManager clears level. It may be used only until the next Update, which
    // removes the manager.
    ThingManager* doomed = level;
    std::thread([this] { Meta().DestroyManager(&level); }).join();
    EXPECT_EQ(level, nullptr);
    // The other thread left the lists alone; walks pass the manager by.
    EXPECT_TRUE(Meta().IsActive(doomed));
    EXPECT_EQ(l.owner, doomed);
    ThingUpdateData d = UpdateData();
    Meta().Update(&d);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Meta().active.GetCount(), 1);
    EXPECT_EQ(l.owner, nullptr);
}

TEST_F(Things, AThingMayLeaveItsListDuringItsOwnUpdate) {
    RecThing a("a"), b("b"), c("c");
    // a unhooks itself while the walk stands on it. b and c must still run, so the walk cannot
    // rely on a's link after the call.
    a.onUpdate = [](RecThing* self) { self->owner->RemoveThing(self); };
    global->AddThing(&a);
    global->AddThing(&b);
    global->AddThing(&c);
    ThingUpdateData d = UpdateData();
    global->Update(0, &d);
    EXPECT_EQ(Log(), (Names{"a:u0", "b:u0", "c:u0"}));
    EXPECT_EQ(ThingNames(global), (Names{"b", "c"}));
}

TEST_F(Things, MaskSettersAndLongNames) {
    RecThing t("t");
    t.SetAllUpdatePhases(true);
    EXPECT_EQ(t.updateMask, 0xFFFFFFFFu);
    t.SetUpdatePhase(2, false);
    EXPECT_EQ(t.updateMask, 0xFFFFFFFBu);
    t.SetAllUpdatePhases(false);
    EXPECT_EQ(t.updateMask, 0u);
    t.SetOnlyUpdatePhase(5);
    EXPECT_EQ(t.updateMask, 0x20u);
    // A phase number selects bit (phase mod 32), negative ones included.
    const struct {
        int32_t phase;
        uint32_t bit;
    } kPhases[] = {{0, 1u}, {31, 0x80000000u}, {32, 1u}, {33, 2u}, {40, 0x100u}, {-1, 0x80000000u}};
    for (const auto& c : kPhases) {
        SCOPED_TRACE(c.phase);
        t.SetAllUpdatePhases(false);
        t.SetUpdatePhase(c.phase, true);
        EXPECT_EQ(t.updateMask, c.bit);
        t.SetOnlyRenderPhase(c.phase);
        EXPECT_EQ(t.renderMask, c.bit);
        t.SetAllRenderPhases(true);
        t.SetRenderPhase(c.phase, false);
        EXPECT_EQ(t.renderMask, ~c.bit);
    }
    // 0x80 for phase 7 plus 0x200 for phase 9 gives 0x280. Phase 41 would wrap to bit 9 in a
    // setter, but the query does not wrap.
    t.SetOnlyRenderPhase(7);
    t.SetRenderPhase(9, true);
    EXPECT_EQ(t.renderMask, 0x280u);
    EXPECT_TRUE(t.RendersIn(9));
    EXPECT_FALSE(t.RendersIn(41));  // reading a phase outside 0..31 answers no

    // The name keeps 255 characters; the rest is cut off.
    std::string longName(300, 'n');
    ThingManager named(longName.c_str(), 2);
    EXPECT_EQ(std::string(named.name.CStr()), longName.substr(0, 255));
}

}  // namespace
