// Taking a character's carried items away.
#pragma once

#include <cstdint>

struct GameObject;

// Takes away every carried item (a placed one goes back to its place, any
// other out of the world) whose item type's capability bits share a bit
// with the mask; the mask 0 takes every one. The character's capability
// masks are recomputed. The three flags and the last word are taken as
// given and change nothing. Nothing for null.
void Char_RemoveAllItems(GameObject* character, int32_t a, int32_t b, int32_t c, uint64_t mask,
                         int32_t e);
