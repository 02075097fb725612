// The link rules of the game variants 1 and 2 (variant 3's are in
// game/hud/VariantLinks3.h): the link-keyword set-up that
// AIGame_SetLinkRules runs on every level change, and the variant's link
// check of a character.
#pragma once

#include <cstdint>

struct GameObject;

// Variant 2: this game's link names and graph settings
// (Game_RegisterAISettings, game/frontend/LinkBits.h). Variant 1's keywords
// belong to another data set: nothing is added for it. The flag changes
// nothing yet.
void Variant12_LinkKeywordSetUp(int32_t flag);
// The variant's link check of a character: not built yet, it answers the
// running variant number (what AIGame_VariantLinkCheck answers for variants
// that have no check). Noted in the seam log.
uint32_t Variant_LinkCheck(GameObject* character);
