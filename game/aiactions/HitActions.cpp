/*
 * Runs script actions on characters by turning a row of words into arguments, then calling the
 * hit, stun, special-move, force-zone or attack-turn code. The actions share one shape: resolve
 * the creature's own character as the default subject, let the words override it in order, then
 * act on what was gathered. A return of 1 tells the script that the action is done. The zap can
 * return 0 and be called again, so it keeps its target and duration in the script instance. The
 * force-back action also keeps state here, in a table of targets that live zones point into.
 */
#include "game/aiactions/HitActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AttackTurns.h"
#include "game/ai/CharAIRecord.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/aiactions/GenericGoons.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/interactions/Rumble.h"

namespace {

// Tests compare the masked flags with this whole value, so a character needs both bits; either one
// alone does not count as present.
constexpr uint32_t kHitPresent = kCharFlagInUse | kCharFlagActive;
constexpr uint32_t kHitStunsPlayers = 0x80000;
constexpr int32_t kHitStunKinds = 15;
constexpr uint32_t kHitMoveSpecial = 0x200;
constexpr uint32_t kHitMoveOverride = 0x100;
constexpr uint32_t kHitZapButtons = 0xA;
constexpr float kHitZapRetry = 0.5f;
constexpr float kHitMoveRange = 1.5f;

// The cast has no runtime check, so a creature passed in must really be a CharAIRecord. Null
// passes through as null.
GameObject* Hit_char(AICreature* c) {
    return c ? static_cast<CharAIRecord*>(c)->character : nullptr;
}

// Leaves the distance squared to avoid a root. Offsets of 3, 0 and 4 give 25, so callers must
// compare with a squared limit.
float Hit_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A negative id matches nothing, even when the character's contextId holds the same negative
// number. A null character also gives false, so callers may dereference the character after a true
// result.
bool Hit_inState(const GameObject* c, int32_t id) { return c && id >= 0 && c->ctx.contextId == id; }

// A player-table character the area and range hits reach.
bool Hit_hittablePlayer(const GameObject* c) {
    // Null is tested first, which lets the loops over PlayerCharacters pass empty slots straight
    // in. A character that is dead or in the middle of dying is refused, so area and range hits do
    // not strike it again.
    return c && (c->charFlags & kHitPresent) == kHitPresent && !c->deadKind && !c->dying &&
           (c->charFlags & kCharFlagPlayerControlled);
}

// The single route by which TakeDamage deals a hit, whichever way the victims were picked. The
// hitter may be null, since a script need not name one.
void Hit_hit(GameObject* hitter, GameObject* victim, int32_t damage) {
    Char_TakeHit(hitter, victim, float(damage), 0, 0, 1);
}

// The level's gizmo of that kind and name; null none.
GIZMO* Hit_gizmo(const char* kind, const char* name) {
    WorldInfo* world = WorldInfo_Current;
    const int32_t k = GizmoTypes_FindByName(kind);
    // A negative kind index means the kind name is unknown. It has to be refused before the
    // lookup, which takes the index as given.
    if (!world || !world->gizmos || k < 0 || !name)
        return nullptr;
    return Gizmos_FindByName(world->gizmos, k, name);
}

// A number that the setters below take whole.
float Hit_value(AIScriptInst* instance, AICreature* creature, char** words, int32_t count,
                const char* key, bool* found) {
    // The result is 0 both for a missing key and for an explicit 0, so found is what tells them
    // apart. It is only ever set to true here; the caller must start it at false. When several
    // words hold the key, the last one wins.
    float v = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (w && QoStrIStr(w, key)) {
            // Skips the key and one separator character: for key "max" and word "max=3" the offset
            // is 3 + 1 = 4, which lands on the "3".
            v = AIActionArgs_Number(
                instance, creature,
                AIActionArgs_After(QoStrIStr(w, key), int32_t(QoStrLen(key)) + 1));
            *found = true;
        }
    }
    return v;
}

// The targets of the force-back zones (the zone records point at them).
ForceZoneTarget Hit_zoneTargets[kForceZoneCount];

}  // namespace

