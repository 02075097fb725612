// The level editor's scene slot queries and its instance layers.
#include "dovidaz/Editor/LevelEditor.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"

namespace {

// Answers questions about scene slots by index, name, key or owner, and manages the named instance
// layers. A key is the hash of a slot's name, with 0 meaning no scene, so name and owner lookups
// can hand their result to the key queries without a separate check. Queries by index check the
// range first and fall back to a neutral value. The layer methods keep each entry's enabled state
// and the engine's layer visibility in step, so a change must go through them.
bool LevelEditorSlots_named(const char* name, const char* wanted) {
    return wanted && QoStrICmp(name, wanted) == 0;
}

// The slots in use: 0 to sceneCount - 1, within the table.
int32_t LevelEditorSlots_inUse(const LevelEditor& editor) {
    const int32_t n = editor.sceneCount;
    // Clamps the count so the loops stay inside the table: -2 gives 0, and anything above
    // kLevelEditorSceneSlots gives kLevelEditorSceneSlots.
    return n < 0 ? 0 : (n > kLevelEditorSceneSlots ? kLevelEditorSceneSlots : n);
}

bool LevelEditorSlots_valid(int32_t index) { return index >= 0 && index < kLevelEditorSceneSlots; }

}  // namespace

// Goes through the whole table whatever sceneCount says, and returns the lowest match ignoring
// case. A null name finds nothing and gives -1.
int32_t LevelEditor::FindSceneSlotByName(const char* slotName) {
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i)
        if (LevelEditorSlots_named(scenes[i].name, slotName))
            return i;
    return -1;
}

SceneSlot* LevelEditor::FindSceneSlotRecordByName(const char* slotName) {
    const int32_t n = LevelEditorSlots_inUse(*this);
    for (int32_t i = 0; i < n; ++i)
        if (LevelEditorSlots_named(scenes[i].name, slotName))
            return &scenes[i];
    return nullptr;
}

int32_t LevelEditor::FindSceneSlotByKey(int32_t key) {
    // Emptied slots have a hash of 0, so a key of 0 must be turned away before the search.
    if (key == 0)
        return -1;
    const int32_t n = LevelEditorSlots_inUse(*this);
    for (int32_t i = 0; i < n; ++i)
        if (scenes[i].nameHash == key)
            return i;
    return -1;
}

int32_t LevelEditor::GetSceneKeyByName(const char* slotName) {
    const SceneSlot* slot = FindSceneSlotRecordByName(slotName);
    return slot ? slot->nameHash : 0;
}

int32_t LevelEditor::GetSceneKey(int32_t index) {
    return LevelEditorSlots_valid(index) ? scenes[index].nameHash : 0;
}

int32_t LevelEditor::GetSceneKeyByOwner(const ThingManager* sceneOwner) {
    const int32_t n = LevelEditorSlots_inUse(*this);
    // The first slot wins when an owner has several. A null sceneOwner matches the first slot
    // without an owner.
    for (int32_t i = 0; i < n; ++i)
        if (scenes[i].owner == sceneOwner)
            return scenes[i].nameHash;
    return 0;
}

int32_t LevelEditor::GetSceneDisplay(int32_t index) {
    // A slot that has no scene reports 0 whatever its visible field holds.
    if (!LevelEditorSlots_valid(index) || !scenes[index].scene)
        return 0;
    return scenes[index].visible;
}

int32_t LevelEditor::GetSceneDisplayByName(const char* slotName) {
    const SceneSlot* slot = FindSceneSlotRecordByName(slotName);
    return slot && slot->scene ? slot->visible : 0;
}

intptr_t LevelEditor::GetSceneOwnerByKey(int32_t key) {
    const int32_t i = FindSceneSlotByKey(key);
    // -1 means no slot has the key, while 0 means the slot exists but has no owner; callers must
    // tell the two apart.
    return i < 0 ? -1 : reinterpret_cast<intptr_t>(scenes[i].owner);
}

int32_t LevelEditor::IsSceneShownByKey(int32_t key) {
    const int32_t i = FindSceneSlotByKey(key);
    // Tests the animated bit, not kLevelEditorSceneShown; IsSceneFlag8 is the query for the
    // latter.
    return i >= 0 && (scenes[i].flags & kLevelEditorSceneAnimated) ? 1 : 0;
}

