/*
 * Stands in for the progress side of the HUD and menu pages. The arcade panel and message share
 * one test of whether arcade play is on, and otherwise only note their calls. Curio loading and
 * fitting are linked through the holder: a load leaves it marked unloaded, which makes a following
 * fit fail.
 */
#include "game/progress/ProgressHudSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/LevelProp.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"

namespace {

// IsBuilt is asked before Get, so the manager is reached only once it exists. A mode outside 0 to
// kModes - 1 counts as not playing.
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

// The outputs are written even though the count is 0, so a caller never reads stale indices.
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

int32_t Curio_Load(CurioHolder* holder, int32_t modelIndex, uintptr_t*, uintptr_t, int32_t) {
    if (!holder)
        return 0;
    *holder = {};
    // Set after the holder is cleared, so the requested index survives although loaded stays 0.
    holder->modelIndex = modelIndex;
    return 0;
}

// The holder changes only when every check passes: size 12, for example, answers 0 and leaves the
// earlier kitSize in place.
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
