// The level editor's set-up, the filling and emptying of its scene slots,
// the load of layer files and the per-frame animation and draw of scenes.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/qopath.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ScenePlay.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"

#include <cstdio>

// Keeps a fixed table of scene slots that the loading, animating and drawing code all work from.
// Init must run first, because it carves the memory regions that loading uses. LoadLayers lists a
// level's files into one region and hands them to LoadFile, which picks or adds a slot and reads
// each layer through ReadSections, using the other region as scratch space. AddScene and
// RemoveScene keep sceneCount and the slots' resource references in step, tell the editors, and
// end by broadcasting that the table changed. Update and Render then walk the same table each
// frame, filtering slots by flags and owner.
int32_t g_levelEditorSceneCounter = 0;

namespace {

// Stays null until LevelEditorSetCutsceneUpdate is called; while it is null, Render passes over
// the cutscenes.
constinit LevelEditorCutsceneFn g_levelEditorCutsceneUpdate = nullptr;

// Returns 0 without sending anything when there is no framework.
int LevelEditorScenes_broadcast(int32_t eventId, FrameworkEventData* data) {
    return g_gameFramework ? FrameworkBroadcastEvent(&g_gameFramework->listeners, eventId, data)
                           : 0;
}

int LevelEditorScenes_tableChanged(LevelEditor& editor) {
    SceneTableEventData data{};
    data.channelMask = 0xFFFFFFFFu;
    data.managerId = -1;
    // The payload is the address of the live table, not a copy, so listeners see the slots as they
    // are at that moment. The record itself is on this function's stack and is gone once the
    // broadcast returns.
    data.payload = reinterpret_cast<uintptr_t>(&editor.scenes[0]);
    data.slotCount = kLevelEditorSceneSlots;
    return LevelEditorScenes_broadcast(kLevelEditorEventTableChanged, &data);
}

// The record only points at args, so args has to outlive the event it is sent with.
FrameworkEventData LevelEditorScenes_argsRecord(ObjectCreateArgs* args) {
    FrameworkEventData data{};
    data.channelMask = 0xFFFFFFFFu;
    data.managerId = -1;
    data.payload = reinterpret_cast<uintptr_t>(args);
    return data;
}

// Whether the thing manager is still one the meta-manager holds.
bool LevelEditorScenes_listed(ThingManager* owner) {
    // A null owner gives false. Callers that accept slots without an owner, such as DrawScenes and
    // Render, therefore test for null before asking.
    ThingMetaManager* meta = GetThingMetaManager();
    return owner && meta &&
           (owner == meta->systemManager || owner == meta->globalManager || meta->IsActive(owner) ||
            meta->IsEventManager(owner) || meta->IsParked(owner));
}

// Rounds up to a multiple of 16: 0x1001 becomes 0x1010, while 0x1000 stays. Close to the top of
// the address range the sum wraps to a small value, which the caller has to detect.
uintptr_t LevelEditorScenes_align16(uintptr_t at) { return (at + 15) & ~uintptr_t(15); }

// Carves size bytes at 16 from *cursor below end; false (reported) when the
// region would pass the end.
bool LevelEditorScenes_carve(uintptr_t* cursor, uintptr_t end, uint32_t size, uintptr_t* start,
                             uintptr_t* regionEnd, const char* what) {
    const uintptr_t at = LevelEditorScenes_align16(*cursor);
    // The first test catches a wrapped alignment, and an end of 0 means no limit. Room is compared
    // as end - at, since at + size could overflow. With the cursor at 0x1008, end 0x1100 and size
    // 0xF0, at is 0x1010 and exactly 0xF0 bytes remain, so it fits; 0xF1 would not.
    if (at < *cursor || (end && (at > end || end - at < size))) {
        QO_WARNING("level editor: no room for the %s region", what);
        *start = *regionEnd = 0;
        // The cursor is left where it was, so the next carve starts from the same place.
        return false;
    }
    *start = at;
    *regionEnd = at + size;
    *cursor = at + size;
    return true;
}

}  // namespace

void LevelEditor::Init(uintptr_t* cursor, uintptr_t end, int32_t value) {
    startValue = value;
    if (placeables)
        *placeables = EdClassInterfaceList{};
    // All the carves share one cursor: the editor region comes first, then the load region, and
    // the editors and subsystems receive the same cursor after that. Changing the order moves
    // every later region.
    if (LevelEditorScenes_carve(cursor, end, kLevelEditorRegionSize, &regionStart, &regionEnd,
                                "editor"))
        regionCursor = regionStart;
    if (LevelEditorScenes_carve(cursor, end, kLevelEditorLoadRegionSize, &loadStart, &loadEnd,
                                "load"))
        loadCursor = loadStart;
    // The class editor is a single global object linked into the list itself, so a second Init
    // must not insert it again.
    if (!editors.Contains(&g_classEditor))
        editors.InsertAfter(&g_classEditor, nullptr);
    for (BaseEditor* e = editors.Head(); e; e = e->Next())
        e->Init(cursor, end, value);
    currentEditor = &g_classEditor;
    for (EdSubSystem* s = g_edSubSystems.Head(); s; s = s->Next())
        s->Init(cursor, end, value);
}

