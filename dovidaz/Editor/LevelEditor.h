// The level editor thing and its table of 120 scene slots.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

struct QoScene;
class ThingManager;
class EdClassInterfaceList;
class EdStream;
class ResourceCache;
struct ObjectCreateArgs;

constexpr int32_t kLevelEditorSceneSlots = 120;
constexpr int32_t kLevelEditorSlotNameSize = 64;
constexpr int32_t kLevelEditorInstanceLayers = 16;
constexpr int32_t kLevelEditorLayerNameSize = 64;

// Framework events of the scene table and of editor file loads.
enum : int32_t {
    kLevelEditorEventLoadBegins = 0x1001,
    kLevelEditorEventLoadEnds = 0x1002,
    kLevelEditorEventScenePlayOn = 0x800e,
    kLevelEditorEventScenePlayOff = 0x800f,
    kLevelEditorEventTableChanged = 0x8013,
    kLevelEditorEventSceneAdded = 0x8019,
    kLevelEditorEventSceneRemoved = 0x801a,
};

// Slot flags, one name per bit.
constexpr uint32_t kLevelEditorSceneAnimated = 0x1;  // animated every frame; "shown" to queries
constexpr uint32_t kLevelEditorSceneFromFile = 0x2;  // filled or refreshed by an editor file
constexpr uint32_t kLevelEditorSceneShown = 0x8;     // the scene may be drawn

constexpr int32_t kLevelEditorSlotFileSize = 128;

// What a scene slot holds.
enum : int32_t {
    kSceneSlotFree = 0,
    kSceneSlotNamed = 1,     // a name without drawable content (editor-file scenes)
    kSceneSlotScene = 2,     // an engine scene
    kSceneSlotCutscene = 3,  // a cutscene instance
};

class ResourceEntry;
class ResourceEntryPtr;

// One scene of the level editor's table.
struct SceneSlot {
    int32_t kind = kSceneSlotFree;
    char name[kLevelEditorSlotNameSize] = {};  // compared without case
    char file[kLevelEditorSlotFileSize] = {};
    int32_t nameHash = 0;               // QoStrHash of the name; 0: none
    int32_t fileInfo = 0;               // the word of the slot's editor file "FileInfo" section
    ResourceEntry* resource = nullptr;  // holds one reference; may be null
    QoScene* scene = nullptr;
    void* cutscene = nullptr;
    // The thing manager whose placeable managers own the slot's objects.
    ThingManager* owner = nullptr;
    float userValue = 0.0f;
    uint32_t flags = 0;
    uint8_t visible = 0;  // the scene's display state (UpdateSceneVisibility)
};

// The record of LevelEditor::AddScene.
struct SceneAddRequest {
    const char* name;  // may be null: the file's base name and a counter
    const char* file;
    QoScene* scene;
    void* cutscene;
    int32_t flags;  // ORed into the slot's flags
    ResourceEntry* resource;
    ThingManager* owner;  // null: the framework's default scene owner
    ObjectCreateArgs* args;
    float userValue;
};

// An instance layer: its entry number is the scene-instance layer whose
// draw-enable byte it drives. An empty name marks a free entry.
struct LevelEditorLayer {
    char name[kLevelEditorLayerNameSize];
    uint8_t enabled;
    uint8_t number;
};

// One layer file of a level as read into the level editor's buffer: its layer
// index, the bytes read and where they are; {0, null} for a layer with no
// file (or one left out).
struct LevelLayerFile {
    int32_t layerIndex;
    int32_t size;
    uint8_t* data;
};

constexpr int32_t kLevelLayerPathSize = 128;

// The layer files of a level: the layer order is the registry's, with the
// "_lighting" layer swapped to the front.
struct LevelLayerFileList {
    int32_t zero;
    char levelPath[kLevelLayerPathSize];
    int32_t layerCount;
    LevelLayerFile* files;
};

// An in-game editor listed by the level editor. The level editor calls Init
// at its own set-up, and tells every editor when a scene slot is filled or
// emptied.
class BaseEditor : public CSListLink<BaseEditor> {
public:
    constexpr BaseEditor() = default;
    virtual ~BaseEditor() = default;
    BaseEditor(const BaseEditor&) = delete;
    BaseEditor& operator=(const BaseEditor&) = delete;

