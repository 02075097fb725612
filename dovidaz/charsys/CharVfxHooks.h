// The visual effects the character system's animation triggers reach: four
// hooks the effect library registers when it starts (find by name, start at
// a matrix, stop and move by id). Without a start or stop hook those calls
// do nothing; without a find hook no name is found.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharVfxHooks {
    int32_t (*find)(const char* name);
    // No parent, not held; the instance id or -1.
    int32_t (*start)(int32_t def, const QoMtx* matrix);
    void (*stop)(int32_t id);
    // Sets the matrix and keeps the instance alive.
    void (*move)(int32_t id, const QoMtx* matrix);
};

// Keeps a copy of the hooks; null clears them.
void CharAnim_SetVfxHooks(const CharVfxHooks* hooks);
// Whether a start hook is registered.
bool CharAnim_HasVfx();
int32_t CharAnim_FindVfx(const char* name);
int32_t CharAnim_StartVfx(int32_t def, const QoMtx* matrix);
void CharAnim_StopVfx(int32_t id);
void CharAnim_MoveVfx(int32_t id, const QoMtx* matrix);
