/*
 * Lets scripts change things in the current level by name: particle debris, scene specials,
 * physics entities, gizmos, overlay music and path nodes. The words are read in one pass into
 * locals, and the change is made once the pass is over, so flag words such as "NOT" or "FALSE"
 * count wherever they stand. Every action returns 1 whether or not its target was found, so an
 * unknown name never holds a script up. The world is fetched from WorldInfo_Current on each call,
 * and no state is kept here between calls.
 */
#include "game/aiactions/LevelObjectActions.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qosound/qomusicplayer.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/Wares.h"
#include "game/levels/LevelPhysics.h"
#include "physics/dynamics/entity.h"

#include <cstring>

namespace {

// Marks a coordinate that nothing has set. The same constant is assigned and compared, so testing
// it with == is exact.
constexpr float kLevelObjectUnset = 1000000000.0f;
constexpr int32_t kLevelObjectNameChars = 64;

// The text that begins `skip` characters after the start of the key in the
// word (so "name=crate" gives "crate" for "name" and 5); null when the word
// does not hold the key. Never past the word's end.
const char* LevelObjectAfterKey(const char* word, const char* key, int32_t skip) {
    // The key may stand anywhere in the word, and the skip covers the key and one separator of any
    // kind: "name" has four letters, hence 5.
    const char* at = word ? QoStrIStr(word, key) : nullptr;
    return at ? AIActionArgs_After(at, skip) : nullptr;
}

// The avoid twins: the kind's gizmos in list order, each one with "ALL",
// else the first of that name (case counts).
void LevelObjectSetAvoid(int32_t kind, char** words, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    if (!world)
        return;
    const char* name = nullptr;
    bool all = false;
    // On unless a word says "FALSE".
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "name="))
            name = v;
        else if (AIActionArgs_Is(w, "FALSE"))
            value = 0;
        else if (AIActionArgs_Is(w, "ALL"))
            all = true;
    }
    // With neither a name nor "ALL" there is nothing to pick, and nothing changes.
    GizmoManager* manager = Gizmos_GetManager(world->gizmos, kind);
    if (!manager || (!name && !all))
        return;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        // Must be tested before the name: with "ALL" alone the name is null and could not be
        // compared. When both are given, "ALL" wins.
        if (all) {
            g->SetAnimUpdating(value);
        } else if (strncmp(g->name, name, kGizmoNameSize) == 0) {
            // Stops at the first match, so later gizmos of the same name keep their state.
            g->SetAnimUpdating(value);
            return;
        }
    }
}

// Null both without a world and for a world without a list, so callers need a single test.
ZuboSpecialList* LevelObjectSpecials() {
    return WorldInfo_Current ? static_cast<ZuboSpecialList*>(WorldInfo_Current->specialList)
                             : nullptr;
}

}  // namespace

// Builds a position from the words, adds the offset last and spawns the debris there. Position
// words overwrite each other in turn: "locator=a" then "y=3" keeps the locator's x and z with y at
// 3, while the reverse order loses the 3.
int32_t AIAction_AddPartDebris(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t part = -1;
    QoVec offset = {0.0f, 0.0f, 0.0f};
    QoVec at = {kLevelObjectUnset, kLevelObjectUnset, kLevelObjectUnset};
    // The own character's centre is the starting position, so a creature's script needs no
    // position word.
    if (GameObject* own = AIActionArgs_Own(creature))
        at = own->centre;
    ZuboSpecial* special = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // The offset keys are tried before the plain ones because "dx=" contains the text "x=".
        if ((v = LevelObjectAfterKey(w, "name", 5)))
            part = Parts_FindByName(v);
        else if ((v = LevelScriptArgs_Value(w, "dx=")))
            offset.x = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "dy=")))
            offset.y = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "dz=")))
            offset.z = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "x=")))
            at.x = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "y=")))
            at.y = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "z=")))
            at.z = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "character="))) {
            // An unknown character leaves the position found so far, as an unknown locator does.
            if (GameObject* c = AIActionArgs_Character(sys, v))
                at = c->centre;
        } else if ((v = LevelScriptArgs_Value(w, "locator="))) {
            if (const AILOCATOR* l = sys && *v ? AISys_GetLocatorPos(sys, v) : nullptr)
                at = l->position;
        } else if ((v = LevelScriptArgs_Value(w, "special="))) {
            // Without a list the special of an earlier word stays.
            if (ZuboSpecialList* list = LevelObjectSpecials())
                special = list->FindByName(v);
            // Writes straight into the position, so a later "x=" can still override one axis of
            // it.
            if (special)
                special->GetScenePosition(&at);
        }
    }
    // One missing axis is enough to give up: without an own character, "x=1" and "y=2" leave z
    // unset and nothing spawns.
    if (at.x == kLevelObjectUnset || at.y == kLevelObjectUnset || at.z == kLevelObjectUnset)
        return 1;
    // Offsets are added only now, so they hold wherever they stand among the words: a position of
    // (1, 2, 3) with "dy=0.5" gives (1, 2.5, 3).
    const QoVec where = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    Parts_SpawnDebris(part, &where, 1);
    return 1;
}

