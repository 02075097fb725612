/*
 * Runs a flow box's script commands by turning its argument words into calls on the level's
 * characters, gizmos, lights, sounds, menus and progress records. An action typically collects its
 * words through the LevelScriptArgs helpers, resolves names or numbers to objects, and then calls
 * the system that owns them. Gizmo lookups go through the graph, so a graph with its own gizmo set
 * is served from that set, while other lookups start from the current world or a global manager.
 * Nothing is remembered here between runs: the results live in the objects and globals written to.
 * Where a key is repeated, the last one counts.
 */
#include "game/ai/LevelScriptActions2.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qosound/qomusicplayer.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharLighting.h"
#include "game/characters/LBCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Suits.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/autosave.h"
#include "game/flow/gameflow.h"
#include "game/frontend/EpisodeNames.h"
#include "game/frontend/LBFrontEndSeams.h"
#include "game/gameplay/CharMods.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/LBGizmoKindSeams.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/variant1/Signal.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LBLevelSeams.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/MenuInput.h"
#include "game/progress/LBProgressSeams.h"

namespace {

// Which side an arcade area is for: Goody alone 0, Baddie alone 1, else 2.
int32_t ArcadeSide(char** args, int32_t count) {
    const bool goody = LevelScriptArgs_HasWord(args, count, "Goody");
    const bool baddie = LevelScriptArgs_HasWord(args, count, "Baddie");
    if (goody != baddie)
        return goody ? kArcadeSideGoody : kArcadeSideBaddie;
    return kArcadeSideBoth;
}

// The index of the overlay track of that name in the music bank, -1 when
// absent.
int32_t OverlayEntry(QoMusicBank* bank, const char* name) {
    if (!bank || !bank->tracks || !name)
        return -1;
    for (int32_t i = 0; i < bank->trackCount; ++i) {
        const QoMusicTrack& t = bank->tracks[i];
        if (t.kind == kQoMusicOverlay && QoStrICmp(t.name, name) == 0)
            return i;
    }
    return -1;
}

// byKind is indexed by bit number while QoAudioStreamPlay takes the kind value itself: bit 3
// belongs to 1 << 3 = 8. The two must stay in step, or the chosen track lands in another kind's
// entry.
constexpr int32_t kOverlayKindIndex = 3;  // the bit number of kQoMusicOverlay

}  // namespace

// The character must be found before either part runs. Disable ends a takeover that the character
// has set, and the grabber flag is then written separately from the last TRUE or FALSE word, with
// TRUE assumed when neither is given.
void LevelScript_CanTakeOver(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    GameObject* ch = LevelScript_FindChar(LevelScriptArgs_Find(args, count, "name"));
    if (!ch)
        return;
    if (LevelScriptArgs_HasWord(args, count, "Disable") && ch->ai.takeOver)
        Player_ReleaseTakeOver(ch, 0, nullptr);
    if (Level_Grabber)
        Level_Grabber->active = uint8_t(LevelScriptArgs_LastOf(args, count, "TRUE", "FALSE", true));
}

void LevelScript_CanReleaseTakeOver(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    // The stored flag has the opposite sense to the word: TRUE, or no word at all, stores 0 and
    // permits release, while FALSE stores 1.
    TakeOver_ReleaseBlocked =
        uint8_t(LevelScriptArgs_LastOf(args, count, "TRUE", "FALSE", true) ? 0 : 1);
}

void LevelScript_SetRailSpecial(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* player = nullptr;
    const char* special = nullptr;
    bool jump = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(args, i);
        // The else-if chain lets a word serve one key only, and a later word for the same key
        // replaces the earlier one. These keys have no equals sign, so the value starts one
        // character after the key: playerid=1 gives 1.
        if (const char* v = LevelScriptArgs_Value(w, "playerid"))
            player = v;
        else if (const char* s = LevelScriptArgs_Value(w, "special"))
            special = s;
        else if (LevelScriptArgs_IsWord(w, "jump"))
            jump = true;
    }
    if (!player || !world)
        return;
    const int32_t id = QoAToI(player);
    // Without a special word the ride's special is left alone; a special that is named but not
    // found clears it by passing null. The jump setting below is written on every run that gets
    // this far, so leaving out the jump word turns it off.
    if (special) {
        QoHSpecial handle = {};
        if (world->levelScene)
            QoSpecialFind(world->levelScene, &handle, special);
        if (QoSpecialExists(&handle)) {
            Special_SetAnimTime(&handle, 1.0f);
            RailRide_SetSpecial(world, id, &handle);
        } else {
            RailRide_SetSpecial(world, id, nullptr);
        }
    }
    RailRide_SetJump(world, id, jump ? 1 : 0);
}

