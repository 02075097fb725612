/*
 * Carries out the action rows of level scripts, each called with its flow graph, its box and the
 * words of its line. The usual path is to read the words, look up the named target, return quietly
 * if it is missing, and then hand the change to the module that owns the target. Nothing is kept
 * here between calls: lasting effects sit in the gizmos, characters, level progress and the
 * current world. WorldInfo_Current is shared by many rows and can be null, so it is tested before
 * its fields are read. The freePlay flag changes how levels are completed and chosen.
 */
#include "game/ai/LevelScriptActions.h"
#include "game/gizmokinds/BlowUp.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/LACharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/RemoteControl.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/TechnoGizmoSeams.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/SockTable.h"
#include "game/progress/LAProgressSeams.h"

namespace {

// On unless a FALSE word is given: whole word, or anywhere in a word for the
// rows whose FALSE is a substring flag.
bool LSA_onUnlessFalse(char** args, int32_t count, bool substring) {
    // In substring mode a FALSE inside another word counts as well, so a row with "name=FALSEWALL"
    // reads as off. The whole-word mode needs FALSE to stand alone.
    return substring ? !LevelScriptArgs_HasSubstring(args, count, "FALSE")
                     : !LevelScriptArgs_HasWord(args, count, "FALSE");
}

// The words of an obstacle row: its name ("Name", value after one more
// character), the obstacle gizmo.
GizmoBase* LSA_findObstacle(GIZFLOW* graph, char** args, int32_t count, const char* key) {
    return LevelScript_FindGizmo(graph, "GizObstacle", LevelScriptArgs_Find(args, count, key));
}

GizmoBase* LSA_findTyped(GIZFLOW* graph, char** args, int32_t count) {
    return LevelScript_FindGizmo(graph, LevelScriptArgs_Find(args, count, "type="),
                                 LevelScriptArgs_Find(args, count, "name="), true);
}

// Sets effect switch id on or off: the game's switch byte and the level
// scene's disable bit.
void LSA_setEffectSwitch(char** args, int32_t count, const char* key) {
    // Both effect rows come through here and differ only in the key they pass. A missing key
    // changes nothing.
    const char* value = LevelScriptArgs_Find(args, count, key);
    if (!value)
        return;
    const int32_t id = QoAToI(value);
    // The id indexes g_particleSwitches directly, so it has to lie from 0 to kWorldEffects - 1
    // before either store is touched.
    if (id < 0 || id >= kWorldEffects)
        return;
    const bool on = LSA_onUnlessFalse(args, count, false);
    // The switch byte and the world's switch are written together with the same value. Changing
    // one alone would let the two disagree about the effect.
    g_particleSwitches[id] = on ? 1 : 0;
    World_SetEffectSwitch(WorldInfo_Current, id, on ? 1 : 0);
}

}  // namespace

LEVELSCRIPT_ACTION(SetVisibility) {
    (void)box;
    ZuboSpecial* special =
        LevelScript_FindSpecial(graph, LevelScriptArgs_Find(args, count, "name="));
    if (!special)
        return;
    // A special without a handle skips the visibility change but can still be moved below.
    if (const QoHSpecial* handle = special->GetHandle())
        QoSpecialSetVisible(handle, LSA_onUnlessFalse(args, count, true) ? 1 : 0, 0);
    ZuboSpecial* from =
        LevelScript_FindSpecial(graph, LevelScriptArgs_Find(args, count, "pos_from_special="));
    // The position is copied once, at the time of the call; the special does not follow the other
    // one afterwards. Naming the special itself as the source does nothing.
    if (from && from != special)
        special->SetPosition(from->GetPosition());
}

LEVELSCRIPT_ACTION(SetGizmoVisibility) {
    (void)box;
    if (GizmoBase* gizmo = LSA_findTyped(graph, args, count))
        Gizmo_SetVisibility(LevelScript_GizmoSet(graph), gizmo,
                            LSA_onUnlessFalse(args, count, true));
}

