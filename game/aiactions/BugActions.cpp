/*
 * Turns script words into requests to the level's critter pit and the hub guide. The actions read
 * their words with the same prefix matcher, fetch the pit from the current level on each call, and
 * return 1 when finished or 0 to be called again. Sucking keeps its range in the script instance
 * between calls, and spawning keeps a no-life byte and a bug handle there, so those two need an
 * instance. The other actions keep nothing in the instance.
 */
#include "game/aiactions/BugActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/ai/TaskSeams.h"
#include "game/creatures/BugPits.h"
#include "game/creatures/crittersystem.h"
#include "game/flow/gameflow.h"

namespace {

constexpr int32_t kBugNameSize = 64;  // longer names are cut

// The text after the key when the word begins with it; null otherwise.
const char* Bug_key(const char* word, const char* key) {
    // The key is passed first and the word second, so a word longer than the key still matches and
    // the rest of it is the value. "Life=2" gives "2", and "Life=" gives an empty text, not null.
    if (!word || QoStrPrefixCmp(key, word, -1) != 0)
        return nullptr;
    return word + QoStrLen(key);
}

CritterPit* Bug_critters() {
    return WorldInfo_Current ? static_cast<CritterPit*>(WorldInfo_Current->critterPit) : nullptr;
}

// Without a creature the world origin stands in, so a caller must check the creature itself if the
// origin is not wanted.
VuVec Bug_position(const AICreature* creature) {
    return creature ? VuVecMake(creature->position.x, creature->position.y, creature->position.z)
                    : VuVecMake(0.0f, 0.0f, 0.0f);
}

// The named AI locator's position; false without a system or locator.
bool Bug_locator(AISys* sys, const char* text, VuVec* out) {
    if (!sys || !text)
        return false;
    char name[kBugNameSize];
    AIActionArgs_CopyName(name, kBugNameSize, text);
    const AILOCATOR* l = AISys_GetLocatorPos(sys, name);
    if (!l)
        return false;
    *out = VuVecMake(l->position.x, l->position.y, l->position.z);
    return true;
}

}  // namespace

int32_t AIAction_BugSetAttrib(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    CritterPit* critters = Bug_critters();
    if (!firstCall || !critters)
        return 1;
    // The pit is settled before the attribute words are read, so "KillOutsideSpline=" may stand
    // before "Name=" in the line. With several names a later lookup replaces an earlier one, even
    // when it finds nothing.
    BugPit* pit = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = Bug_key(LevelScriptArgs_Word(words, i), "Name="))
            pit = CritterPit_FindPit(critters, v);
    BugPitAttribs* attribs = CritterPit_GetPitAttribs(critters, pit);
    if (!attribs)
        return 1;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = Bug_key(LevelScriptArgs_Word(words, i), "KillOutsideSpline="))
            attribs->killOutsideSpline = QoStrICmp(v, "True") == 0 ? 1 : 0;
    return 1;
}

int32_t AIAction_SuckBugs(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!instance)
        return 0;
    if (firstCall) {
        // The words are read on the first call alone, so the range has to live in the instance for
        // the updates that follow.
        instance->scratchFloat = kSuckBugsRange;
        for (int32_t i = 0; i < count; ++i)
            if (const char* v = Bug_key(LevelScriptArgs_Word(words, i), "Range="))
                instance->scratchFloat = QoAToF(v);
    }
    if (CritterPit* critters = Bug_critters()) {
        const VuVec at = Bug_position(creature);
        CritterPit_SuckBugs(critters, &at, instance->scratchFloat, kSuckBugsStrength);
    }
    return 0;
}

