// The vehicles' part of the physics contacts and what a vehicle makes of
// them: the contact callback's vehicle branch stores up to 8 contacts a frame
// on each vehicle of a colliding pair, and once a frame the vehicle's impact
// step decides who was pushed, who lost hit points and who was knocked out;
// the vehicle's armour and its damage look follow its hit points.
#pragma once

#include "game/vehicles/VehicleController.h"

#include <cstdint>

class Entity;
class EntityPair;
struct GameObject;
struct PholmContact;
struct PholmContactList;
struct VehicleContact;
struct VehicleRecord;

// The contact callback's vehicle branch: the pair's contacts go to the
// vehicle of each body that is a vehicle's. Returns whether either body was
// a vehicle's (contacts are stored only with a vehicle manager and a list
// that is not empty).
bool Vehicle_OnContacts(EntityPair* pair, PholmContactList* list);
// Stores one contact of the pair on the vehicle (the vehicle's own body
// first); a ninth one in a frame is dropped.
void VehicleContacts_Add(VehicleRecord* vehicle, Entity* a, Entity* b, const PholmContact& contact);

// The frame's impact step: timers, the best contact's vehicle and terrain
// checks, the knock-out.
void Vehicle_UpdateImpacts(VehicleRecord* vehicle);
// A vehicle without hit points is knocked out: its riders are let go, its
// character dies and the record is marked for removal.
void Vehicle_KnockOut(VehicleRecord* vehicle);
// Opens the 3 s window in which the level may knock a rammed vehicle out.
void Vehicle_MarkRammed(VehicleRecord* vehicle);
void Vehicle_BreakArmour(VehicleRecord* vehicle);
bool Vehicle_DriverHasArmour(const VehicleRecord* vehicle);
// The damage look from the character's hit points, and the same set at once
// without a puff.
void Vehicle_UpdateDamageLook(VehicleRecord* vehicle);
void Vehicle_ResetDamageLook(VehicleRecord* vehicle);
// A player's armoured vehicle on a surface of user byte 10 loses its armour.
void Vehicle_CheckArmourSurface(VehicleRecord* vehicle);

// Helpers of the checks.
bool Vehicle_IsFrontContact(const VehicleRecord* vehicle, const VehicleContact& contact,
                            bool ownSide);
bool Vehicle_IsBehind(const VehicleRecord* vehicle, const QoVec4& point);
GameObject* Body_GetCharacter(const Entity* body);
bool Body_IsStatic(const Entity* body);
Entity* Vehicle_GetBody(const VehicleRecord* vehicle);
void Vehicle_EmptyHitPoints(VehicleRecord* vehicle);
void Vehicle_HitCharacter(GameObject* attacker, GameObject* victim, float damage, bool force);

// The character words the impacts read.
constexpr uint32_t kVehicleImpactNoKnockOut = 0x4000;     // charFlags
constexpr uint32_t kVehicleImpactQuietDeath = 0x4000000;  // charFlags
constexpr uint32_t kVehicleImpactSoftHits = 0x10000000;   // charFlags
constexpr uint8_t kVehicleShapeWeapon = 1;                // shape user byte
constexpr uint8_t kVehicleShapeBreaksArmour = 10;         // surface user byte
