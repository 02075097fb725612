// The scene-side things every thing manager may carry (scene objects, scene
// nodes, sound objects, lights) and the cutscene thing.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class ThingManager;

// A thing that serves one thing manager.
class ManagerThing : public BaseThing {
public:
    explicit ManagerThing(ThingManager* owning) : BaseThing(0x1, 0x1), owningManager(owning) {}
    ThingManager* owningManager;
};

class SoundObjectManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "SoundObjectManager"; }
};

class SceneObjectManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "SceneObjectManager"; }
};

class SceneNodeManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "SceneNodeManager"; }
};

class RTLManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "RTLManager"; }
};

class CutSceneThing : public BaseThing {
public:
    constexpr CutSceneThing() : BaseThing(0x1, 0x1) {}
    const char* GetName() const override { return "CutSceneThing"; }

    int32_t word = 0;
    float value = 0.0f;
};
extern CutSceneThing g_cutSceneThing;
