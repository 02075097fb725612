// Thing managers and the ThingMetaManager.
//
// A ThingManager lists things; the ThingMetaManager holds the System manager,
// the Global manager and the managers of levels in three lists (parked,
// active, event-only). One frame runs update phases 0 to 5: in each phase the
// System manager's things, then those of every matching active manager. While
// an imposed popup is current only the System manager's things update and the
// game is paused.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <atomic>
#include <cstdint>

class DecalManager;
class EdPlaceableManager;
class PholmManager;
class PostEffectManager;
class DynamicLightManager;
class RTLManager;
class SceneNodeManager;
class SceneObjectManager;
class SoundObjectManager;
class VfxThing;

enum : int32_t {
    kThingManagerSystem = 0,
    kThingManagerGlobal = 1,
    kThingManagerLevel = 2,
};

class ThingManager : public CSListLink<ThingManager> {
public:
    FRAMEWORK_CLASS_ALLOCATION(ThingManager, g_frameworkPool)

    // The name is copied (at most 255 characters).
    ThingManager(const char* managerName, int32_t managerId);
    // Unlinks every thing and frees the listener nodes.
    virtual ~ThingManager();
    ThingManager(const ThingManager&) = delete;
    ThingManager& operator=(const ThingManager&) = delete;

    // Appends the thing (taken out of the manager that held it, if any); null
    // is ignored.
    void AddThing(BaseThing* thing);
    void RemoveThing(BaseThing* thing);
    // Unlinks every thing; the things are not destroyed.
    void ClearThings();
    // The scene's AI manager, also its object manager of kind 2.
    void SetAIManager(EdPlaceableManager* manager) { aiManager = manager; }
    BaseThing* GetAIManager() const;
    // Draws the statistics record while the statistics switch is on.
    void DrawStatistics();

    // Each thing whose mask has the phase's bit, in list order; the pause
    // word is refreshed from the framework's before every thing.
    void Update(int32_t phase, ThingUpdateData* data);
    void Render(int32_t phase, FrameworkEventData* data);
    // Every thing in list order; the AND of the answers (1 when empty).
    int OnEvent(int32_t eventId, FrameworkEventData* data);

    // The manager of the placed objects of a kind (0 scene objects, 1
    // physics, 2 AI, 3 sound, 4 scene nodes, 5 post-effect regions, 6 light
    // regions, 7 dynamic lights) in the scene
    // this manager holds; null for a kind without one.
    EdPlaceableManager* GetObjectManager(int32_t kind) const;

    // Whether data with this manager id visits the manager.
    bool Matches(int32_t managerId) const {
        return managerId == -1 || filterId == -1 || managerId == filterId;
    }

    void* ownerWorld = nullptr;  // the level's world record for a level manager
    InlineFixedString<256> name;
    CSListHeader<BaseThing> things;
    int32_t filterId = 0;
    int32_t id;
    void* statistics = nullptr;
    int32_t statisticsOn = 0;
    int32_t retireWord = 0;
    int32_t updateSuspended = 0;
    int32_t renderSuspended = 0;
    int32_t spareWord = 0;
    SceneObjectManager* sceneObjectManager = nullptr;
    PholmManager* pholmManager = nullptr;
    EdPlaceableManager* aiManager = nullptr;
    SoundObjectManager* soundObjectManager = nullptr;
    SceneNodeManager* sceneNodeManager = nullptr;
    PostEffectManager* postEffectManager = nullptr;  // slot 5: the scene's post-effect regions
    RTLManager* rtlManager = nullptr;
    DynamicLightManager* dynamicLightManager = nullptr;  // slot 7: the scene's dynamic lights
    VfxThing* vfxThing = nullptr;                        // the level's VFX player
    DecalManager* decalManager = nullptr;                // the level's decals
    BaseThing* effectsManager = nullptr;                 // the level's EffectsManagerT
    CMListPtr listeners;
    // Set once the manager is retired for destruction: walks pass it by and
    // the meta-manager deletes it when no walk is under way.
    std::atomic<int32_t> destroyPending{0};
    ThingManager* nextPending = nullptr;
};

class ThingMetaManager : public IFrameworkEventListener {
public:
    // Hears every event; becomes the global meta-manager.
    ThingMetaManager();
    ~ThingMetaManager() override;

