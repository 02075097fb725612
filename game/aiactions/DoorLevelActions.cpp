/*
 * Carries out script lines that act on the level and its characters. Each action reads its words
 * into locals, checks that it has what it needs and then calls the door, scene, gizmo, camera or
 * script code, so the actions keep nothing of their own between calls. A return of 1 finishes the
 * line; AIAction_AssignMyGizmo is the one action that can return 0 to be called again. In the
 * others, a line that lacks a needed word finishes without acting.
 */
#include "game/aiactions/DoorLevelActions.h"

#include "davade/qo3d/qotexanimset.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/GizFind.h"
#include "game/levels/BlastRing.h"

namespace {

constexpr int32_t kDoorLevelNameChars = 64;

// The text that begins `skip` characters after the start of the key in the
// word; null when the word does not hold the key. Never past the word's end.
const char* DoorLevelAfterKey(const char* word, const char* key, int32_t skip) {
    // The character between key and text is skipped without being checked: with the key "plug" and
    // a skip of 5, both "plug=Lamp" and "plug:Lamp" give "Lamp".
    const char* at = word ? QoStrIStr(word, key) : nullptr;
    return at ? AIActionArgs_After(at, skip) : nullptr;
}

GizmoSet* DoorLevelGizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

// "CreateDoorMarker"'s keys, in the order a word is tested against them.
enum : int32_t {
    kDoorMarkerKeyDoor,
    kDoorMarkerKeyStoryLoc,
    kDoorMarkerKeyFreePlayLoc,
    kDoorMarkerKeyReplayLoc,
    kDoorMarkerKeyStoryMsg,
    kDoorMarkerKeyFreePlayMsg,
    kDoorMarkerKeyReplayMsg,
    // From here on the keys take a number instead of text. Their distance from this one is the
    // index into the three rotations, so "ReplayXRot=" gives 9 - 7 = 2; a new text key has to go
    // above this line.
    kDoorMarkerKeyStoryRot,
    kDoorMarkerKeyFreePlayRot,
    kDoorMarkerKeyReplayRot,
    kDoorMarkerKeys,
};
// Must stay in the order of the enum, since the index of the matching name is used as the enum
// value.
constexpr const char* kDoorMarkerKeyNames[kDoorMarkerKeys] = {
    "Door=",        "StoryLoc=",  "FreePlayLoc=", "ReplayLoc=",    "StoryMSG=",
    "FreePlayMSG=", "ReplayMSG=", "StoryXRot=",   "FreePlayXRot=", "ReplayXRot=",
};

}  // namespace

int32_t AIAction_GoThroughDoor(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = AIActionArgs_Find(words, count, "Name=");
    WorldInfo* world = WorldInfo_Current;
    if (!name || !world)
        return 1;
    if (GizmoDoor* door = Doors_FindByName(world, name))
        Door_Enter(door, world, nullptr, 1, 0, 0);
    return 1;
}

int32_t AIAction_CreateDoorMarker(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || !DoorMarkers || count <= 0)
        return 1;
    char text[kDoorMarkerKeys][kDoorLevelNameChars] = {};
    float rotations[3] = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(w, kDoorMarkerKeyNames, kDoorMarkerKeys, &v);
        // The rotation keys are tested first because they too are 0 or above and would otherwise
        // be copied as text.
        if (key >= kDoorMarkerKeyStoryRot)
            rotations[key - kDoorMarkerKeyStoryRot] = AIActionArgs_Number(instance, creature, v);
        else if (key >= 0)
            AIActionArgs_CopyName(text[key], kDoorLevelNameChars, v);
        else if (AIActionArgs_Is(w, "AlwaysShowStory"))
            flags |= kDoorMarkerAlwaysStory;
        else if (AIActionArgs_Is(w, "AlwaysShowFreePlay"))
            flags |= kDoorMarkerAlwaysFreePlay;
        else if (AIActionArgs_Is(w, "AlwaysShowExit"))
            flags |= kDoorMarkerAlwaysExit;
    }
    if (!text[kDoorMarkerKeyDoor][0] || !text[kDoorMarkerKeyStoryLoc][0])
        return 1;
    // Turns an empty row into null, so that a word that was not given is passed on as absent and
    // not as an empty name.
    auto named = [&](int32_t key) -> const char* { return text[key][0] ? text[key] : nullptr; };
    DoorMarkers->AddMarker(text[kDoorMarkerKeyDoor], text[kDoorMarkerKeyStoryLoc],
                           named(kDoorMarkerKeyStoryMsg), rotations[0],
                           named(kDoorMarkerKeyFreePlayLoc), named(kDoorMarkerKeyFreePlayMsg),
                           rotations[1], named(kDoorMarkerKeyReplayLoc),
                           named(kDoorMarkerKeyReplayMsg), rotations[2], flags);
    return 1;
}

