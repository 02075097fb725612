/*
 * Finds a capability's flag by walking the link-flag rows until a null or nameless one.
 */
#include "game/ai/AICapability.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/LinkKinds.h"

uint32_t Capability_FromName(const char* name) {
    if (!name || !name[0])
        return 0;
    for (int32_t i = 0;; ++i) {
        const AILinkFlagName* row = AILinkKind_FlagRow(i);
        if (!row || !row->name)
            return 0;
        // Rows with flag 0 are passed over, so a later row can match.
        if (row->flag && QoStrICmp(row->name, name) == 0)
            return row->flag;
    }
}
