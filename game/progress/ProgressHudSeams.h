// What the HUD and the front end's pages ask of the gameplay objects and
// progress beyond ProgressSeams.h and CollectionSeams.h: the arcade panel and
// its message, the curio display's pause notice, the free-character count of
// a collection grid and the owner-matching search of a special list (the
// collection's icon grid itself is IconGrid.h).
#pragma once

#include <cstdint>

struct ApiMenuPageState;
class ZuboSpecial;
class ZuboSpecialList;

// The arcade manager's panel: drawn while arcade play is on (Arcade_On) in a
// current mode 0 to 8; nothing else. Noted in the seam log when it draws.
void ArcadeManager_DrawPanel();
// The arcade message: 0 and nothing drawn while paused or while arcade play
// is off; else drawn (noted in the seam log) and 1.
int32_t ArcadeManager_DrawMessage(int32_t paused);

// The curio display's pause notice: whether the game is paused, told by the
// HUD each frame.
extern int32_t CurioDisplay_Paused;
void CurioDisplay_SetPaused(int32_t paused);

// The free characters of a collection grid under the masks: how many, and
// the first two (-1 none). No grid holds characters yet: 0, both -1 (the
// outputs may be null).
int32_t Collection_CountFreeChars(const void* grid, const uint32_t* masks, int32_t* firstFree,
                                  int32_t* secondFree);

// The first special of the list with the name (ignoring case) made for the
// owner (any owner when null); null for a null list or name.
ZuboSpecial* SpecialList_FindOwned(const ZuboSpecialList* list, const char* name,
                                   const void* owner);

// A curio model in its holder: loaded by model index into an arena and fitted
// to a kit size (10 or 15). No curio models exist yet: a load leaves the
// holder empty and answers 0; a fit of an empty holder or another size
// answers 0.
struct CurioHolder {
    void* model;
    int32_t modelIndex;
    int32_t kitSize;
    uint8_t loaded;
};
static_assert(sizeof(void*) != 8 || sizeof(CurioHolder) == 24);
int32_t Curio_Load(CurioHolder* holder, int32_t modelIndex, uintptr_t* cursor, uintptr_t end,
                   int32_t flags);
int32_t Curio_Fit(CurioHolder* holder, int32_t kitSize, uintptr_t* cursor, uintptr_t end);

// The arcade and bounty result pages of the game's menu table (pages 13 and
// 14): their draw and update, noted in the seam log until the pages come.
void ArcadeResultPage_Draw(ApiMenuPageState* state);
void ArcadeResultPage_Update(ApiMenuPageState* state);
void BountyResultPage_Draw(ApiMenuPageState* state);
void BountyResultPage_Update(ApiMenuPageState* state);

void ProgressHudSeamsResetForTests();
