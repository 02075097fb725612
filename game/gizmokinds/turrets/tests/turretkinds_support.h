// A level world with a gizmo set of the given kinds and an animation-set
// system, on a framework pool of its own, for the tests of this folder.
#pragma once

#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <memory>
#include <vector>

class GameAnimSys;
class MemoryManager;
class ZuboSpecialList;
struct GizmoTypeEntry;

struct TurretKindsWorld {
    TurretKindsWorld();
    ~TurretKindsWorld();
    // Registers the list (ended by a null entry) and makes the set; false
    // when that fails.
    bool Make(const GizmoTypeEntry* list);
    // The set and the registry gone, the pool let go.
    void Clear();

    std::vector<unsigned char> poolBlock;
    std::unique_ptr<MemoryManager> pool;
    std::unique_ptr<ZuboSpecialList> specials;
    std::unique_ptr<GameAnimSys> animSys;
    std::vector<unsigned char> registryArena;
    std::vector<unsigned char> levelArena;
    LevelData level = {};
    WorldInfo world = {};
};
