// The lightning tests' level: a scene of named bolt specials (each shown at
// first), a level buffer for the controller, the world made the current one
// and the random numbers seeded. Load reads a "lightning" section; Release
// (and the destructor) gives the controller's materials back and lets go of
// the world.
#pragma once

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qorand.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/gameflow.h"
#include "game/levels/SkyFlash.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SkyFlashWorld {
    static constexpr uint32_t kArenaBytes = 8192;

    SkyFlashWorld(std::vector<std::string> boltNames, uint32_t seed)
        : names(std::move(boltNames)),
          instances(names.size()),
          visibility(names.size(), 1),
          info{0, visibility.data(), int32_t(names.size())} {
        for (size_t i = 0; i < names.size(); ++i) {
            instances[i].flags = kQoInstanceVisible;
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        WorldInfo_Current = &world;
        QoRandSetSeed(seed);
        CutsceneListResetForTests();
    }
    ~SkyFlashWorld() { Release(); }
    SkyFlashWorld(const SkyFlashWorld&) = delete;
    SkyFlashWorld& operator=(const SkyFlashWorld&) = delete;

    void Release() {
        if (world.lightning)
            Lightning_Release(world.lightning);
        world.lightning = nullptr;
        if (WorldInfo_Current == &world)
            WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
        QoRandResetForTests();
        CutsceneListResetForTests();
    }
    LightningController* Load(const std::string& lines) {
        text = "<lightning>\n" + lines + "</lightning>\n";
        world.levelTextLength = int32_t(text.size());
        Lightning_Load(&world, text.c_str());
        return world.lightning;
    }
    bool Shown(int32_t i) const { return instances[size_t(i)].flags & kQoInstanceVisible; }

    std::vector<std::string> names;
    std::vector<QoSceneInstance> instances;
    std::vector<uint8_t> visibility;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info;
    QoScene scene = {};
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    WorldInfo world{};
    std::string text;
};
