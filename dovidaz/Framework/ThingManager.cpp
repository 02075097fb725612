#include "dovidaz/Framework/ThingManager.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrviews.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/Decals.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/EffectsManager.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/NavKeeper.h"

constinit ThingMetaManager* g_thingMetaManager = nullptr;
constinit thread_local ThingManager* g_currentThingManager = nullptr;

namespace {
constinit FrameworkGamePauseHooks g_thingManagerGameHooks = {};
}  // namespace

void FrameworkSetGamePauseHooks(const FrameworkGamePauseHooks* hooks) {
    g_thingManagerGameHooks = hooks ? *hooks : FrameworkGamePauseHooks{};
}

ThingMetaManager* GetThingMetaManager() { return g_thingMetaManager; }

// ---------------------------------------------------------------------------
// ThingManager

ThingManager::ThingManager(const char* managerName, int32_t managerId)
    : name(managerName), id(managerId) {}

ThingManager::~ThingManager() {
    ClearThings();
    listeners.Clear();
}

// A thing is in one list at a time: one still held elsewhere leaves it first.
void ThingManager::AddThing(BaseThing* thing) {
    if (!thing)
        return;
    if (thing->owner)
        thing->owner->RemoveThing(thing);
    thing->owner = this;
    things.InsertAfter(thing, nullptr);
}

void ThingManager::RemoveThing(BaseThing* thing) {
    thing->owner = nullptr;
    things.Remove(thing);
}

void ThingManager::ClearThings() {
    for (BaseThing* t = things.Head(); t; t = t->Next())
        t->owner = nullptr;
    things.UnlinkAll();
}

void ThingManager::DrawStatistics() {
    // The statistics display is not drawn yet; the switch is honoured.
}

// The next link is read before each call, so a thing may take itself out of
// the list (or be deleted) during its own call.
void ThingManager::Update(int32_t phase, ThingUpdateData* data) {
    if (updateSuspended)
        return;
    for (BaseThing* t = things.Head(); t;) {
        BaseThing* next = t->Next();
        if (t->UpdatesIn(phase)) {
            data->pause = g_gameFramework ? g_gameFramework->frameState.pause : 0;
            t->Update(phase, data);
        }
        t = next;
    }
}

void ThingManager::Render(int32_t phase, FrameworkEventData* data) {
    if (renderSuspended)
        return;
    for (BaseThing* t = things.Head(); t;) {
        BaseThing* next = t->Next();
        if (t->RendersIn(phase))
            t->Render(phase, data);
        t = next;
    }
}

int ThingManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    int result = 1;
    for (BaseThing* t = things.Head(); t;) {
        BaseThing* next = t->Next();
        if (t->OnEvent(eventId, data) == 0)
            result = 0;
        t = next;
    }
    return result;
}

// ---------------------------------------------------------------------------
// ThingMetaManager

namespace {

bool Imposed() { return g_frameworkImpose && g_frameworkImpose->IsImposed(); }

// The thread that made a meta-manager: the one that walks its managers.
thread_local bool t_metaManagerThread = false;

// Visits every manager of the list that the id matches, with the current-
// manager global set to it during the visit.
template <class Visit>
void VisitMatching(CSListHeader<ThingManager>& list, int32_t managerId, Visit visit) {
    for (ThingManager* m = list.Head(); m;) {
        ThingManager* next = m->Next();
        if (m->Matches(managerId) && !m->destroyPending.load(std::memory_order_acquire)) {
            g_currentThingManager = m;
            visit(m);
            g_currentThingManager = nullptr;
        }
        m = next;
    }
}

void Unlink(CSListHeader<ThingManager>& list, ThingManager* manager) {
    if (list.Contains(manager))
        list.Remove(manager);
}

}  // namespace

