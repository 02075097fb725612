#include "game/gizmos/gizmomanager.h"

#include "dovidaz/Serialise/EdStream.h"

void GizmoManager::Serialise(EdStream* stream) {
    if (stream)
        stream->Transfer(words, 4, 2);
}

GizmoManager* Gizmos_GetManager(GizmoSet* set, int32_t typeIndex) {
    if (!set || typeIndex < 0 || typeIndex >= kGizmoKinds)
        return nullptr;
    return set->managers[typeIndex];
}
