// What the level-load tests of the yard's AI script share: the records the
// script's run leaves behind, cleared before and after each test, and the
// look-up of one of the level's scripts by name.
#pragma once

#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/levels/CharLists.h"

#include <cstring>

namespace yardscript_test {

inline void ResetRecords() {
    AIScriptResetForTests();
    AIPlugsResetForTests();
    AIGameHooksResetForTests();
    AIActionTableResetForTests();
    AIGameTablesResetForTests();
    BehaviourActionsResetForTests();
    GameObjectsResetForTests();
    PlayerSlotsResetForTests();
    ForceZonesResetForTests();
    CharListsResetForTests();
    Players_ClearSlots();
    CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
}

// The level script of that name; null when the level has none.
inline AIScript* Script(AISys* sys, const char* name) {
    for (AIScript* s = sys ? sys->levelScripts.head : nullptr; s; s = s->next)
        if (s->name && std::strcmp(s->name, name) == 0)
            return s;
    return nullptr;
}

}  // namespace yardscript_test