// Gathers all the words first and deals damage afterwards, so the word order does not change which
// kind of target is used. Each kind of target returns once handled, even if it hit nobody, and
// does not fall back to the next.
int32_t AIAction_TakeDamage(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    GameObject* victim = own;
    GameObject* hitter = nullptr;
    int32_t damage = 1;
    AIAREA* area = nullptr;
    float range = 0.0f;
    int32_t set = 0;
    // The case labels below are positions in this table. Inserting or moving a key means
    // renumbering the cases and the count of 7.
    static const char* const kKeys[] = {
        "character=",      "hitter=",  "damage=", "PlayersInTriggerArea=",
        "PlayersInRange=", "opponent", "set="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 7, &v)) {
            case 0:
                victim = AIActionArgs_Character(sys, v);
                break;
            case 1:
                hitter = AIActionArgs_Character(sys, v);
                break;
            case 2: {
                const float d = AIActionArgs_Number(instance, creature, v);
                // The range test comes before the cast because converting a float that does not
                // fit an int is undefined. A NaN fails both comparisons and gives 0 damage; 2.9 is
                // cut to 2.
                damage = d > -1e9f && d < 1e9f ? int32_t(d) : 0;
                break;
            }
            case 3:
                area = AISys_FindTriggerArea(sys, v);
                break;
            case 4:
                range = AIActionArgs_Number(instance, creature, v);
                break;
            case 5:
                // Turns the roles round: the opponent is hurt and the own character is the one who
                // hits. Without an opponent both keep what earlier words gave them, and a later
                // "hitter=" or "character=" still replaces either.
                if (GameObject* opponent = AICond_Opponent(creature)) {
                    victim = opponent;
                    hitter = own;
                }
                break;
            case 6:
                set = AIActionArgs_Set(instance, creature, v);
                break;
            default:
                break;
        }
    }
    // Set numbers start at 1 here; 0 or less means that no set was asked for. The scan asks only
    // for the in-use flag, so it also reaches members that are inactive and characters that no
    // player controls.
    if (set > 0) {
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            if ((c->charFlags & kCharFlagInUse) && c->setNumber == set)
                Hit_hit(hitter, c, damage);
        }
        return 1;
    }
    if (area) {
        const int32_t index = AISys_GetTriggerAreaIndex(sys, area);
        for (GameObject* c : PlayerCharacters) {
            // Each trigger area owns one bit of the character's mask: index 5 is tested by
            // shifting right 5 and looking at the lowest bit. The index limits must stay ahead of
            // the shift, which is undefined for a negative or too large count.
            if (!Hit_hittablePlayer(c) || index < 0 || index >= 64 ||
                !((c->ai.triggerAreaMask >> index) & 1u))
                continue;
            Hit_hit(hitter, c, damage);
            Rumble_Pad(Char_RumblePad(c), 0.5f);
            Rumble_PadWeak(Char_RumblePad(c), 0.1f);
        }
        return 1;
    }
    // Zero stands for "not given". The own character is the centre of the range, whatever
    // "character=" or "hitter=" say, so without one nobody is hit.
    if (range != 0.0f) {
        for (GameObject* c : PlayerCharacters) {
            // The range is compared with the squared distance as it stands: a value of 25 reaches
            // players less than 5 units away. The comparison is strict, so a player at exactly 5
            // units is left out.
            if (!own || !Hit_hittablePlayer(c) || !(Hit_distSq(c->pos, own->pos) < range))
                continue;
            Hit_hit(hitter, c, damage);
            Rumble_Pad(Char_RumblePad(c), 0.5f);
            Rumble_PadWeak(Char_RumblePad(c), 0.1f);
        }
        return 1;
    }
    if (victim)
        Hit_hit(hitter, victim, damage);
    return 1;
}