void LevelScript_PlaySfx(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* name = LevelScriptArgs_Find(args, count, "name");
    if (!name || !*name || !g_soundInterface)
        return;
    const int32_t sample = g_soundInterface->FindSample(name);
    if (sample >= 0)
        Sfx_PlayRaw(sample, nullptr, 0);
}

void LevelScript_LoadSfx(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* name = LevelScriptArgs_Find(args, count, "name");
    // The level this thread is loading; a graph read outside a level load
    // registers with the current level.
    WorldInfo* world = WorldInfo_LoadingHere();
    if (!world)
        world = WorldInfo_Current;
    if (name && *name)
        LevelSfx_Register(world, nullptr, name, -1);
}

void LevelScript_SetObstacleLooping(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    // Looping is switched off when neither word is given, unlike the switches in this file that
    // take a missing word as TRUE.
    GizmoBase* obstacle =
        LevelScript_FindGizmo(graph, "GizObstacle", LevelScriptArgs_Find(args, count, "Name"));
    if (obstacle)
        GizmoObstacle_SetLooping(obstacle,
                                 LevelScriptArgs_LastOf(args, count, "TRUE", "FALSE", false));
}

void LevelScript_PlayOverlay(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    QoMusicPlayer* player = QoMusicPlayerGlobal;
    QoMusicBank* bank = player ? player->bank : nullptr;
    const int32_t entry = OverlayEntry(bank, LevelScriptArgs_Find(args, count, "name"));
    if (entry < 0)
        return;
    // The play call receives the kind alone, so the track is put in the bank's entry for that kind
    // before it.
    bank->byKind[kOverlayKindIndex] = &bank->tracks[entry];
    QoAudioStreamPlay(kQoMusicOverlay);
}

void LevelScript_SetSuperCounter(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* type = LevelScriptArgs_Find(args, count, "char_name=");
    if (!world || !type)
        return;
    const int32_t charType = CharList_FindByName(type);
    if (charType < 0)
        return;
    const QoVec* at = nullptr;
    // The count needs a place in the level, tried in the order obstacle, teleport0, teleport1. A
    // key that is missing or finds no gizmo falls through to the next: with only teleport1=PadB
    // the first two lookups return null and pad 1 of PadB is used. If none resolves, nothing is
    // counted.
    if (GizmoBase* o = LevelScript_FindGizmo(graph, "GizObstacle",
                                             LevelScriptArgs_Find(args, count, "obstacle=")))
        at = &o->position;
    else if (GizmoBase* t = LevelScript_FindGizmo(graph, "Teleport",
                                                  LevelScriptArgs_Find(args, count, "teleport0=")))
        at = Teleport_PadPosition(t, 0);
    else if (GizmoBase* t1 = LevelScript_FindGizmo(graph, "Teleport",
                                                   LevelScriptArgs_Find(args, count, "teleport1=")))
        at = Teleport_PadPosition(t1, 1);
    if (at)
        SuperCounter_Count(world, charType, world->levelIndex, at);
}

// Steps through the suit table from the signal's current suit until it reaches one that lists the
// signal's character, is owned and is worn by neither of the first two players.
void LevelScript_GetNextSignalSuit(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    GizmoBase* signal =
        LevelScript_FindGizmo(graph, "signal", LevelScriptArgs_Find(args, count, "name="));
    if (!signal)
        return;
    const int32_t owner = SignalGizmo_CharIndex(signal);
    // A signal without a suit starts the cycle at the first suit.
    const int32_t suits = Suits_Count();
    const int32_t current = SignalGizmo_Suit(signal);
    // An index outside the table is replaced by the last one, so that the step forward wraps to
    // suit 0. An empty table gives a null suit and skips the loop.
    const SuitRecord* suit =
        suits > 0 ? Suits_Next(&Suits_Table[current >= 0 && current < suits ? current : suits - 1])
                  : nullptr;
    // The loop tests at most suits - 1 candidates and advances after each refusal. With 4 suits
    // and suit 1 current it tests 2, 3 and 0; if all are refused the last advance lands on 1
    // again, so the signal keeps the suit it had.
    for (int32_t tries = suits - 1; suit && tries > 0; --tries) {
        const int32_t index = Suits_IndexOf(suit);
        const bool ours = suit->typeKeys[0] == owner || suit->typeKeys[1] == owner;
        const bool worn = (PlayerCharacters[0] && Char_WornSuit(PlayerCharacters[0]) == index) ||
                          (PlayerCharacters[1] && Char_WornSuit(PlayerCharacters[1]) == index);
        if (ours && Suits_IsOwned(suit) && !worn)
            break;
        suit = Suits_Next(suit);
    }
    SignalGizmo_SetSuit(signal, Suits_IndexOf(suit));
}

