// What the script actions ask of the player-made adventures and of the
// builder, whose code is not built yet: the adventure record of the current
// slot (none yet) and the builder piece a gizmo belongs to (none yet). Each
// call is noted in the seam log.
#pragma once

#include <cstdint>

struct GIZMO;

// The current slot's adventure: the character types of its previous and its
// next vehicle (-1 none).
struct QuestforgeRecord {
    int16_t prevVehicleType;
    int16_t postVehicleType;
};
// The record of the current slot while a player-made adventure is loaded;
// null otherwise.
const QuestforgeRecord* Questforge_CurrentRecord();

// A piece of the builder and the character type it stands for.
struct BuilderPiece {
    int16_t characterType;
};
namespace BuilderEditor {
// The builder piece the gizmo was made from; null none.
const BuilderPiece* FindPieceForGizmo(const GIZMO* gizmo);
}  // namespace BuilderEditor
