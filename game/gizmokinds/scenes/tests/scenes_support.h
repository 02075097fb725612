// A level world for the scene kinds' tests: a framework pool, a level arena
// and a gizmo set made by CreateGizmoSys from a registry of the real hint
// mini-cutscene, portal, cutscene and painting kinds. The hint system holds a small table with
// "BUILDIT" as record 1. Everything is given back, and every kind index and
// hook forgotten, at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

class GizmoManager;
class MemoryManager;

enum : int32_t {
    kScenesHint = 0,
    kScenesMiniCut,
    kScenesPortal,
    kScenesCutscene,
    kScenesPainting,
    kScenesCount,
};

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GizmoManager* Manager(int32_t kind) const;

    WorldInfo world{};
    LevelData level{};
    std::vector<uint8_t> arena;
    std::vector<uint8_t> hintArena;

private:
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<MemoryManager> pool_;
    std::vector<uint8_t> registryArena_;
};

// The bytes both passes of the .giz writer give for a record.
std::vector<uint8_t> Scenes_Write(const std::function<void()>& record);
// Runs read over the bytes through the binary stream; its answer.
int32_t Scenes_Read(std::vector<uint8_t> bytes, const std::function<int32_t()>& read);
