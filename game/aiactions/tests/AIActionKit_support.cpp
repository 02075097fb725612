/*
 * Builds a small game world for the action tests and calls actions on it by name. SetUp clears the
 * global state, then points the engine at types and characters owned by the fixture; Char,
 * MakePlayer, Compile and Start fill that world. Call hands an action its words, instance and
 * creature, and Run repeats Call until the action finishes. Passing a null character anywhere
 * selects the level script's instance.
 */
#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameLevel.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/AITeamRelations.h"
#include "game/ai/NamedRoutes.h"
#include "game/ai/TaskSeams.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/aiactions/CombatActions.h"
#include "game/aiactions/ItemActions.h"
#include "game/aiactions/MissileActions.h"
#include "game/aiactions/OpponentActions.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/GameObjects.h"
#include "game/characters/LevelRules.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/creatures/BugPits.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/cutscenes/MiniCutQuerySeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/Lessons.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/interactions/Tagging.h"
#include "game/levels/BlastRing.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelProgress.h"
#include "game/maths/gamemaths.h"

#include <cstring>

namespace {
// Room for one compiled script; each Compile call takes a new block of this size.
constexpr size_t kAIActionKitArena = 64 * 1024;
}  // namespace

void AIActionKit::SetUp() {
    // Comes first, since a reset after the steps below could undo what they install.
    Reset();
    for (int32_t i = 0; i < kTypes; ++i) {
        types[i].fileName = kTypeNames[i];
        types[i].typeId = int16_t(i);
        types[i].gameData = &data[i];
    }
    CharList_Set(types, kTypes);
    CharContextIds_SetAll();
    AIGame_Register();
    AIHost_SetFindCharacter(AIGame_FindCharacter);
    // The trailing parentheses zero the characters, so fields that Char does not set start at 0.
    // The global only borrows the array; the fixture owns it.
    chars.reset(new GameObject[kChars]());
    GameObjects = chars.get();
    NumGameObjects = kChars;
    levelInstance = AIScriptInst{};
}

// The fixture's members are destroyed after TearDown, so the characters and scripts still exist
// while the globals are reset.
void AIActionKit::TearDown() { Reset(); }

// Static, so it reaches globals only. The members sys and levelInstance start fresh because the
// test framework builds a new fixture for each test.
void AIActionKit::Reset() {
    AIScriptResetForTests();
    AIPlugsResetForTests();
    AIGameHooksResetForTests();
    AIActionTableResetForTests();
    AIGameTablesResetForTests();
    CharListsResetForTests();
    CharContextIdsResetForTests();
    GameObjectsResetForTests();
    CharSightResetForTests();
    CharStunResetForTests();
    CharActivateResetForTests();
    TaggingResetForTests();
    PlayerSlotsResetForTests();
    Players_ClearSlots();
    CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
    GameRandom_Reset();
    QoSeamsResetForTests();
    BehaviourActionsResetForTests();
    CharRosterResetForTests();
    TaskSeamsResetForTests();
    CombatActionsResetForTests();
    OpponentActionsResetForTests();
    AITeamRelationsResetForTests();
    MiniCutQuerySeamsResetForTests();
    // The force-back zones point at the last test's characters.
    ForceZonesResetForTests();
    // The level script slots ("AddScriptProcessor").
    AIGameLevelResetForTests();
    // The level flow, blasts, door markers, view mode and level-wide rules
    // the door, level object and level flow actions set.
    Blasts_Clear();
    CharLevelRulesResetForTests();
    LessonsResetForTests();
    GameFlagsResetForTests();
    LevelProgressResetForTests();
    LACutsceneSeamsResetForTests();
    GameCamStateResetForTests();
    DoorMarkersResetForTests();
    // The torpedo packets, rides, coin spawns and flying parts the pickup,
    // ride and jump actions touch.
    TorpedoResetForTests();
    RidesResetForTests();
    CoinSpawnResetForTests();
    Parts_ResetPool();
    BugPitsResetForTests();
    MissileActionsResetForTests();
    SpecialRoutesResetForTests();
    // The special throwers and the tracked pairs of the item actions.
    ItemActionsResetForTests();
}