// The first-call flag is not consulted; setting or clearing the same bits again gives the same
// result.
int32_t AIAction_SetZuboSpecialFlag(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    ZuboSpecialList* list = LevelObjectSpecials();
    if (!list || count <= 0)
        return 1;
    // Stays 0 when no flag word is given, and then neither setting nor clearing changes anything.
    uint16_t mask = 0;
    bool clear = false;
    ZuboSpecial* special = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelObjectAfterKey(w, "special", 8))
            special = list->FindByName(v);
        else if (LevelScriptArgs_WordHas(w, "super_heavy"))
            mask |= kZuboScriptSuperHeavy;
        else if (LevelScriptArgs_WordHas(w, "NOT"))
            clear = true;
    }
    // Only the masked bits change. For example, flags 6 with a mask of 2 stay 6 when set and
    // become 4 when cleared. The cast narrows the int that the bit operators produce.
    if (special)
        special->scriptFlags =
            uint16_t(clear ? (special->scriptFlags & ~mask) : (special->scriptFlags | mask));
    return 1;
}

// Switches a special off, or on again with "NOT", in three places that should agree: its enabled
// flag, the visibility of its scene object and its physics body. Repeating the call is harmless,
// because flag and visibility are set outright and the body is asked for its state first.
int32_t AIAction_TurnOffZuboSpecial(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    ZuboSpecialList* list = LevelObjectSpecials();
    if (!list || count <= 0)
        return 1;
    // keepBody leaves the physics body as it is while the flag and the visibility still change.
    bool keepBody = false, on = false;
    ZuboSpecial* special = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // The list's look-up passes over switched-off specials: a special
        // this action switched off is found again to switch it back on.
        if (const char* v = LevelObjectAfterKey(w, "special", 8))
            special =
                list->FindByName(v) ? list->FindByName(v) : list->FindByNameAndOwner(v, nullptr);
        else if (LevelScriptArgs_WordHas(w, "ignore_visiblity"))
            keepBody = true;
        else if (LevelScriptArgs_WordHas(w, "NOT"))
            on = true;
    }
    if (!special)
        return 1;
    special->flags = uint16_t(on ? (special->flags | kZuboSpecialEnabled)
                                 : (special->flags & ~kZuboSpecialEnabled));
    // A special may have no scene object; then only its flag changes.
    if (special->sceneObject)
        special->sceneObject->SetVisible(on ? 1 : 0);
    // The body follows: switched off while it answers its query, on while
    // it does not.
    if ((special->flags & kZuboSpecialPhysics) && special->sceneObject && !keepBody) {
        // The hook is called only when the body's state differs from the wanted one: off while it
        // answers passes 0, on while it is silent passes 1, and the other two cases do nothing.
        const bool answers = special->BodyQuery() != 0;
        if (!on && answers)
            special->CallBodyHook(0);
        else if (on && !answers)
            special->CallBodyHook(1);
    }
    return 1;
}

// Moves a physics entity between two collision groups. The last on or off word wins.
int32_t AIAction_SetEntityAsBoundrary(AISys*, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t, float) {
    PholmWorld* physics = WorldInfo_PhysicsWorld(WorldInfo_Current);
    if (!physics || !LevelObjectSpecials() || count <= 0)
        return 1;
    // Without any on or off word the entity goes to the plain group, so "name=wall" alone takes
    // wall out of the boundary group.
    bool boundary = false;
    Entity* entity = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelObjectAfterKey(w, "name", 5))
            entity = Entity_FindByName(physics, v);
        else if (LevelScriptArgs_WordHas(w, "true") || LevelScriptArgs_WordHas(w, "ON"))
            boundary = true;
        else if (LevelScriptArgs_WordHas(w, "false") || LevelScriptArgs_WordHas(w, "OFF"))
            boundary = false;
    }
    if (entity)
        entity->SetCollisionGroup(boundary ? kLevelObjectBoundaryGroup : kLevelObjectPlainGroup);
    return 1;
}

int32_t AIAction_PlugPlug(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    WorldInfo* world = WorldInfo_Current;
    GizmoSet* set = world ? world->gizmos : nullptr;
    // Stays null when the gizmo found is of another class, since dynamic_cast then gives null, and
    // the action ends below.
    GizmoPlug* plug = nullptr;
    GizItemType* type = nullptr;
    // 0 stands for no socket given; sockets count from 1, so the range test below turns it away.
    // That test is written as a negation so that a NaN fails it too.
    float socket = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelObjectAfterKey(w, "name", 5))
            plug = dynamic_cast<GizmoPlug*>(Gizmos_FindObjectByName(set, GizKind_Plug, v));
        else if ((v = LevelObjectAfterKey(w, "itemtype", 9)))
            type = world ? GizItemTypes_FindByName(world, v) : nullptr;
        else if ((v = LevelObjectAfterKey(w, "plugid", 7)))
            socket = AIActionArgs_Number(instance, creature, v);
    }
    // Compared as a float: a huge number must not wrap into a socket.
    if (!plug || !type || !(socket >= 1.0f && socket < 65536.0f))
        return 1;
    // The fraction is cut off, so 2.9 means socket 2.
    const int32_t n = int32_t(socket);
    // Socket numbers become single bits: 1 gives 1, 3 gives 4 and 16 gives 0x8000. The & 31 keeps
    // the shift count below the width of the integer, beyond which a shift is undefined.
    GizmoPlug::PlugIn(plug, uint16_t(1u << ((n - 1) & 31)), nullptr, type);
    return 1;
}

