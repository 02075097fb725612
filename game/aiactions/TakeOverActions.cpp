/*
 * Script actions that pair characters for a take-over, tag and release them, walk a creature to a
 * vehicle and mount it, and spawn or couple riders, bodies and trailers. Two links live on the
 * characters themselves: ai.takeOver, which a pairing sets on both sides, and coupledObject with
 * coupledRole, which Char_Couple sets and Char_Uncouple clears. Word loops collect their findings
 * in locals before the action changes anything. The two actions that steer a creature return 0 to
 * be called again; the others finish with 1.
 */
#include "game/aiactions/TakeOverActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/CharAIRecord.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/builder/AdventureSeams.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharLists.h"
#include "game/progress/GameplayLookups.h"

#include <cstdio>

namespace {

constexpr uint32_t kTakeOverPresent = kCharFlagInUse | kCharFlagActive;
// Compared with squared distances, so it stands for roughly 31,600 units, in effect no limit.
constexpr float kTakeOverFar = 1e9f;
// Squared: characters about 7.07 units away or nearer are considered.
constexpr float kTakeOverNearestSq = 50.0f;
// Squared: mounting needs the two centres within about 0.45 units.
constexpr float kTakeOverReachSq = 0.2f;
constexpr uint8_t kTakeOverTypeExcluded = 0x10;     // the type record keeps its own out
constexpr uint32_t kTakeOverTypeAbility = 1u << 6;  // game data: players may take it over
constexpr uint32_t kTakeOverTypeKinds = (1u << 13) | (1u << 29);
constexpr uint32_t kTakeOverTrailerBit = 0x40;

// Both flags have to be set, hence the comparison with the whole mask; a test for non-zero would
// accept a character that is in use but not active.
bool TakeOver_present(const GameObject* c) {
    return c && (c->charFlags & kTakeOverPresent) == kTakeOverPresent;
}

// A negative id matches nobody, even a character whose own contextId is the same negative number.
bool TakeOver_inState(const GameObject* c, int32_t id) {
    return c && id >= 0 && c->ctx.contextId == id;
}

// Left squared to save the root, so every limit it is compared with has to be squared too.
float TakeOver_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Zero without an array, which lets the loops below index GameObjects with no null test of their
// own.
int32_t TakeOver_count() { return GameObjects ? NumGameObjects : 0; }

// Either of the two kind bits is enough.
bool TakeOver_typeTakeable(const GameObject* c) {
    return c && (CharType_KindFlags(c->type) & kTakeOverTypeKinds) != 0;
}

// A null character or one without type data reads as 0, so callers can test bits without checking
// first.
uint32_t TakeOver_dataFlags(const GameObject* c) {
    const CharTypeData* d = c ? CharType_Data(c->type) : nullptr;
    return d ? d->flagWords[0] : 0u;
}

// The character type a script names through the level's roster; -1 none.
int32_t TakeOver_type(const char* name) { return BehaviourActions_RosterType(name); }

GameObject* TakeOver_spawn(int32_t type, const QoVec& at, uint16_t yaw, const char* script,
                           int32_t onSurface, int32_t set) {
    // Types outside 0 to 499 spawn nothing. This also catches the -1 of a name that was not found,
    // so callers only have to check for a null result.
    if (type < 0 || type > 499)
        return nullptr;
    CharSpawnArgs args;
    args.type = type;
    args.position = &at;
    args.yaw = yaw;
    args.script = script ? script : "default";
    args.snapToGround = onSurface;
    args.setNumber = set;
    return Char_Spawn(args);
}

// The text of a key's value, which starts one character after the key.
const char* TakeOver_value(const char* word, const char* key) {
    const char* at = word ? QoStrIStr(word, key) : nullptr;
    // The extra one skips the "=": for the key "type", the word "type=Car" gives "Car".
    return at ? AIActionArgs_After(at, int32_t(QoStrLen(key)) + 1) : nullptr;
}

void TakeOver_copy(char* out, int32_t size, const char* text) {
    AIActionArgs_CopyName(out, size, text);
}

constexpr int32_t kTakeOverNameSize = 32;

}  // namespace

