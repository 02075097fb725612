// What a character's draw asks of the gameplay objects before they are
// built: the curio scene a type draws in bonus vehicle areas (noted in the
// seam log) and the level special of a type's backpack entry (none yet).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The scene at matrix, with a mirrored copy at mirror when given.
void CurioScene_Draw(GameObject* character, const QoMtx* matrix, const QoMtx* mirror);
// The level special index of the character's backpack entry; -1 none.
int32_t Backpack_FindSpecial(const GameObject* character);
