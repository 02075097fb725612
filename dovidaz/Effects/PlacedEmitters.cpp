// The runtime of the placed-emitter records: starting a record's emitter,
// the slots' active flags and the distance manager that starts and
// releases records as the cameras move.
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"

namespace {

// Before the library's start-up every record reads as free.
bool PlacedEmitters_slotOk(int32_t slot) {
    return g_ptlLibrary.ready && slot >= 0 && slot < kPtlSlots;
}

// Built afresh from the slots, since one slot going inactive does not tell whether another active
// one is range managed. Call it after each change of an active flag.
void PlacedEmitters_recomputeFlag() {
    PtlLibraryState& l = g_ptlLibrary;
    l.anyRangeManaged = 0;
    for (const PtlSlot& s : l.slots)
        if (s.active && s.rangeManaged)
            l.anyRangeManaged = 1;
}

// Starts an idle record: back to idle when no emitter could be had.
void PlacedEmitters_startIdle(int32_t index) {
    // Particles_StartPlaced accepts a record only at -1, so the handle is opened to it first. Left
    // at -1 after a failure, the record would read as free and the manager would pass it over;
    // kPlacedNotStarted keeps it waiting for another try.
    PlacedEmitter& p = g_ptlLibrary.placed[index];
    p.handle = -1;
    Particles_StartPlaced(index);
    if (p.handle == -1)
        p.handle = kPlacedNotStarted;
}

}  // namespace

void Particles_StartPlaced(int32_t index) {
    if (!g_ptlLibrary.ready || index < 0 || index >= kPlacedEmitterCount)
        return;
    PlacedEmitter& p = g_ptlLibrary.placed[index];
    if (p.handle != -1)
        return;
    // The scaled variant goes only to the emitter. The record keeps its base type, so each later
    // start picks the variant anew from the base and the scale.
    const int32_t type = Particles_GetScaledType(p.type, p.scale);
    if (type < 1)
        return;
    Particles_StartEmitter(&p.handle, type, p.position.x, p.position.y, p.position.z);
    // The settings below go through the handle that the start has just written into the record, so
    // none of them can come before it.
    const int32_t h = p.handle;
    ParticleEmitter* e = Particles_GetEmitter(h);
    if (!e)
        return;
    Particles_PrefillEmitter(h, 0.0f);
    e->autoStop = 0;
    Particles_SetPlacementAngles(h, p.placeAngleZ, p.placeAngleY);
    Particles_SetEmissionAngles(h, p.emitAngleZ, p.emitAngleY, p.emitAngleX);
    Particles_InitTiming(h, p.phase);
    Particles_SetSwitch(h, p.switchMode, p.switchIndex, p.switchValue);
    Particles_SetPlane(h, p.planeMode, p.planeAngle, p.planeHeight, p.bounce);
    Particles_SetOrientation(h, p.orientOn, p.orientAngleX, p.orientAngleY);
    Particles_SetEmitterAreaId(h, p.areaId);
    Particles_SetZone(h,
                      PlacedEmitters_slotOk(p.slot) ? g_ptlLibrary.slots[p.slot].scene : nullptr);
    Particles_SetEmitterVisibilityMask(h, p.visibilityMask);
}

void Particles_StopSlotPlaced(int32_t slot) {
    if (!PlacedEmitters_slotOk(slot))
        return;
    // Cleared before the emitters are stopped, so that the distance manager leaves this slot's
    // records alone from here on. The slot's rangeManaged flag is not touched.
    g_ptlLibrary.slots[slot].active = 0;
    PlacedEmitters_recomputeFlag();
    for (int32_t i = 0; i < kPlacedEmitterCount; ++i)
        if (g_ptlLibrary.placed[i].slot == slot)
            Particles_StopPlaced(i);
}

