// The script actions that tune a vehicle or a character's physics: its
// thrown item, boundary behaviour, turn rates, top speed, spline, particle
// effects, damage stage, visible layers, impact layers, lights and the
// character that mans a turret.
//
// Every action acts on its first call and finishes (1); "character="
// retargets it ("SetHeadlights" works on the script's own character only)
// and without a target it does nothing. Words are read in order and each
// is tested against the keys in the order listed.
//   "VThrowItem", "SetVThrowItemType" "character=", "item=" (dynamite,
//                       banana, grenade, landmine, landmineBad; 5 for
//                       another name).
//   "PhysicsBoundrary"  "character=", "TRUE"/"ON" 0, "FALSE"/"OFF" 1.
//   "SetVehicleTurnRates" "TurnRate1=", "TurnRate2=".
//   "SetVehicleMaxVelocity" "MaxVelocity=" (0 is not stored).
//   "SetVehicleCurrentSpline" "CurrentSpline=", "Strength=".
//   "SetVehiclePFX"     "pfx=", "TRUE", "FALSE".
//   "SetVehicleDamageStage" "layer_on=", "layer_off=" (1 to 32), "Armour=",
//                       a stage number (1 to 8; others mark no stage).
//   "SetVehicleImpact"  "set_layer=", "set_filter=" (1 to 8, or ALL).
//   "SetLayer"          "set_layer=", "remove_layer=", "clear_remove_layer=",
//                       "clear_layer=" (1 to 32).
//   "SetHeadlights"     "headlight_ix" (0 to 4), "red", "green", "blue",
//                       "arc" (degrees), "x_ang", "flash_on_time",
//                       "flash_off_time".
//   "LinkTurretToController" "turret=", "controller=".
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define VEHICLE_ACTION(name)                                                          \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
VEHICLE_ACTION(VThrowItem);
VEHICLE_ACTION(SetVThrowItemType);
VEHICLE_ACTION(PhysicsBoundrary);
VEHICLE_ACTION(SetVehicleTurnRates);
VEHICLE_ACTION(SetVehicleMaxVelocity);
VEHICLE_ACTION(SetVehicleCurrentSpline);
VEHICLE_ACTION(SetVehiclePFX);
VEHICLE_ACTION(SetVehicleDamageStage);
VEHICLE_ACTION(SetVehicleImpact);
VEHICLE_ACTION(SetLayer);
VEHICLE_ACTION(SetHeadlights);
VEHICLE_ACTION(LinkTurretToController);
#undef VEHICLE_ACTION

// GameObject::vehicleThrow bits.
enum : uint8_t {
    kVehicleThrowKindGiven = 0x2,
    kVehicleThrowWanted = 0x4,
    kVehicleThrowKindShift = 3,
    kVehicleThrowKindMask = 0x78,
};
// GameObject::vehicleSwitches bits these actions write.
enum : uint8_t {
    kVehicleSwitchArmour = 0x4,
    kVehicleSwitchImpactOverride = 0x8,
};
// GameObjectDamageStage::flags bits.
enum : uint8_t {
    kDamageStageReached = 0x1,
    kDamageStageArmoured = 0x2,
};

struct VehicleActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr VehicleActionRow kVehicleActionRows[] = {
    {"VThrowItem", AIAction_VThrowItem},
    {"SetVThrowItemType", AIAction_SetVThrowItemType},
    {"PhysicsBoundrary", AIAction_PhysicsBoundrary},
    {"SetVehicleTurnRates", AIAction_SetVehicleTurnRates},
    {"SetVehicleMaxVelocity", AIAction_SetVehicleMaxVelocity},
    {"SetVehicleCurrentSpline", AIAction_SetVehicleCurrentSpline},
    {"SetVehiclePFX", AIAction_SetVehiclePFX},
    {"SetVehicleDamageStage", AIAction_SetVehicleDamageStage},
    {"SetVehicleImpact", AIAction_SetVehicleImpact},
    {"SetLayer", AIAction_SetLayer},
    {"SetHeadlights", AIAction_SetHeadlights},
    {"LinkTurretToController", AIAction_LinkTurretToController},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t VehicleActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kVehicleActionRows / sizeof kVehicleActionRows[0]); ++i)
        if (AIActionArgs_SameName(kVehicleActionRows[i].name, name))
            return i;
    return -1;
}