// Switches one pickup by name or a whole group by id. The name is tried first, and the group is
// used only when no pickup of that name is found.
LEVELSCRIPT_ACTION(SetPickupVisibility) {
    (void)box;
    const bool on = LSA_onUnlessFalse(args, count, true);
    auto* manager = dynamic_cast<GizmoPickupManager*>(
        Gizmos_GetManager(LevelScript_GizmoSet(graph), GizKind_Pickup));
    // The graph's gizmo set may have no pickup manager, or one of another class, which the cast
    // turns into null. The current world's manager is used then.
    if (!manager)
        manager = GizmoPickupManager_Of(WorldInfo_Current);
    if (!manager)
        return;
    // The active and visible flags and the switched-on state bit change together, so a pickup is
    // never left half on by this row. The other bits, the collected one among them, are kept.
    auto apply = [on](GizmoPickup* p) {
        if (on) {
            p->flags |= kGizmoActive | kGizmoVisible;
            p->state |= kPickupSwitchedOn;
        } else {
            p->flags &= uint16_t(~(kGizmoActive | kGizmoVisible));
            p->state &= uint16_t(~kPickupSwitchedOn);
        }
    };
    if (GizmoPickup* named =
            Pickup_FindByName(manager, LevelScriptArgs_Find(args, count, "name="))) {
        // A pickup given by name is switched whatever its collected state; only the group loop
        // below tests that bit.
        apply(named);
        return;
    }
    const char* idText = LevelScriptArgs_Find(args, count, "id=");
    // Without an id word the value is -1, which the next test rejects, so a row with neither a
    // known name nor an id changes nothing.
    const int32_t id = idText ? QoAToI(idText) : -1;
    if (id < 0)
        return;
    // Collected pickups of the group stay as they are.
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        auto* p = static_cast<GizmoPickup*>(g);
        if (p->group == id && !(p->state & kPickupCollected))
            apply(p);
    }
}

LEVELSCRIPT_ACTION(ActivateGizmo) {
    (void)box;
    if (GizmoBase* gizmo = LSA_findTyped(graph, args, count))
        Gizmo_Activate(LevelScript_GizmoSet(graph), gizmo, LSA_onUnlessFalse(args, count, true));
}

// Switches a character on or off by name. The words are all read before anything happens, so their
// order matters only between words that set the same thing, where the last one wins. A row without
// TRUE or FALSE activates.
LEVELSCRIPT_ACTION(ActivateChar) {
    (void)box;
    const char* name = nullptr;
    bool activate = true;
    GizmoBase* buildIt = nullptr;
    GizmoBase* fix = nullptr;
    ZuboSpecial* special = nullptr;
    bool useHeading = false;
    int32_t heading = 0;
    for (int32_t i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word)
            continue;
        if (const char* v = LevelScriptArgs_Value(word, "name="))
            name = v;
        else if (QoStrICmp(word, "TRUE") == 0)
            activate = true;
        else if (QoStrICmp(word, "FALSE") == 0)
            activate = false;
        else if (const char* b = LevelScriptArgs_Value(word, "buildit="))
            buildIt = LevelScript_FindGizmo(graph, "GizBuildit", b);
        else if (const char* f = LevelScriptArgs_Value(word, "fix="))
            fix = LevelScript_FindGizmo(graph, "GizDig", f);
        else if (const char* s = LevelScriptArgs_Value(word, "special="))
            special = LevelScript_FindSpecial(graph, s);
        else if (const char* r = LevelScriptArgs_Value(word, "roty=")) {
            // Turns whole degrees into 16-bit angle units, where a full turn is 65536 and one
            // degree about 182.04. The mask wraps negative and large angles: 90 gives 16384, and
            // -90 gives -16384, which becomes 49152.
            heading = int32_t(float(QoAToI(r)) * 182.04445f) & 0xFFFF;
            useHeading = true;
        }
    }
    if (!name || !name[0])
        return;
    if (!activate) {
        // Each of the two player slots that holds a live character with this AI name has its
        // take-over released before the character is deactivated. The name and the activation
        // words are the only ones that matter on this path.
        for (int32_t p = 0; p < 2; ++p) {
            GameObject* c = PlayerCharacters[p];
            if (c && CharSight_IsLive(c) && LevelScriptArgs_IsWord(c->ai.name, name))
                Player_ReleaseTakeOver(c, 0, nullptr);
        }
        Char_DeactivateByName(name);
        return;
    }
    // The start position comes from one source: the fix gizmo if there is one, else the build-it,
    // else the special. With none of them a null position is passed on.
    QoVec position = {0.0f, 0.0f, 0.0f};
    bool named = false;
    if (buildIt) {
        position = buildIt->position;
        // An angle given with roty= wins over the build-it's own.
        if (!useHeading)
            heading = buildIt->angleY;
        named = true;
    } else if (special) {
        special->GetScenePosition(&position);
        named = true;
    }
    // This test is no part of the chain above, so the fix gizmo replaces a position already set. A
    // heading taken from the build-it stays.
    if (fix) {
        position = fix->position;
        named = true;
    }
    // The activation runs in the condition itself. The build-it's pieces burst only when it
    // reports failure and the row named a build-it that was found.
    if (!Char_ActivateByName(name, named ? &position : nullptr, useHeading ? 1 : 0, heading) &&
        buildIt)
        GizmoBuildIt_BurstPieces(GizmoBuildIt_From(buildIt));
}