int32_t LevelEditor::IsSceneShown(int32_t index) {
    // An index of -1 stands for no particular scene and counts as shown; other indices outside the
    // table give 0.
    if (index == -1)
        return 1;
    return LevelEditorSlots_valid(index) && (scenes[index].flags & kLevelEditorSceneAnimated) ? 1
                                                                                              : 0;
}

int32_t LevelEditor::IsSceneActive(int32_t index) {
    if (index == -1)
        return 1;
    // Either bit is enough: a slot loaded from a file counts as active even while it is not shown.
    const uint32_t active = kLevelEditorSceneFromFile | kLevelEditorSceneShown;
    return LevelEditorSlots_valid(index) && (scenes[index].flags & active) ? 1 : 0;
}

// Changes only this one bit, the one DrawScenes and Render test. An index outside the table is
// ignored.
void LevelEditor::SetSceneFlag8(int32_t index, int32_t on) {
    if (LevelEditorSlots_valid(index))
        scenes[index].flags = on ? (scenes[index].flags | kLevelEditorSceneShown)
                                 : (scenes[index].flags & ~kLevelEditorSceneShown);
}

int32_t LevelEditor::IsSceneFlag8(int32_t index) {
    // Every negative index gives 1 here, whereas IsSceneShown accepts only -1: for -2 this returns
    // 1 and IsSceneShown returns 0.
    if (index < 0)
        return 1;
    return LevelEditorSlots_valid(index) && (scenes[index].flags & kLevelEditorSceneShown) ? 1 : 0;
}

void LevelEditor::SetSceneValue(int32_t index, float value) {
    if (LevelEditorSlots_valid(index))
        scenes[index].userValue = value;
}

float LevelEditor::GetSceneValue(int32_t index) {
    return LevelEditorSlots_valid(index) ? scenes[index].userValue : 0.0f;
}

void LevelEditor::AddListedObject(CSListLinkBase* link) {
    if (link)
        listedObjects.InsertAfter(link, nullptr);
}

// ---------------------------------------------------------------------------
// Instance layers

int32_t LevelEditor::AddInstanceLayer(const char* layerName, int32_t enabled) {
    // An empty name would leave the entry looking free.
    if (!layerName || !*layerName)
        return -1;
    // An empty name marks a free entry, and the first one is taken. Existing names are not
    // compared, so adding a name twice uses two entries and lookups find the lower. Returns -1
    // when all are taken.
    for (int32_t i = 0; i < kLevelEditorInstanceLayers; ++i) {
        LevelEditorLayer& layer = layers[i];
        if (layer.name[0])
            continue;
        QoStrNCpy(layer.name, layerName, kLevelEditorLayerNameSize);
        layer.enabled = uint8_t(enabled);
        // The entry's index doubles as the engine's layer number, which lets later calls set
        // visibility from the entry alone.
        layer.number = uint8_t(i);
        QoSceneSetLayerVisible(i, enabled != 0);
        return i;
    }
    return -1;
}

void LevelEditor::RemoveInstanceLayer(int32_t number) {
    if (number < 0 || number >= kLevelEditorInstanceLayers)
        return;
    LevelEditorLayer& layer = layers[number];
    // Clearing the name is what frees the entry for AddInstanceLayer; the number stays, as the
    // next line needs it.
    layer.name[0] = '\0';
    QoSceneSetLayerVisible(layer.number, 0);
    layer.enabled = 0;
}

LevelEditorLayer* LevelEditor::FindInstanceLayer(const char* layerName) {
    if (!layerName || !*layerName)
        return nullptr;
    // Free entries are skipped, and the first match ignoring case is returned.
    for (LevelEditorLayer& layer : layers)
        if (layer.name[0] && QoStrICmp(layer.name, layerName) == 0)
            return &layer;
    return nullptr;
}

void LevelEditor::EnableInstanceLayer(const char* layerName) {
    if (LevelEditorLayer* layer = FindInstanceLayer(layerName)) {
        // An unknown name does nothing. The entry and the engine's visibility are set together so
        // they agree.
        layer->enabled = 255;
        QoSceneSetLayerVisible(layer->number, 1);
    }
}

// The name is kept, so the layer holds its number and can be enabled again, unlike after
// RemoveInstanceLayer.
void LevelEditor::DisableInstanceLayer(const char* layerName) {
    if (LevelEditorLayer* layer = FindInstanceLayer(layerName)) {
        layer->enabled = 0;
        QoSceneSetLayerVisible(layer->number, 0);
    }
}
