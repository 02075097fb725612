// Collecting pickups: the per-frame search for the pickup a character
// touches, what collecting does (sound, effect, rumble, counters), the
// collect callbacks of the types, the coin payment with its combo
// multiplier and its flight to the player's counter, and the characters'
// coin accounts.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoPickup;
class GizmoPickupManager;
struct GameMessage;
struct GameObject;
struct PickupTypeRow;
struct WorldInfo;

// A character's coin account (GameObject::purse).
struct Purse {
    uint64_t amount;
    float pulse;         // eases back to 1.0
    uint16_t lastModel;  // shown on the HUD counter
    uint8_t combo;       // the coin multiplier, 1 at rest
    float comboTimer;    // seconds
};
// The two players' accounts; Purse_ForPlayer gives slot 0 or 1's (null
// otherwise). A player character made at level start is given its slot's.
Purse* Purse_ForPlayer(int32_t slot);
// The character's account amount; 0 without one.
uint64_t Purse_Amount(const GameObject* character);

// The search over the placed list (placed 1) or the dynamic list.
GizmoPickup* PickupManager_FindTouched(GizmoPickupManager* manager, GameObject* character,
                                       int32_t placed);
// Collects at most one pickup the character touches; 0.
int32_t Pickups_CollectFor(WorldInfo* world, GameObject* character);
// Emits the effect's sparkles at the point (5 a second, half in plain bonus
// areas).
void Pickups_EmitSparkle(WorldInfo* world, const QoVec* position, int32_t effect);
// The looping curio sound of a pickup.
void Pickups_PlayCurioLoop(GizmoPickup* pickup, int32_t sound);

// The collect callbacks.
void Pickup_CollectCoin(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                        GameObject* character, int32_t word);
void Pickup_CollectCurio(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                         GameObject* character, int32_t word);
void Pickup_CollectHeart(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                         GameObject* character, int32_t word);
void Pickup_CollectHealth(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                          GameObject* character, int32_t word);
void Pickup_CollectSlab(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                        GameObject* character, int32_t word);
void Pickup_CollectCharkit(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                           GameObject* character, int32_t word);
void Pickup_CollectPowerUp(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                           GameObject* character, int32_t word);
void Pickup_CollectArcadeFlag(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                              GameObject* character, int32_t word);
void Pickup_CollectCrest(WorldInfo* world, GizmoPickup* pickup, const PickupTypeRow* type,
                         GameObject* character, int32_t word);

// The coin payment of a row (and model variant) at the position.
void Coin_OnCollect(WorldInfo* world, const QoVec* position, int32_t row, int32_t variant,
                    GameObject* character);
// A flying coin reached the counter.
void Coins_OnArriveAtCounter(GameMessage* message);
// The heart payment.
void Char_GiveHeart(GameObject* character, const QoVec* position, int32_t full);

void CoinCombo_Raise(GameObject* character, uint8_t step, int32_t cap, float time);
void CoinCombo_ShowMultiplier(GameObject* character, GameObject* target);
void CoinCombo_Reset(Purse* account);
void CoinCombo_Update(Purse* account, int32_t active, int32_t player);

// The HUD values the coin payment moves: the level's pickup counter and
// charkit counter, the coin counter's, charkit panel's and bank panel's
// show timers, the bank total and the players' bank icon positions.
struct PickupHudState {
    int32_t pickupCounter;
    int32_t charkitCounter;
    float counterTimer;
    float charkitTimer;
    float bankTimer;
    float bankPulse;
    uint64_t bankTotal;
    uint64_t tally;
    uint64_t bonusCounter;
    uint64_t coinTarget;
    float bankIconX[2];
    uint16_t bankModel[2];
};
extern PickupHudState Pickups_Hud;

// Calls of the collection the tests watch: the last collected pickup's
// name and the character service's pickup notes.
struct PickupCollectRecord {
    int32_t calls;              // of Pickups_CollectFor
    GameObject* lastCollector;  // the character of its last call
    int32_t collected;
    char lastName[32];      // the last pickup collected
    const char* lastSound;  // the last named sound the pickups asked for
    int32_t rumbles;
};
extern PickupCollectRecord PickupCollect_Record;

void PickupCollectResetForTests();
