/*
 * Keeps the places of running emitters in a fixed table, with the slot index as the handle. Every
 * entry point calls Ready first, because a zeroed slot would read as a live instance of type 0.
 */
#include "dovidaz/Effects/LiveEmitters.h"

namespace {

struct LiveSlot {
    int32_t type;  // -1 free
    QoVec position;
};
LiveSlot g_live[kLiveEmitterSlots] = {};
bool g_ready = false;

void Ready() {
    if (g_ready)
        return;
    for (LiveSlot& s : g_live)
        s.type = -1;
    g_ready = true;
}

}  // namespace

int32_t Particles_AddLiveInstance(int32_t type, const QoVec* position) {
    Ready();
    if (type < 0 || !position)
        return -1;
    // The lowest free slot is taken, so a removed handle can come back for another instance.
    for (int32_t i = 0; i < kLiveEmitterSlots; ++i) {
        if (g_live[i].type == -1) {
            g_live[i] = {type, *position};
            return i;
        }
    }
    return -1;
}

void Particles_RemoveLiveInstance(int32_t handle) {
    Ready();
    if (handle >= 0 && handle < kLiveEmitterSlots)
        g_live[handle].type = -1;
}

int32_t Particles_LiveInstanceCount(int32_t type) {
    Ready();
    int32_t count = 0;
    for (const LiveSlot& s : g_live)
        count += type >= 0 && s.type == type;
    return count;
}

bool Particles_LiveInstancePosition(int32_t type, int32_t index, QoVec* out) {
    Ready();
    if (type < 0 || index < 0 || !out)
        return false;
    for (const LiveSlot& s : g_live) {
        // Only slots of the type count index down: with types 5, 3, 5, type 5 index 1 gives slot
        // 2.
        if (s.type == type && index-- == 0) {
            *out = s.position;
            return true;
        }
    }
    return false;
}

void LiveEmittersResetForTests() {
    g_ready = false;
    Ready();
}
