/*
 * Holds the single level editor object: a fixed table of scene slots, an ordered list of thing
 * managers, and the reader that gathers a level's layer files. Slot lookups return pointers into
 * the table itself, or null out of range, and the scene and owner queries build on them.
 * Visibility is stored per slot and worked out from its scene, flags and owner against the
 * meta-manager. The layer reader packs its list record, the file table and the file bytes into the
 * caller's buffer, so the result lives only as long as that memory.
 */
#include "dovidaz/Editor/LevelEditor.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopath.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstring>

namespace {

// Constant-initialised, so it is ready before any static constructor runs, whichever source file
// that constructor is in.
constinit EdClassInterfaceList g_levelEditorPlaceables;

}  // namespace

LevelEditor g_levelEditor;

LevelEditor::LevelEditor() : BaseThing(0x3, 0x43) {
    placeables = &g_levelEditorPlaceables;
    AddInstanceLayer("Default", 1);
}

LevelEditor::~LevelEditor() {
    for (SceneSlot& slot : scenes)
        if (slot.resource && !g_resourceLoader.shuttingDown)
            slot.resource->Release();
}

SceneSlot* LevelEditor::GetSceneSlot(int32_t i) {
    return i >= 0 && i < kLevelEditorSceneSlots ? &scenes[i] : nullptr;
}

QoScene* LevelEditor::GetSceneRecord(int32_t i) {
    SceneSlot* slot = GetSceneSlot(i);
    // Null means either an index out of range or a slot without a scene.
    return slot ? slot->scene : nullptr;
}

void LevelEditor::UpdateSceneVisibility(QoScene* scene) {
    ThingMetaManager* meta = GetThingMetaManager();
    for (SceneSlot& slot : scenes) {
        if (scene && slot.scene != scene)
            continue;
        // A slot without an owner passes. One with an owner fails while there is no meta-manager
        // to ask.
        bool registered =
            !slot.owner ||
            (meta && (slot.owner == meta->systemManager || slot.owner == meta->globalManager ||
                      meta->IsActive(slot.owner) || meta->IsEventManager(slot.owner) ||
                      meta->IsParked(slot.owner)));
        slot.visible = slot.scene && (slot.flags & kLevelEditorSceneShown) && registered;
    }
}

ThingManager* LevelEditor::GetSceneData(int32_t slot) {
    if (slot == -1) {
        ThingMetaManager* meta = GetThingMetaManager();
        return meta ? meta->globalManager : nullptr;
    }
    SceneSlot* s = GetSceneSlot(slot);
    return s ? s->owner : nullptr;
}

int32_t LevelEditor::IndexOfSceneRecord(const ThingManager* record) const {
    for (int32_t i = 0; i < sceneRecordCount; ++i)
        if (sceneRecords[i] == record)
            return i;
    return -1;
}

bool LevelEditor::AddSceneRecord(ThingManager* record) {
    // Refusing duplicates keeps one entry per record, so a single removal is enough to unlist it.
    if (!record || IndexOfSceneRecord(record) >= 0 ||
        sceneRecordCount >= kLevelEditorSceneSlots + 1)
        return false;
    sceneRecords[sceneRecordCount++] = record;
    return true;
}

void LevelEditor::RemoveSceneRecord(ThingManager* record) {
    const int32_t at = IndexOfSceneRecord(record);
    if (at < 0)
        return;
    // Closes the gap in order, as lookups scan only the first sceneRecordCount entries: removing A
    // from A, B, C leaves B, C, null.
    for (int32_t i = at + 1; i < sceneRecordCount; ++i)
        sceneRecords[i - 1] = sceneRecords[i];
    sceneRecords[--sceneRecordCount] = nullptr;
}

