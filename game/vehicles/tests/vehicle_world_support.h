// Karts in a real physics world, driven through the vehicle manager's frame:
// the fixture of the impact and recovery tests. The kart fixture's world and
// karts, with what the impacts read besides: the kart characters' hit points
// and "deals damage" frame flag (as placed), the chassis box the front and
// behind tests measure, and full impact forces.
#pragma once

#include "game/characters/CharHits.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/tests/vehiclekart_support.h"

struct VehicleWorldTest : VehicleKartTest {
    GameObject* Character(const char* name = "Kart") {
        GameObject* ch = VehicleKartTest::Character(name);
        ch->maxHealth = 5;
        ch->frameFlags |= kHitsFrameDealsDamage;  // as placed
        return ch;
    }
    // A kart (steered at the front, driven at the back) standing at the pose.
    VehicleRecord* Kart(const QoMtx& at) {
        VehicleRecord* r = VehicleKartTest::Kart(at, Character());
        poVehicle* pv = r->physicsVehicle;
        pv->gameData.character = r->character;
        pv->bodySize = pv->savedBodySize = {1.2f, 0.3f, 2.0f, 1.0f};  // the chassis box
        r->impactForceAbsorb = r->impactForcePunch = 1.0f;
        return r;
    }
    static DamageClass& Class(int32_t i) { return const_cast<DamageClass&>(DamageClass_Get(i)); }
};
