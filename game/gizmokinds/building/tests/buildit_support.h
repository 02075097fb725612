// A level world for the build-it tests: a framework pool (also the game
// pool and the lists' node pool), a level arena, the level's animation-set
// system over a list of test specials, and a gizmo set of the build-it kind.
// The specials have no scene objects: their matrices are plain records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

class BuildItTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GizmoBuildItManager* Manager() const;
    // A pile at the point whose n pieces lie loose one pace apart along x
    // from it (y up by 0.1 a piece) and are built 2 m to the east of their
    // loose place, one above the other. Init has run.
    GizmoBuildIt* AddPile(const char* name, int32_t n, const QoVec& at = {});
    // A player character standing at the point, with its pad.
    GameObject* Player(const QoVec& at);

    WorldInfo world{};
    LevelData level{};
    AreaData area{};
    ZuboSpecialList specials;
    std::unique_ptr<GameAnimSys> animSys;
    std::vector<uint8_t> arena;
    GameObject players[2]{};
    PadInput pads[2]{};

private:
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<MemoryManager> pool_;
    std::vector<uint8_t> registryArena_;
};