    virtual bool Init(uintptr_t* cursor, uintptr_t end, int32_t value) = 0;
    // The name of the editor's section in an editor file.
    virtual const char* GetName() const = 0;
    virtual int32_t Serialise(EdStream*, ObjectCreateArgs*) { return 1; }
    virtual void OnSceneAdded(int32_t) {}
    virtual void OnSceneRemoved(int32_t) {}
};

// The layer files of one load: the target slot (0: add a new slot), the
// level path and one {size, data} per layer, data null for an absent file.
// LevelEditor::ListLayerFiles builds it (LevelLayerFileList).
struct LevelLayerFileList;

// The record of event 0x8013: the payload is the first slot, then the count.
struct SceneTableEventData : FrameworkEventData {
    int32_t slotCount;
};

constexpr int32_t kLevelEditorRegionSize = 0x200000;
// Each file load carves a file-side class registry (about 51 KB of tables
// with 64-bit records) and the file's class descriptions from this region:
// 256 KB leaves a level's worth of descriptions room.
constexpr int32_t kLevelEditorLoadRegionSize = 0x40000;

class LevelEditor : public BaseThing {
public:
    // The "Default" instance layer is made and enabled.
    LevelEditor();
    // Releases the resources the slots still hold (not while shutting down).
    ~LevelEditor() override;
    const char* GetName() const override { return "LevelEditor"; }
    int OnEvent(int32_t, FrameworkEventData*) override { return 1; }
    // Phases 0 and 1: the scenes' animations; phase 0 also the editor
    // subsystems' per-frame update. Nothing while paused and not playing.
    void Update(int32_t phase, ThingUpdateData* data) override;
    // Phase 0: the shown scenes and cutscenes, then the editor subsystems'
    // draws, inside a saved lighting state.
    void Render(int32_t phase, FrameworkEventData* data) override;

    // Keeps the value, carves the general and the load region from *cursor
    // (each at 16 bytes; a region that would pass end is reported and not
    // carved), lists the class editor and makes it current, then runs
    // every editor's and every editor subsystem's Init with the cursor.
    void Init(uintptr_t* cursor, uintptr_t end, int32_t value);

