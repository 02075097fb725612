// The projectile system's detonation kinds as the game registers them before
// the projectile system exists: the records are kept by kind (0 to 3) and
// each registration notes itself in the seam log.
#pragma once

#include <cstdint>

struct BlastKind {
    float radius;
    const char* name;  // null: none
    float value;
    int32_t idGroup;  // -1 none
    int32_t ids[5];   // -1 none
    int32_t extraIds[3];
    int32_t kindClass;
    void (*endHook)();  // null: none
};
constexpr int32_t kBlastKinds = 4;
extern BlastKind Projectiles_BlastKinds[kBlastKinds];
extern int32_t Projectiles_BlastKindCount;
// Keeps the record as kind `kind`; kinds outside 0 to 3 are refused.
bool Projectiles_RegisterBlastKind(int32_t kind, const BlastKind& record);

// The grabber records reserved from the start-up arena (noted; nothing is
// carved yet) and the grabbers' finish hook (null: none).
void Grabbers_Reserve(int32_t count, uintptr_t* cursor, uintptr_t end);
extern void (*Grabbers_FinishHook)();

// The detonators' kill routine (noted).
struct GameObject;
void Detonators_Kill(GameObject* character);

void BlastKindsResetForTests();