// ---- Pairing ----------------------------------------------------------------------

int32_t AIAction_SetTakeOverTarget(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float) {
    // Links the own character and a candidate through ai.takeOver on both sides. The candidate is
    // the one named by "opponent=" or the nearest free character of the "type=" type; when both
    // are given, a hit in the scan replaces the named one.
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    const char* typeName = nullptr;
    GameObject* candidate = nullptr;
    bool named = false, ifCan = false;
    float limit = kTakeOverFar;
    static const char* const kKeys[] = {"type=", "opponent=", "maxrange="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &v)) {
            case 0:
                typeName = v;
                break;
            case 1:
                // Kept apart from the candidate, because an "opponent=" that finds nobody still
                // has to reach the step that clears the own link.
                named = true;
                candidate = AIActionArgs_Character(sys, v);
                break;
            case 2: {
                // Squared once here to match the scan's distances: maxrange=20 gives 400.
                const float r = AIActionArgs_Number(instance, creature, v);
                limit = r * r;
                break;
            }
            default:
                if (AIActionArgs_Is(words[i], "ifCanTakeover"))
                    ifCan = true;
                break;
        }
    }
    // With neither key the present pairing is left as it is.
    if (!typeName && !named)
        return 1;
    int32_t type = typeName ? CharList_FindByName(typeName) : -1;
    int32_t altType = -1;
    if (typeName) {
        // These two names refer to vehicle types held by the current adventure record, which is
        // why the scan accepts a second type.
        if (const QuestforgeRecord* adventure = Questforge_CurrentRecord()) {
            if (QoStrICmp(typeName, "Vehicle_Prev") == 0)
                altType = adventure->prevVehicleType;
            else if (QoStrICmp(typeName, "Vehicle_Post") == 0)
                altType = adventure->postVehicleType;
        }
    }
    if (typeName && own) {
        float best = limit;
        for (int32_t i = 0; i < TakeOver_count(); ++i) {
            GameObject* c = &GameObjects[i];
            // altType stays at -1 when it is not used, so a character with a negative typeIndex
            // has to be refused before the comparison or it would match.
            if (!TakeOver_present(c) || c->typeIndex < 0 ||
                (c->typeIndex != type && c->typeIndex != altType))
                continue;
            // A character paired with someone else is passed over. One already paired with the own
            // character stays eligible, so repeating the action can keep the same partner.
            if (c->ai.takeOver && c->ai.takeOver != own)
                continue;
            // A character with a rider still counts as free when it is itself in the BeenTakenOver
            // context and its rider is not.
            const bool free =
                !c->rider || (!TakeOver_inState(c->rider, CharContextId_BeenTakenOver) &&
                              TakeOver_inState(c, CharContextId_BeenTakenOver));
            if (!free)
                continue;
            const float d = TakeOver_distSq(c->pos, own->pos);
            // Since best starts at the limit, a character exactly at maxrange is left out. At
            // equal distances the one earlier in the array is kept.
            if (d < best) {
                best = d;
                candidate = c;
            }
        }
    }
    if (!candidate) {
        if (own)
            own->ai.takeOver = nullptr;
        return 1;
    }
    if (!own)
        return 1;
    // The refusals come before any link is touched, so a candidate that cannot be taken over
    // leaves the earlier pairing in place.
    if (ifCan) {
        const CharTypeData* data = CharType_Data(candidate->type);
        if (candidate->rider || !data || !(data->abilities & kTakeOverTypeAbility) ||
            (own->type && (own->type->flags & kTakeOverTypeExcluded)))
            return 1;
    }
    // The old partner is let go only while it still points back. If it has since been paired with
    // another character, that newer link has to survive.
    if (own->ai.takeOver && own->ai.takeOver->ai.takeOver == own)
        own->ai.takeOver->ai.takeOver = nullptr;
    own->ai.takeOver = candidate;
    candidate->ai.takeOver = own;
    return 1;
}