// Has no early return for later calls, unlike its neighbours, because it may need several. The
// first call reads the words; every call then tests whether the own model has the zap animation,
// and either zaps, waits or gives up.
int32_t AIAction_ZapOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    // The scratch keeps the target and the duration between the calls.
    if (firstCall) {
        GameObject* target = AICond_Opponent(creature);
        float duration = 1.5f;
        static const char* const kKeys[] = {"target=", "duration="};
        for (int32_t i = 0; i < count; ++i) {
            const char* v = nullptr;
            switch (AIActionArgs_Key(words[i], kKeys, 2, &v)) {
                case 0:
                    target = AIActionArgs_Character(sys, v);
                    // A named target that cannot be found ends the action before the scratch is
                    // written. A missing opponent does not stop here; it is stored as null and
                    // refused by the target test further down.
                    if (!target)
                        return 1;
                    break;
                case 1: {
                    const float d = AIActionArgs_Number(instance, creature, v);
                    // Cuts the number to whole units, so 2.7 becomes 2, after the same range guard
                    // as the damage in TakeDamage. The default of 1.5 does not pass through here
                    // and keeps its fraction.
                    duration = d > -1e9f && d < 1e9f ? float(int32_t(d)) : 0.0f;
                    break;
                }
                default:
                    break;
            }
        }
        // The pointer goes into a general scratch slot and is cast back below without a check, so
        // both places must agree that it is a GameObject.
        instance->scratchLocator = target;
        instance->scratchFloat = duration;
    }
    auto* target = static_cast<GameObject*>(instance->scratchLocator);
    if (own->model && CharModel_HasAnim(own->model, kHitZapAnim)) {
        // Tested on the call that zaps, not when the target was stored, because the target may
        // have died or become immune while the action waited. If it fails, the action still
        // finishes, without a zap.
        if (target && (target->charFlags & kHitPresent) == kHitPresent && !target->deadKind &&
            !target->dying && !(target->zapImmuneTime > 0.0f)) {
            // Both characters enter their state before their context fields are filled in, so the
            // values written here are the ones the new state starts with. Each one's ctxTarget
            // names the other, which ties the pair together.
            SpecialMove_EnterState(own, CharContextId_ElectricZap);
            own->ctx.ctxAnim = int16_t(kHitZapAnim);
            own->ctx.ctxTarget = target;
            // A stored 0 selects 2.0. A scripted duration below 1 was already cut to 0, so it ends
            // up here as well: 0.5 becomes 0, then 2.0.
            own->ctx.ctxTimer = instance->scratchFloat == 0.0f ? 2.0f : instance->scratchFloat;
            own->ctx.ctxTimer2 = 0.0f;
            own->ctx.ctxBits &= ~(0x1u | 0x40u);
            SpecialMove_EnterState(target, CharContextId_ZappedByFloor);
            target->ctx.ctxTarget = own;
            target->ctx.ctxBits &= ~0x1u;
            target->ctx.ctxAnim = int16_t(
                target->model && CharModel_HasAnim(target->model, kHitZapAnim) ? kHitZapAnim
                                                                               : kHitZappedAnim);
        }
        return 1;
    }
    if (freePlay) {
        // Counts down between button presses. With dt at 0.125 a timer of 0.5 runs 0.375, 0.25,
        // 0.125, 0, -0.125, so the press comes on the fifth call, since 0 itself is not below
        // zero. The press is OR-ed in and keeps buttons already set for the pad.
        instance->actionTimer -= dt;
        if (instance->actionTimer < 0.0f) {
            instance->actionTimer = kHitZapRetry;
            if (own->input)
                own->input->pressed |= kHitZapButtons;
        }
        // Asks to be called again, so the next call can find a model that has the animation.
        // Outside free play there is no such wait and the action ends.
        return 0;
    }
    return 1;
}

int32_t AIAction_StunOpponent(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    // The creature is tested here because "nearest" reads a field from it directly.
    if (!firstCall || !creature)
        return 1;
    GameObject* victim = AICond_Opponent(creature);
    GameObject* stunner = AIActionArgs_Own(creature);
    float time = 5.0f;
    uint32_t flags = 0;
    // Keys are tried in this order, and the letters of "me" also occur in "stun_time", so the
    // short key stays last.
    static const char* const kKeys[] = {"stun_time", "stun_player", "nearest", "me"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 4, &v)) {
            case 0:
                time = AIActionArgs_Number(instance, creature, v);
                break;
            case 1:
                flags |= kHitStunsPlayers;
                break;
            case 2:
                // Replaces only the victim; the stunner stays as it was. After "me" that leaves no
                // stunner at all.
                victim = Hit_char(creature->nearestOpponent);
                break;
            case 3:
                victim = AIActionArgs_Own(creature);
                // A character that stuns itself is given no stunner, so it is not passed on as its
                // own attacker.
                stunner = nullptr;
                break;
            default:
                break;
        }
    }
    if (victim)
        Char_Stun(victim, stunner, time, flags, kHitStunKinds, -1, 0.0f);
    return 1;
}

