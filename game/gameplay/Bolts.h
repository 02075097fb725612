// The flying bolts: the fixed pool of 32 records (Bolt_Pool, Bolt of
// game/progress/Darts.h), fired from a bolt type (game/gameplay/BoltTypes.h)
// by Bolt_Fire, moved, probed against the terrain every 0.2 s, tested
// against characters and shootable parts by Bolt_UpdateAll, drawn by
// Bolt_DrawAll. Nothing allocates. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/progress/Darts.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;
struct WorldInfo;

// Bolt::flags bits the runtime adds to the type's flags.
enum : uint32_t {
    kBoltLivePlayer1 = 0x1,
    kBoltLivePlayer2 = 0x2,
    kBoltLiveProtected = 0x8,  // a player's: not taken for a new bolt while live
    kBoltLiveFiredFlag = 0x10,
    kBoltLiveNoCull = 0x20,  // a player's: never culled off screen
    kBoltLiveRider = 0x40000,
    kBoltLiveDeflected = 0x10000000,
};
// Firing-flag bits.
enum : int32_t {
    kBoltFirePlayer1 = 0x1,
    kBoltFirePlayer2 = 0x2,
    kBoltFireFlag10 = 0x10,
    kBoltFirePlayer = 0x20,
    kBoltFireSpecial = 0x40,
};
// Surface-type properties the bolts read.
enum : uint32_t {
    kBoltSurfaceWater = 0x2,
    kBoltSurfaceBounce = 0x800,
    kBoltSurfaceRicochet = 0x1000,
    kBoltSurfaceShiny = 0x1800,
};
constexpr float kBoltProbeInterval = 0.2f;
constexpr float kBoltNoHeight = 2000000.0f;
constexpr int32_t kBoltGameSoundHit = 61;       // "bolt_hit"
constexpr int32_t kBoltGameSoundRicochet = 62;  // "bolt_ricochet"
constexpr int32_t kBoltGameSoundDeflect = 63;   // "bolt_deflect"

// Every record, both overrides and the cursor zeroed (level start).
void Bolts_Reset();
Bolt* Bolt_Alloc();
Bolt* Bolt_TakeNext();
void Bolt_ClearActive(Bolt* bolt);
void Bolt_ReflectVector(const QoVec* normal, const QoVec* vector, QoVec* out);
void Bolt_UpdateAll(WorldInfo* world);
void Bolt_DrawAll(WorldInfo* world);
// Ends the bolt: the on-end callback with runCallbacks, then the detonation
// of "impact_detonate" types.
void Bolt_End(Bolt* bolt, int32_t runCallbacks);
void Bolt_Detonate(Bolt* bolt);
void Bolt_PlayHitSound(Bolt* bolt);
// The nearest live bolt heading for the character within half its speed.
Bolt* Bolt_FindThreat(GameObject* character, int32_t skipPlayers, int32_t mark);
Bolt* Bolt_FindNearest(int32_t type, const QoVec* point, const GameObject* shooter,
                       uint32_t flagsMask, uint32_t flags2Mask);
// Sends a new bolt off along the direction reflected about the normal; it
// goes into updated (when given) so that it is not moved again this frame.
Bolt* Bolt_Deflect(Bolt* bolt, const QoVec* direction, const QoVec* normal, uint32_t* updated);
// The first shootable flying part (Parts_IsShootable) the bolt's points
// meet: hit effect, hit sound, the shooter's rumble, the bolt ends, and the
// part is killed with the side code unless the target hook takes it.
FlyingPart* Bolt_TestTargets(Bolt* bolt, const QoVec* tail, const QoVec* boxMin,
                             const QoVec* boxMax, float halfLength, int32_t sideCode);
GameObject* Bolt_TestCharacters(Bolt* bolt, uint32_t* updated);
void Bolt_HitCharacter(Bolt* bolt, GameObject* character, const QoVec* points, int32_t point,
                       uint32_t* updated);
void Bolt_HitSurface(Bolt* bolt, uint32_t* updated);
int32_t Bolt_SideCode(const Bolt* bolt);
void Bolts_SetExplosionScale(float scale);
// The projectile code's name of the same word: the size factor of bolt
// explosions (1.0 after a reset).
void Proj_SetExplosionScale(float scale);
void Bolts_SetNoStartOffset(int32_t flag);
int32_t Bolts_GetNoStartOffset();
// One-shot switches of the next fire and the speed and duration overrides
// (both non-zero to apply).
void Bolts_SetSilentNext(int32_t silent);
void Bolts_SetOverrides(float speed, float duration);
void Bolts_GetOverrides(float* speed, float* duration);
// The sound and position of the last fire (-1 none).
int32_t Bolts_LastFireSound(QoVec* position);

// The default callbacks of a bolt system record.
void Bolt_DefaultHitEffect(Bolt* bolt, const QoVec* points, int32_t point, const QoVec* normal,
                           int32_t ricochet);
void Bolt_DefaultMuzzle(GameObject* character, QoVec* out);
uint16_t Bolt_DefaultAim(GameObject* character, QoVec* out, const struct BoltType* type);

// A heading matrix whose Z axis is the unit direction (X level, Y up as far
// as the direction allows), placed at the origin.
void Bolt_HeadingFromDirection(const QoVec* direction, QoMtx* out);

// What the runtime has done, for tests and the log: terrain probes swept,
// bolts fired, bolts ended, character hits, surface hits.
struct BoltRuntimeCounts {
    int32_t probes;
    int32_t fired;
    int32_t ended;
    int32_t characterHits;
    int32_t surfaceHits;
    int32_t hitSounds;
};
extern BoltRuntimeCounts Bolts_Counts;

void BoltsResetForTests();