// Changes the flag bits of flow boxes by name; the box that runs the row is not used unless it has
// that name too.
LEVELSCRIPT_ACTION(TurnOnFlowBox) {
    (void)box;
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    if (!graph || !name)
        return;
    const bool on = LSA_onUnlessFalse(args, count, false);
    const bool complete = LevelScriptArgs_HasWord(args, count, "Complete");
    // The loop does not stop at the first match, so boxes that share a name all change.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        if (QoStrICmp(FlowBox_Name(b), name) != 0)
            continue;
        // FALSE wins over Complete. It clears pending and watching but leaves the done bit as it
        // was. Complete swaps pending for done without touching watching, and a plain row only
        // adds pending.
        if (!on)
            b->flags = uint16_t(b->flags & ~(kFlowPending | kFlowWatching));
        else if (complete)
            b->flags = uint16_t((b->flags & ~kFlowPending) | kFlowDone);
        else
            b->flags = uint16_t(b->flags | kFlowPending);
    }
}

LEVELSCRIPT_ACTION(ActivateEffect) {
    (void)graph;
    (void)box;
    LSA_setEffectSwitch(args, count, "switch_id");
}

LEVELSCRIPT_ACTION(ActivatePartEffect) {
    (void)graph;
    (void)box;
    LSA_setEffectSwitch(args, count, "part_effect_id");
}