int32_t AIAction_ThrowDetonator(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !firstCall)
        return 1;
    GameObject* opponent = nullptr;
    GIZMO* blowUp = nullptr;
    bool explode = false, targettable = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // The two special spellings must be tested before plain "opponent=", which is found in
        // them too and would look for a character called "last_attacker". The offsets 9 and 7 are
        // the lengths of "opponent=" and "blowup=".
        if (QoStrIStr(w, "opponent=last_attacker"))
            opponent = own->lastAttacker;
        else if (QoStrIStr(w, "opponent=opponent")) {
            // Keeps an opponent set by an earlier word when there is no current one.
            if (GameObject* o = AICond_Opponent(creature))
                opponent = o;
        } else if (const char* v = QoStrIStr(w, "opponent="))
            opponent = AIActionArgs_Character(sys, v + 9);
        else if (const char* b = QoStrIStr(w, "blowup="))
            blowUp = Hit_gizmo("Blowup", b + 7);
        else if (AIActionArgs_Is(w, "explode_on_impact"))
            explode = true;
        else if (AIActionArgs_Is(w, "targettable=FALSE"))
            targettable = false;
    }
    // The throw that fits how the weapon is held, from the state it is in.
    int32_t anim = kHitThrowIn;
    // A weapon that is just being put away or drawn is judged by that state first. The weapon mode
    // and weaponOut count only when the character is in neither state.
    if (Hit_inState(own, CharContextId_WeaponIn))
        anim = kHitThrowIn;
    else if (Hit_inState(own, CharContextId_WeaponOut))
        anim = kHitThrowOut;
    else if (own->weaponMode == 1)
        anim = kHitThrowMode;
    else if (own->weaponOut > 0.0f)
        anim = kHitThrowOut;
    // Answers for the animation chosen above. After the fall back to kHitThrowIn it is not asked
    // again, so the timer then takes 1.0 instead of a clip length.
    const bool has = own->model && CharModel_HasAnim(own->model, anim);
    if (!has)
        anim = kHitThrowIn;
    SpecialMove_EnterState(own, CharContextId_ThrowDetonator);
    // Clears every form of target before setting one, so nothing from the previous state remains.
    // An opponent takes priority over the blowup, and with neither given both stay null.
    own->ctx.ctxTarget = nullptr;
    own->ctx.ctxTargetWords[0] = own->ctx.ctxTargetWords[1] = own->ctx.ctxTargetWords[2] = 0;
    own->ctx.ctxObject = nullptr;
    if (opponent)
        own->ctx.ctxTarget = opponent;
    else
        own->ctx.ctxObject = blowUp;
    // Bit 0 is targettable and bit 1 is explode: 1 by default, 3 with "explode_on_impact", and 2
    // if "targettable=FALSE" is given as well.
    own->throwFlags = uint8_t((targettable ? 1 : 0) + (explode ? 2 : 0));
    own->ctx.ctxAnim = int16_t(anim);
    own->ctx.ctxBits &= ~0x40u;
    own->ctx.ctxTimer = has ? CharAnim_GetDuration(own->typeIndex, anim, 0.0f, 0.0f, 0) : 1.0f;
    return 1;
}

