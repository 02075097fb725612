// Characters shooting bolts: the bolt type a character shoots, the aim
// target under a player's reticle, the start of a shot (its target and its
// animation state) and the firing of one bolt from each weapon point at the
// firing moment. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The aim target kinds.
enum : int32_t {
    kAimTargetGizmo = 3,  // a shootable blow-up
    kAimTargetCharacter = 4,
};
// What Character_FindAimTarget found: the target, its aim point, its kind,
// the sight result (0 clear, 2 blocked) and a kind-dependent value (-1).
struct AimTargetResult {
    void* target;
    QoVec point;
    int32_t kind;
    int32_t sight;
    int32_t value;
};

constexpr int32_t kGameSoundTargetStart = 181;    // "mixer_target_start"
constexpr int32_t kGameSoundLockOnP1 = 130;       // "boomerang_target_p1"
constexpr int32_t kGameSoundLockOnP2 = 131;       // "boomerang_target_p2"
constexpr int32_t kGameSoundTargetingLoop = 111;  // "shoot_targeting_loop"

// The party member (a bit of the party's roster) with which characters whose
// first definition flag word has bit 0 do not shoot: a player hears
// "menu_noentry". -1 (the default): none.
extern int32_t Shoot_RefusingMember;

// The type index the character shoots: its current weapon item's, else its
// type's first bolt slot's level index; -1 none. A character no player steers
// shoots the type a script chose (scriptBoltType) when that is above 0;
// 0 and -1 (a name that found no type) leave its own.
int32_t Character_GetBoltType(const GameObject* character);
// Takes the best gun out (unless one is in hand) and puts the character in
// the aim state with its reticle centred, playing "aim" (else "aim2", else
// the gun's aim anim), and plays "mixer_target_start". 0, changing nothing
// but the gun in hand, when the character has nothing to shoot.
int32_t Character_StartAiming(GameObject* character);
// Starts the shot: a 1- or 2-frame rumble, the shooting flag, the count, the
// type and the item's index (-1 none). Null for a null character.
const struct CharTypeData* Character_BeginShoot(GameObject* character, int32_t type, int32_t count,
                                                int32_t item);
// The target's position (its aim point, or raised by a random height
// spread) becomes the shoot point; the has-target flag is set.
void Character_SetShootTarget(GameObject* character, GameObject* target);
// A random float in [-s, s] from the game's 16-bit generator, s the
// character's spread.
float Bolt_RandomSpread(const GameObject* character);
// A shot with the character's bolt type: aims at a character in a 60-degree
// cone within the range (speed x duration), else, for a player, at a
// shootable gizmo or flying part along the aim (Gizmos_FindRayTarget, then
// Parts_FindTarget; not for "only_target_bosses" or "no_collide" types),
// and enters the shoot state with the animation.
void Character_StartShot(GameObject* character, int32_t anim);
// Runs the refire timer down and starts a shot when fireNow is set, or when
// repeat is set and the timer ran out; the timer then becomes refireDelay.
// Without a character in the cone the shot aims at a shootable gizmo or
// flying part as Character_StartShot's does.
// No shot while a cutscene plays, for a dead character, or in a state other
// than none, a jump and the shoot state (and there not between 20 %
// and 66.6 % of its anim). 0 when nothing was started.
int32_t Character_TryShoot(GameObject* character, int32_t fireNow, int32_t repeat,
                           float refireDelay);
// The enemy, else the standing shootable blow-up (kAimTargetGizmo, its
// flags the result's value), under the character's reticle (aimReticle) on
// the current camera's screen: within 0.1 across and 0.2 up or down of it,
// the nearest winning; null none. Characters are left out once after
// AimSearch_SetSkipCharacters. The result's sight is 2 when something else
// lies on the line from the shooter's chest to it.
void* Character_FindAimTarget(WorldInfo* world, GameObject* character, int32_t type,
                              AimTargetResult* result);
// The aimed-weapon control, run every frame: a shot's running charge grows
// while fire is held, and a release after 1 s of charge shoots again. No
// shot while a cutscene plays, for a "no_shoot" type, or in a held, hit,
// hanging or climbing state unless the character's capabilities give it a
// gun. In the
// aim state a player's reticle follows the stick, the target under it is
// locked ("boomerang_target_p1"/"_p2" on a new one, held 1 s once the
// reticle leaves it; a blow-up is held as the aim target object and point)
// while "shoot_targeting_loop" plays, and the release shoots at the locked
// target. Elsewhere a press once the refire timer ran
// out (the gun the capabilities choose taken out; refused with the
// Shoot_RefusingMember) starts the shoot animation: a character that aims (aims 1) looks for
// a target in a 45-degree cone ahead, a player then in 60-degree cones to
// its left, right and back when it has the "fire_left", "fire_right" or
// "fire_back" animation (and takes that one), then at a shootable gizmo or
// flying part along the aim (as Character_StartShot), then in a 60-degree
// cone ahead. The refire timer becomes the animation's length (0.25 s for
// "freeze" types), the horizontal speed halves and the charge starts.
// 1 when a shot began.
int32_t Character_WeaponControl(GameObject* character, int32_t fireHeld, int32_t firePressed,
                                int32_t aims);
// Fires one bolt from each weapon point (pointSelection 1 skips point 1, 2
// skips point 0); the number of bolts fired. A started shot is spent. With a
// target the bolts fly at its point (a computer character leads a moving
// one; a player's shot at a moving target it has not locked goes the full
// range toward it); without one "shoot_along_barrel" types fly along the
// weapon's barrel and others along the aim, turned for a shot to the side
// or behind by the current animation.
int32_t Character_FireBolt(GameObject* character, int32_t type, int32_t pointSelection);
// The state code's step of a started shot (Character_BeginShoot), run every
// frame: in the shoot state whose animation has a key frame the bolts leave
// on the frame the animation crosses it; otherwise once the shot's count of
// frames has run out (a count of 1 fires at once). 1 on the frame it fired.
int32_t Character_UpdateShot(GameObject* character);

void CharShootResetForTests();
