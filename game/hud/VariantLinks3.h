// The link rules of game variant 3: its link-keyword set-up and its link
// check of a character. Its keywords and check belong to another data set
// and are not part of this game: the set-up adds nothing and the check
// answers 3 (the variant number, as AIGame_VariantLinkCheck answers for a
// variant without a check). Both note their calls in the seam log.
#pragma once

#include <cstdint>

struct GameObject;

void Variant3_LinkKeywordSetUp(int32_t flag);
uint32_t Variant3_LinkCheck(GameObject* character);