void LevelEditor::ReplaceSlotResource(SceneSlot& slot, ResourceEntry* entry) {
    if (entry) {
        // The handle takes the reference (and tells a first-referenced
        // resource); the slot keeps it from here on.
        ResourceEntryPtr taken(entry);
        taken.entry = nullptr;
    }
    // The new reference is taken before the old one is released. When a slot is given the entry it
    // already holds, a count of 1 goes to 2 and back to 1 rather than touching 0 in between. A
    // null entry just empties the slot.
    ResourceEntry* old = slot.resource;
    slot.resource = entry;
    if (old)
        old->Release();
}

// Works in two passes: first a slot already carrying the requested name is reused, then the first
// free slot is taken. Returns the slot index, or -1 when neither pass finds one. The request is
// modified, because a missing owner is filled in.
int32_t LevelEditor::AddScene(SceneAddRequest& request) {
    if (!request.owner)
        request.owner = GetSceneData(-1);
    const char* file = request.file ? request.file : "";
    int32_t result = -1;
    if (request.name) {
        for (int32_t i = 0; i < kLevelEditorSceneSlots && result < 0; ++i) {
            SceneSlot& slot = scenes[i];
            if (slot.kind == kSceneSlotFree || QoStrICmp(slot.name, request.name) != 0)
                continue;
            // A same-named slot of another kind is passed over, its file
            // left as it was.
            if (request.scene && slot.kind == kSceneSlotScene)
                slot.scene = request.scene;
            else if (request.cutscene && slot.kind == kSceneSlotCutscene)
                slot.cutscene = request.cutscene;
            else if (slot.kind != kSceneSlotNamed)
                continue;
            QoStrNCpy(slot.file, file, kLevelEditorSlotFileSize);
            result = i;
        }
    }
    // Also reached by requests without a name, which never reuse a slot.
    if (result < 0) {
        for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
            SceneSlot& slot = scenes[i];
            if (slot.kind != kSceneSlotFree)
                continue;
            QoStrNCpy(slot.file, file, kLevelEditorSlotFileSize);
            if (request.name) {
                QoStrNCpy(slot.name, request.name, kLevelEditorSlotNameSize);
            } else {
                char base[kLevelEditorSlotFileSize];
                QoPathGetBaseName(base, file, kLevelEditorSlotFileSize);
                // The base name is cut to 52 characters so that the counter's digits still follow
                // it. A base of "town" with the counter at 3 gives "town3", and the next unnamed
                // scene gets 4.
                std::snprintf(slot.name, sizeof slot.name, "%.52s%d", base,
                              g_levelEditorSceneCounter++);
            }
            // The hash must be recomputed whenever the name changes, since lookups by key compare
            // only this value.
            slot.nameHash = QoStrHash(slot.name);
            // A scene takes precedence over a cutscene when both are given; with neither, the slot
            // only reserves a name.
            slot.kind = request.scene      ? kSceneSlotScene
                        : request.cutscene ? kSceneSlotCutscene
                                           : kSceneSlotNamed;
            slot.scene = request.scene;
            slot.cutscene = request.cutscene;
            ++sceneCount;
            result = i;
            break;
        }
    }
    if (result >= 0) {
        SceneSlot& slot = scenes[result];
        // Flags are added, never cleared here, so a reused slot keeps the bits it already had. A
        // slot emptied by RemoveScene starts from 0.
        slot.flags |= uint32_t(request.flags);
        slot.owner = request.owner;
        slot.userValue = request.userValue;
        ReplaceSlotResource(slot, request.resource);
    }

    // The notifications go out even when the table was full, so editors and the owner must be
    // ready for a slot of -1.
    for (BaseEditor* e = editors.Head(); e; e = e->Next())
        e->OnSceneAdded(result);
    ObjectCreateArgs local{1, result};
    ObjectCreateArgs* args = request.args ? request.args : &local;
    // This is how LoadFile's creation record learns which slot was made for it.
    args->sceneSlot = result;
    FrameworkEventData data = LevelEditorScenes_argsRecord(args);
    if (request.owner)
        request.owner->OnEvent(kLevelEditorEventSceneAdded, &data);
    LevelEditorScenes_tableChanged(*this);
    return result;
}