// Gives a techno gizmo a new target or takes its target away, and can change its move style on the
// way. The row needs a techno name and either target= or NO_TARGET; if both of the latter are
// present, NO_TARGET wins.
LEVELSCRIPT_ACTION(ChangeTechnoTarget) {
    (void)box;
    const char* technoName = nullptr;
    const char* targetName = nullptr;
    int32_t move = -1;
    int32_t kind = 0;
    bool noTarget = false;
    static const struct {
        const char* word;
        int32_t value;
    } kMoves[] = {{"Move_Waggle", 1},
                  {"Move_Spin", 2},
                  {"Move_Vertical", 3},
                  {"Move_Horizontal", 4},
                  {"Move_Hold", 0}},
      kKinds[] = {{"CREATURE", 1}, {"HSPECIAL", 2}, {"GIZMO", 3}};
    for (int32_t i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word)
            continue;
        if (const char* v = LevelScriptArgs_Value(word, "techno="))
            technoName = v;
        else if (const char* t = LevelScriptArgs_Value(word, "target="))
            targetName = t;
        else if (QoStrICmp(word, "NO_TARGET") == 0) {
            noTarget = true;
            kind = -1;
        }
        // Both tables are searched for each word without stopping at a match, so a later move or
        // kind word replaces an earlier one. Move stays -1 without a move word, which leaves the
        // style alone; 0 is a real style, Move_Hold.
        for (const auto& m : kMoves)
            if (QoStrICmp(word, m.word) == 0)
                move = m.value;
        for (const auto& k : kKinds)
            if (QoStrICmp(word, k.word) == 0)
                kind = k.value;
    }
    if (!technoName || (!targetName && !noTarget))
        return;
    TechnoGizmo* techno = TechnoGizmo_Of(LevelScript_FindGizmo(graph, "Techno", technoName));
    if (!techno)
        return;
    // The style is set before the target is looked up, so it stays changed even when the target is
    // not found.
    if (move >= 0)
        TechnoGizmo_SetMoveStyle(techno, move);
    if (noTarget) {
        GameObject* controlled = nullptr;
        // The release comes first, while the techno still holds its target, and hands back the
        // character that was controlled, if there was one. That character's animation control is
        // reset only after the link fields are cleared.
        TechnoTarget_Release(techno, 0, &controlled);
        techno->targetName[0] = 0;
        techno->linkFlags = uint8_t(techno->linkFlags & ~0x2);
        techno->targetKind = 0;
        techno->target = nullptr;
        if (controlled)
            CharAnimCtrl_Reset(&controlled->stateBlock, -1);
        return;
    }
    // The four target fields are saved because the look-up works on the techno itself. They are
    // put back if both tries fail, so a misspelt target leaves the old link in place.
    void* oldTarget = techno->target;
    char oldName[kTechnoTargetNameSize];
    QoStrNCpy(oldName, techno->targetName, int(sizeof oldName));
    const uint8_t oldFlags = techno->linkFlags;
    const uint8_t oldKind = techno->targetKind;
    LevelScriptArgs_Copy(techno->targetName, kLevelScriptTargetNameKept + 1, targetName);
    techno->targetKind = uint8_t(kind);
    techno->linkFlags = 0;
    techno->target = nullptr;
    GameCam_BlendFromCurrent(&GameCam_Main, 0.5f, 0.0f, 0);
    // The first try uses the kind from the row, the second uses kind 0. For a row with GIZMO that
    // means 3 and then 0, so a wrong kind word need not lose the target.
    if (TechnoTarget_Resolve(WorldInfo_Current, techno))
        return;
    techno->targetKind = 0;
    if (TechnoTarget_Resolve(WorldInfo_Current, techno))
        return;
    QoStrNCpy(techno->targetName, oldName, int(sizeof techno->targetName));
    techno->linkFlags = oldFlags;
    techno->targetKind = oldKind;
    techno->target = oldTarget;
}

// Sets, raises or lowers the value of a named AI message, adding the message when it is not there
// yet. With a value of 3, "decrement=2" leaves 1, while "Val=2" leaves 2. A row with only a name
// sets 0.
LEVELSCRIPT_ACTION(SetAIMessage) {
    (void)graph;
    (void)box;
    const char* name = nullptr;
    float amount = 0.0f;
    int32_t change = 0;  // 1 add, -1 subtract, 0 set
    // A word serves the key it holds first: "Name=Valve" names a message.
    static const char* const kKeys[] = {"Name", "Val", "increment=", "decrement="};
    for (int32_t i = 0; args && i < count; ++i) {
        const char* value = nullptr;
        switch (LevelScriptArgs_FirstKey(args[i], kKeys, 4, &value)) {
            case 0:
                name = value;
                break;
            case 1:
                amount = QoAToF(value);
                break;
            case 2:
                amount = QoAToF(value);
                change = 1;
                break;
            case 3:
                amount = QoAToF(value);
                change = -1;
                break;
            default:
                break;
        }
    }
    if (!name || !Game_MessageSys)
        return;
    ZUBOMessage* message =
        ZUBOMessage_FindOrAddNamed(Game_MessageSys, name, WorldInfo_Current, nullptr, nullptr);
    if (!message)
        return;
    message->value = change > 0   ? message->value + amount
                     : change < 0 ? message->value - amount
                                  : amount;
}