int32_t AIAction_PlayOverlay(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                             int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    // Zero-filled, so an empty first character later means that no name was given.
    char name[kLevelObjectNameChars] = {};
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelObjectAfterKey(LevelScriptArgs_Word(words, i), "name", 5))
            AIActionArgs_CopyName(name, kLevelObjectNameChars, v);
    if (!name[0] || !g_soundInterface)
        return 1;
    QoMusicPlayer* player = &g_soundInterface->musicPlayer;
    // Looked up before anything is touched: a name the overlay slot does not have leaves the
    // player as it was.
    const int32_t track = QoMusicFindSlotTrackByName(player, kQoMusicOverlay, name);
    if (track < 0)
        return 1;
    // Has to come before the play call, which is given only the slot and not the track.
    QoMusicSelectSlotTrack(player, kQoMusicOverlay, track);
    QoMusicPlay(player, kQoMusicOverlay, 0);
    return 1;
}

int32_t AIAction_SetObstacleAvoid(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                  int32_t firstCall, float) {
    if (firstCall)
        LevelObjectSetAvoid(GizKind_Obstacle, words, count);
    return 1;
}

int32_t AIAction_SetBlowUpAvoid(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    // This kind's index is looked up by its name, where the obstacle action has a constant.
    if (firstCall)
        LevelObjectSetAvoid(GizmoKinds_IndexByName("Blowup"), words, count);
    return 1;
}

// Marks a techno station complete, or not complete with "FALSE". The station is found through a
// character when there is one, else by its name.
int32_t AIAction_SetTechnoComplete(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    WorldInfo* world = WorldInfo_Current;
    const int32_t kind = GizmoKinds_IndexByName("Techno");
    GizmoManager* manager = world ? Gizmos_GetManager(world->gizmos, kind) : nullptr;
    // Defaults to the script's own character. A "controlling" word replaces it, even with null
    // when that character is not found.
    GameObject* user = AIActionArgs_Own(creature);
    GizmoTechno* techno = nullptr;
    bool complete = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelObjectAfterKey(w, "techno", 7)))
            techno =
                world ? GizmoTechno_From(Gizmos_FindObjectByName(world->gizmos, kind, v)) : nullptr;
        else if (AIActionArgs_Is(w, "FALSE"))
            complete = false;
        else if ((v = LevelObjectAfterKey(w, "controlling", 12)))
            user = AIActionArgs_Character(sys, v);
    }
    // A character's own station wins over a named one.
    if (user)
        techno = GizmoTechno_FindByUser(manager, user);
    // Only the complete bit changes; the other script flags keep their values.
    if (techno)
        techno->scriptFlags = complete ? uint8_t(techno->scriptFlags | kTechnoComplete)
                                       : uint8_t(techno->scriptFlags & ~kTechnoComplete);
    return 1;
}

int32_t AIAction_AttachNodeToPlatform(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words)
        return 1;
    // These point into the script's words and are not copies, so they are good only while the
    // words are.
    const char* node = nullptr;
    const char* path = nullptr;
    const char* platform = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelObjectAfterKey(w, "node", 5)))
            node = v;
        else if ((v = LevelObjectAfterKey(w, "path", 5)))
            path = v;
        else if ((v = LevelObjectAfterKey(w, "platform", 9)))
            platform = v;
    }
    // A path that is missing or unknown does not end the action; the node is then looked up with a
    // null path.
    AIPath* onPath = path && *path ? AISys_FindPath(sys, path) : nullptr;
    // The node is the one thing required: without it nothing is attached.
    AIPathNode* found = node && *node ? AIGraph_FindNodeByName(sys, onPath, node) : nullptr;
    if (!found)
        return 1;
    WorldInfo* world = WorldInfo_Current;
    QoHSpecial special{};
    // The order matters: the scene is read only once the world is known, and the special is asked
    // whether it exists only after the search has filled it in.
    const bool exists = platform && *platform && world && world->levelScene &&
                        QoSpecialFind(world->levelScene, &special, platform) &&
                        QoSpecialExists(&special);
    // A platform that is missing or unknown still leads to this call, with null in its place.
    AIGraph_AttachNodeToPlatform(sys, found, exists ? &special : nullptr);
    return 1;
}
