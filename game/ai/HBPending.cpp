/*
 * Gives hub scripts and spline wandering a name hash, a camera test and a table of gizmo triggers,
 * beside script rows that answer with constants. The trigger's setter and getter share that table,
 * and the camera test raises a public counter; the reset clears both. The rows ignore their
 * arguments, so they answer alike on a first and a later call.
 */
#include "game/ai/HBPending.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qotypes.h"

namespace {

// A slot is in use while its gizmo is set. Clearing a trigger stores a null character but keeps
// the slot, so 16 different gizmos fill the table until the reset, and a further one is not
// recorded.
constexpr int32_t kTriggerEntries = 16;
struct TriggerEntry {
    const GizmoBase* gizmo;
    GameObject* character;
};
constinit TriggerEntry g_triggers[kTriggerEntries] = {};

}  // namespace

namespace HubNames {
uint32_t NameHash(const char* name) {
    constexpr int32_t kClasses[] = {4, 8, 12, 16, 24, 32};
    uint32_t h = 5381;
    int32_t length = 0;
    for (; name && name[length] && length < 32; ++length) {
        uint32_t c = uint8_t(name[length]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        h = h * 79u + c;
    }
    // The smallest class that holds the name sets the padding: "ab" is hashed as A, B and two
    // spaces, nine characters get three spaces, 32 get none. A null or empty name hashes four
    // spaces.
    for (const int32_t size : kClasses) {
        if (length <= size) {
            for (int32_t i = length; i < size; ++i)
                h = h * 79u + uint32_t(' ');
            break;
        }
    }
    return h;
}
}  // namespace HubNames

constinit int32_t Camera_PointTests = 0;

bool Camera_IsPointVisible(const QoVec* point, float radius, float nearDistance,
                           float farDistance) {
    if (!point)
        return false;
    ++Camera_PointTests;
    if (QoCameraCullSphere(&QoCameraMain, point, radius, nullptr))
        return false;
    const float* eye = QoCameraMain.mtx.m[3];
    const float dx = point->x - eye[0], dy = point->y - eye[1], dz = point->z - eye[2];
    // Squares are compared, which spares a square root. Both limits are included, and the distance
    // is that of the point itself, not of the sphere's edge.
    const float d2 = dx * dx + dy * dy + dz * dz;
    return d2 >= nearDistance * nearDistance && d2 <= farDistance * farDistance;
}

GameObject* Gizmo_ProximityTriggerer(const GizmoBase* gizmo) {
    for (const TriggerEntry& e : g_triggers)
        if (gizmo && e.gizmo == gizmo)
            return e.character;
    return nullptr;
}

void Gizmo_SetProximityTriggerer(const GizmoBase* gizmo, GameObject* character) {
    if (!gizmo)
        return;
    for (TriggerEntry& e : g_triggers) {
        if (e.gizmo == gizmo) {
            e.character = character;
            return;
        }
    }
    for (TriggerEntry& e : g_triggers) {
        if (!e.gizmo) {
            e = {gizmo, character};
            return;
        }
    }
}

float AIGameCond_CratePurchased(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return 0.0f;
}
float AIGameCond_CrateMessage(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return 0.0f;
}
int32_t AIGameAct_SetCrateMessageLanded(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                        int32_t, float) {
    return 1;
}
int32_t AIGameAct_AddPurchase(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    return 1;
}
int32_t HubAction_CreatureDockingArea(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                      float) {
    return 1;
}
int32_t HubAction_CreatureSpecialAttach(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                        int32_t, float) {
    return 1;
}
int32_t HubAction_CreatureTrackingPosMgr(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                         int32_t, float) {
    return 1;
}

void HBPendingResetForTests() {
    Camera_PointTests = 0;
    for (TriggerEntry& e : g_triggers)
        e = {};
}
