/*
 * Takes an AI script's word unchanged as a message name with owner key 0, then finds or adds that
 * shared message; the level, instance and creature are passed along unread.
 */
#include "game/gizmos/MessageNames.h"

#include "game/gizmos/MessageBoard.h"

const char* ZUBOMessage_ResolveName(ZUBOMessageSys* sys, const char* text, uintptr_t* id,
                                    const WorldInfo*, AIScriptInst*, AICreature*) {
    if (!sys || !text || !*text)
        return nullptr;
    if (id)
        *id = 0;
    // The caller's own text, not a copy.
    return text;
}

ZUBOMessage* ZUBOMessage_FindOrAddNamed(ZUBOMessageSys* sys, const char* text,
                                        const WorldInfo* level, AIScriptInst* instance,
                                        AICreature* creature) {
    uintptr_t id = 0;
    const char* name = ZUBOMessage_ResolveName(sys, text, &id, level, instance, creature);
    return name ? ZUBOMessageSys::FindOrAdd(sys, {name, id, nullptr}) : nullptr;
}