// Marks a walk of the managers; the last one to end deletes the managers
// retired during it.
struct MetaWalk {
    explicit MetaWalk(ThingMetaManager* m) : meta(m), counted(t_metaManagerThread) {
        if (counted)
            ++meta->walkDepth;
    }
    ~MetaWalk() {
        if (counted && --meta->walkDepth == 0)
            meta->DestroyRetiredManagers();
    }
    MetaWalk(const MetaWalk&) = delete;
    MetaWalk& operator=(const MetaWalk&) = delete;
    ThingMetaManager* meta;
    bool counted;
};

ThingMetaManager::ThingMetaManager() {
    g_thingMetaManager = this;
    t_metaManagerThread = true;
}

ThingMetaManager::~ThingMetaManager() {
    DestroyRetiredManagers();
    if (g_thingMetaManager == this)
        g_thingMetaManager = nullptr;
}

void ThingMetaManager::Init() {
    GameFramework* framework = g_gameFramework;
    if (!framework)
        return;
    systemManager = framework->CreateSystemThingManager();
    globalManager = framework->CreateGlobalThingManager();
    if (systemManager)
        SetupSystemManager(systemManager);
    if (globalManager) {
        SetupGlobalManager(globalManager);
        AddManager(globalManager);
    }
    framework->AddEventListener(this);
}

namespace {

// The things a manager's set-up made for it.
void DeleteOwnedThings(ThingManager* manager) {
    // The AI manager first: its end may still use the level's world. Each
    // slot is emptied right after its thing is deleted (not before: the AI
    // manager's end finds itself through its slot), so that nothing deleted
    // later reaches a deleted thing through the manager.
    auto drop = [manager](auto** slot) {
        BaseThing* thing = *slot;
        if (!thing)
            return;
        if (thing->owner == manager)
            manager->RemoveThing(thing);
        delete thing;
        *slot = nullptr;
    };
    drop(&manager->aiManager);
    drop(&manager->decalManager);
    drop(&manager->pholmManager);
    drop(&manager->soundObjectManager);
    drop(&manager->sceneObjectManager);
    drop(&manager->sceneNodeManager);
    drop(&manager->rtlManager);
    drop(&manager->vfxThing);
    drop(&manager->effectsManager);
    drop(&manager->postEffectManager);
    drop(&manager->dynamicLightManager);
}

}  // namespace

void ThingMetaManager::Shutdown() {
    DestroyRetiredManagers();
    for (ThingManager** slot : {&systemManager, &globalManager})
        DestroyManager(slot);
    for (ThingManager* m = active.Head(); m; m = m->Next())
        g_levelEditor.RemoveSceneRecord(m);
    parked.UnlinkAll();
    active.UnlinkAll();
    eventOnly.UnlinkAll();
}

void ThingMetaManager::SetupSystemManager(ThingManager* manager) {
    GameFramework* framework = g_gameFramework;
    if (framework)
        manager->AddThing(&framework->impose);
    manager->AddThing(&g_levelEditor);
    if (framework && framework->defaults.guiOn && g_gameGUIThing)
        manager->AddThing(g_gameGUIThing);
    if (framework && framework->defaults.soundOn && framework->soundInterface)
        manager->AddThing(framework->soundInterface);
    if (g_loadSaveThing)
        manager->AddThing(g_loadSaveThing);
}

namespace {

// Makes a thing from the framework pool, keeps it in the manager's slot and
// links it into the manager.
template <class T, class... Args>
void MakeInto(ThingManager* manager, T** slot, Args... args) {
    if (T* thing = new T(args...)) {
        *slot = thing;
        manager->AddThing(thing);
    }
}

}  // namespace

void ThingMetaManager::SetupGlobalManager(ThingManager* manager) {
    GameFramework* framework = g_gameFramework;
    manager->AddThing(&g_frameworkThing);
    if (framework && framework->animationManager)
        manager->AddThing(framework->animationManager);
    if (framework)
        manager->AddThing(&framework->frameState.overlay);
    manager->AddThing(&g_globalEffects);
    MakeInto(manager, &manager->pholmManager, PholmManager::kGlobalMode);
    manager->AddThing(&g_cutSceneThing);
    CreateSceneManagers(manager);
}