// Sends characters to another state of their AI script. With a type word or a range above 0 it
// goes through all game objects, and the named character serves as the centre; otherwise only the
// named character is changed.
LEVELSCRIPT_ACTION(SetAIState) {
    (void)graph;
    (void)box;
    const char* charName = nullptr;
    const char* stateName = nullptr;
    float range = 0.0f;
    int32_t types[kLevelScriptListMax];
    int32_t typeCount = 0;
    int32_t typeWords = 0;  // unknown types too: they narrow to nobody
    // A word serves the key it holds first: "State=Stranger" names a state,
    // not a range. "Character" skips one character, so the name starts ten
    // characters after the key's start.
    static const char* const kKeys[] = {"Character", "range", "type", "State"};
    for (int32_t i = 0; args && i < count; ++i) {
        const char* value = nullptr;
        switch (LevelScriptArgs_FirstKey(args[i], kKeys, 4, &value)) {
            case 0:
                charName = value;
                break;
            case 1:
                range = QoAToF(value);
                break;
            case 2: {
                // Type words are counted even when the type is unknown or the list is full,
                // because the count decides below whether the row is filtered by type.
                ++typeWords;
                const int32_t type = CharList_FindByName(value);
                if (type >= 0 && typeCount < kLevelScriptListMax)
                    types[typeCount++] = type;
                break;
            }
            case 3:
                stateName = value;
                break;
            default:
                break;
        }
    }
    if (!stateName || !stateName[0])
        return;
    WorldInfo* world = WorldInfo_Current;
    GameObject* named = charName && world ? AISys_FindCharByName(world->aiSys, charName) : nullptr;
    // The state is looked up in the root script when there is one, else in the running script. It
    // is stored as the next state and not entered here. A script without a state of that name is
    // left as it is.
    auto give = [stateName](GameObject* c) {
        AIScriptInst& inst = c->ai.script;
        AIScript* script = inst.rootScript ? inst.rootScript : inst.script;
        if (!script)
            return;
        if (AIScriptState* state = AIScript_FindState(stateName, script))
            inst.nextState = state;
    };
    if (typeWords > 0 || range > 0.0f) {
        // Without a named character the distances are measured from the world origin.
        const QoVec ref = named ? named->pos : QoVec{};
        const float rangeSq = range * range;
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            // Characters that are not live or not driven by the AI are skipped here. The path for
            // a single named character below makes no such test.
            if (!CharSight_IsLive(c, true) || !CharSight_AIDriven(c))
                continue;
            const float dx = c->pos.x - ref.x, dy = c->pos.y - ref.y, dz = c->pos.z - ref.z;
            // Squares are compared to avoid a root, and the limit itself is outside. With range=5
            // the limit is 25, so an offset of (3, 4, 0) gives 25 and is left out.
            if (!(dx * dx + dy * dy + dz * dz < rangeSq))
                continue;
            // Without type words everyone in range is taken; with them the character's type must
            // match one in the list.
            bool listed = typeWords == 0;
            for (int32_t t = 0; t < typeCount && !listed; ++t)
                listed = c->typeIndex == types[t];
            if (listed)
                give(c);
        }
        return;
    }
    if (named)
        give(named);
}

// Ends the current level, with an optional cutscene, next level and exit door. The completing call
// is made even when no word is given or found, with null for what is missing.
LEVELSCRIPT_ACTION(CompleteLevel) {
    (void)graph;
    (void)box;
    const char* cutscene = nullptr;
    LevelData* next = nullptr;
    GizmoDoor* door = nullptr;
    int32_t extras[kLevelScriptListMax];
    int32_t extraCount = 0;
    for (int32_t i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word)
            continue;
        if (const char* c = LevelScriptArgs_Value(word, "cutscene=")) {
            cutscene = c;
        } else if (const char* n = LevelScriptArgs_Value(word, "newlevel=")) {
            next = Levels_FindByName(n, nullptr);
        } else if (const char* d = LevelScriptArgs_Value(word, "door=")) {
            door = Doors_FindByName(WorldInfo_Current, d);
        } else if (const char* e = LevelScriptArgs_Value(word, "ExtraLevel=")) {
            int32_t index = -1;
            // Unknown levels and those past kLevelScriptListMax are dropped. A level listed twice
            // does no harm, since marking it only sets a bit.
            if (Levels_FindByName(e, &index) && index >= 0 && extraCount < kLevelScriptListMax)
                extras[extraCount++] = index;
        }
    }
    // The extra levels are marked only if the row also names a door that exists. Free play and
    // story play have separate bits, so finishing in one mode does not mark the other.
    if (door && extraCount > 0 && LevelProgress_Table) {
        const uint8_t bit = freePlay ? kLevelProgressFreePlay : kLevelProgressCompleted;
        // A level's index can lie past the end of the progress table, so it is tested before the
        // write.
        for (int32_t i = 0; i < extraCount; ++i)
            if (extras[i] < LevelProgress_Count)
                LevelProgress_Table[extras[i]].flags |= bit;
        // The area's progress is worked out again after the flags are set, so it can take them in.
        // It must happen before the level is completed below.
        if (!freePlay)
            AreaProgress_Recompute(WorldInfo_Current ? WorldInfo_Current->areaIndex : -1);
    }
    Game_CompleteLevel(cutscene, next, door);
}

