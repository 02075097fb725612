/*
 * Reads script words into local values and applies them to one character or vehicle, or links a
 * turret to a character. The target starts as the script's own character and "character=" replaces
 * it; the values are applied after the loop, so that word may stand anywhere. The headlight action
 * differs, writing to the selected light while it reads. Some results go to the vehicle functions,
 * others straight into fields of the game object. The damage stage and layer actions share the two
 * layer masks, and the damage stage and impact actions own different bits of the same switch byte.
 */
#include "game/aiactions/VehicleActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharPhysicsProps.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/vehicles/VehicleScriptSeams.h"

namespace {

// The thrown item kinds, in their order.
const char* const kVehicleThrowKinds[] = {"dynamite", "banana",      "grenade",
                                          "landmine", "landmineBad", nullptr};
// Must match the number of names above, not counting the null that ends the list. It also serves
// as the kind stored for an unknown name.
constexpr int32_t kVehicleThrowKindCount = 5;
// Taken from the array itself, so the bounds check on stage numbers follows any change in its
// size.
constexpr int32_t kVehicleDamageStages =
    int32_t(sizeof(GameObject::damageStages) / sizeof(GameObjectDamageStage));

// The value after "character=" in the word; null when it holds none.
const char* Vehicle_characterKey(const char* word) {
    const char* at = word ? QoStrIStr(word, "character=") : nullptr;
    // 10 is the length of "character=". The result points into the script word and is not a copy.
    return at ? at + 10 : nullptr;
}

// A number as a whole count: 0 for values outside the int range.
int32_t Vehicle_whole(float v) { return v > -2147483520.0f && v < 2147483520.0f ? int32_t(v) : 0; }

// Bit n - 1 for n from 1 to `bits`, else 0.
uint32_t Vehicle_layerBit(AIScriptInst* instance, AICreature* creature, const char* text,
                          int32_t bits) {
    // Numbers are 1-based in scripts: 3 gives 0x4 and 32 gives 0x80000000. 0, 33 with 32 bits, or
    // a NaN (which becomes 0) gives no bit, so a bad number leaves a mask unchanged when it is
    // combined.
    const int32_t n = Vehicle_whole(AIActionArgs_Number(instance, creature, text));
    return n >= 1 && n <= bits ? 1u << (n - 1) : 0u;
}

// Shared by both throw actions, which differ only in the bits they pass. Those bits are added to
// the target's throw byte, and the item kind replaces the old one only if an "item=" word was
// present.
int32_t Vehicle_throw(AISys* sys, AICreature* creature, char** words, int32_t count,
                      int32_t firstCall, uint8_t bits) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // -1 means no "item=" word, which keeps the kind already stored on the target.
    int32_t kind = -1;
    for (int32_t i = 0; i < count; ++i) {
        // The lookup result replaces the target outright. If it is null, the action does nothing
        // and does not fall back to the script's own character.
        if (const char* name = Vehicle_characterKey(words[i]))
            target = AIActionArgs_Character(sys, name);
        if (const char* at = words[i] ? QoStrIStr(words[i], "item=") : nullptr) {
            // Preset to the unknown kind; the search below overwrites it only on a match.
            kind = kVehicleThrowKindCount;
            for (int32_t k = 0; kVehicleThrowKinds[k]; ++k)
                if (QoStrICmp(at + 5, kVehicleThrowKinds[k]) == 0) {
                    kind = k;
                    break;
                }
        }
    }
    if (!target)
        return 1;
    // Only adds bits, so a throw request already pending on the target survives a call that sets
    // the type alone.
    target->vehicleThrow |= bits;
    // Clears the kind field before writing it, or bits of the old kind would mix with the new one.
    // For "grenade" the kind is 2, stored as 2 << 3 = 0x10; an unknown name stores 5 << 3 = 0x28.
    // The bits outside the mask are kept.
    if (kind >= 0)
        target->vehicleThrow = uint8_t((target->vehicleThrow & ~kVehicleThrowKindMask) |
                                       ((kind << kVehicleThrowKindShift) & kVehicleThrowKindMask));
    return 1;
}

}  // namespace

int32_t AIAction_VThrowItem(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    // Marks the kind as given and also asks for the throw.
    return Vehicle_throw(sys, creature, words, count, firstCall,
                         kVehicleThrowKindGiven | kVehicleThrowWanted);
}