// Locks or unlocks the target against take-overs. It acts on every call, as firstCall is not
// looked at. Without words it unlocks the own character, and of several "TRUE" and "FALSE" words
// the last one counts.
int32_t AIAction_CanTakeOver(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t, float) {
    bool allowed = true, release = false;
    GameObject* target = AIActionArgs_Own(creature);
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Five skips "name" and its "=". A name that finds nobody makes the target null, and the
        // action then changes nothing.
        if (const char* at = QoStrIStr(w, "name"))
            target = AIActionArgs_Character(sys, AIActionArgs_After(at, 5));
        else if (AIActionArgs_Is(w, "FALSE"))
            allowed = false;
        else if (AIActionArgs_Is(w, "TRUE"))
            allowed = true;
        else if (AIActionArgs_Is(w, "Disable"))
            release = true;
    }
    if (!target)
        return 1;
    // "Disable" works apart from "TRUE" and "FALSE": it releases a present take-over, and the lock
    // is written in either case.
    if (release && target->rider)
        Player_ReleaseTakeOver(target, 0, nullptr);
    target->takeOverLock = allowed ? 0 : 1;
    return 1;
}

int32_t AIAction_ClearTakeOverTarget(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                     int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (own && own->ai.takeOver) {
        // The partner's side goes first, because the own pointer is the only way to reach it.
        own->ai.takeOver->ai.takeOver = nullptr;
        own->ai.takeOver = nullptr;
    }
    return 1;
}

// ---- Tagging and take-overs --------------------------------------------------------

namespace {

// The words of the tagging actions: "character=", "tag_to=" and "FALSE"
// (exactly).
struct TagWords {
    // Starts as the own character; a "character=" word replaces it, with null if the name finds
    // nobody.
    GameObject* target;
    // Null unless a "tag_to=" word finds someone.
    GameObject* tagTo;
    bool forbid;
};
TagWords TakeOver_tagWords(AISys* sys, AICreature* creature, char** words, int32_t count) {
    TagWords t = {AIActionArgs_Own(creature), nullptr, false};
    static const char* const kKeys[] = {"character=", "tag_to="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &v)) {
            case 0:
                t.target = AIActionArgs_Character(sys, v);
                break;
            case 1:
                t.tagTo = AIActionArgs_Character(sys, v);
                break;
            default:
                if (words[i] && QoStrCmp(words[i], "FALSE") == 0)
                    t.forbid = true;
                break;
        }
    }
    return t;
}

}  // namespace

// Bars the target from tagging with "FALSE" and allows it again without. Only the exclusion bit of
// tagByte changes.
int32_t AIAction_SetTaggable(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const TagWords t = TakeOver_tagWords(sys, creature, words, count);
    GameObject* target = t.target;
    if (!target)
        return 1;
    bool untaggable = t.forbid;
    // A character under player control has to be left before it is barred: a take-over is
    // released, and otherwise the player is tagged on to another character.
    if (t.forbid && (target->charFlags & kCharFlagPlayerControlled)) {
        // When the tag fails, untaggable goes back to false, so the character the player is still
        // using is not barred. An exclusion set earlier is then cleared as well.
        if (target->rider)
            Player_ReleaseTakeOver(target, 0, nullptr);
        else if (!Player_TagNextCharacter(target, t.tagTo))
            untaggable = false;
        Players_UpdateCurrent();
    }
    if (untaggable)
        target->tagByte |= kCharTagExcluded;
    else
        target->tagByte &= uint8_t(~kCharTagExcluded);
    return 1;
}