void LevelScript_ActivateEpisodeLevelSelect(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* id = LevelScriptArgs_Find(args, count, "episodeId=");
    if (!id)
        return;
    const int32_t episode = QoAToI(id);
    // The range is tested first so that Episode_IsUnlocked is called with an index inside the
    // table only; a locked episode leaves the menu unopened.
    if (episode < 0 || episode >= Episodes_NameCount || !Episode_IsUnlocked(episode))
        return;
    Players_SaveCurrentTypes();
    EpisodeSelect_Episode = episode;
    ApiMenu_PushPage(kLevelScriptEpisodePage, -1);
    Hint_Dismiss();
}

void LevelScript_SetRTL(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* id = nullptr;
    // Channels that are not given stay at 0 once any one is: r=0.5 alone makes the light (0.5, 0,
    // 0). With no channel word the colour is left as it was.
    float rgb[3] = {};
    bool coloured = false;
    int32_t on = 1;
    constexpr const char* kKeys[3] = {"r=", "g=", "b="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(args, i);
        if (const char* v = LevelScriptArgs_Value(w, "rtl_id")) {
            id = v;
            // The id word is finished with here, so the rest of its text is not searched for the
            // channel keys or for TRUE and FALSE.
            continue;
        }
        for (int32_t c = 0; c < 3; ++c)
            if (const char* v = LevelScriptArgs_Value(w, kKeys[c])) {
                rgb[c] = QoAToF(v);
                coloured = true;
            }
        if (LevelScriptArgs_WordHas(w, "FALSE"))
            on = 0;
        else if (LevelScriptArgs_WordHas(w, "TRUE"))
            on = 1;
    }
    if (!id || !world)
        return;
    // The placed light with that user id in the level's light table.
    RTL_TABLE* table = world->rtlTable;
    const int32_t slot = rtlFindByUserId(table, QoAToI(id));
    if (slot < 0)
        return;
    RTL_LIGHT* light = &table->lights[slot];
    if (coloured)
        RTL_SetLightColour(light, rgb);
    RTL_SetLightDisabled(light, on ? 0 : 1);
}

void LevelScript_ForceBoxReProcess(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    if (!graph || !name)
        return;
    // Every box of that name is changed, not just the first. The mark is an 8-bit value and wraps:
    // 3 - 10 gives 249, so the result differs from the old mark whatever that was.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        if (QoStrICmp(FlowBox_Name(b), name) == 0)
            b->passMark = uint8_t(b->passMark - 10);
}

void LevelScript_SetArcadeSpawnArea(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* area = LevelScriptArgs_Find(args, count, "name");
    if (area && *area)
        ArcadeManager_SetSpawnArea(area, ArcadeSide(args, count));
}

void LevelScript_SetArcadeFlagArea(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* area = LevelScriptArgs_Find(args, count, "name");
    if (area && *area)
        ArcadeManager_SetFlagArea(area, ArcadeSide(args, count));
}

void LevelScript_GizCutSetNextClip(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    const char* name = nullptr;
    const char* clip = nullptr;
    const char* transition = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(args, i);
        // "transClipId=" holds "clipId=": a word serves the longer key alone.
        if (const char* t = LevelScriptArgs_Value(w, "transClipId="))
            transition = t;
        else if (const char* c = LevelScriptArgs_Value(w, "clipId="))
            clip = c;
        else if (const char* n = LevelScriptArgs_Value(w, "name="))
            name = n;
    }
    // The clip and transition are numbers: clipId=3 with transClipId=7 queues 3 and 7, and without
    // a transition the second number is -1.
    if (!name || !clip)
        return;
    auto* cuts = dynamic_cast<GizmoCutsceneManager*>(
        Gizmos_GetManager(LevelScript_GizmoSet(graph), GizKind_Cutscene));
    if (GizmoCutscene* gizmo = cuts ? cuts->FindByName(name) : nullptr)
        GizmoCutscene_QueueNext(gizmo, QoAToI(clip), transition ? QoAToI(transition) : -1);
}

