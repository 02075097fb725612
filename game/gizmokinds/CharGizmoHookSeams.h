// The per-frame character hooks of the gizmo kinds that the type action
// handlers call before those kinds exist: magic objects, techno gizmos,
// switches, grapples, digging, security doors,
// mixers, tubes, flow boxes,
// teleports, hints, puzzles and flocks. Each does
// nothing but note its call (CharStandIn_Note, game/characters/
// CharAbilityStandIns.h), so that tests see the order and may script them.
#pragma once

#include <cstdint>

struct GameObject;

// ---- Magic, techno, switches, grapples ----
// The two magic hooks of the world step (set 0) and the four of the ability
// step (set 1, with the special press).
void GizmoMagic_CharacterHooks(GameObject* character, int32_t set, uint32_t specialPressed);
void Grapple_CharacterStep(GameObject* character, int32_t mode);
// ---- Mixers and change pads (Char_UpdateMixer, Signal_UpdateCharacter) ----
void Mixers_CharacterHook(GameObject* character);
// ---- Tubes, flow boxes, teleports, hints, flocks ----
void Tubes_CharacterHook(GameObject* character);
void FlowBoxes_CharacterHook(GameObject* character);
void Teleports_CharacterHook(GameObject* character, uint32_t specialPressed);
void HintsPuzzles_CharacterHook(GameObject* character, uint32_t specialPressed);
// The two flock hooks (set 0 and 1) with the special press.
void Flocks_CharacterHook(GameObject* character, int32_t set, uint32_t specialPressed);
