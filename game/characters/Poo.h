// Poo: a character whose type can poo squats in "Poo" on a special press
// (player-controlled, on the ground, with "CHEAT_POO" or "CHEAT_POOMONEY"
// on) and halfway through drops the poo part ("CHEAT_POO") and coins
// ("CHEAT_POOMONEY") at its poo locator, else just behind it. The action
// block: ctx.ctxTimer the seconds squatted, ctx.ctxDuration their length,
// ctx.ctxAnim the anim. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;

// The squat's length; the drop comes at half of it.
constexpr float kPooDuration = 0.6f;
// The poo part: its fall acceleration and kind.
constexpr float kPooPartGravity = -6.0f;
constexpr uint32_t kPooPartKind = 912;
// The level special that draws the poo part (-1 none); set with the level's
// specials.
extern int32_t Poo_SpecialIndex;

// One frame of poo. With "CHEAT_POO" on and the poo special missing from
// the level nothing happens. In "Poo" the time runs: in the frame it passes
// half the duration "Zubo_Poo" plays at the drop point, a random throw
// v = (r1 - 0.5 - sin yaw, r2 - 0.5, r3 - 0.5 - cos yaw) of the drawn
// facing is drawn, "CHEAT_POOMONEY" throws coins along v (1000 with chance
// 0.2, 100 with 0.6, else 10) and "CHEAT_POO" spawns the poo part (turned at
// random, thrown at v, landing in Poo_PartLanded); at the duration the state
// ends. In no state the special press starts "Poo" with the idle anim.
// Nothing for null.
void Poo_Update(GameObject* character);

// The poo part's landing: the loose parts' landing (Part_ResetLife), then
// "zubo_PLOP" at the part. Nothing for null.
void Poo_PartLanded(FlyingPart* part);

// Where poo drops: the model's poo locator when it has it, else behind the
// character by its collision radius at the height of its position.
QoVec Poo_DropPoint(GameObject* character);

void PooResetForTests();