    // The System and Global managers made through the framework, set up; the
    // Global one active; this joins the framework's listener list.
    void Init();
    // Destroys the System and Global managers and empties the three lists.
    void Shutdown();

    void SetupSystemManager(ThingManager* manager);
    void SetupGlobalManager(ThingManager* manager);
    // A SoundObjectManager, SceneObjectManager, SceneNodeManager and
    // RTLManager, each linked into the manager and kept in its slot.
    void CreateSceneManagers(ThingManager* manager);
    // A global-mode PholmManager and the four scene managers.
    void SetupPhysicsManager(ThingManager* manager);
    // A level manager's own physics manager (level mode), its RTL manager
    // (the level's lighting table), then its AI manager (GetAIManager), all
    // in its thing list; while the effects are on, its VFX player
    // (vfxThing) and its decal manager (decalManager).
    void SetupLevelManager(ThingManager* manager);

    void AddManager(ThingManager* manager);
    void AddEventManager(ThingManager* manager);
    void ParkManager(ThingManager* manager);
    void RemoveManager(ThingManager* manager);
    void RetireManager(ThingManager* manager);
    // Unlinks the manager, deletes the managers its set-up made for it (the
    // AI manager, the physics manager and the scene managers) and then the manager; nulls
    // the pointer. Null is ignored. Called during a walk of the managers
    // (an update, render phase or event) or from another thread than the
    // meta-manager's, it only retires the manager: walks pass it by and it
    // is unlinked and deleted on the meta-manager's thread once no walk is
    // under way.
    void DestroyManager(ThingManager** manager);
    // Deletes the retired managers now when on the meta-manager's thread and
    // outside a walk; otherwise does nothing.
    void DestroyRetiredManagers();
    bool IsRetiredForDestruction(const ThingManager* manager) const {
        return manager->destroyPending.load(std::memory_order_acquire) != 0;
    }
    bool IsActive(ThingManager* manager) const { return active.Contains(manager); }
    bool IsEventManager(ThingManager* manager) const { return eventOnly.Contains(manager); }
    bool IsParked(ThingManager* manager) const { return parked.Contains(manager); }
    int SetUpdateEnabled(int32_t managerId, bool on);
    int SetRenderEnabled(int32_t managerId, bool on);

    void Update(ThingUpdateData* data);
    void RenderPhase(int32_t phase, FrameworkEventData* data);
    // In engine-view mode: keeps the render data for the engine view
    // callbacks and runs the engine's view renderer. Otherwise walks the
    // framework's active render command list (FrameworkViews.h).
    void Render(FrameworkEventData* data);
    FrameworkEventData* GetRenderData() const { return renderData; }
    // The game's note that it set its render views up anew (counted).
    void ViewsChanged() { ++viewChanges; }
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

    ThingManager* systemManager = nullptr;
    ThingManager* globalManager = nullptr;
    CSListHeader<ThingManager> parked;
    CSListHeader<ThingManager> active;
    CSListHeader<ThingManager> eventOnly;
    FrameworkEventData* renderData = nullptr;
    uint8_t gamePausedByFramework = 0;
    int32_t viewChanges = 0;

private:
    // Unlinks and deletes at once.
    void DestroyNow(ThingManager* manager);
    // Nesting depth of the walks on the meta-manager's thread.
    int32_t walkDepth = 0;
    // Managers retired for destruction, linked through nextPending.
    std::atomic<ThingManager*> pendingDestroy{nullptr};
    friend struct MetaWalk;
};

// What the meta-manager asks of the game around imposed popups: whether a
// world is being played (the game's current world record exists), whether
// the game is paused, and pausing and resuming it (reason and flags 0). The
// game installs them at start-up; without them no world is played and
// nothing is paused.
struct FrameworkGamePauseHooks {
    bool (*worldRunning)();
    bool (*paused)();
    void (*pause)(int32_t reason, int32_t flags);
    void (*unpause)(int32_t reason, int32_t flags);
};
// Installs the hooks (copied); null removes them.
void FrameworkSetGamePauseHooks(const FrameworkGamePauseHooks* hooks);

// The framework's meta-manager (null before it is built) and the manager
// being visited (null outside a visit). The visit is the walking thread's
// own: an event sent from a load on the background runner walks with its
// own current manager, not the main thread's.
extern ThingMetaManager* g_thingMetaManager;
extern thread_local ThingManager* g_currentThingManager;
ThingMetaManager* GetThingMetaManager();