int32_t AIAction_ControlTexAnim(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    using TexAnimOp = void (*)(QoScene*, int32_t, int32_t);
    // The two tables run in step: the command at index c selects the function at index c, and the
    // loop below counts the same four.
    static constexpr const char* kCommands[] = {"Start", "Stop", "Pause", "UnPause"};
    static constexpr TexAnimOp kOps[] = {SceneTexAnim_Start, SceneTexAnim_Stop, SceneTexAnim_Pause,
                                         SceneTexAnim_UnPause};
    float id = -1.0f;
    TexAnimOp op = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "AnimId=")) {
            id = AIActionArgs_Number(instance, creature, v);
            continue;
        }
        // There is no early exit, so a later command word replaces the operation chosen before:
        // "Start" followed by "Stop" stops.
        for (int32_t c = 0; c < 4; ++c)
            if (AIActionArgs_Is(w, kCommands[c]))
                op = kOps[c];
    }
    // Compared as a float first: a huge id must not wrap into range.
    WorldInfo* world = WorldInfo_Current;
    // The fraction is dropped only after the test: 3.7 acts on id 3, while -0.5 is refused
    // although it would truncate to 0.
    if (op && id >= 0.0f && id < 32768.0f && world)
        op(world->levelScene, int32_t(id), -1);
    return 1;
}

int32_t AIAction_Explode(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                         int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    uint32_t kind = kDoorLevelExplosion;
    GizmoBase* plug = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "nonlethal")) {
            kind = kDoorLevelExplosionNonLethal;
        } else if (const char* v = DoorLevelAfterKey(w, "plug", 5)) {
            // A name that finds no plug keeps the plug found before.
            if (GizmoBase* found = Gizmos_FindObjectByName(DoorLevelGizmos(), GizKind_Plug, v))
                plug = found;
        }
    }
    // A plug found by name wins over the own character; with neither of them nothing explodes and
    // the line still finishes.
    if (plug) {
        Explosion_Spawn(&plug->position, kind, kDoorLevelExplosionRadius);
    } else if (GameObject* own = AIActionArgs_Own(creature)) {
        const QoVec at = own->pos;
        Explosion_Spawn(&at, kind, kDoorLevelExplosionRadius);
    }
    return 1;
}

// Does not look at firstCall: while the character is not found the line returns 0, and each
// further call reads the words again, until the character is there to take the gizmo.
int32_t AIAction_AssignMyGizmo(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t, float) {
    if (count <= 0)
        return 0;
    GameObject* target = nullptr;
    char gizmo[kDoorLevelNameChars] = {};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // Nine letters and one separator are skipped, so "character=Bob" gives "Bob". A later word
        // that finds nobody sets the target back to null.
        if (const char* v = DoorLevelAfterKey(w, "character", 10))
            target = AIActionArgs_Character(sys, v);
        else if ((v = DoorLevelAfterKey(w, "gizmo", 6)))
            AIActionArgs_CopyName(gizmo, kDoorLevelNameChars, v);
    }
    if (!target)
        return 0;
    // Written even when the result is null, so a line without a gizmo word, or with an unknown
    // name, takes away the gizmo the character had.
    target->myGizmo = gizmo[0] ? Gizmos_FindObjectByName(DoorLevelGizmos(), -1, gizmo) : nullptr;
    return 1;
}

int32_t AIAction_SetDeathSpawnGizmo(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    const char* name = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = DoorLevelAfterKey(LevelScriptArgs_Word(words, i), "name", 5))
            name = v;
    own->deathGizmo = nullptr;
    if (name)
        own->deathGizmo = Gizmos_FindByName(DoorLevelGizmos(), -1, name);
    return 1;
}

int32_t AIAction_SnapGizmoToCharacterPOI(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    GIZMO* gizmo = nullptr;
    GameObject* target = nullptr;
    // Lies below the first point, so a line without "POIIndex=" is refused. The range test is
    // negated as a whole, which turns away a NaN too.
    float point = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "GizmoName="))
            gizmo = Gizmos_FindByName(DoorLevelGizmos(), -1, v);
        else if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if ((v = LevelScriptArgs_Value(w, "POIIndex=")))
            point = AIActionArgs_Number(instance, creature, v);
    }
    // Compared as a float first: a huge index must not wrap into range.
    if (!gizmo || !gizmo->classFlag || !target ||
        !(point >= float(kDoorLevelFirstPoint) && point < float(kDoorLevelLastPoint + 1)))
        return 1;
    const QoMtx* at = nullptr;
    // Truncated after the test: 49.9 lies below 50 and becomes point 49, while 0.9 has already
    // been refused.
    Char_GetLocatorMatrix(target, int32_t(point), &at);
    if (!at)
        return 1;
    int angleX = 0, angleY = 0, angleZ = 0;
    QoMtxToEulerXYZ(at, &angleX, &angleY, &angleZ);
    auto* g = static_cast<GizmoBase*>(gizmo);
    // A full turn is 65536 units, so the cast to 16 bits folds a negative angle into range: -16384
    // becomes 49152, which is the same direction.
    g->SetAngleX(uint16_t(angleX));
    g->SetYaw(uint16_t(angleY));
    g->SetAngleZ(uint16_t(angleZ));
    const QoVec position = {at->m[3][0], at->m[3][1], at->m[3][2]};
    g->SetPosition(&position);
    // Comes after the setters, so that it runs with the new turn and place already set.
    g->Init(WorldInfo_Current);
    return 1;
}