// Consumes the caller's handle whether or not a slot was made, as long as it holds an entry.
// Entries that are not scene resources, or whose scene is missing, return 0, while a full table
// returns -1.
int32_t LevelEditor::AddSceneResource(const char* sceneName, ResourceEntryPtr& entry,
                                      ThingManager* owner) {
    if (!entry.entry)
        return 0;
    int32_t result = 0;
    Resource* held = entry.entry->resource;
    if (held && held->kind == kResourceScene && static_cast<SceneResource*>(held)->scene) {
        SceneAddRequest request{sceneName,
                                held->fileName,
                                static_cast<SceneResource*>(held)->scene,
                                nullptr,
                                9,
                                entry.entry,
                                owner,
                                nullptr,
                                1.0f};
        result = AddScene(request);
    }
    // The slot holds its own reference; the caller's goes (not while
    // shutting down), and the handle forgets the entry so that it is not
    // released a second time.
    entry.Reset();
    return result;
}

int32_t LevelEditor::RemoveScene(int32_t slot, ObjectCreateArgs* args) {
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return 0;
    // Editors, the animation manager and listeners are told before anything is cleared, so they
    // can still read the slot's name, scene and owner.
    for (BaseEditor* e = editors.Head(); e; e = e->Next())
        e->OnSceneRemoved(slot);
    if (g_animationManager)
        static_cast<EdClassInterface*>(g_animationManager)->OnSceneRemoved(slot);
    ObjectCreateArgs local{1, slot};
    ObjectCreateArgs* record = args ? args : &local;
    record->sceneSlot = slot;
    FrameworkEventData data = LevelEditorScenes_argsRecord(record);
    LevelEditorScenes_broadcast(kLevelEditorEventSceneRemoved, &data);

    SceneSlot& s = scenes[slot];
    // Removing a slot that is already free still sends the notifications, but must not lower the
    // count a second time.
    if (s.kind != kSceneSlotFree)
        --sceneCount;
    s.kind = kSceneSlotFree;
    s.name[0] = '\0';
    s.file[0] = '\0';
    s.nameHash = 0;
    // Drops the slot's own reference; the scene pointer is cleared right after so that it cannot
    // outlive the resource.
    ReplaceSlotResource(s, nullptr);
    s.scene = nullptr;
    s.cutscene = nullptr;
    s.owner = nullptr;
    s.flags = 0;
    s.visible = 0;
    return LevelEditorScenes_tableChanged(*this);
}

int32_t LevelEditor::LoadFile(LevelLayerFileList& files, ThingManager* sceneOwner,
                              ObjectCreateArgs* args, int32_t streamFlags, int32_t* outSlot) {
    // Without a creation record the objects are made in the slot read into
    // (AddScene names a new slot in the record itself); a target outside the
    // table names none.
    ObjectCreateArgs local{1,
                           files.zero > 0 && files.zero < kLevelEditorSceneSlots ? files.zero : -1};
    if (!args)
        args = &local;
    int32_t slot = files.zero;
    // A target of 0 asks for a new slot, so slot 0 cannot be named as a target. With 5 the objects
    // go into slot 5 and AddScene is not called.
    if (slot == 0) {
        char base[kLevelLayerPathSize];
        QoPathGetBaseName(base, files.levelPath, kLevelLayerPathSize);
        SceneAddRequest request{base,    files.levelPath, nullptr, nullptr, 9,
                                nullptr, sceneOwner,      args,    0.0f};
        slot = AddScene(request);
    }
    if (outSlot)
        *outSlot = slot;
    // A failed AddScene leaves slot at -1, which is stored here as 255. Reading still goes on, but
    // no slot becomes current.
    loadSlot = uint8_t(slot);
    // The slot read into is the current scene until the load has ended: the
    // objects' references and the end-of-load tidying look there.
    const int32_t previousCurrent = currentSceneSlot;
    if (slot >= 0 && slot < kLevelEditorSceneSlots) {
        scenes[slot].flags |= kLevelEditorSceneFromFile;
        currentSceneSlot = slot;
    }

    // With batchLoad set, neither the registry's begin and end calls nor the two load events
    // happen here, so several files can share one bracket.
    if (!batchLoad) {
        g_edClassRegistry.BeginLoadAll();
        LevelEditorScenes_broadcast(kLevelEditorEventLoadBegins, nullptr);
    }
    for (int32_t i = 0; i < files.layerCount; ++i) {
        const LevelLayerFile& layer = files.files[i];
        if (!layer.data || layer.size <= 0)
            continue;
        const int32_t handle = QoMemFileOpen(layer.data, layer.size, 0);
        if (!handle)
            continue;
        MemoryManager temp("LevelEditor_Load_TempMem");
        // Every layer starts with the whole load region again, so nothing allocated from temp may
        // be kept past its own layer.
        loadCursor = loadStart;
        temp.SetRegion(&loadCursor, &loadEnd);
        temp.Init();
        {
            // The inner block destroys the stream before the file handle is closed and before temp
            // goes away, as it uses both.
            EdFileInputStream stream(g_frameworkPool, &temp);
            // ReadSections compares this with the default layer's index to decide whether to read
            // animations.
            stream.loaderValue = layer.layerIndex;
            stream.flags |= streamFlags;
            stream.Open(handle);
            ReadSections(&stream, args, sceneOwner);
        }
        QoFileClose(handle);
        loadCursor = loadStart;
    }
    if (!batchLoad) {
        g_edClassRegistry.EndLoadAll();
        LevelEditorScenes_broadcast(kLevelEditorEventLoadEnds, nullptr);
    }
    currentSceneSlot = previousCurrent;
    LevelEditorScenes_tableChanged(*this);
    return slot;
}

