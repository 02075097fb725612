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
    ThingManager* owner;  // the thing manager the scene belongs to, null for none
    uint8_t visible;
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

    LevelEditorSceneSlot slots[kLevelEditorSceneSlots] = {};
};
extern LevelEditor g_levelEditor;