// Chooses the next level by play mode, and in story play a cutscene can take its place.
LEVELSCRIPT_ACTION(GoToNewLevel) {
    (void)graph;
    (void)box;
    const char* freeLevel = nullptr;
    const char* level = nullptr;
    const char* cutscene = nullptr;
    for (int32_t i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word)
            continue;
        // The longer key first: a free-play word names no story level.
        if (const char* f = LevelScriptArgs_Value(word, "freeplay_level="))
            freeLevel = f;
        else if (const char* l = LevelScriptArgs_Value(word, "level="))
            level = l;
        else if (const char* c = LevelScriptArgs_Value(word, "cutscene="))
            cutscene = c;
    }
    int32_t index = -1;
    // Free play with its own level word ends here, even when that level is unknown; it does not
    // fall back to level=. Free play without that word goes on and uses level=.
    if (freePlay && freeLevel) {
        if (Levels_FindByName(freeLevel, &index))
            Levels_SetNext(index);
        return;
    }
    // When the cutscene starts, no next level is set by this row. If it cannot be started, the
    // level word below is used instead.
    if (!freePlay && cutscene && WorldInfo_Current &&
        Cutscene_PlayByName(nullptr, WorldInfo_Current->cutscenes, cutscene, 0))
        return;
    if (level && Levels_FindByName(level, &index))
        Levels_SetNext(index);
}

LEVELSCRIPT_ACTION(GoThroughDoor) {
    (void)graph;
    (void)box;
    const char* name = LevelScriptArgs_Find(args, count, "Name");
    if (!name || !WorldInfo_Current)
        return;
    if (GizmoDoor* door = Doors_FindByName(WorldInfo_Current, name))
        Door_Enter(door, WorldInfo_Current, nullptr, 1, 0, 0);
}

// Plays an obstacle's animation or jumps it to one end. Forward with SNAP goes to the end and
// backward with SNAP resets it; without SNAP it plays in the chosen direction.
LEVELSCRIPT_ACTION(PlayObstacle) {
    (void)box;
    GizmoBase* obstacle = LSA_findObstacle(graph, args, count, "Name");
    if (!obstacle)
        return;
    const bool snap = LevelScriptArgs_HasWord(args, count, "SNAP");
    if (LevelScriptArgs_LastOf(args, count, "FORWARD", "BACKWARD", true)) {
        if (snap)
            ObstacleGizmo_SnapToEnd(obstacle);
        else
            ObstacleGizmo_PlayForward(obstacle);
    } else if (snap) {
        ObstacleGizmo_ResetAnim(obstacle);
    } else {
        ObstacleGizmo_PlayBackward(obstacle);
    }
    // Both stay flags are handed over on each run, as false when their word is absent, and after
    // the animation call.
    ObstacleGizmo_SetStayBits(obstacle, LevelScriptArgs_HasWord(args, count, "STAYOPEN"),
                              LevelScriptArgs_HasWord(args, count, "STAYSHUT"));
}

