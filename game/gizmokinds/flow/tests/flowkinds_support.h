// A level world for the flow kinds' tests: a framework pool (the lists' node
// pool too), a level arena, and a gizmo set made by CreateGizmoSys from a
// registry of the real timer, random, special, group, socket and shadow
// editor kinds beside "Plain", a kind of plain gizmos. The group hooks are
// installed. Everything is given back, and every kind index and hook
// forgotten, at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

class GizmoBase;
class GizmoManager;

// Kind indices of the registry the fixture builds.
enum : int32_t {
    kFlowKindsPlain = 0,
    kFlowKindsTimer,
    kFlowKindsRandom,
    kFlowKindsSpecial,
    kFlowKindsGroup,
    kFlowKindsSocket,
    kFlowKindsShadow,
    kFlowKindsCount,
};

class FlowKindsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GizmoManager* Manager(int32_t kind) const;
    // A plain gizmo named name at the point, visible and active.
    GizmoBase* AddPlain(const char* name, const QoVec& at = {});
    // A flow graph for the world's set, kept as the world's.
    GIZFLOW* Graph();

    WorldInfo world{};
    LevelData level{};
    std::vector<uint8_t> arena;

private:
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<MemoryManager> pool_;
    std::vector<uint8_t> registryArena_;
};

// The bytes both passes of the .giz writer give for a record (the measuring
// pass's count checked against the written one).
std::vector<uint8_t> FlowKinds_Write(const std::function<void()>& record);
// Runs read over the bytes through the binary stream (nothing past them is
// ever read); its answer.
int32_t FlowKinds_Read(std::vector<uint8_t> bytes, const std::function<int32_t()>& read);
