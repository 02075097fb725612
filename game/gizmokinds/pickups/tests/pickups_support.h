// A level world for the pickups' tests: a framework pool, a level arena, a
// gizmo set of the real pickup kind alone (kind 0), the selected type table,
// a pickup model table whose entries are all present (their handles draw
// nothing) and the current world set to it. Everything is given back, and
// every module's state forgotten, at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/levels/leveldata.h"

class GizmoPickup;
class GizmoPickupManager;

class PickupsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GizmoPickupManager* Manager() const;
    // A placed pickup of the key letter at the point, present, shown, drawn
    // this frame, visible and active.
    GizmoPickup* Add(char key, const QoVec& at, const char* name = "p");
    // A player character of slot 0 standing with its feet at the point
    // (radius 0.2, half height 0.4), with the slot's coin account.
    GameObject* Player(const QoVec& feet);
    void MoveTo(GameObject* c, const QoVec& feet);

    WorldInfo world{};
    LevelData level{};
    AreaData area{};
    std::vector<uint8_t> arena;
    std::vector<WorldSpecial> models;
    std::vector<GameObject> characters;
    MemoryManager* pool() const { return pool_.get(); }

private:
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<MemoryManager> pool_;
    std::vector<uint8_t> registryArena_;
    WorldInfo* savedWorld_ = nullptr;
};

// The bytes both passes of the .giz writer give (the measuring pass's count
// checked against the written one).
std::vector<uint8_t> Pickups_Write(const std::function<void()>& record);
// Runs read over the bytes through the binary stream.
void Pickups_Read(std::vector<uint8_t> bytes, const std::function<void()>& read);