// Changes an obstacle's speed for one or both directions and sets a stopped one going again if it
// was on its way. Without a speed word nothing changes.
LEVELSCRIPT_ACTION(SetObstacleSpeed) {
    (void)box;
    const char* speedText = LevelScriptArgs_Find(args, count, "Speed");
    GizmoBase* obstacle = LSA_findObstacle(graph, args, count, "Name");
    if (!obstacle || !speedText)
        return;
    float speed = QoAToF(speedText);
    // Only the upper end is limited here; smaller values pass as written.
    if (speed > kLevelScriptObstacleSpeedMax)
        speed = kLevelScriptObstacleSpeedMax;
    const bool forward = LevelScriptArgs_HasWord(args, count, "FORWARD");
    const bool backward = LevelScriptArgs_HasWord(args, count, "BACKWARD");
    // Direction 1 is forward and 2 is backward. FORWARD alone sets only the first and BACKWARD
    // alone only the second, while both words or neither set the two alike.
    if (forward || !backward)
        ObstacleGizmo_SetSpeed(obstacle, 1, speed);
    if (backward || !forward)
        ObstacleGizmo_SetSpeed(obstacle, 2, speed);
    // An animation that already has a speed needs no restart. At zero, state 1 is played forward
    // and state 3 backward, after the new speeds are in place; other states are left at rest.
    if (ObstacleGizmo_AnimSpeed(obstacle) != 0.0f)
        return;
    const int32_t state = ObstacleGizmo_State(obstacle);
    if (state == 1)
        ObstacleGizmo_PlayForward(obstacle);
    else if (state == 3)
        ObstacleGizmo_PlayBackward(obstacle);
}

LEVELSCRIPT_ACTION(StopObstacle) {
    (void)box;
    if (GizmoBase* obstacle = LSA_findObstacle(graph, args, count, "Name"))
        ObstacleGizmo_PauseAnim(obstacle);
}

LEVELSCRIPT_ACTION(ResetObstacle) {
    (void)box;
    if (GizmoBase* obstacle = LSA_findObstacle(graph, args, count, "Name"))
        ObstacleGizmo_ResetAnim(obstacle);
}

LEVELSCRIPT_ACTION(PlaySpecial) {
    (void)box;
    GizmoBase* special =
        LevelScript_FindGizmo(graph, "QoSpecial", LevelScriptArgs_Find(args, count, "Name"));
    if (!special)
        return;
    // The direction is handed on in two forms: as 1 or 0 for a snap, and as a signed rate of 1.0
    // or -1.0 for playing.
    const bool forward = LevelScriptArgs_LastOf(args, count, "FORWARD", "BACKWARD", true);
    if (LevelScriptArgs_HasWord(args, count, "SNAP"))
        SpecialGizmo_SnapAnim(special, forward ? 1 : 0);
    else
        SpecialGizmo_PlayAnim(special, forward ? 1.0f : -1.0f);
}

LEVELSCRIPT_ACTION(PlayForce) {
    (void)box;
    GizmoBase* magic =
        LevelScript_FindGizmo(graph, "Magic", LevelScriptArgs_Find(args, count, "Name"));
    if (!magic)
        return;
    const bool forward = LevelScriptArgs_LastOf(args, count, "FORWARD", "BACKWARD", true);
    if (LevelScriptArgs_HasWord(args, count, "SNAP"))
        MagicGizmo_Snap(magic, forward ? 1 : 0);
    else
        MagicGizmo_Play(magic, forward ? 1 : 0);
}

LEVELSCRIPT_ACTION(ChangeObstTriggerType) {
    (void)box;
    // The position in this table is the trigger type passed to the obstacle, so the order must not
    // change: INBOX is 5. Whole words are compared, so PROXIMITYGROUND is not taken for PROXIMITY.
    static const char* const kTypes[] = {"AUTOSTART",  "PROXIMITY", "PROXIMITYGROUND", "NOTRIGGER",
                                         "TECHNOONLY", "INBOX",     "INBOXANDGROUND",  "PUSHONLY"};
    int32_t type = -1;
    for (int32_t i = 0; args && i < count; ++i)
        for (int32_t t = 0; args[i] && t < int32_t(sizeof kTypes / sizeof kTypes[0]); ++t)
            if (QoStrICmp(args[i], kTypes[t]) == 0)
                type = t;
    // The type starts at -1, so a row without a known type word leaves the obstacle's trigger
    // alone. With several, the last one counts.
    GizmoBase* obstacle = LSA_findObstacle(graph, args, count, "name=");
    if (obstacle && type >= 0)
        ObstacleGizmo_SetTriggerType(obstacle, type);
}