    // The slot taken or filled, -1 when the table is full (every listener
    // is still told, with -1).
    int32_t AddScene(SceneAddRequest& request);
    // A scene resource's scene added under the name (the resource's file,
    // flags 9, the entry, the owner, userValue 1.0); the slot, or 0 when
    // nothing was added (no entry, or the entry holds no loaded scene). The
    // caller's handle is released and emptied either way.
    int32_t AddSceneResource(const char* sceneName, ResourceEntryPtr& entry, ThingManager* owner);
    // Empties a slot after telling the editors, the animation manager and
    // every listener (0x801a);
    // the result of the closing 0x8013 broadcast. 0 outside 0 to 119.
    int32_t RemoveScene(int32_t slot, ObjectCreateArgs* args);
    // Reads the layer files of the list into a slot (a new kind-1 slot
    // when its target is 0); the slot, also written to *outSlot. Without
    // args the objects are made in that slot. The slot is the current scene
    // until the load has ended; the earlier current scene is then given back.
    int32_t LoadFile(LevelLayerFileList& files, ThingManager* sceneOwner, ObjectCreateArgs* args,
                     int32_t streamFlags, int32_t* outSlot);
    // ListLayerFiles in the general region (from its start), then LoadFile;
    // -1 when no list could be built.
    int32_t LoadLayers(const char* path, ThingManager* sceneOwner, int32_t streamFlags,
                       int32_t* outSlot);
    // The sections of one editor file; the stream is open on it
    // (LevelEditorSections.cpp). Every section present is read, in file
    // order: "FileInfo" into the fileInfo word of the arguments' slot (none
    // outside 0 to 119); "Resources" (SerialiseResources with the default
    // cache); "Editors" (a count, then one chunk per editor, read by the
    // first listed editor whose name equals its tag without case);
    // "Animations" by the animation manager, only for stream versions 9 to
    // 14 and the default layer (loaderValue). "Settings" and other sections
    // are skipped whole.
    virtual void ReadSections(EdStream* stream, ObjectCreateArgs* args, ThingManager* sceneOwner);
    // "FileInfo" from the arguments' slot (0 outside 0 to 119), "Resources",
    // then "Editors": the number of listed editors and one chunk per editor,
    // in list order, tagged with its name.
    void WriteSections(EdStream* stream, ObjectCreateArgs* args);
    // The body of a "Resources" section; nothing for streams below version
    // 10. Written: the framework's game short identifier (at most 255
    // characters), the number of slots holding a scene, then per such slot
    // in order a chunk "Resource" {name, file (at most 127 characters each),
    // byte: flag bit 3, byte: flag bit 0}. Read: the identifier (it becomes
    // the framework's while the framework lets level files set it), the
    // count, then the records; the records end at the first missing chunk.
    // A record with an empty name or file is passed over; otherwise its file
    // (a scene) is looked for in `cache`: found, the first slot of the name
    // (cut to a slot name) holds it, or a new one is made; not found, it is
    // loaded through the default cache and its own slot takes the record's
    // name. A loaded scene becomes the slot's resource and, unless the slot
    // only names a scene, the two bytes set or clear its flag bits 3 and 0.
    void SerialiseResources(EdStream* stream, ResourceCache* cache);
    // The slot takes a reference to the entry (null: none), then lets go of
    // the one it held.
    static void ReplaceSlotResource(SceneSlot& slot, ResourceEntry* entry);
    // One slot's scene, or with null every scene Render draws.
    void DrawScenes(SceneSlot* slot);
    // The engine's draw of one scene (QoSceneDraw).
    virtual void DrawEngineScene(QoScene* scene);

    // Slot i or its scene; null outside 0 to 119.
    SceneSlot* GetSceneSlot(int32_t i);
    QoScene* GetSceneRecord(int32_t i);

    // Marks each slot's scene visible when the slot has a scene, its shown
    // flag, and an owning thing manager that the meta-manager holds (or
    // none). A scene given limits the pass to the slots holding it.
    void UpdateSceneVisibility(QoScene* scene);

    // The data record of a scene slot: the framework's own scene (the global
    // thing manager) for -1, the slot's thing manager for 0 to 119, else null.
    ThingManager* GetSceneData(int32_t slot);
    // The list of loaded scenes' data records, in order. Adding a record
    // already listed, or one more than the list holds, changes nothing.
    bool AddSceneRecord(ThingManager* record);
    void RemoveSceneRecord(ThingManager* record);
    int32_t IndexOfSceneRecord(const ThingManager* record) const;

    // Reads the layer files of a level into the buffer from the 4-byte
    // aligned *cursor up to end: the list record, one LevelLayerFile per
    // layer, then each file (16-byte aligned) named "%s%s%s.led" from the
    // folder of levelPath, its base name and the layer's suffix. While
    // skipAIData is set the "_ai_graph" and "_ai" layers are left out. A file
    // that is missing, empty, larger than the space left or whose name needs
    // more than 127 characters gives {0, null}. Null (warning) for a level
    // path of more than 127 characters or a buffer that cannot hold the
    // list. The cursor moves past everything placed.
    LevelLayerFileList* ListLayerFiles(const char* levelPath, uintptr_t* cursor, uintptr_t end);