LevelLayerFileList* LevelEditor::ListLayerFiles(const char* levelPath, uintptr_t* cursor,
                                                uintptr_t end) {
    if (!levelPath || std::strlen(levelPath) >= size_t(kLevelLayerPathSize)) {
        QO_WARNING("level editor: level path too long for the layer files");
        return nullptr;
    }
    const EdClassRegistry& registry = g_edClassRegistry;
    const int32_t layers = registry.layerCount > 0 ? registry.layerCount : 1;
    // The list record and file table are aligned in turn. With 8-byte pointers, cursor 0x1001
    // gives 0x1004, the list at 0x1008, its 144 bytes end at 0x1098, and three 16-byte entries end
    // at 0x10C8.
    uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    const uintptr_t listAt =
        (at + alignof(LevelLayerFileList) - 1) & ~uintptr_t(alignof(LevelLayerFileList) - 1);
    const uintptr_t filesAt = (listAt + sizeof(LevelLayerFileList) + alignof(LevelLayerFile) - 1) &
                              ~uintptr_t(alignof(LevelLayerFile) - 1);
    at = filesAt + sizeof(LevelLayerFile) * size_t(layers);
    // Tested before anything is written; on this return the caller's cursor has not moved.
    if (at > end) {
        QO_WARNING("level editor: no room for the layer file list");
        return nullptr;
    }
    LevelLayerFileList* list = reinterpret_cast<LevelLayerFileList*>(listAt);
    list->zero = 0;
    QoStrNCpy(list->levelPath, levelPath, kLevelLayerPathSize);
    list->layerCount = layers;
    list->files = reinterpret_cast<LevelLayerFile*>(filesAt);

    // The reading order is the table's with "_lighting" swapped to the front.
    const int32_t lighting = registry.FindLayerIndex("_lighting");
    // With "_lighting" at index 3 of four layers the order is 3, 1, 2, 0. An index of 0 or below
    // leaves the order alone.
    auto layerAt = [lighting](int32_t i) {
        if (lighting > 0 && i == 0)
            return lighting;
        return lighting > 0 && i == lighting ? 0 : i;
    };

    char folder[kLevelLayerPathSize];
    char base[kLevelLayerPathSize];
    QoPathGetFolder(folder, levelPath, kLevelLayerPathSize);
    QoPathGetBaseName(base, levelPath, kLevelLayerPathSize);
    for (int32_t i = 0; i < layers; ++i) {
        LevelLayerFile& file = list->files[i];
        // Filled in first, so every continue below leaves an entry with its layer index, size 0
        // and null data.
        file = LevelLayerFile{layerAt(i), 0, nullptr};
        const char* suffix = registry.GetLayerSuffix(file.layerIndex);
        if (!suffix)
            suffix = "";
        if (skipAIData && (QoStrICmp(suffix, "_ai_graph") == 0 || QoStrICmp(suffix, "_ai") == 0))
            continue;
        char path[kLevelLayerPathSize];
        if (QoSNPrintf(path, sizeof path, "%s%s%s.led", folder, base, suffix) >= int(sizeof path)) {
            QO_WARNING("level editor: layer file name of \"%s\" too long", levelPath);
            continue;
        }
        const int64_t size = QoFileSize(path);
        if (size <= 0)
            continue;
        const uintptr_t dataAt = (at + 15) & ~uintptr_t(15);
        // The first test keeps the unsigned end - dataAt from wrapping; the last keeps the size
        // within the loader's 32-bit count.
        if (dataAt >= end || size > int64_t(end - dataAt) || size > INT32_MAX) {
            QO_WARNING("level editor: layer file \"%s\" does not fit the buffer", path);
            continue;
        }
        const int32_t read = QoFileLoad(path, reinterpret_cast<void*>(dataAt), int32_t(size));
        if (read < 1)
            continue;
        file.size = read;
        file.data = reinterpret_cast<uint8_t*>(dataAt);
        // Advances only after a successful read, so a failed file's space goes to the next one.
        // Five bytes read at 0x10D0 give 0x10D5, and the next file starts at 0x10E0.
        at = dataAt + uintptr_t(read);
    }
    *cursor = at;
    return list;
}

void LevelEditorResetForTests() {
    LevelEditor& e = g_levelEditor;
    for (SceneSlot& slot : e.scenes)
        slot = SceneSlot{};
    for (ThingManager*& record : e.sceneRecords)
        record = nullptr;
    e.sceneRecordCount = 0;
    e.currentSceneSlot = -1;
    e.editMode = 0;
    e.animateScenes = 0;
    // Assigned in place, so the editor's placeables pointer still leads to this list.
    g_levelEditorPlaceables = EdClassInterfaceList{};
    e.clearedWord = 0;
    e.skipAIData = 0;
    e.deletingObject = 0;
    e.startValue = 0;
    e.sceneCount = 0;
    for (LevelEditorLayer& layer : e.layers)
        layer = LevelEditorLayer{};
    e.listedObjects.UnlinkAll();
    e.editors.UnlinkAll();
    e.currentEditor = nullptr;
    e.batchLoad = 0;
    e.loadSlot = 255;
    // With start and end both 0 no layer list fits the general region until Init carves it again.
    e.regionCursor = e.regionStart = e.regionEnd = 0;
    e.loadCursor = e.loadStart = e.loadEnd = 0;
    g_levelEditorSceneCounter = 0;
}