LEVELSCRIPT_ACTION(PlayCutscene) {
    (void)graph;
    (void)box;
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    if (name && WorldInfo_Current)
        Cutscene_PlayByName(nullptr, WorldInfo_Current->cutscenes, name, 0);
}

LEVELSCRIPT_ACTION(StopCutscene) {
    (void)graph;
    (void)box;
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    if (!name || !WorldInfo_Current)
        return;
    if (CutsceneInst* cutscene = Cutscene_FindInstance(WorldInfo_Current->cutscenes, name))
        Cutscene_Stop(cutscene);
}

// Hits a turret or a blow-up by name. The blow-up is the default, and the last of TURRET and
// BLOWUP decides. A missing or zero damage ends the row for both kinds.
LEVELSCRIPT_ACTION(HitBlowup) {
    (void)box;
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    const char* damageText = LevelScriptArgs_Find(args, count, "damage=");
    const int32_t damage = damageText ? QoAToI(damageText) : 0;
    if (!name || damage == 0)
        return;
    bool turret = false;
    for (int32_t i = 0; args && i < count; ++i) {
        if (args[i] && QoStrICmp(args[i], "TURRET") == 0)
            turret = true;
        else if (args[i] && QoStrICmp(args[i], "BLOWUP") == 0)
            turret = false;
    }
    if (turret) {
        if (GizmoBase* g = LevelScript_FindGizmo(graph, "GizTurret", name))
            GizmoTurret_TakeDamage(WorldInfo_Current, GizmoTurret_From(g), nullptr, -1, damage);
    } else if (GizmoBase* g = LevelScript_FindGizmo(graph, "Blowup", name)) {
        if (BlowUp* b = BlowUp_From(g))
            b->Hit(WorldInfo_Current);
    }
}

// The belt switch is one flag for the whole level, so the row needs no name.
LEVELSCRIPT_ACTION(ActivateBelt) {
    (void)graph;
    (void)box;
    if (WorldInfo_Current)
        WorldInfo_Current->conveyorOn =
            LevelScriptArgs_LastOf(args, count, "TRUE", "FALSE", true) ? 1 : 0;
}

LEVELSCRIPT_ACTION(EnableSock) {
    (void)graph;
    (void)box;
    WorldInfo* world = WorldInfo_Current;
    SockSet* set = world ? world->sockSet : nullptr;
    if (!set)
        return;
    // An index given with ix= is used ahead of a name, and the name is then not looked at. With
    // neither, -1 remains and is rejected below.
    int32_t index = -1;
    if (const char* ix = LevelScriptArgs_Find(args, count, "ix="))
        index = QoAToI(ix);
    else if (const char* name = LevelScriptArgs_Find(args, count, "name="))
        index = Socks_FindByName(set, name);
    if (index < 0 || index >= 128 || index >= kSockMax)
        return;
    if (LSA_onUnlessFalse(args, count, true))
        Socks_TurnOn(set, index);
    else
        Socks_TurnOff(set, index);
}

LEVELSCRIPT_ACTION(ActivateGrabber) {
    (void)graph;
    (void)box;
    LevelGrabber* grabber = Level_Grabber;
    if (!grabber)
        return;
    // Words take effect as they are read, so the last of two opposites wins. Active and visible
    // are separate: "FALSE GrabberVisible" leaves the grabber shown but inactive, and a pair with
    // no word keeps its value.
    for (int32_t i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word)
            continue;
        if (QoStrICmp(word, "TRUE") == 0)
            grabber->active = 1;
        else if (QoStrICmp(word, "FALSE") == 0)
            grabber->active = 0;
        else if (QoStrICmp(word, "GrabberVisible") == 0)
            grabber->visible = 1;
        else if (QoStrICmp(word, "GrabberInvisible") == 0)
            grabber->visible = 0;
    }
}