// i must be 0 to 15 and type 0 to 3, as both index fixed arrays. Calling it again for the same i
// rewrites only the fields set here.
GameObject* AIActionKit::Char(int32_t i, int32_t type, QoVec at, bool active) {
    GameObject* c = &chars[size_t(i)];
    c->charFlags = kCharFlagInUse | (active ? kCharFlagActive : 0u);
    c->type = &types[type];
    c->typeIndex = int16_t(type);
    c->index = i;
    // Zero would be a valid player slot or body index, so "none" has to be written as -1 over the
    // zeroed memory.
    c->playerIndex = -1;
    c->groundBody = c->standBody = -1;
    c->layerKind = 0xFF;
    c->centre = c->pos = at;
    // With this value "to_origin" of a big jump finds no spawn point; a test of that word must set
    // an index.
    c->ai.placementIndex = 255;
    // Lets code that holds only the creature get back to its character.
    c->ai.character = c;
    return c;
}

void AIActionKit::MakePlayer(GameObject* c, int32_t slot) {
    c->playerIndex = int8_t(slot);
    PlayerCharacters[slot] = c;
    // Only slots 0 and 1 have a current player entry; a higher slot is entered in PlayerCharacters
    // alone.
    if (slot < 2)
        CurrentPlayerChar[slot] = c;
}

AIScript* AIActionKit::Compile(const char* name, const char* text) {
    // The 16 spare bytes cover the rounding below, which skips at most 15, so the full arena size
    // remains. The fixture keeps the block, so the script stays valid until the test ends.
    arenas.emplace_back(new uint8_t[kAIActionKitArena + 16]());
    uintptr_t cursor = (reinterpret_cast<uintptr_t>(arenas.back().get()) + 15) & ~uintptr_t(15);
    const uintptr_t end = cursor + kAIActionKitArena;
    // The script and its name come from the same arena; each take moves the cursor on.
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
    if (!script)
        return nullptr;
    script->name = AIScript_ArenaText(&cursor, end, name);
    QoFPar* parser = QoFParOpenText(name, text, int32_t(std::strlen(text)));
    if (!parser)
        return nullptr;
    AIScript_CompileBody(&cursor, end, parser, script);
    QoFParClose(parser);
    AIScript_ResolveTargets(script);
    script->flags |= kAIScriptLevel;
    // The script joins the list before the link step, which works on the whole system and so
    // includes this script and those compiled earlier.
    AIScriptList_Append(&sys.levelScripts, script);
    AIScript_LinkAll(&sys);
    return script;
}

AIScriptInst* AIActionKit::Instance(GameObject* c) { return c ? &c->ai.script : &levelInstance; }

void AIActionKit::Start(GameObject* c, AIScript* script) {
    AIScriptInst_Start(&sys, c ? &c->ai : nullptr, Instance(c), nullptr, nullptr, nullptr, false,
                       script, nullptr);
}

std::string AIActionKit::StateOf(GameObject* c) {
    const AIScriptInst* inst = Instance(c);
    // A std::string must not be built from a null pointer, so a missing state or name becomes an
    // empty string.
    return inst->state && inst->state->name ? inst->state->name : "";
}

int32_t AIActionKit::Call(const char* action, std::initializer_list<const char*> words,
                          GameObject* own, int32_t first, float dt) {
    const AIScriptActionDef* row = AIScript_FindAction(action);
    EXPECT_TRUE(row && row->fn) << action;
    // EXPECT_TRUE records the failure but does not stop the function, so the missing row still has
    // to be caught here.
    if (!row || !row->fn)
        return -1;
    // Copies, as the compiler makes them: actions get writable words.
    wordText.assign(words.begin(), words.end());
    // Pointers are taken only after all the strings are in place, since growing the vector could
    // move them. They last until the next Call, which replaces the words.
    wordPointers.clear();
    for (std::string& w : wordText)
        wordPointers.push_back(w.data());
    // A closing null that the count passed to the action leaves out.
    wordPointers.push_back(nullptr);
    return row->fn(&sys, Instance(own), own ? &own->ai : nullptr, wordPointers.data(),
                   int32_t(wordText.size()), first, dt);
}

int32_t AIActionKit::Run(const char* action, std::initializer_list<const char*> words,
                         GameObject* own, int32_t updates, float dt) {
    // An action that answers 0, 0, 1 gives 3 when at least three updates are allowed, and 0 when
    // only two are. The -1 for an unknown action is nonzero, so it ends the loop as well.
    for (int32_t n = 1; n <= updates; ++n)
        if (Call(action, words, own, n == 1 ? 1 : 0, dt) != 0)
            return n;
    return 0;
}

void AIActionKit::Seed(int32_t state) {
    // The game and the engine keep separate generators; both get the same state, so random results
    // repeat from run to run.
    Rand16_SetState(state);
    QoRand16SetState(uint32_t(state));
}

int32_t AIActionKit::Seam(const char* name) { return QoSeamCalls(name); }