    // Scene slot queries (LevelEditorSlots.cpp). Names and keys are compared
    // over the slots in use (0 to sceneCount - 1) unless said; names without
    // regard to case. Index -1 is the framework's own scene where it is
    // accepted.
    // Over all 120 slots; -1 when none.
    int32_t FindSceneSlotByName(const char* slotName);
    // -1 for key 0 or none.
    int32_t FindSceneSlotByKey(int32_t key);
    int32_t GetSceneKeyByName(const char* slotName);             // 0 when none
    int32_t GetSceneKey(int32_t index);                          // 0 outside 0 to 119
    int32_t GetSceneKeyByOwner(const ThingManager* sceneOwner);  // 0 when none
    // The display state of the slot's scene; 0 without a scene.
    int32_t GetSceneDisplayByName(const char* slotName);
    int32_t GetSceneDisplay(int32_t index);
    SceneSlot* FindSceneSlotRecordByName(const char* slotName);
    // -1 for key 0 or none; the owner otherwise (null for a slot without).
    intptr_t GetSceneOwnerByKey(int32_t key);
    int32_t IsSceneShownByKey(int32_t key);  // the animated bit, 0 when none
    int32_t IsSceneShown(int32_t index);     // 1 for -1, 0 outside 0 to 119
    // 1 for -1; for 0 to 119 whether it comes from a file or is shown.
    int32_t IsSceneActive(int32_t index);
    void SetSceneFlag8(int32_t index, int32_t on);
    int32_t IsSceneFlag8(int32_t index);  // 1 below 0, 0 above 119
    void SetSceneValue(int32_t index, float value);
    float GetSceneValue(int32_t index);  // 0.0 outside 0 to 119
    void ResetSceneCount() { sceneCount = 0; }
    // Appends an object's list link to the listed objects.
    void AddListedObject(CSListLinkBase* link);

    // Instance layers. Adding takes the first free entry (the name cut to 63
    // characters) and sets its layer's draw-enable byte; -1 when all 16 are
    // taken (or for no name).
    int32_t AddInstanceLayer(const char* layerName, int32_t enabled);
    void RemoveInstanceLayer(int32_t number);
    LevelEditorLayer* FindInstanceLayer(const char* layerName);
    // Enabled 255 and draw-enable 1 / enabled 0 and draw-enable 0; a name no
    // entry has changes nothing.
    void EnableInstanceLayer(const char* layerName);
    void DisableInstanceLayer(const char* layerName);

    // The list of placeable interfaces: every class registration of the
    // start-up that places objects joins it. Init empties it.
    EdClassInterfaceList* placeables = nullptr;
    int32_t editMode = 0;  // non-zero while objects are edited in the game (the editor runs)
    // While the editor runs, the game animates the level's own scene only
    // with this switch on.
    uint8_t animateScenes = 0;
    int32_t clearedWord = 0;
    uint8_t deletingObject = 0;  // set while a class interface deletes an object
    int32_t startValue = 0;
    int32_t sceneCount = 0;  // slots in use
    SceneSlot scenes[kLevelEditorSceneSlots] = {};
    LevelEditorLayer layers[kLevelEditorInstanceLayers] = {};
    CSListHeader<BaseEditor> editors;
    BaseEditor* currentEditor = nullptr;
    int32_t batchLoad = 0;       // non-zero: LoadFile leaves the begin/end of load to its caller
    uint8_t loadSlot = 255;      // the slot of the file being loaded; 255 none
    uintptr_t regionCursor = 0;  // the general region: layer file lists
    uintptr_t regionStart = 0;
    uintptr_t regionEnd = 0;
    uintptr_t loadCursor = 0;  // the load region: each file load's temporary memory
    uintptr_t loadStart = 0;
    uintptr_t loadEnd = 0;

    ThingManager* sceneRecords[kLevelEditorSceneSlots + 1] = {};
    int32_t sceneRecordCount = 0;
    int32_t currentSceneSlot = -1;
    int32_t skipAIData = 0;  // the game's switch that leaves AI data out
    CSListHeaderBase listedObjects;
};
extern LevelEditor g_levelEditor;

// The counter that names unnamed scenes (the file's base name and its value).
extern int32_t g_levelEditorSceneCounter;

// The per-frame update and draw of a cutscene instance that a shown slot
// holds (LevelEditor::Render): the cutscenes are the game's, which installs
// it at start-up; without it a cutscene slot draws nothing.
using LevelEditorCutsceneFn = void (*)(void* cutscene);
void LevelEditorSetCutsceneUpdate(LevelEditorCutsceneFn update);

// Empties the slots, the scene records and the editor's words.
void LevelEditorResetForTests();