int32_t AIAction_SetVThrowItemType(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t firstCall, float) {
    // Leaves the wanted bit alone, so this sets up the item without asking for a throw.
    return Vehicle_throw(sys, creature, words, count, firstCall, kVehicleThrowKindGiven);
}

int32_t AIAction_PhysicsBoundrary(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // The sense is inverted: "TRUE" and "ON" store 0, "FALSE" and "OFF" store 1. With none of
    // these words the property is set to 0, the same as "ON". If several appear, the last one
    // counts.
    uint8_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = Vehicle_characterKey(words[i]))
            target = AIActionArgs_Character(sys, name);
        if (AIActionArgs_Is(words[i], "TRUE") || AIActionArgs_Is(words[i], "ON"))
            value = 0;
        if (AIActionArgs_Is(words[i], "FALSE") || AIActionArgs_Is(words[i], "OFF"))
            value = 1;
    }
    if (target)
        Char_SetPhysicsProperty(target, kCharPhysicsBoundary, value);
    return 1;
}

int32_t AIAction_SetVehicleTurnRates(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Both rates are handed over together, so a script that names only "TurnRate1=" passes 0 for
    // the second.
    float rates[2] = {0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* name = Vehicle_characterKey(w))
            target = AIActionArgs_Character(sys, name);
        // The offsets 10 here and below are the length of the key, which puts the pointer on the
        // first character of the number.
        if (const char* a = w ? QoStrIStr(w, "TurnRate1=") : nullptr)
            rates[0] = AIActionArgs_Number(instance, creature, a + 10);
        else if (const char* b = w ? QoStrIStr(w, "TurnRate2=") : nullptr)
            rates[1] = AIActionArgs_Number(instance, creature, b + 10);
    }
    if (target)
        Vehicle_SetTurnRates(target, rates[0], rates[1]);
    return 1;
}

int32_t AIAction_SetVehicleMaxVelocity(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Passed on as 0 when no "MaxVelocity=" word is read.
    float speed = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = Vehicle_characterKey(words[i]))
            target = AIActionArgs_Character(sys, name);
        if (const char* v = words[i] ? QoStrIStr(words[i], "MaxVelocity=") : nullptr)
            speed = AIActionArgs_Number(instance, creature, v + 12);
    }
    if (target)
        Vehicle_SetTopSpeed(target, speed);
    return 1;
}

int32_t AIAction_SetVehicleCurrentSpline(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Starts as a valid string and not as null, so the call below gets a readable pointer even
    // without a "CurrentSpline=" word. Otherwise it points into the script's own word.
    const char* spline = "";
    float strength = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* name = Vehicle_characterKey(w))
            target = AIActionArgs_Character(sys, name);
        // Tested before "Strength=", and a word that matches here is not looked at for a strength,
        // so the two values belong in separate words.
        if (const char* s = w ? QoStrIStr(w, "CurrentSpline=") : nullptr)
            spline = s + 14;
        else if (const char* v = w ? QoStrIStr(w, "Strength=") : nullptr)
            strength = AIActionArgs_Number(instance, creature, v + 9);
    }
    if (target)
        Vehicle_SetCurrentSpline(target, spline, strength);
    return 1;
}

int32_t AIAction_SetVehiclePFX(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    const char* effect = nullptr;
    // Off by default: naming an effect without "TRUE" switches it off.
    int32_t on = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* name = Vehicle_characterKey(w))
            target = AIActionArgs_Character(sys, name);
        if (const char* p = w ? QoStrIStr(w, "pfx=") : nullptr)
            effect = p + 4;
        else if (AIActionArgs_Is(w, "TRUE"))
            on = 1;
        else if (AIActionArgs_Is(w, "FALSE"))
            on = 0;
    }
    // Only one effect is handled per action, the last one named, and the on or off word may come
    // before or after it.
    if (target && effect)
        Vehicle_SetEffect(target, effect, on);
    return 1;
}

