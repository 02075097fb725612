/*
 * Runs the script actions that start a boss fight and that collect, show and reset super counters.
 * Each acts on its first call and finishes with 1, except that starting a boss gives 0 while there
 * is no boss manager. The boss action matches script words against a table, while showing and
 * resetting look a counter set up by its "name=" value in the current world. Collecting works on
 * the game-wide counter table and its saved records instead, at the position of the script's own
 * character. The counter display is reached through a function pointer that may be null.
 */
#include "game/aiactions/BossCounterActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/bosses/BossMonitors.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"

#include <cstdlib>

// Null until a display is installed. ShowSuperCounter tests it before each use and does nothing
// without it.
SuperCounterDisplayFn SuperCounterDisplay_Show = nullptr;

namespace {

// The word holds key and value together and is compared whole, so the order of the rows doesn't
// matter.
struct BossWord {
    const char* word;
    BossClass kind;
};
constexpr BossWord kBossWords[] = {
    {"BossMonitor=QuennaStatueBoss", BossClass::QuennaStatue},
    {"BossMonitor=DraxelBoss", BossClass::Draxel},
    {"BossMonitor=VorshaBoss", BossClass::Vorsha},
    {"BossMonitor=CraneBoss", BossClass::Crane},
    {"BossMonitor=MallickBoss", BossClass::Mallick},
    {"BossMonitor=Antman", BossClass::Antman},
    {"BossMonitor=AntFree", BossClass::AntFree},
    {"BossMonitor=BookendBoss", BossClass::Bookend},
    {"BossMonitor=VorshaFree", BossClass::VorshaFree},
};

// The last "name=" value of the words; null none.
const char* Bca_name(char** words, int32_t count) {
    return AIActionArgs_Find(words, count, "name=");
}

}  // namespace

// Words are tried in order against the whole table, and words that match no row are skipped. If
// nothing matches, no boss starts and the action still finishes.
int32_t AIAction_CreateBigBossMonitor(AISys*, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t firstCall, float) {
    BigBossManager* driver = Game_BossManager;
    if (!driver)
        return 0;
    if (!firstCall)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        for (const BossWord& b : kBossWords) {
            if (!words[i] || QoStrICmp(words[i], b.word) != 0)
                continue;
            int32_t phase = 1;
            // Only this boss reads a phase, and only from the word directly after its own:
            // "BossMonitor=VorshaBoss" then "phase=3" gives 3. Without that word the phase stays
            // 1; text that isn't a number gives 0 through atoi.
            if (b.kind == BossClass::Vorsha && i + 1 < count && words[i + 1] &&
                QoStrNICmp(words[i + 1], "phase=", 6) == 0)
                phase = std::atoi(words[i + 1] + 6);
            BigBoss* boss = BigBossManager_StartBoss(driver, WorldInfo_Current, b.kind, phase);
            // The arms belong to the derived class, so the cast relies on the manager creating a
            // BossVorsha for this kind. A null result skips the step.
            if (b.kind == BossClass::Vorsha && boss)
                static_cast<BossVorsha*>(boss)->SetUpArms();
            if (b.kind != BossClass::AntFree)
                return 1;
            // This leaves only the table loop, so the words after an AntFree match are still read
            // and can start another boss. Any other kind ends the action at its first match.
            break;
        }
    }
    return 1;
}

int32_t AIAction_SetSuperCounter(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t first = 0;
    if (LevelScriptArgs_HasSubstring(words, count, "episode")) {
        const AreaData* area = Areas_Get(currentAreaIndex);
        // The first slot is kept for areas without an episode, so episode 2 starts at index 3. A
        // missing area or a negative episode gives 0, as does a script without the "episode" word.
        first = area && area->episode >= 0 ? area->episode + 1 : 0;
    }
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    // The nine counters from the first, held to both the table and the saved
    // records.
    int32_t n = kGameSuperCounterSets - first;
    // With first = 3, nine sets and a table of 5, n drops from 6 to 2. A start beyond either end
    // leaves n at 0 or below, and the check below returns before any pointer is offset.
    if (GameRules.superCounterCount - first < n)
        n = GameRules.superCounterCount - first;
    if (n <= 0 || !GameRules.superCounters)
        return 1;
    // Both pointers move by the same offset, which keeps each counter paired with its own saved
    // record.
    const int32_t result =
        SuperCounters_CollectArea(&own->centre, currentAreaIndex, GameRules.superCounters + first,
                                  SuperCounters_GameSaved + first, n);
    // Coins appear only for a result of exactly 1, at the character's centre, worth the value of
    // the selected pickup kind's row. Without such a row none appear.
    if (result == 1) {
        if (const PickupTypeRow* row = Pickups_Row(Pickups_SelectedKind)) {
            const QoVec up = {0.0f, 1.0f, 0.0f};
            Pickups_SpawnCoins(row->value, 0, 0, 0, 0, &own->centre, &up, 0.0f, -1, 2.0f,
                               2000000.0f, 0, 0, 0);
        }
    }
    return 1;
}

int32_t AIAction_ShowSuperCounter(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                  int32_t firstCall, float) {
    if (!firstCall || !WorldInfo_Current || !SuperCounterDisplay_Show || count < 1)
        return 1;
    const char* name = Bca_name(words, count);
    SuperCounterEntry* entry = nullptr;
    SuperCounterSet* set =
        name ? SuperCounters_FindByName(name, WorldInfo_Current, &entry) : nullptr;
    // The display clears its counter; it takes this one only while it has
    // entries and the named pickup is placed here, at the point the level
    // shows that pickup.
    QoVec at = {};
    if (!set || set->entryCount == 0 || !entry || !entry->pickupGizmo ||
        !SuperCounter_EntryPoint(*entry, &at)) {
        // A missing or unknown name also ends here, so it clears the display instead of leaving
        // the previous counter up. A call with no words at all returns earlier and leaves the
        // display alone.
        SuperCounterDisplay_Show(nullptr, nullptr);
        return 1;
    }
    // The position is a local variable, so the display has to use or copy it before returning.
    SuperCounterDisplay_Show(set, &at);
    return 1;
}

int32_t AIAction_ResetSuperCounter(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                   int32_t firstCall, float) {
    if (!firstCall || !WorldInfo_Current || count < 1)
        return 1;
    const char* name = Bca_name(words, count);
    SuperCounterSet* set =
        name ? SuperCounters_FindByName(name, WorldInfo_Current, nullptr) : nullptr;
    if (!set)
        return 1;
    // The count starts over and the pickups look uncollected again; the
    // saved bits stay as they are.
    set->collectedCount = 0;
    // The stored count is capped at the array's size so the loop can't run past the entries.
    const int32_t entries =
        set->entryCount < kSuperCounterEntries ? set->entryCount : kSuperCounterEntries;
    for (int32_t e = 0; e < entries; ++e) {
        GIZMO* g = set->entries[e].pickupGizmo;
        // An entry without a gizmo, or whose gizmo has no classFlag, is passed on as null rather
        // than cast. Only the one state bit is cleared; the pickup's other bits stay.
        if (GizmoPickup* pickup =
                GizmoPickup_From(g && g->classFlag ? static_cast<GizmoBase*>(g) : nullptr))
            pickup->state &= uint16_t(~kPickupCurioReplaced);
    }
    return 1;
}

void BossCounterActionsResetForTests() { SuperCounterDisplay_Show = nullptr; }
