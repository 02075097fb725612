/*
 * Resolves trigger-area names to area pointers for the level's AI and its script conditions. The
 * five condition parsers all go through one helper, which wraps the look-up's result in a script
 * argument, so the same name gives them the same pointer. The look-up walks the manager's linked
 * list first and turns to the system's own array when that yields nothing.
 */
#include "dovidaz/ai/TriggerAreas.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"

namespace {

// Whether a record's fixed name is the name (without regard to case).
bool TriggerAreasFixedNameIs(const AIAREA& area, const char* name) {
    char fixed[kAIRecordNameSize + 1];
    AIRecordName_Get(area.fixedName, fixed);
    return QoStrICmp(fixed, name) == 0;
}

AIScriptArg TriggerAreasArg(AISys* sys, const char* argument) {
    AIScriptArg out{};
    if (argument)
        out.pointer = AISys_FindTriggerArea(sys, argument);
    return out;
}

}  // namespace

// The first match wins. The result points at the area itself in the list or the array, so it is
// good only as long as that storage is. A manager without a matching area does not end the search.
AIAREA* AISys_FindTriggerArea(AISys* sys, const char* name) {
    if (!sys || !name)
        return nullptr;
    if (const AIManager* manager = sys->manager) {
        // The editor's areas go by their long names; those of game data,
        // and areas without one, by their fixed names.
        for (AIConvexArea* a = manager->areas.Head(); a; a = a->Next()) {
            const char* own = manager->gameDataFlag ? nullptr : a->GetLongName();
            if (own && *own ? QoStrICmp(own, name) == 0 : TriggerAreasFixedNameIs(*a, name))
                return static_cast<AIAREA*>(a);
        }
    }
    if (!sys->areas)
        return nullptr;
    for (int32_t i = 0; i < sys->areaCount; ++i)
        if (TriggerAreasFixedNameIs(sys->areas[i], name))
            return &sys->areas[i];
    return nullptr;
}

AIScriptArg AICond_ParseTriggerArea(AISys* sys, const char* argument, AIScript*) {
    return TriggerAreasArg(sys, argument);
}

AIScriptArg AICond_ParsePlayerTriggerArea(AISys* sys, const char* argument, AIScript*) {
    return TriggerAreasArg(sys, argument);
}

AIScriptArg AICond_ParseBaddyTriggerArea(AISys* sys, const char* argument, AIScript*) {
    return TriggerAreasArg(sys, argument);
}

AIScriptArg AICond_ParseGoodyTriggerArea(AISys* sys, const char* argument, AIScript*) {
    return TriggerAreasArg(sys, argument);
}

AIScriptArg AICond_ParseOpponentTriggerArea(AISys* sys, const char* argument, AIScript*) {
    return TriggerAreasArg(sys, argument);
}
