/*
 * Writes a boss fight's jump animation ids into a character, cutting them to 16 bits.
 */
#include "game/bosses/BossJumpAnims.h"

#include "game/characters/gameobject.h"

void Char_SetJumpAnimOverrides(GameObject* c, int32_t takeOff, int32_t inAir, int32_t landing) {
    if (!c)
        return;
    const int32_t anims[3] = {takeOff, inAir, landing};
    for (int32_t i = 0; i < 3; ++i)
        if (anims[i] != -1)
            c->jumpAnimOverrides[i] = int16_t(anims[i]);
    // The mode is set even when all three ids are -1.
    c->jumpAnimOverrideMode = kJumpAnimOverrideMode;
    if (takeOff != -1)
        c->jumpAnim = int16_t(takeOff);
}
