#include "game/gizmos/MessageNames.h"

const char* ZUBOMessage_ResolveName(ZUBOMessageSys* sys, const char* text, uintptr_t* id,
                                    const WorldInfo*, AIScriptInst*, AICreature*) {
    if (!sys || !text || !*text)
        return nullptr;
    if (id)
        *id = 0;
    return text;
}
