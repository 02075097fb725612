#include "game/flow/YardLogic.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"

#include <algorithm>

namespace {

// The trigger slots of the exit: the next level is chosen, then the level
// completes, in the same frame.
constexpr int32_t kYardLogicNextSlot = 0;
constexpr int32_t kYardLogicCompleteSlot = 1;
// How far above the pad Wren's middle may be and still stand on it.
constexpr float kYardLogicExitHeight = 2.0f;

// The exit pad of the level playing (cleared when it has none).
constinit QoHSpecial g_yardLogicExit = {};

// The pad's box in the world: its corners through the special's matrix.
bool YardLogic_onExit() {
    if (!QoSpecialExists(&g_yardLogicExit))
        return false;
    const GameObject* wren = Player_GetCharacter(0);
    const QoMtx* matrix = QoSpecialGetMtx(&g_yardLogicExit);
    if (!wren || !matrix)
        return false;
    QoVec lo{}, hi{};
    QoSpecialGetBounds(&g_yardLogicExit, &lo, &hi);
    QoVec min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    for (int32_t corner = 0; corner < 8; ++corner) {
        const QoVec local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                          corner & 4 ? hi.z : lo.z};
        const QoVec w = QoVecMtxTransform(local, *matrix);
        min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
        max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
    const QoVec& p = wren->pos;
    return p.x >= min.x && p.x <= max.x && p.z >= min.z && p.z <= max.z && p.y >= min.y &&
           p.y <= max.y + kYardLogicExitHeight;
}

}  // namespace

int32_t LevelCondition_Test(int32_t condition) {
    if (condition == kLevelConditionOnExit)
        return YardLogic_onExit() ? 1 : 0;
    return 0;
}

void YardLogic_Start(WorldInfo* world) {
    LevelTriggers_Reset();
    QoSpecialFind(world ? world->levelScene : nullptr, &g_yardLogicExit, kYardExitName);
}

void YardLogic_Update(WorldInfo*) {
    int32_t shed = -1;
    if (!Levels_FindByName(kYardNextLevelName, &shed))
        return;
    LevelTrigger_SetNext(kLevelConditionOnExit, kYardLogicNextSlot, 0.0f, shed);
    LevelTrigger_Complete(kLevelConditionOnExit, kYardLogicCompleteSlot, 0.0f);
}

void YardLogic_Leave(WorldInfo*) { QoSpecialClear(&g_yardLogicExit); }

void YardLogicResetForTests() { g_yardLogicExit = {}; }