int32_t AIAction_TagCharacter(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    // A line without words does nothing, so the own character is tagged away from only if at least
    // one word is present.
    if (!firstCall || count <= 0)
        return 1;
    const TagWords t = TakeOver_tagWords(sys, creature, words, count);
    GameObject* target = t.target;
    GameObject* tagTo = t.tagTo;
    if (target) {
        // The result is not needed here: the current players are refreshed whether or not the tag
        // went through.
        Player_TagNextCharacter(target, tagTo);
        Players_UpdateCurrent();
    }
    return 1;
}

int32_t AIAction_ReleaseTakeOver(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Target(sys, creature, words, count);
    // A target without a rider is left alone, so the action can be repeated without effect.
    if (target && target->rider)
        Player_ReleaseTakeOver(target, 0, nullptr);
    return 1;
}

int32_t AIAction_DeactivateTakeOverObj(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                       int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    for (int32_t i = 0; i < TakeOver_count(); ++i) {
        GameObject* c = &GameObjects[i];
        // Only the first match in array order is sent inactive; the loop stops there even if more
        // would qualify.
        if (TakeOver_present(c) && TakeOver_typeTakeable(c)) {
            Char_SendInactive(c);
            break;
        }
    }
    return 1;
}

// Walks the own character to the nearest free character that can be taken over and mounts it.
// Nothing is kept between calls, so the choice is made afresh each time and can change while
// characters move.
int32_t AIAction_TakeOverNearest(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                 int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    GameObject* best = nullptr;
    float bestSq = kTakeOverNearestSq;
    for (int32_t i = 0; i < TakeOver_count(); ++i) {
        GameObject* c = &GameObjects[i];
        if (c == own || !TakeOver_present(c) || !TakeOver_typeTakeable(c))
            continue;
        if (c->ai.takeOver && c->ai.takeOver != own)
            continue;
        // The same rule for ridden characters as in AIAction_SetTakeOverTarget: the ridden one
        // must be in the BeenTakenOver context and its rider must not be.
        if (c->rider && !(TakeOver_inState(c, CharContextId_BeenTakenOver) &&
                          !TakeOver_inState(c->rider, CharContextId_BeenTakenOver)))
            continue;
        const float d = TakeOver_distSq(c->centre, own->centre);
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
    // Finding nobody in range is what ends the action, apart from a script without a character.
    if (!best)
        return 1;
    // At 3 units the squared distance is 9, so the creature keeps walking; at 0.4 units it is 0.16
    // and the mount follows. The distance runs between centres, while the goal is the other
    // character's pos.
    if (bestSq > kTakeOverReachSq) {
        VuVec goal;
        goal.Set(best->pos.x, best->pos.y, best->pos.z, 1.0f);
        AICreature_SetMoveTarget(creature, &goal, 0.0f, nullptr, 1, 0.0f);
        return 0;
    }
    if (best->charFlags & kCharFlagActive) {
        // Returns 0 after the mount too, so the scan runs again on the next call.
        Char_MountRider(own, best, 1, 0);
        return 0;
    }
    return 1;
}

int32_t AIAction_RegisterTakeOverObject(AISys* sys, AIScriptInst*, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
        TakeOver_Register(target);
    return 1;
}

// Sends the own character to the vehicle coupled to the first player's character and mounts it
// there. It finishes only when the script has no character; every other path returns 0, so it goes
// on for as long as the script calls it.
int32_t AIAction_HelpWithCoupledTakeOver(AISys*, AIScriptInst*, AICreature* creature, char**,
                                         int32_t, int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    // Nothing is started while the character is getting in or its cooldown is still running.
    if (TakeOver_inState(own, CharContextId_GetIn) || own->takeOverCooldown > 0.0f)
        return 0;
    GameObject* player = Player_GetCharacter(0);
    // The vehicle has to be active, without a rider, and carry no data flag other than the trailer
    // bit: a flag word of 0 or 0x40 passes, 0x41 does not.
    GameObject* vehicle = player ? player->coupledObject : nullptr;
    if (!vehicle || !(vehicle->charFlags & kCharFlagActive) || vehicle->rider ||
        (TakeOver_dataFlags(vehicle) & ~kTakeOverTrailerBit))
        return 0;
    // Another link has to be released first; walking to the vehicle can only begin on a later
    // call.
    if (own->rider && own->rider != vehicle) {
        Player_ReleaseTakeOver(own, 1, nullptr);
        return 0;
    }
    VuVec goal;
    goal.Set(vehicle->pos.x, vehicle->pos.y, vehicle->pos.z, 1.0f);
    AICreature_SetMoveTarget(creature, &goal, 0.0f, nullptr, 0, 0.0f);
    // The larger of the two radii counts twice. With 1.0 for the player, 1.5 for the vehicle and
    // 0.5 for the own character, the reach is 2 * 1.5 + 0.5 + 0.1 = 3.6, and the flat distance is
    // compared squared with 12.96.
    const float a = vehicle->radius > player->radius ? vehicle->radius : player->radius;
    const float c = own->radius;
    const float reach = 2.0f * a + c + 0.1f;
    const float dx = creature->position.x - vehicle->centre.x;
    const float dz = creature->position.z - vehicle->centre.z;
    // Height is kept out of the distance and tested separately: the own centre has to lie strictly
    // inside the span that covers both the player's and the vehicle's boxes.
    const float low = player->boxMin.y < vehicle->boxMin.y ? player->boxMin.y : vehicle->boxMin.y;
    const float high = player->boxMax.y > vehicle->boxMax.y ? player->boxMax.y : vehicle->boxMax.y;
    if (dx * dx + dz * dz < reach * reach && own->centre.y > low && own->centre.y < high)
        Char_MountRider(own, vehicle, 1, 0);
    return 0;
}

// ---- Riders and coupled vehicles ----------------------------------------------------

int32_t Char_Couple(GameObject* body, GameObject* trailer, int32_t join, int32_t couplePoint) {
    // Nothing is written unless all of this holds: two different characters, neither coupled yet,
    // and a join locator that exists on the body's model. A refused call therefore leaves both as
    // they were.
    if (!body || !trailer || body == trailer || body->coupledObject || trailer->coupledObject ||
        join < 0 || !body->model || !CharModel_HasLocator(body->model, join))
        return 0;
    // Role 1 marks the body and role 2 the trailer. Char_Uncouple tests these numbers, so both
    // places have to agree.
    body->coupledRole = 1;
    trailer->coupledRole = 2;
    body->coupledObject = trailer;
    trailer->coupledObject = body;
    // Both locator numbers are kept on the trailer, though the join belongs to the body's model
    // and the couple point to the trailer's.
    trailer->coupledJoin = int16_t(join);
    // A couple point that is negative, too large for int16_t or absent from the trailer's model is
    // stored as -1; unlike a bad join it does not stop the coupling.
    trailer->coupledPoint = int16_t(couplePoint >= 0 && couplePoint <= 0x7FFF && trailer->model &&
                                            CharModel_HasLocator(trailer->model, couplePoint)
                                        ? couplePoint
                                        : -1);
    return 1;
}

void Char_Uncouple(GameObject* body, GameObject* trailer) {
    // The roles have to fit the order of the arguments; with body and trailer swapped nothing
    // happens.
    if (!body || !trailer || body->coupledRole != 1 || trailer->coupledRole != 2)
        return;
    body->coupledObject = trailer->coupledObject = nullptr;
    body->coupledRole = trailer->coupledRole = 0;
    body->coupledJoin = trailer->coupledJoin = -1;
}

// Spawns a rider and mounts it on the own character or, when "TakeOverType" names a type, on an
// object spawned for it just before.
int32_t AIAction_CreateRider(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    AILOCATOR* after = nullptr;
    AILOCATOR* placing = nullptr;
    bool keep = false;
    int32_t objectType = -1, riderType = -1, set = 0;
    char objectScript[kTakeOverNameSize] = "default";
    char riderScript[kTakeOverNameSize] = "default";
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Keys are found anywhere in a word and in any case, so the longer ones come first:
        // "setlocator_afterspawn" holds "locator", "TakeOverType" holds "type" and
        // "TakeOverScript" holds "script". Moving a short key up would make it catch the long
        // one's words.
        if (const char* v = TakeOver_value(w, "setlocator_afterspawn"))
            after = AISys_GetLocatorPos(sys, v);
        else if (const char* l = TakeOver_value(w, "locator"))
            placing = AISys_GetLocatorPos(sys, l);
        else if (QoStrIStr(w, "keepLastTakeOver"))
            keep = true;
        else if (const char* t = TakeOver_value(w, "TakeOverType"))
            objectType = TakeOver_type(t);
        else if (const char* s = TakeOver_value(w, "TakeOverScript"))
            TakeOver_copy(objectScript, kTakeOverNameSize, s);
        else if (const char* rt = TakeOver_value(w, "type"))
            riderType = TakeOver_type(rt);
        else if (const char* rs = TakeOver_value(w, "script"))
            TakeOver_copy(riderScript, kTakeOverNameSize, rs);
        else if (const char* n = TakeOver_value(w, "addtoset"))
            set = AIActionArgs_Set(instance, creature, n);
    }
    QoVec at = own ? own->pos : QoVec{};
    uint16_t yaw = 0;
    // A placing locator overrides the own position and also gives the direction. Without one the
    // yaw stays 0, whichever way the own character faces.
    if (placing) {
        at = placing->position;
        yaw = uint16_t(placing->yaw);
    } else if (!own) {
        return 1;
    }
    // "setlocator_afterspawn" changes only the locator handed to the spawned characters' scripts;
    // where they appear still depends on "locator".
    AILOCATOR* assigned = after ? after : placing;
    GameObject* object = own;
    if (objectType >= 0) {
        object = TakeOver_spawn(objectType, at, yaw, objectScript, 0, 0);
        if (object && assigned)
            object->ai.script.locator = assigned;
    }
    // An object that already has a rider gets no second one, and this is checked before the rider
    // is spawned so that none is left standing about.
    if (!object || object->rider)
        return 1;
    // Only the rider joins the "addtoset" set, as the object was spawned with 0. Without a valid
    // rider type the spawn gives null and the action ends here.
    GameObject* rider = TakeOver_spawn(riderType, object->centre, 0, riderScript, 0, set);
    if (!rider)
        return 1;
    if (assigned)
        rider->ai.script.locator = assigned;
    // Set ahead of the mount, so the flag is already in place when Char_MountRider runs.
    if (keep)
        rider->riderFlags |= kCharRiderKeepLast;
    Char_MountRider(rider, object, 0, 1);
    return 1;
}