int32_t LevelEditor::LoadLayers(const char* path, ThingManager* sceneOwner, int32_t streamFlags,
                                int32_t* outSlot) {
    // Rewinding reuses the space of the previous listing, so an earlier file list is invalid from
    // here on. The advance is committed only after a successful listing.
    regionCursor = regionStart;
    uintptr_t cursor = regionCursor;
    LevelLayerFileList* files = ListLayerFiles(path, &cursor, regionEnd);
    if (!files)
        return -1;
    regionCursor = cursor;
    return LoadFile(*files, sceneOwner, nullptr, streamFlags, outSlot);
}

void LevelEditor::DrawEngineScene(QoScene* scene) { QoSceneDraw(scene); }

void LevelEditor::DrawScenes(SceneSlot* slot) {
    // A slot passed in is drawn without looking at its flags or owner; the caller has to have
    // checked them, as Render does. Null draws every shown scene whose owner is absent or still
    // listed.
    if (slot) {
        if (slot->scene)
            DrawEngineScene(slot->scene);
        return;
    }
    for (SceneSlot& s : scenes)
        if (s.scene && (s.flags & kLevelEditorSceneShown) &&
            (!s.owner || LevelEditorScenes_listed(s.owner)))
            DrawEngineScene(s.scene);
}

// Phase 0 goes over all slots and then the subsystems; phase 1 covers only slots owned by the
// current thing manager. A pause stops both unless scene play is on.
void LevelEditor::Update(int32_t phase, ThingUpdateData* data) {
    if (phase != 0 && phase != 1)
        return;
    if (data && data->pause && !g_frameworkScenePlay)
        return;
    const float time = data ? data->frameTime : 0.0f;
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
        const SceneSlot& s = scenes[i];
        if (phase == 1 && s.owner != g_currentThingManager)
            continue;
        // Scenes without an owner are not animated, because the listed check fails on null. A
        // nonzero editMode also holds scenes still, except during scene play.
        if (s.scene && (s.flags & kLevelEditorSceneAnimated) &&
            (editMode == 0 || g_frameworkScenePlay) && LevelEditorScenes_listed(s.owner) &&
            g_gameFramework)
            g_gameFramework->AnimateScene(i, time);
    }
    if (phase == 0)
        for (EdSubSystem* s = g_edSubSystems.Head(); s; s = s->Next())
            s->Update(time);
}

void LevelEditorSetCutsceneUpdate(LevelEditorCutsceneFn update) {
    g_levelEditorCutsceneUpdate = update;
}

void LevelEditor::Render(int32_t phase, FrameworkEventData*) {
    if (phase != 0)
        return;
    // A full lighting stack saves nothing: restoring then would take back a
    // state some caller saved.
    const bool saved = QoRndrPushLightingState() != 0;
    for (SceneSlot& s : scenes) {
        // Slots whose owner is no longer listed are skipped, cutscene included; ownerless slots
        // pass.
        if (s.owner && !LevelEditorScenes_listed(s.owner))
            continue;
        // The shown bit governs the cutscene callback as well as the scene.
        if (!(s.flags & kLevelEditorSceneShown))
            continue;
        if (s.scene)
            DrawScenes(&s);
        if (s.cutscene && g_levelEditorCutsceneUpdate)
            g_levelEditorCutsceneUpdate(s.cutscene);
    }
    for (EdSubSystem* s = g_edSubSystems.Head(); s; s = s->Next())
        s->Draw();
    if (saved)
        QoRndrRestoreLightingState();
}
