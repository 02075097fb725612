// What the HUD and the front end's pages ask of the gameplay objects and
// progress beyond ProgressSeams.h and CollectionSeams.h: the arcade panel and
// its message, the curio display's pause notice, the free-character count of
// a collection grid and the owner-matching search of a special list.
#pragma once

#include <cstdint>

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

void ProgressHudSeamsResetForTests();
