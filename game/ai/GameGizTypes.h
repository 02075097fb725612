// The game's gizmo kinds: the kind list of the running game variant, handed
// to the gizmo-type table once during the permanent data load, and the two
// queries that ask every registered kind in turn: the target of a
// character's aimed throw or shot, and the gizmo a flying bolt hits.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct Bolt;
struct GameObject;
struct GizmoSet;
struct GizmoTypeEntry;
struct WorldInfo;

// The word handed to the table with the list: a limit of the level data.
constexpr int32_t kGameGizTypesWord = 45;
constexpr int32_t kGameGizTypesCount = 37;
// Variant 3's list: variant 2's without "Painting", "GizCutscene",
// "GizItem", "Socket" and "GizPuzzle", in variant 2's order, "GizLocomote"
// last.
constexpr int32_t kGameGizTypesVariant3Count = 33;

// The kinds of variant 2 in registry order, ended by a null entry.
extern const GizmoTypeEntry GameGizTypes_Variant2[kGameGizTypesCount + 1];
// Variant 1's list as far as this game has its kinds: variant 2's kinds
// (its doors made by the networked door manager) and then "HatMachine"
// ("Wardrobe (HatMachine)"), "PullChain", "Magic" and "GizSpellIt".
constexpr int32_t kGameGizTypesVariant1Count = kGameGizTypesCount + 4;
const GizmoTypeEntry* GameGizTypes_Variant1();
// Variant 3's list (kGameGizTypesVariant3Count entries and the null one),
// made from variant 2's.
const GizmoTypeEntry* GameGizTypes_Variant3();

// Registers the kinds of GameVariant: 1 variant 1's list, 3 variant 3's,
// any other variant 2's. A second call changes nothing.
void RegisterGizmoTypes_GAME(uintptr_t* cursor, uintptr_t* end);

// The best gizmo target of the character's aimed throw or shot: every kind
// in registry order is asked (its manager in the set, else its registry
// callback; a kind with neither is skipped) with the seven query values;
// the character's current target is set aside and the nearest other answer
// below 1e9 wins, else the current target. The winner goes to the character
// (Char_SetAimTarget); 1 then, else 0. Nothing (0) without a registry, a set
// or a character, or when the character's default hit flags lack 0x800.
int32_t Gizmos_FindRayTarget(GizmoSet* set, WorldInfo* world, GameObject* character,
                             const QoVec* point, const QoVec* vector, float reach, float reachSqr,
                             int32_t word0, int32_t word1, int32_t word2);
// Whether the bolt hit a gizmo: its swept points (three from points[0], or
// with kBoltFlagSinglePoint the one points[1]) go to every kind in registry
// order; the first kind that reports a hit ends the search: the bolt's hit
// event runs, its shooter's pad rumbles at 0.6 and the bolt ends; 1. No
// hit: 0. Nothing (0) without a registry, a set or a bolt, or when the bolt
// lacks kBoltFlagHitsGizmos.
int32_t Gizmos_BoltHit(GizmoSet* set, WorldInfo* world, Bolt* bolt, int32_t word0, int32_t word1,
                       float radius, int32_t word2);

void GameGizTypesResetForTests();
