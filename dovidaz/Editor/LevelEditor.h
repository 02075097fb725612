// The level editor thing and its table of 120 scene slots.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

struct QoScene;
class ThingManager;

constexpr int32_t kLevelEditorSceneSlots = 120;
constexpr uint32_t kLevelEditorSceneShown = 0x8;  // slot flag: the scene may be drawn

struct LevelEditorSceneSlot {
    QoScene* scene;
    uint32_t flags;
    // The thing manager the scene belongs to, null for none: the scene's data
    // record, whose object managers by kind own the scene's placed objects.
    ThingManager* owner;
    uint8_t visible;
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

    LevelEditorSceneSlot slots[kLevelEditorSceneSlots] = {};
    ThingManager* sceneRecords[kLevelEditorSceneSlots + 1] = {};
    int32_t sceneRecordCount = 0;
    int32_t currentSceneSlot = -1;
    int32_t modeWord = 0;        // non-zero while the editor edits
    int32_t skipAIData = 0;      // the game's switch that leaves AI data out
    uint8_t deletingObject = 0;  // set while a class interface deletes an object
};
extern LevelEditor g_levelEditor;

// Empties the slots, the scene records and the editor's words.
void LevelEditorResetForTests();