int32_t AIAction_SetForceBack(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* character = AIActionArgs_Own(creature);
    int32_t type = 0;
    float radius = 1.5f;
    const QoVec* point = nullptr;
    const AILOCATOR* target = nullptr;
    bool sightOnly = false;
    static const char* const kKeys[] = {"character=", "locator=", "tgtLoc=", "radius="};
    struct TypeWord {
        const char* word;
        int32_t type;
    };
    static const TypeWord kTypes[] = {{"type=CHOKE", 1},         {"type=MEKKIN", 2},
                                      {"type=ComboOpponent", 3}, {"type=Prefect", 5},
                                      {"type=Troll", 6},         {"type=Absolute", 7}};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // Inside this switch, continue moves to the next word, while break drops to the tests for
        // words without a value. A new keyed case should end in continue to skip those tests.
        switch (AIActionArgs_Key(w, kKeys, 4, &v)) {
            case 0:
                character = AIActionArgs_Character(sys, v);
                continue;
            case 1:
                if (const AILOCATOR* l = AISys_GetLocatorPos(sys, v))
                    point = &l->position;
                continue;
            case 2:
                target = AISys_GetLocatorPos(sys, v);
                continue;
            case 3:
                radius = AIActionArgs_Number(instance, creature, v);
                continue;
            default:
                break;
        }
        if (AIActionArgs_Is(w, "sight_only"))
            sightOnly = true;
        else if (AIActionArgs_Is(w, "FALSE")) {
            // Acts at once and leaves: later words are not read, and no zone is added even if
            // earlier words described one.
            ForceZones_Clear();
            return 1;
        } else
            for (const TypeWord& t : kTypes)
                if (AIActionArgs_Is(w, t.word))
                    type = t.type;
    }
    if (!character && !point)
        return 1;
    ForceZoneTarget goal{};
    if (target)
        goal = {target->position, uint16_t(target->yaw)};
    // A zone follows either a character or a fixed point. The character takes precedence, so the
    // point is passed only when there is none.
    ForceZone* zone = ForceZones_Add(character, character ? nullptr : point, radius, type, nullptr,
                                     sightOnly ? 1 : 0);
    if (zone && target) {
        // The zone keeps a pointer, so the target must outlive this call; the local goal would
        // not. The slot is the zone's own index: a zone at zones[2] uses Hit_zoneTargets[2], which
        // gives each zone separate storage.
        ForceZoneTarget& kept = Hit_zoneTargets[zone - ForceZones.zones];
        kept = goal;
        zone->target = &kept;
    }
    return 1;
}

int32_t AIAction_SetLastAttacker(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* victim = AIActionArgs_Own(creature);
    GameObject* attacker = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // "NULL" clears the victim known at that moment, so "victim=" must come before it to have
        // effect. The attacker is written after the loop and therefore replaces a "NULL" in the
        // same row.
        if (const char* v = QoStrIStr(w, "victim="))
            victim = AIActionArgs_Character(sys, v + 7);
        else if (AIActionArgs_Is(w, "attacker=opponent")) {
            if (GameObject* o = AICond_Opponent(creature))
                attacker = o;
        } else if (const char* a = QoStrIStr(w, "attacker="))
            attacker = AIActionArgs_Character(sys, a + 9);
        else if (AIActionArgs_Is(w, "NULL") && victim)
            victim->lastAttacker = nullptr;
    }
    // A null attacker changes nothing, so a failed lookup leaves the old record standing; clearing
    // it takes the word "NULL".
    if (victim && attacker)
        victim->lastAttacker = attacker;
    return 1;
}

int32_t AIAction_AlertCreatures(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The alert is raised around the target's centre, not its pos. No target means no alert.
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
        Char_RaiseAlert(target, &target->centre, 1);
    return 1;
}