void ThingMetaManager::CreateSceneManagers(ThingManager* manager) {
    MakeInto(manager, &manager->soundObjectManager, manager);
    MakeInto(manager, &manager->sceneObjectManager, manager);
    MakeInto(manager, &manager->sceneNodeManager, manager);
    MakeInto(manager, &manager->rtlManager, manager);
}

void ThingMetaManager::SetupPhysicsManager(ThingManager* manager) {
    MakeInto(manager, &manager->pholmManager, PholmManager::kGlobalMode);
    CreateSceneManagers(manager);
}

void ThingMetaManager::SetupLevelManager(ThingManager* manager) {
    MakeInto(manager, &manager->pholmManager, PholmManager::kLevelMode);
    MakeInto(manager, &manager->rtlManager, manager);
    if (AIManager* ai = new AIManager()) {
        manager->SetAIManager(ai);
        manager->AddThing(ai);
    }
    if (Effects_On) {
        // The level's VFX player, then its decal manager.
        if (VfxThing* vfx = new VfxThing(manager)) {
            manager->AddThing(vfx);
            vfx->Init();
        }
        Decals_CreateManager(manager);
    }
    // The level's effects manager, then its post-effect regions and its
    // dynamic lights.
    if (EffectsManagerT* effects = new EffectsManagerT()) {
        manager->effectsManager = effects;
        manager->AddThing(effects);
    }
    MakeInto(manager, &manager->postEffectManager, manager);
    MakeInto(manager, &manager->dynamicLightManager, manager);
}

void ThingMetaManager::AddManager(ThingManager* manager) {
    RemoveManager(manager);
    active.InsertAfter(manager, nullptr);
    // An active manager's scenes are loaded: the editor's object walks (and
    // so every look-up of a placed object by name) go through its managers.
    g_levelEditor.AddSceneRecord(manager);
}

void ThingMetaManager::AddEventManager(ThingManager* manager) {
    RemoveManager(manager);
    eventOnly.InsertAfter(manager, nullptr);
}

void ThingMetaManager::ParkManager(ThingManager* manager) {
    // A manager sits in one list at a time.
    RemoveManager(manager);
    parked.InsertAfter(manager, nullptr);
}

void ThingMetaManager::RemoveManager(ThingManager* manager) {
    g_levelEditor.RemoveSceneRecord(manager);
    Unlink(parked, manager);
    Unlink(active, manager);
    Unlink(eventOnly, manager);
}

void ThingMetaManager::RetireManager(ThingManager* manager) {
    RemoveManager(manager);
    manager->retireWord = 0;
    manager->ClearThings();
}

void ThingMetaManager::DestroyManager(ThingManager** manager) {
    if (!manager || !*manager)
        return;
    ThingManager* m = *manager;
    *manager = nullptr;
    // Only the meta-manager's own thread reads its walk depth.
    if (t_metaManagerThread && walkDepth == 0 && !IsRetiredForDestruction(m)) {
        DestroyNow(m);
        return;
    }
    // A walk may hold the manager (or the one after it) and another thread
    // may be walking the lists: retire it and leave the lists alone.
    if (m->destroyPending.exchange(1, std::memory_order_acq_rel))
        return;  // already retired
    ThingManager* head = pendingDestroy.load(std::memory_order_relaxed);
    do {
        m->nextPending = head;
    } while (!pendingDestroy.compare_exchange_weak(head, m, std::memory_order_release,
                                                   std::memory_order_relaxed));
}

void ThingMetaManager::DestroyRetiredManagers() {
    if (walkDepth != 0 || !t_metaManagerThread)
        return;
    ThingManager* m = pendingDestroy.exchange(nullptr, std::memory_order_acquire);
    while (m) {
        ThingManager* next = m->nextPending;
        DestroyNow(m);
        m = next;
    }
}