void Particles_ActivateSlot(int32_t slot) {
    if (!PlacedEmitters_slotOk(slot))
        return;
    PtlLibraryState& l = g_ptlLibrary;
    // The type index is looked up again from the name, and this has to come before the sweep
    // below, which reads p.type to find the radii and to start the record.
    for (PlacedEmitter& p : l.placed)
        if (p.handle != -1 && p.slot == slot)
            p.type = Particles_FindType(p.typeName);
    l.slots[slot].active = 1;
    PlacedEmitters_recomputeFlag();
    // A count of 0 visits the whole table, so the slot's records need not wait for the cursor to
    // come round to them. Records of other active slots are visited too.
    Particles_UpdatePlaced(0);
}

void Particles_ActivateRangedSlot(int32_t slot) {
    if (!PlacedEmitters_slotOk(slot))
        return;
    // Set before the activation, which sweeps at once: otherwise records out of range would be
    // started in that first sweep.
    g_ptlLibrary.slots[slot].rangeManaged = 1;
    Particles_ActivateSlot(slot);
}

// Starts every waiting record whatever its distance; the next visit of Particles_UpdatePlaced
// releases those out of range in range-managed slots. A record already running only has its type
// index renewed, and its emitter goes on.
void Particles_RestartAllPlaced() {
    PtlLibraryState& l = g_ptlLibrary;
    if (!l.ready)
        return;
    for (int32_t i = 0; i < kPlacedEmitterCount; ++i) {
        PlacedEmitter& p = l.placed[i];
        if (p.handle == -1)
            continue;
        p.type = Particles_FindType(p.typeName);
        if (p.handle == kPlacedNotStarted)
            PlacedEmitters_startIdle(i);
        if (PlacedEmitters_slotOk(p.slot))
            l.slots[p.slot].active = 1;
    }
    PlacedEmitters_recomputeFlag();
}

// A positive count visits that many records from a cursor kept between calls, which spreads the
// distance tests over several frames. Zero or less visits all records and leaves the cursor where
// it is.
void Particles_UpdatePlaced(int32_t count) {
    PtlLibraryState& l = g_ptlLibrary;
    if (!l.ready)
        return;
    int32_t from = 0, to = kPlacedEmitterCount;
    if (count > 0) {
        if (l.placedCursor < 0 || l.placedCursor >= kPlacedEmitterCount)
            l.placedCursor = 0;
        from = l.placedCursor;
        // Comparing with the records left avoids an overflow of from + count. A pass stops at the
        // table's end and does not wrap: in a table of 100, a cursor at 90 and a count of 25 visit
        // 90 to 99, and the next pass begins at 0.
        to = count >= kPlacedEmitterCount - from ? kPlacedEmitterCount : from + count;
        l.placedCursor = to == kPlacedEmitterCount ? 0 : to;
    }
    for (int32_t i = from; i < to; ++i) {
        PlacedEmitter& p = l.placed[i];
        if (p.handle == -1 || !PlacedEmitters_slotOk(p.slot) || !l.slots[p.slot].active)
            continue;
        const ParticleType* type = p.type > 0 ? Particles_GetType(p.type) : nullptr;
        if (!type)
            continue;
        bool inRange = true;
        if (l.slots[p.slot].rangeManaged) {
            const float d = Particles_NearestCameraDistance(&p.position);
            // Both limits are inclusive, and a cutOffRadius of 0 or less means no outer limit.
            // With radii 20 and 100, a distance of 15 is out while 20 and 100 are in.
            inRange =
                d >= type->cutOnRadius && (!(type->cutOffRadius > 0.0f) || d <= type->cutOffRadius);
        }
        if (p.handle == kPlacedNotStarted) {
            if (inRange)
                PlacedEmitters_startIdle(i);
        } else if (!inRange) {
            Particles_ReleaseEmitter(&p.handle);
            // Marked as waiting, not as free, so that the record starts again when a camera comes
            // back into range.
            p.handle = kPlacedNotStarted;
        }
    }
}

int32_t Particles_SlotRunningPlacedCount(int32_t slot) {
    int32_t n = 0;
    if (!g_ptlLibrary.ready)
        return 0;
    for (const PlacedEmitter& p : g_ptlLibrary.placed)
        n += p.slot == slot && p.handle != -1 && p.handle != kPlacedNotStarted;
    return n;
}
