// What the type assignment asks of the action, ability and special-move
// code that is not built yet: the weapon block copy, the
// appearance set-ups, the hooks by type class and
// the special moves' extra layers. Each stand-in notes its calls in the seam
// log (davade/qocore/qoseams.h).
#pragma once

#include "game/characters/Suits.h"

#include <cstdint>

struct CharTypeInfo;
struct GameObject;

// ---- Weapons, appearance ------------------------------------------------------------
// Copies the type's weapon entries (bolt, held bolt, torpedo, weapon model)
// into the character's weapon block; with useDefaults an empty entry (-1)
// takes the type's default instead.
void Char_CopyWeapons(GameObject* ch, const CharTypeInfo* type, int32_t useDefaults);
// The type's appearance set-up and the extra set-up of crowd characters.
void Char_AppearanceSetup(GameObject* ch);
void Char_AppearanceExtraSetup(GameObject* ch);