void ThingMetaManager::DestroyNow(ThingManager* manager) {
    RemoveManager(manager);
    // What its set-up made belongs to it: a level's physics manager holds
    // the level's world and bodies.
    DeleteOwnedThings(manager);
    delete manager;
}

int ThingMetaManager::SetUpdateEnabled(int32_t managerId, bool on) {
    for (ThingManager* m = active.Head(); m; m = m->Next())
        if (m->id == managerId)
            m->updateSuspended = !on;
    return 0;
}

int ThingMetaManager::SetRenderEnabled(int32_t managerId, bool on) {
    for (ThingManager* m = active.Head(); m; m = m->Next())
        if (m->id == managerId)
            m->renderSuspended = !on;
    return 0;
}

void ThingMetaManager::Update(ThingUpdateData* data) {
    MetaWalk walk(this);
    ThingManager* saved = g_currentThingManager;
    for (int32_t phase = 0; phase < kThingUpdatePhases; ++phase) {
        if (systemManager)
            systemManager->Update(phase, data);
        if (!Imposed())
            VisitMatching(active, data->managerId,
                          [&](ThingManager* m) { m->Update(phase, data); });
    }

    // An imposed popup pauses a running game; the framework resumes only a
    // game it paused itself.
    bool imposed = Imposed();
    const FrameworkGamePauseHooks& game = g_thingManagerGameHooks;
    const bool world = game.worldRunning && game.worldRunning();
    const bool paused = game.paused && game.paused();
    if (imposed && world && !paused) {
        if (game.pause)
            game.pause(0, 0);
        gamePausedByFramework = 1;
    } else if (!imposed && paused && gamePausedByFramework && world) {
        if (game.unpause)
            game.unpause(0, 0);
        gamePausedByFramework = 0;
    }
    QoTimePaused = imposed ? 1 : 0;

    // Effects refresh once per frame with no time passing while a popup is up.
    if (imposed && QoFrameCount != g_globalEffects.lastFrame) {
        data->pause = 1;
        g_globalEffects.Update(0, data);
    }
    g_currentThingManager = saved;
}

void ThingMetaManager::RenderPhase(int32_t phase, FrameworkEventData* data) {
    MetaWalk walk(this);
    ThingManager* saved = g_currentThingManager;
    VisitMatching(active, data->managerId, [&](ThingManager* m) { m->Render(phase, data); });
    if (systemManager)
        systemManager->Render(phase, data);
    g_currentThingManager = saved;
}

void ThingMetaManager::Render(FrameworkEventData* data) {
    if (FrameworkGetEngineViewMode()) {
        renderData = data;
        QoRndrDrawViews();
        return;
    }
    if (g_gameFramework)
        FrameworkRenderCommands(&g_gameFramework->views, g_gameFramework->views.active, data);
}

int ThingMetaManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (!data)
        data = &g_frameworkEventNoData;
    MetaWalk walk(this);
    if (systemManager)
        systemManager->OnEvent(eventId, data);
    int32_t filter = (eventId & kFrameworkEventManagerFilter) ? data->managerId : -1;
    ThingManager* saved = g_currentThingManager;
    int result = 1;
    auto visit = [&](ThingManager* m) {
        if (m->OnEvent(eventId, data) == 0)
            result = 0;
    };
    VisitMatching(active, filter, visit);
    VisitMatching(eventOnly, filter, visit);
    g_currentThingManager = saved;
    return result;
}

BaseThing* ThingManager::GetAIManager() const { return aiManager; }

EdPlaceableManager* ThingManager::GetObjectManager(int32_t kind) const {
    switch (kind) {
        case 0:
            return sceneObjectManager;
        case 1:
            return pholmManager;
        case 2:
            return aiManager;
        case 3:
            return soundObjectManager;
        case 4:
            return sceneNodeManager;
        case 5:
            return postEffectManager;
        case 6:
            return rtlManager;
        case 7:
            return dynamicLightManager;
        default:
            return nullptr;
    }
}
