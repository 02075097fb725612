/*
 * Keeps a small fixed table that pairs a gizmo with the character that set it off, searched by
 * gizmo pointer; a null gizmo marks a free entry.
 */
#include "game/gizmos/ProximitySeams.h"

namespace {

struct ProximityEntry {
    const GizmoBase* gizmo;
    GameObject* character;
};
constinit ProximityEntry Proximity_Entries[kGizmoProximityEntries] = {};

}  // namespace

GameObject* Gizmo_ProximityTriggerer(const GizmoBase* gizmo) {
    if (!gizmo)
        return nullptr;
    for (const ProximityEntry& e : Proximity_Entries)
        if (e.gizmo == gizmo)
            return e.character;
    return nullptr;
}

void Gizmo_SetProximityTriggerer(const GizmoBase* gizmo, GameObject* character) {
    if (!gizmo)
        return;
    ProximityEntry* free = nullptr;
    for (ProximityEntry& e : Proximity_Entries) {
        if (e.gizmo == gizmo) {
            e.character = character;
            if (!character)
                e.gizmo = nullptr;
            return;
        }
        // The free entry is only remembered here, since the gizmo's own entry may still follow;
        // taking it at once could give one gizmo two entries.
        if (!e.gizmo && !free)
            free = &e;
    }
    if (free && character)
        *free = {gizmo, character};
}

void ProximitySeamsResetForTests() {
    for (ProximityEntry& e : Proximity_Entries)
        e = {};
}