int32_t AIAction_SplitCoOpActivate(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                   float) {
    GameCam_SetViewMode(&GameCam, kDoorLevelSplitOn);
    return 1;
}

int32_t AIAction_SplitCoOpDeActivate(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                     float) {
    GameCam_SetViewMode(&GameCam, kDoorLevelSplitOff);
    return 1;
}

int32_t AIAction_ChangeScript(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The own character is the target until a "character=" word comes; one that finds nobody
    // leaves no target, and then nothing is started.
    GameObject* target = AIActionArgs_Own(creature);
    char script[kDoorLevelNameChars] = {};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, v);
        else if ((v = LevelScriptArgs_Value(w, "script=")))
            AIActionArgs_CopyName(script, kDoorLevelNameChars, v);
    }
    if (!target || !script[0])
        return 1;
    // The new script becomes the instance's own: its root, not a reference.
    AIScriptInst* inst = &target->ai.script;
    // Both pointers and the count are reset before the start, so that none of the three carries
    // over from the former script.
    inst->script = inst->rootScript = nullptr;
    inst->refCount = 0;
    // The target may be the very character that runs this line, so from here on nothing may rely
    // on the script state it had before.
    AIScriptInst_Start(sys, &target->ai, inst, nullptr, script, nullptr, true, nullptr, nullptr);
    return 1;
}

int32_t AIAction_SpawnUnder(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                            int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* moved = nullptr;
    GameObject* player = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "creature="))
            moved = AIActionArgs_Character(sys, v);
        else if (w && QoStrIStr(w, "player=player1"))
            player = PlayerCharacters[0];
        else if (w && QoStrIStr(w, "player=player2"))
            player = PlayerCharacters[1];
    }
    if (!moved || !player)
        return 1;
    // A copy, so lowering it does not move the player. The offset is that of the moved character:
    // a player at height 5 and an offset of 2 put it at height 3.
    QoVec at = *Char_GetPosition(player);
    at.y -= moved->heightOffset;
    Char_SetPosition(moved, &at);
    return 1;
}

int32_t AIAction_OverrideAnimation(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t firstCall, float) {
    GameObject* target = AIActionArgs_Own(creature);
    if (!firstCall || !target)
        return 1;
    int32_t from = -1, to = -1;
    // An action's animation counts only when the target's model has it.
    const auto action = [&](const char* name) {
        // An unknown name and an animation the model lacks both end as -1. The target is captured
        // by reference, so the model asked is that of the target at the moment the word is read: a
        // "character=" word has to stand before the action words that are meant for it.
        const int32_t anim = AnimAction_FindByName(name);
        return anim != -1 && !CharModel_HasAnim(target->model, anim) ? -1 : anim;
    };
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (!w)
            continue;
        const char* v = nullptr;
        // These are tested before the "from_action=" and "from=" keys, which would otherwise look
        // up "All" as an animation name.
        if (AIActionArgs_Is(w, "from=All") || AIActionArgs_Is(w, "from_action=All") ||
            AIActionArgs_Is(w, "from_action==All")) {
            if (target)
                from = kCharAIAnimOverrideAll;
        } else if ((v = LevelScriptArgs_Value(w, "from_action="))) {
            if (target)
                from = action(v);
        } else if ((v = LevelScriptArgs_Value(w, "from="))) {
            if (target)
                from = AnimAction_FindByName(v);
        } else if ((v = LevelScriptArgs_Value(w, "to_action="))) {
            if (target)
                to = action(v);
        } else if ((v = LevelScriptArgs_Value(w, "to="))) {
            if (target)
                to = AnimAction_FindByName(v);
        } else if (QoStrIStr(w, "character=rideobject")) {
            // Whoever is stored as rider becomes the target, or nobody if that is null. Tested
            // before the plain "character=" key, which would take "rideobject" for a name.
            if (target)
                target = target->rider;
        } else if ((v = LevelScriptArgs_Value(w, "character="))) {
            target = AIActionArgs_Character(sys, v);
        }
    }
    // An override needs something to change to; without it the pair becomes -1 and -1, which
    // replaces one set earlier.
    if (to == -1)
        from = -1;
    if (target) {
        target->ai.animOverrideFrom = int16_t(from);
        target->ai.animOverrideTo = int16_t(to);
    }
    return 1;
}
