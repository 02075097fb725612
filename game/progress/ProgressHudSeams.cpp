#include "game/progress/ProgressHudSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/LevelProp.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"

namespace {

bool ProgressHudSeams_arcadePlaying() {
    if (!Arcade_On || !g_arcadeManager.IsBuilt())
        return false;
    const int32_t mode = g_arcadeManager.Get()->GetMode();
    return mode >= 0 && mode < ArcadeManager::kModes;
}

}  // namespace

constinit int32_t CurioDisplay_Paused = 0;

void ArcadeManager_DrawPanel() {
    if (ProgressHudSeams_arcadePlaying())
        QoSeamCall("ArcadeManager_DrawPanel");
}

int32_t ArcadeManager_DrawMessage(int32_t paused) {
    if (paused || !ProgressHudSeams_arcadePlaying())
        return 0;
    QoSeamCall("ArcadeManager_DrawMessage");
    return 1;
}

void CurioDisplay_SetPaused(int32_t paused) { CurioDisplay_Paused = paused ? 1 : 0; }

int32_t Collection_CountFreeChars(const void*, const uint32_t*, int32_t* firstFree,
                                  int32_t* secondFree) {
    if (firstFree)
        *firstFree = -1;
    if (secondFree)
        *secondFree = -1;
    return 0;
}

ZuboSpecial* SpecialList_FindOwned(const ZuboSpecialList* list, const char* name,
                                   const void* owner) {
    if (!list || !name)
        return nullptr;
    return list->FindByNameAndOwner(name, owner);
}

int32_t IconGrid_Draw(IconGridList* list, float x, float y, float cellScale, const int16_t*, float,
                      int32_t, int32_t) {
    if (!list)
        return 0;
    list->drawn = 0;
    if (!list->ids || list->count <= 0)
        return 0;
    const int32_t columns = list->columns > 0 ? list->columns : 1;
    const int32_t cells = list->count < kIconGridCells ? list->count : kIconGridCells;
    for (int32_t i = 0; i < cells; ++i) {
        list->cellX[i] = x + float(i % columns) * cellScale;
        list->cellY[i] = y - float(i / columns) * cellScale;
    }
    list->drawn = cells;
    return 1;
}

int32_t IconGrid_FindCell(const IconGridList* list, int32_t id, float* x, float* y) {
    if (!list || !list->ids)
        return 0;
    for (int32_t i = 0; i < list->drawn; ++i)
        if (list->ids[i] == id) {
            if (x)
                *x = list->cellX[i];
            if (y)
                *y = list->cellY[i];
            return 1;
        }
    return 0;
}

int32_t Curio_Load(CurioHolder* holder, int32_t modelIndex, uintptr_t*, uintptr_t, int32_t) {
    if (!holder)
        return 0;
    *holder = {};
    holder->modelIndex = modelIndex;
    return 0;
}

int32_t Curio_Fit(CurioHolder* holder, int32_t kitSize, uintptr_t*, uintptr_t) {
    if (!holder || !holder->loaded || (kitSize != 10 && kitSize != 15))
        return 0;
    holder->kitSize = kitSize;
    return 1;
}

void ArcadeResultPage_Draw(ApiMenuPageState*) { QoSeamCall("ArcadeResultPage_Draw"); }
void ArcadeResultPage_Update(ApiMenuPageState*) { QoSeamCall("ArcadeResultPage_Update"); }
void BountyResultPage_Draw(ApiMenuPageState*) { QoSeamCall("BountyResultPage_Draw"); }
void BountyResultPage_Update(ApiMenuPageState*) { QoSeamCall("BountyResultPage_Update"); }

void ProgressHudSeamsResetForTests() { CurioDisplay_Paused = 0; }