// Spawns a body and a trailer and couples them. The own character serves as the body when no body
// type was found, and the trailer is placed at the body's centre.
int32_t AIAction_CreateCoupled(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    int32_t bodyType = -1, trailerType = -1, join = -1, couplePoint = -1, set = 0;
    int32_t onSurface = 1;
    // Stands for no "scale" word; any other value is applied to both vehicles.
    float scale = -1.0f;
    bool noRotate = false, tagsMain = false;
    char bodyScript[kTakeOverNameSize] = "default";
    char trailerScript[kTakeOverNameSize] = "default";
    AILOCATOR* placing = nullptr;
    AILOCATORSET* placingSet = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // "join_locator=" ends in "locator=", so it has to be tested before the plain locator key.
        // "locator_set=" does not contain that key and can follow it.
        if (const char* v = TakeOver_value(w, "mainbody"))
            bodyType = TakeOver_type(v);
        else if (const char* s = TakeOver_value(w, "MBScript"))
            TakeOver_copy(bodyScript, kTakeOverNameSize, s);
        else if (const char* j = TakeOver_value(w, "join_locator"))
            join = QoAToI(j);
        else if (const char* t = TakeOver_value(w, "trailer")) {
            const BuilderPiece* piece = nullptr;
            // "frombuilderpiece" takes the trailer's type from the piece behind the own
            // character's gizmo. If no piece is found, the text is looked up as an ordinary type
            // name.
            if (own && own->myGizmo && QoStrICmp(t, "frombuilderpiece") == 0)
                piece = BuilderEditor::FindPieceForGizmo(own->myGizmo);
            if (piece) {
                trailerType = piece->characterType;
                // Words are read in order, so a "join_locator" word after this one replaces the 1,
                // and one before it is overwritten.
                join = 1;
            } else {
                trailerType = TakeOver_type(t);
            }
        } else if (const char* ts = TakeOver_value(w, "TScript"))
            TakeOver_copy(trailerScript, kTakeOverNameSize, ts);
        else if (const char* cp = TakeOver_value(w, "couple_point"))
            couplePoint = QoAToI(cp);
        else if (const char* n = TakeOver_value(w, "addtoset"))
            set = AIActionArgs_Set(instance, creature, n);
        else if (const char* l = QoStrIStr(w, "locator="))
            placing = AISys_GetLocatorPos(sys, l + 8);
        else if (const char* ls = QoStrIStr(w, "locator_set="))
            placingSet = AISys_FindLocatorSet(sys, ls + 12);
        else if (const char* sc = TakeOver_value(w, "scale"))
            scale = AIActionArgs_Number(instance, creature, sc);
        else if (QoStrIStr(w, "dont_rotate_coupled"))
            noRotate = true;
        else if (AIActionArgs_Is(w, "dont_set_on_surface"))
            onSurface = 0;
        else if (QoStrIStr(w, "always_tag_main"))
            tagsMain = true;
    }
    QoVec at = own ? own->pos : QoVec{};
    uint16_t yaw = 0;
    // The set's first locator gives the place. It takes precedence over "locator=", which in turn
    // takes precedence over the own character's position; with none of the three the action ends.
    const AILOCATOR* first =
        placingSet && sys && sys->manager
            ? AILocatorSet::GetLocator(static_cast<const AIConvexLocatorSet*>(placingSet), 0)
            : nullptr;
    if (first) {
        at = first->position;
        yaw = uint16_t(first->yaw);
        // The running script instance takes over the set as well, not just the vehicles spawned
        // below.
        if (instance)
            instance->locatorSet = placingSet;
    } else if (placing) {
        at = placing->position;
        yaw = uint16_t(placing->yaw);
    } else if (!own) {
        return 1;
    }
    GameObject* body = own;
    if (bodyType >= 0) {
        body = TakeOver_spawn(bodyType, at, yaw, bodyScript, onSurface, 0);
        if (body && first)
            body->ai.script.locatorSet = placingSet;
    }
    GameObject* trailer = nullptr;
    // A body that is already coupled gets no trailer: Char_Couple would refuse the pair and the
    // new trailer would be left over.
    if (body && !body->coupledObject && trailerType >= 0) {
        trailer = TakeOver_spawn(trailerType, body->centre, yaw, trailerScript, onSurface, set);
        if (trailer && first)
            trailer->ai.script.locatorSet = placingSet;
        if (trailer && tagsMain)
            trailer->couplingFlags |= kCouplingTagsMain;
    }
    if (scale != -1.0f && body && trailer) {
        for (GameObject* c : {body, trailer}) {
            c->scale = c->scaleFactor = scale;
            // Worked out from the type's default rather than the present radius, so a scale
            // applied at spawning is not counted twice: a default of 0.5 at scale 2 gives 1. Only
            // a character without a type has its present radius multiplied.
            c->radius = scale * (c->type ? c->type->defaults[1] : c->radius);
        }
    }
    // Without a join locator both vehicles are spawned but stay separate.
    if (body && trailer && join != -1)
        Char_Couple(body, trailer, join, couplePoint < 0 ? -1 : couplePoint);
    if (noRotate && trailer)
        trailer->couplingFlags |= kCouplingNoRotate;
    return 1;
}

