// The level world of this folder's tests: a gizmo set of the light-beam
// kind (and any others given) on a framework pool of its own, with a
// special list and an animation-set system.
#pragma once

#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <memory>
#include <vector>

class GameAnimSys;
class MemoryManager;
class ZuboSpecialList;
struct GizmoTypeEntry;

struct BeamsWorld {
    BeamsWorld();
    ~BeamsWorld();
    // Registers the list (ended by a null entry) and makes the set; false
    // when that fails.
    bool Make(const GizmoTypeEntry* list);
    // A fresh gizmo set of the registered kinds (the old one destroyed).
    bool Remake();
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
