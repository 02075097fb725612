#include "dovidaz/Editor/LevelEditor.h"

#include "dovidaz/Framework/ThingManager.h"

constinit LevelEditor g_levelEditor;

LevelEditorSceneSlot* LevelEditor::GetSceneSlot(int32_t i) {
    return i >= 0 && i < kLevelEditorSceneSlots ? &slots[i] : nullptr;
}

QoScene* LevelEditor::GetSceneRecord(int32_t i) {
    LevelEditorSceneSlot* slot = GetSceneSlot(i);
    return slot ? slot->scene : nullptr;
}

void LevelEditor::UpdateSceneVisibility(QoScene* scene) {
    ThingMetaManager* meta = GetThingMetaManager();
    for (LevelEditorSceneSlot& slot : slots) {
        if (scene && slot.scene != scene)
            continue;
        bool registered =
            !slot.owner ||
            (meta && (slot.owner == meta->systemManager || slot.owner == meta->globalManager ||
                      meta->IsActive(slot.owner) || meta->IsEventManager(slot.owner) ||
                      meta->IsParked(slot.owner)));
        slot.visible = slot.scene && (slot.flags & kLevelEditorSceneShown) && registered;
    }
}
