// What the level start asks of the gizmo subsystems before they exist: the
// locomote refresh, the spell-it and magic resets, the level's pending
// message and its controller object.
// Each call notes itself in the seam log (davade/qocore/qoseams.h); null
// worlds are accepted.
#pragma once

struct WorldInfo;

// The locomote gizmos refreshed for the level.
void Locomote_Refresh();
void SpellGizmos_ResetLists();
void MagicGizmos_Reset();
// The level's pending message posted again.
void Messages_RepostPending(WorldInfo* world);
// Tells the level's controller object that play starts.
void LevelController_Start(WorldInfo* world);
