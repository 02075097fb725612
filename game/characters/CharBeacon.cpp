// Marker icons over characters, the pending character tag, the distance
// fade, party membership, hit-point regeneration and the obstacle hooks.
#include "game/characters/CharTick.h"

void Char_UpdateFade(GameObject*) {}
bool Char_IsPartyCharacter(const GameObject*) { return false; }
void Chars_InstallHooks() {}
void Char_RegenHitPoint(GameObject*) {}
void Chars_UpdateLightsAndMarkers(WorldInfo*) {}
void Chars_UpdatePendingTag(WorldInfo*) {}
void Chars_ShowPartyMarkers(WorldInfo*) {}
void Chars_SetPendingTag(GameObject*, GameObject*, bool, float) {}
bool Chars_TagPending() { return false; }
