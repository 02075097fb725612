// The script actions that choose whom an AI character fights and how it
// shoots, and the two searches for the nearest player and non-player.
//
// "SetOpponent" reads its words in order; each may choose a character (none
// included) and the last one that chooses wins: "opponent=mekkin" the next
// of the players of the robot kind in turn (a game-wide rotation),
// "opponent=nearest_enemy" and "opponent=nearest" nobody,
// "opponent=nearest_player" the nearest player-controlled player,
// "nearest_nonplayer=<radius>" the nearest other non-player,
// "opponent=greeter" its greeter, "opponent=<name>" that character,
// "super_carrying" the last player carrying a super-carry object,
// "opponentType=<type>" the first character of that type, "last_attacker"
// its last attacker, and the whole word "opponent=opponent" the opponent its
// AI has now. The character's opponent is then the chosen one; a line
// without words clears it.
//
// "SetOnlyAttackSet" ("scriptparam=<index>", "all", a number) sets the only
// set it attacks. "SetShootAccuracy" (a percentage, 100 by default;
// "character=") sets how far its shots stray: 255 - round(x * 2.55).
// "ClearGreeter" forgets its greeter. All finish on their first call.
//
// "BurstShoot" fires bursts of bullets ("MaxBullets=" 4, "MinBullets=" 3,
// "BurstDelay=" 1.5 s between bursts, "BulletDelay=" 0.1 s between shots;
// "TargetOpponent" looks at its AI's opponent, "TargetMustBeInCone" fires
// only while that opponent lies in the shooter's forward cone of 0.7071,
// "opponent=nearest_player" re-chooses the nearest player after each burst,
// "opponent=<name>" names it). It never finishes.
// "FaceClosestPlayer" looks at the nearest player, re-chosen every 3 s
// ("ChangePlayerTime"), for a duration (a bare number; else a random time
// between "mintime" and "maxtime"; none: for ever).
// "Greet" answers its greeter (with an "Opponent" word: its AI's opponent)
// and finishes once the greeting has played.
// "GoToGreeter" ("goalrange") walks to its greeter and finishes on the
// update after it arrived; without a greeter it waits.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;
struct QoVec;

int32_t AIAction_SetOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetOnlyAttackSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetShootAccuracy(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_BurstShoot(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FaceClosestPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_Greet(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                       int32_t count, int32_t firstCall, float dt);
int32_t AIAction_GoToGreeter(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ClearGreeter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);

// Of the player table's 32 entries, the active, living, player-controlled
// character nearest the point (the first of equals); null none.
GameObject* Chars_NearestPlayer(const QoVec* point);
// Of the level's characters, the active, living, non-player one other than
// the character that is nearest it and within the radius; null none.
GameObject* Chars_NearestNonPlayer(const GameObject* character, float radius);

// The character type flag of the robot kind "opponent=mekkin" chooses.
constexpr uint8_t kCharTypeRobotKind = 0x10;

// The rotation counter of "opponent=mekkin" (game-wide, 0 at start).
extern int32_t OpponentActions_MekkinCounter;
void OpponentActionsResetForTests();
