// Attack turns: when several AI characters fight the same party character
// only a few attack at once; the others wait, each with a delay that grows
// with its place in the queue. Once a frame the attackers of each party
// slot are listed by distance and the nearest get the turns.
//
// An attack queue member is an AI character in play (in use and active)
// with an opponent and kCharScheduleAttackQueue in its schedule flags; its
// attackTurn byte names the party slot whose turn it holds (255 none).
#pragma once

#include <cstdint>

struct GameObject;

constexpr int32_t kAttackTurnSlots = 32;
constexpr int32_t kAttackTurnListed = 16;  // attackers listed per slot
constexpr uint8_t kAttackTurnNone = 255;

// One entry of a slot's list; the list ends at the first entry without an
// attacker (distance 1e9).
struct AttackTurnEntry {
    GameObject* attacker;
    float distance;  // squared, weighted for former turn holders
};
// The lists as the last AIGame_AssignAttackTurns left them.
extern AttackTurnEntry AttackTurns_Lists[kAttackTurnSlots][kAttackTurnListed + 1];

struct AttackTurnSettings {
    int32_t maxAttackers = 1;  // 0..4
    int32_t groupSize = 32;    // waiting entries per delay step, >= 0
    float delayStep = 0.75f;   // >= 0
    float delayBase = 0.75f;   // >= 0
};
extern AttackTurnSettings AttackTurns_Settings;

// Once a frame, at the end of the AI frame: lists every member under the
// party slot of its opponent and hands the turns to the nearest.
void AIGame_AssignAttackTurns();
// 1 when the character may attack the target now: always for a character
// outside the queue or a target without a player slot, else when it holds
// the turn of the target's slot. 0 without a character.
int32_t AIGame_IsMyTurnToAttack(const GameObject* character, const GameObject* target);
// Seconds the character waits before attacking: the base plus one step per
// full group of waiting entries ahead of it in its opponent's list; 0.75
// when the opponent has no player slot.
float AIGame_AttackDelay(const GameObject* character);

void AIGame_SetMaxAttackers(int32_t n);      // clamped to 0..4
void AIGame_SetAttackGroupSize(int32_t n);   // never below 0
void AIGame_SetAttackDelayStep(float secs);  // never below 0
void AIGame_SetAttackDelayBase(float secs);  // never below 0

// The level reset's part: the maximum back to 1 and the lists emptied (they
// point at the previous level's characters).
void AttackTurns_LevelReset();

// 1 when a goody attacker would hit a party character in play (other than
// the two) standing nearer than the target on the line to it, within its
// collision radius + 0.125; 0 for a baddy or neutral attacker.
int32_t AIGame_IsPartyInWay(const GameObject* attacker, const GameObject* target);

// The distance an attacker keeps from its opponent while it waits for its
// turn: kAttackQueueBase plus kAttackQueueStep for every waiting entry ahead
// of it in its opponent's list; the base when it is not listed.
constexpr float kAttackQueueBase = 2.5f;
constexpr float kAttackQueueStep = 1.0f;
float Char_AttackQueueDistance(const GameObject* character);