// Couples two vehicles that already exist. The body is the own character unless "body" names
// another; the trailer has to be named, either directly or by a suffix added to the body's name.
int32_t AIAction_CoupleVehicles(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* body = AIActionArgs_Own(creature);
    GameObject* trailer = nullptr;
    int32_t join = -1, couplePoint = -1;
    bool noRotate = false, rearDrive = false, tagsMain = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // "trailer_frombodyname" holds "body": it is tested first.
        if (const char* suffix = TakeOver_value(w, "trailer_frombodyname")) {
            // Uses the body known at this point, so a "body" word takes effect here only if it
            // comes earlier in the line. An index of 255 means the body has no placement to take a
            // name from.
            const AICREATURE* spawn = body && body->ai.placementIndex != 255
                                          ? AISys_GetLocatorByIndex(sys, body->ai.placementIndex)
                                          : nullptr;
            if (spawn) {
                char base[kAIRecordNameSize + 1];
                AIRecordName_Get(spawn->fixedName, base);
                char name[kTakeOverNameSize * 2];
                // A placement named "truck" with the suffix "_trailer" looks up "truck_trailer".
                std::snprintf(name, sizeof name, "%s%s", base, suffix);
                trailer = AIActionArgs_Character(sys, name);
            }
        } else if (const char* b = TakeOver_value(w, "body"))
            body = AIActionArgs_Character(sys, b);
        else if (const char* t = TakeOver_value(w, "trailer")) {
            trailer = AIActionArgs_Character(sys, t);
            // A character named directly is accepted only if its type data has the trailer bit. A
            // name that finds nobody reads as flags 0 and is dropped by the same test.
            if (!(TakeOver_dataFlags(trailer) & kTakeOverTrailerBit))
                trailer = nullptr;
        } else if (const char* nl = TakeOver_value(w, "named_locator")) {
            // Tested before "locator", which this key contains. The lookup reports a missing name
            // as 0xFFFF, turned here into the -1 that means no join.
            const int32_t index = LocatorName_Find(nl);
            join = index == 0xFFFF ? -1 : index;
        } else if (const char* l = TakeOver_value(w, "locator"))
            join = QoAToI(l);
        else if (const char* cp = TakeOver_value(w, "couple_point"))
            couplePoint = QoAToI(cp);
        else if (QoStrIStr(w, "dont_rotate_coupled"))
            noRotate = true;
        else if (QoStrIStr(w, "rear_wheel_drive"))
            rearDrive = true;
        else if (QoStrIStr(w, "always_tag_main"))
            tagsMain = true;
    }
    // All three are needed, and the flags below are not touched if one is missing.
    if (!body || !trailer || join == -1)
        return 1;
    Char_Couple(body, trailer, join, couplePoint < 0 ? -1 : couplePoint);
    if (noRotate)
        trailer->couplingFlags |= kCouplingNoRotate;
    // The drive flag goes on the body, while the other two coupling flags belong to the trailer.
    if (rearDrive)
        body->couplingFlags |= kCouplingRearDrive;
    if (tagsMain)
        trailer->couplingFlags |= kCouplingTagsMain;
    return 1;
}

// Separates a body from its trailer. Missing characters need no check here, because Char_Uncouple
// ignores null.
int32_t AIAction_UncoupleVehicles(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* body = nullptr;
    GameObject* trailer = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* b = TakeOver_value(words[i], "body"))
            body = AIActionArgs_Character(sys, b);
        else if (const char* t = TakeOver_value(words[i], "trailer"))
            trailer = AIActionArgs_Character(sys, t);
    }
    // The own character replaces both named ones, with whatever it is coupled to as the trailer.
    // The "body" and "trailer" words therefore count only for a script without a character of its
    // own.
    if (GameObject* own = AIActionArgs_Own(creature)) {
        body = own;
        trailer = own->coupledObject;
    }
    Char_Uncouple(body, trailer);
    return 1;
}