int32_t AIAction_StartSpecialMove(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !firstCall)
        return 1;
    // Set before a victim is known, so the creature's goal range changes even when no move starts.
    creature->goalRange = kHitMoveRange;
    if (instance)
        instance->scratchFloat = kHitMoveRange;
    GameObject* victim = nullptr;
    uint32_t flags = 0;
    int32_t facing = 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Must precede the plain "opponent" test, which this word also contains. That test skips 9
        // characters, the key and its separator. "button=ACTION" has an empty branch because it is
        // the default and adds no flag.
        if (AIActionArgs_Is(w, "opponent=myopponent"))
            victim = AICond_Opponent(creature);
        else if (const char* v = QoStrIStr(w, "opponent"))
            victim = AIActionArgs_Character(sys, AIActionArgs_After(v, 9));
        else if (AIActionArgs_Is(w, "button=ACTION")) {
        } else if (AIActionArgs_Is(w, "button=SPECIAL"))
            flags |= kHitMoveSpecial;
        else if (AIActionArgs_Is(w, "AIFORCEOVERRIDE"))
            flags |= kHitMoveOverride;
        else if (AIActionArgs_Is(w, "DontAlterFacing"))
            facing = 0;
    }
    // A character that is already the victim of a special move may not begin one of its own.
    if (!victim || Hit_inState(own, CharContextId_SpecialMoveVictim))
        return 1;
    // The choice depends on both characters and the flags. A result of -1 means that no move fits,
    // and the action then ends quietly.
    const int32_t move = SpecialMove_Choose(own, victim, flags, -1);
    if (move != -1)
        SpecialMove_Start(own, victim, move, facing);
    return 1;
}

int32_t AIAction_SpecialMoveReleaseVictim(AISys* sys, AIScriptInst*, AICreature* creature,
                                          char** words, int32_t count, int32_t firstCall, float) {
    GameObject* target = AIActionArgs_Own(creature);
    if (!target || !firstCall)
        return 1;
    bool both = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // The null test sits inside the condition, so an empty word skips both branches.
        if (const char* v = w ? QoStrIStr(w, "character=") : nullptr)
            target = AIActionArgs_Character(sys, v + 10);
        else if (w && QoStrIStr(w, "releaseBoth"))
            both = true;
    }
    if (!target)
        return 1;
    // "releaseBoth" picks the abort in place of the normal end of the move, applied to the same
    // target.
    if (both)
        SpecialMove_Abort(target);
    else
        SpecialMove_End(target, 0);
    return 1;
}

// Builds one action per setting. The call argument is pasted in and reads the local named value,
// so that name is part of the contract. The call runs only on the first call and if the key was
// found, so a row without it leaves the setting alone.
#define HIT_SETTER(name, key, call)                                                             \
    int32_t AIAction_##name(AISys*, AIScriptInst* instance, AICreature* creature, char** words, \
                            int32_t count, int32_t firstCall, float) {                          \
        bool found = false;                                                                     \
        const float value = Hit_value(instance, creature, words, count, key, &found);           \
        if (firstCall && found)                                                                 \
            call;                                                                               \
        return 1;                                                                               \
    }
// The two counts are cut to whole numbers, so 2.9 sets 2; the two distances keep their fraction.
HIT_SETTER(SetAO_MaxAttackers, "max", AIGame_SetMaxAttackers(int32_t(value)))
HIT_SETTER(SetAO_AttackersPerRow, "num", AIGame_SetAttackGroupSize(int32_t(value)))
HIT_SETTER(SetAO_RowDist, "Dist", AIGame_SetAttackDelayStep(value))
HIT_SETTER(SetAO_InitRowDist, "Dist", AIGame_SetAttackDelayBase(value))
#undef HIT_SETTER

int32_t AIAction_SetGenericGoon(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t, float) {
    // Does not look at firstCall, so each call with words writes again. An empty row leaves both
    // goon types as they were.
    if (count <= 0)
        return 1;
    // Stays -1 when no "type=" is given and is stored like that. One call writes one of the two
    // goon types, picked after the loop, so "no_gun" may stand before or after "type=".
    int32_t type = -1;
    bool noGun = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* v = w ? QoStrIStr(w, "type=") : nullptr)
            type = BehaviourActions_RosterType(v + 5);
        else if (AIActionArgs_Is(w, "no_gun"))
            noGun = true;
    }
    (noGun ? GenericGoon_PlainType : GenericGoon_GunType) = type;
    return 1;
}

int32_t AIAction_ResetContextAIAnimation(AISys*, AIScriptInst*, AICreature* creature, char**,
                                         int32_t, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    // Resets only a scripted animation; a character in another state is left to finish it. The
    // state test also covers a null character.
    if (firstCall && Hit_inState(own, CharContextId_AIScriptAnimation))
        CharAnimCtrl_Reset(&own->stateBlock, -1);
    return 1;
}