int32_t AIAction_SetVehicleDamageStage(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Collected over all words, so several "layer_on=" words combine: layers 1 and 3 give 0x1 |
    // 0x4 = 0x5.
    uint32_t on = 0, off = 0;
    // Three states: -1 leaves the armour switch as it was, 0 clears it, 1 sets it.
    int32_t armour = -1;
    int32_t stage = 0;
    static const char* const kKeys[] = {"character=", "layer_on=", "layer_off=", "Armour="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 4, &v)) {
            case 0:
                target = AIActionArgs_Character(sys, v);
                break;
            case 1:
                on |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            case 2:
                off |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            case 3:
                // Any value that does not hold "TRUE" counts as off, not as missing.
                armour = QoStrIStr(v, "TRUE") ? 1 : 0;
                break;
            default:
                // A word that matches no key is taken as the stage number, 1-based in the script,
                // so 3 selects entry 2. Without such a word the first entry is used.
                stage = Vehicle_whole(AIActionArgs_Number(instance, creature, words[i]) - 1.0f);
                break;
        }
    }
    if (!target)
        return 1;
    // Turning a layer on also takes it out of the off mask, and the reverse, so the layers named
    // here never end up in both. A layer named in both lists is removed from both masks: with on
    // and off both 0x4, each line sets the bit or keeps it and the other list then clears it.
    if (on || off) {
        target->damageLayersOn = (target->damageLayersOn | on) & ~off;
        target->damageLayersOff = (target->damageLayersOff | off) & ~on;
    }
    // Written before the stage entry is filled, because the entry copies this switch. It takes
    // effect even when the stage number turns out to be outside the table, as do the layer masks.
    if (armour >= 0)
        target->vehicleSwitches = uint8_t((target->vehicleSwitches & ~kVehicleSwitchArmour) |
                                          (armour ? kVehicleSwitchArmour : 0));
    // A stage number outside the table marks no stage.
    if (stage < 0 || stage >= kVehicleDamageStages)
        return 1;
    GameObjectDamageStage& entry = target->damageStages[stage];
    // Marks the stage as reached and makes its armoured bit follow the target's current switch,
    // which may have been set by an earlier action. Flags of 0x3 with the switch off become 0x1.
    entry.flags =
        uint8_t((entry.flags & ~kDamageStageArmoured) | kDamageStageReached |
                ((target->vehicleSwitches & kVehicleSwitchArmour) ? kDamageStageArmoured : 0));
    // Stores the target's complete masks after the update above, not just the layers named in this
    // action, so earlier layer changes are part of the stage.
    entry.layersOn = target->damageLayersOn;
    entry.layersOff = target->damageLayersOff;
    return 1;
}

int32_t AIAction_SetVehicleImpact(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t layers = 0, filter = 0;
    // Becomes true only when a usable layer or filter was read; a number outside 1 to 8 does not
    // count.
    bool override = false;
    static const char* const kKeys[] = {"character=", "set_layer=", "set_filter="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &v)) {
            case 0:
                target = AIActionArgs_Character(sys, v);
                break;
            case 1:
                // Limited to 8 because the mask is stored in one byte below.
                if (const uint32_t bit = Vehicle_layerBit(instance, creature, v, 8)) {
                    layers |= bit;
                    override = true;
                }
                break;
            case 2:
                // Tested before the number, as "ALL" stands for all eight bits at once.
                if (QoStrIStr(v, "ALL")) {
                    filter = 0xFF;
                    override = true;
                } else if (const uint32_t bit = Vehicle_layerBit(instance, creature, v, 8)) {
                    filter |= bit;
                    override = true;
                }
                break;
            default:
                break;
        }
    }
    if (!target)
        return 1;
    // The masks replace the old ones and are not merged with them. An action without any usable
    // layer or filter therefore zeroes both and clears the override switch, which returns the
    // target to its state without an override.
    target->impactLayers = uint8_t(layers);
    target->impactFilter = uint8_t(filter);
    target->vehicleSwitches = uint8_t((target->vehicleSwitches & ~kVehicleSwitchImpactOverride) |
                                      (override ? kVehicleSwitchImpactOverride : 0));
    return 1;
}