void LevelScript_SetGizmoDynamic(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    // A type that names no registered kind searches every kind.
    GizmoBase* gizmo = LevelScript_FindGizmo(graph, LevelScriptArgs_Find(args, count, "type="),
                                             LevelScriptArgs_Find(args, count, "name="), true);
    if (gizmo)
        Gizmo_SetDynamic(gizmo, LevelScriptArgs_HasSubstring(args, count, "FALSE") ? 0 : 1);
}

void LevelScript_SetLEDObjectVisible(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    EdClassInterfaceList* list = g_levelEditor.placeables;
    if (!name || !*name || !list)
        return;
    if (void* object = list->FindObjectByName(name))
        EdObject_SetVisible(object, LevelScriptArgs_HasSubstring(args, count, "FALSE") ? 0 : 1);
}

void LevelScript_PlayLEDAnimation(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    const char* name = LevelScriptArgs_Find(args, count, "name=");
    if (!name || !*name)
        return;
    if (g_animationManager)
        g_animationManager->SetAnimationPlaying(name, 1, 0);
    else
        AnimInstance_SetPlaying(name, LevelScriptArgs_HasSubstring(args, count, "FALSE") ? 0 : 1);
}

void LevelScript_PlayUVTexAnimation(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    // The position in this array is the operation number passed to TexAnim_Control: Start 0, Stop
    // 1, Pause 2, UnPause 3. Reordering the names would change what each word does.
    constexpr const char* kOps[] = {"Start", "Stop", "Pause", "UnPause"};
    int32_t op = -1;
    // Words are compared whole, which keeps UnPause from also matching Pause. If several
    // operations are given the last one counts, and with none nothing happens.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < 4; ++k)
            if (LevelScriptArgs_IsWord(LevelScriptArgs_Word(args, i), kOps[k]))
                op = k;
    const char* id = LevelScriptArgs_Find(args, count, "AnimId=");
    if (!id || op < 0 || !world || !world->levelScene)
        return;
    TexAnim_Control(world->levelScene, op, QoAToI(id), -1);
}

void LevelScript_CharModNoTimeLimit(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    bool off = false;
    for (int32_t i = 0; i < count && args; ++i)
        off = off || (args[i] && QoStrIStr(args[i], "FALSE"));
    CharMods_SetNoTimeLimit(off ? 0 : 1);
}

void LevelScript_BlockEdgeGroup(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* name = LevelScriptArgs_Find(args, count, "name");
    if (!name || !*name || !world || !world->aiSys || !world->aiSys->manager)
        return;
    Game_ConvexEdgePtrList* group = world->aiSys->manager->FindEdgeGroupByName(name);
    if (!group)
        return;
    // The two kinds of block use separate bits, 30 and 31, so clearing one leaves the other in
    // place. Lifting a temporary block therefore takes both temp and FALSE.
    const uint32_t mask = LevelScriptArgs_HasWord(args, count, "temp") ? kLevelScriptEdgeBlockedTemp
                                                                       : kLevelScriptEdgeBlocked;
    if (LevelScriptArgs_HasWord(args, count, "FALSE"))
        group->ClearEdgeFlags(mask);
    else
        group->SetEdgeFlags(mask);
}

void LevelScript_TriggerAutoSave(GIZFLOW*, FLOWBOX*, char**, int32_t) {
    if (WorldInfo_Current)
        AutoSave_Request(WorldInfo_Current, 0);
}

void LevelScript_SetAreaAchievement(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    // The mark can be set but not cleared from here, and other words are ignored.
    if (world && LevelScriptArgs_HasWord(args, count, "superkit_built"))
        AreaProgress_SetSuperKitBuilt(world->areaIndex);
}

void LevelScript_ResetGizmoTimer(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    GizmoManager* timers = Gizmos_GetManager(LevelScript_GizmoSet(graph), GizKind_Timer);
    // Only the time left is refilled, for example from 4.5 back to a maximum of 30; this action
    // changes nothing else on the timer.
    if (GizmoTimer* timer =
            GizmoTimer_FindByName(timers, LevelScriptArgs_Find(args, count, "name=")))
        timer->timeLeft = timer->maxTime;
}

void LevelScript_SetGizHintComplete(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    auto* hints = dynamic_cast<GizmoHintManager*>(
        Gizmos_GetManager(LevelScript_GizmoSet(graph), GizKind_Hint));
    if (GizmoHint* hint =
            hints ? hints->FindByName(LevelScriptArgs_Find(args, count, "name=")) : nullptr)
        hint->SetComplete(LevelScriptArgs_HasSubstring(args, count, "FALSE") ? 0 : 1);
}
