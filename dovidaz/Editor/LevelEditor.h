// The level editor thing and its table of 120 scene slots.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

struct QoScene;
class ThingManager;

constexpr int32_t kLevelEditorSceneSlots = 120;
constexpr int32_t kLevelEditorSlotNameSize = 64;
constexpr int32_t kLevelEditorInstanceLayers = 16;
constexpr int32_t kLevelEditorLayerNameSize = 64;

// Slot flags, one name per bit.
constexpr uint32_t kLevelEditorSceneAnimated = 0x1;  // animated every frame; "shown" to queries
constexpr uint32_t kLevelEditorSceneFromFile = 0x2;  // filled or refreshed by an editor file
constexpr uint32_t kLevelEditorSceneShown = 0x8;     // the scene may be drawn

struct LevelEditorSceneSlot {
    QoScene* scene;
    uint32_t flags;
    // The thing manager the scene belongs to, null for none: the scene's data
    // record, whose object managers by kind own the scene's placed objects.
    ThingManager* owner;
    uint8_t visible;  // the scene's display state (UpdateSceneVisibility)
    char name[kLevelEditorSlotNameSize] = {};
    int32_t key = 0;     // 0: none
    float value = 0.0f;  // a setting of the scene's users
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

class LevelEditor : public BaseThing {
public:
    constexpr LevelEditor() : BaseThing(0x3, 0x43) {}
    const char* GetName() const override { return "LevelEditor"; }

    // Slot i or its scene; null outside 0 to 119.
    LevelEditorSceneSlot* GetSceneSlot(int32_t i);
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
    LevelEditorSceneSlot* FindSceneSlotRecordByName(const char* slotName);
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

    LevelEditorSceneSlot slots[kLevelEditorSceneSlots] = {};
    ThingManager* sceneRecords[kLevelEditorSceneSlots + 1] = {};
    int32_t sceneRecordCount = 0;
    int32_t currentSceneSlot = -1;
    int32_t modeWord = 0;        // non-zero while the editor edits
    int32_t skipAIData = 0;      // the game's switch that leaves AI data out
    uint8_t deletingObject = 0;  // set while a class interface deletes an object
    int32_t sceneCount = 0;      // slots in use
    LevelEditorLayer layers[kLevelEditorInstanceLayers] = {};
    CSListHeaderBase listedObjects;
};
extern LevelEditor g_levelEditor;

// Empties the slots, the scene records and the editor's words.
void LevelEditorResetForTests();