// Edits the two layer masks of the target without touching any damage stage. A word is run through
// both key tables, and the masks are applied only once all words are read.
int32_t AIAction_SetLayer(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t set = 0, remove = 0, clearRemove = 0, clear = 0;
    static const char* const kFirst[] = {"character=", "set_layer=", "remove_layer="};
    static const char* const kSecond[] = {"clear_remove_layer=", "clear_layer="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kFirst, 3, &v)) {
            case 0:
                target = AIActionArgs_Character(sys, v);
                break;
            case 1:
                set |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            case 2:
                remove |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            default:
                break;
        }
        switch (AIActionArgs_Key(words[i], kSecond, 2, &v)) {
            case 0:
                clearRemove |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            case 1:
                clear |= Vehicle_layerBit(instance, creature, v, 32);
                break;
            default:
                break;
        }
    }
    if (!target)
        return 1;
    // The clearing masks are applied last, so a layer that is both set and cleared in one action
    // ends up cleared, whatever the word order. Unlike in SetVehicleDamageStage the two fields are
    // independent: setting a layer here does not take it out of the off mask.
    target->damageLayersOn = (target->damageLayersOn | set) & ~clear;
    target->damageLayersOff = (target->damageLayersOff | remove) & ~clearRemove;
    return 1;
}

int32_t AIAction_SetHeadlights(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    // The light that the following words write to. It stays null until "headlight_ix" is read, so
    // colour or timing words placed before it have no effect.
    CharScriptLight* light = nullptr;
    static const char* const kKeys[] = {"headlight_ix", "red",   "green",         "blue",
                                        "arc",          "x_ang", "flash_on_time", "flash_off_time"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(words[i], kKeys, 8, &v);
        if (key < 0)
            continue;
        const float value = AIActionArgs_Number(instance, creature, v);
        if (key == 0) {
            const int32_t ix = Vehicle_whole(value);
            // An index outside the table deselects the light, so the words after it are dropped
            // and do not change the light chosen before. A later valid index selects again, which
            // lets one action set up several lights.
            light = ix >= 0 && ix < kCharScriptLights ? &own->scriptLights[ix] : nullptr;
            continue;
        }
        if (!light)
            continue;
        switch (key) {
            case 1:
                light->red = value;
                break;
            case 2:
                light->green = value;
                break;
            case 3:
                light->blue = value;
                break;
            case 4: {
                // Whole degrees to a 16-bit angle, in 64-bit arithmetic so that
                // no degree count overflows.
                const int64_t angle = int64_t(Vehicle_whole(value)) * 65536 / 360;
                // Adding 0x4000, a quarter turn, makes the sine function return the cosine. For 60
                // degrees the angle is 60 * 65536 / 360 = 10922, and the sine at 10922 + 16384 =
                // 27306 is about 0.5. The mask first folds negative or large angles into one turn,
                // so -90 degrees becomes 49152.
                light->arcCosine = QoSinAng(int(int32_t(angle & 0xFFFF) + 0x4000));
                break;
            }
            case 5:
                // Stored as a raw 16-bit value with no conversion from degrees, unlike the arc;
                // values outside 0 to 65535 wrap, so -1 becomes 65535.
                light->xAngle = uint16_t(Vehicle_whole(value));
                break;
            case 6:
                light->flashOnTime = value;
                break;
            case 7:
                light->flashOffTime = uint16_t(Vehicle_whole(value));
                break;
            default:
                break;
        }
    }
    return 1;
}

// Does not use the script's own character; both the turret and its controller come from the words.
int32_t AIAction_LinkTurretToController(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                        int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    GizmoTurret* turret = nullptr;
    GameObject* controller = nullptr;
    WorldInfo* world = WorldInfo_Current;
    const int32_t kind = GizmoTypes_FindByName("GizTurret");
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* t = w ? QoStrIStr(w, "turret=") : nullptr) {
            // The check on the kind matters because -1 would make the search accept gizmos of
            // every kind, and the result is then treated as a turret.
            GIZMO* g = world && world->gizmos && kind >= 0
                           ? Gizmos_FindByName(world->gizmos, kind, t + 7)
                           : nullptr;
            turret = g ? GizmoTurret_From(g) : nullptr;
        } else if (const char* c = w ? QoStrIStr(w, "controller=") : nullptr)
            controller = AIActionArgs_Character(sys, c + 11);
    }
    // The controller is written even when it is null, so "turret=" without "controller=" takes the
    // current operator off the turret. This waits until after the loop so the two words may come
    // in either order.
    if (turret)
        turret->operatorCharacter = controller;
    return 1;
}