int32_t AIAction_SpawnBugs(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    // Later calls end here with 1. This is what finishes a line without "Life=", whose first call
    // returned 0.
    if (!firstCall || !instance)
        return 1;
    BugSpawnRequest request{};
    request.source = Bug_position(creature);
    request.destination = VuVecMake(0.0f, 0.0f, 0.0f);
    request.life = 1.0f;
    request.flowRate = kSpawnBugsFlowRate;
    request.immortal = 1;
    bool fastDrop = false;
    // The no-life byte and the handle slot the critter pit fills.
    uint8_t& noLife = instance->scratchCounters[0];
    uint32_t& handle = instance->work[0];
    // Both slots are set before the words are read, because "Life=" clears the byte and the spawn
    // call is given the handle's address.
    noLife = 1;
    handle = 0;
    const char* pitName = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (Bug_key(w, "Immortal")) {
            request.immortal = 1;
        } else if ((v = Bug_key(w, "FlowRate="))) {
            request.flowRate = QoAToF(v);
        } else if (Bug_key(w, "MaintainIdeal")) {
            request.maintainIdeal = 1;
        } else if ((v = Bug_key(w, "Life="))) {
            request.life = QoAToF(v);
            noLife = 0;
        } else if ((v = Bug_key(w, "SpecialDest="))) {
            request.specialDestination = QoAToI(v);
        } else if ((v = Bug_key(w, "TeamId="))) {
            request.teamId = QoAToI(v);
        } else if ((v = Bug_key(w, "GroupId="))) {
            request.groupId = QoAToI(v);
        } else if (Bug_key(w, "FastDrop")) {
            fastDrop = true;
        } else if ((v = Bug_key(w, "Where=")) || (v = Bug_key(w, "From="))) {
            // A missing locator leaves before the spawn step below, so no bugs are released,
            // whatever the other words asked for.
            if (!Bug_locator(sys, v, &request.source))
                return 1;
        } else if ((v = Bug_key(w, "To="))) {
            if (!Bug_locator(sys, v, &request.destination))
                return 1;
            request.hasDestination = 1;
        } else if ((v = Bug_key(w, "BugPit="))) {
            pitName = v;
        }
    }
    CritterPit* critters = Bug_critters();
    if (critters && critters->pits && critters->pitCount > 0) {
        // The drop is worked out after the loop, so "FastDrop" counts wherever it stands in the
        // line.
        request.drop = fastDrop ? kSpawnBugsFastDrop : 0.0f;
        // A pit name that is not found is treated like no name: the request goes to the critter
        // pit as a whole.
        BugPit* pit = pitName ? CritterPit_FindPit(critters, pitName) : nullptr;
        if (pit)
            BugPit_SpawnBugs(pit, &request, &handle, 0);
        else
            CritterPit_SpawnBugs(critters, &request, &handle);
    }
    return noLife ? 0 : 1;
}

// The first-call flag is not looked at, so a bug character is spawned on any call that has both a
// critter pit and a creature.
int32_t AIAction_SpawnBugChar(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                              float) {
    CritterPit* critters = Bug_critters();
    if (!critters || !creature)
        return 1;
    VuMtx at;
    at.MakeTranslation(creature->position);
    CritterPit_SpawnBugChar(critters, &at);
    return 1;
}

int32_t AIAction_SpawnGuide(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                            int32_t firstCall, float) {
    if (!WorldInfo_Current)
        return 0;
    if (!firstCall)
        return 1;
    const char* task = nullptr;
    const char* locator = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // "task=" is tested first, so a word holding both keys counts as a task. A later word of
        // the same kind replaces an earlier one.
        if (const char* at = QoStrIStr(w, "task="))
            task = at + QoStrLen("task=");
        else if (const char* at2 = QoStrIStr(w, "locator="))
            locator = at2 + QoStrLen("locator=");
    }
    VuVec position = VuVecMake(0.0f, 0.0f, 0.0f);
    // An unknown locator does not stop the guide: it is still spawned, with null for the place.
    const bool placed = locator && Bug_locator(sys, locator, &position);
    const QoVec where = {position.x, position.y, position.z};
    HubGuide_Spawn(WorldInfo_Current, task ? Tasks_FindByName(task) : nullptr,
                   placed ? &where : nullptr);
    return 1;
}
