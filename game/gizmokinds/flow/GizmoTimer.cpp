/*
 * Switching a timer on loads timeLeft, the manager's frame update drains it, and the output is
 * worked out on demand from timeLeft and the active flag, so no separate fired state exists. The
 * manager also moves that state into and out of a progress record whose entries are matched to
 * timers only by position in the gizmo list. Storing and restoring therefore agree only while the
 * list keeps its order. The free functions at the end describe the kind, build its manager, and
 * make or find timers by name.
 */
#include "game/gizmokinds/flow/GizmoTimer.h"

#include "davade/qocore/qostr.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/maths/gamemaths.h"

namespace {

// The arrays of the progress record.
enum : int32_t { kGizmoTimerActiveBits, kGizmoTimerVisibleBits, kGizmoTimerSeconds };

// The cast is unchecked, so g must come from a timer manager's list.
GizmoTimer* GizmoTimer_of(GizmoBase* g) { return static_cast<GizmoTimer*>(g); }

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

int GizmoTimer::GetOutputCount() { return 1; }

// The ping is a level, not a pulse: it stays 1 until the timer is given a new positive duration or
// loses its active bit. A timer with maxTime 0 pings as soon as it is on, before any update.
int GizmoTimer::GetOutput(int, int) { return (flags & kGizmoActive) && timeLeft <= 0.0f ? 1 : 0; }

const char* GizmoTimer::GetOutputName(int) { return "Ping"; }

int GizmoTimer::SetActive(int on) {
    if (options & kGizmoTimerRandomTime) {
        const int r = Rand16();
        // An r of 0 gives minTime and 65535 gives maxTime. With a range of 2 to 5 seconds, r =
        // 13107 gives about 2 + 3 * 0.2 = 2.6.
        timeLeft = float(double(minTime) + double(r) * (double(maxTime - minTime) / 65535.0));
    } else {
        timeLeft = maxTime;
    }
    // The new duration is in place before the base class handles the flag, so a run-out time from
    // an earlier round does not show as a ping when the timer is switched on.
    return GizmoBase::SetActive(on);
}

// ---------------------------------------------------------------------------
// The manager

void GizmoTimerManager::Update(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTimer* t = GizmoTimer_of(g);
        // A timer takes one last step below zero and then rests: 0.01 with a dt of 0.016 ends at
        // about -0.006 and stays there.
        if (t->timeLeft >= 0.0f)
            t->timeLeft -= dt;
    }
}

void* GizmoTimerManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    auto* record = new GizmoProgress(3);
    if (!record)
        return nullptr;
    if (GizmoProgressItem* a = record->Item(kGizmoTimerActiveBits))
        a->Allocate(n);
    if (GizmoProgressItem* v = record->Item(kGizmoTimerVisibleBits))
        v->Allocate(n);
    if (GizmoProgressItem* s = record->Item(kGizmoTimerSeconds))
        s->AllocateBytes(n);
    return record;
}

int32_t GizmoTimer_StoredSeconds(float timeLeft) {
    // NaN and times run out keep nothing; long times keep the most a byte
    // holds, not their low 8 bits.
    if (!(timeLeft > 0.0f))
        return 0;
    // Clamping before the cast also keeps the conversion in range, since casting a float too large
    // for int32_t is undefined.
    if (timeLeft >= float(kGizmoTimerStoredSecondsMax))
        return kGizmoTimerStoredSecondsMax;
    int32_t t = int32_t(timeLeft);
    // The cast drops the fraction, so a value that lost something is bumped: 3.2 becomes 3 and
    // then 4, while 3.0 stays 3. A timer still running is thus never stored as 0, which would read
    // back as run out.
    if (float(t) - timeLeft < 0.0f)
        ++t;
    return t;
}

void GizmoTimerManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Entries that the walk below does not reach keep these defaults instead of values from an
    // earlier store.
    GizmoTimer_ResetProgress(world, record);
    FlowKind_StoreStateBits(this, record->Item(kGizmoTimerActiveBits),
                            record->Item(kGizmoTimerVisibleBits));
    int32_t i = 0;
    if (GizmoProgressItem* seconds = record->Item(kGizmoTimerSeconds))
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i)
            seconds->SetByte(i, GizmoTimer_StoredSeconds(GizmoTimer_of(g)->timeLeft));
}

void GizmoTimerManager::RestoreProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    GizmoProgressItem* active = record ? record->Item(kGizmoTimerActiveBits) : nullptr;
    GizmoProgressItem* visible = record ? record->Item(kGizmoTimerVisibleBits) : nullptr;
    GizmoProgressItem* seconds = record ? record->Item(kGizmoTimerSeconds) : nullptr;
    int32_t i = 0;
    // The walk runs even without a record, so the timers still end in a defined state. The index i
    // has to advance for each gizmo exactly as in StoreProgress.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoTimer* t = GizmoTimer_of(g);
        t->flags &= uint16_t(~(kGizmoVisible | kGizmoActive));
        t->timeLeft = 0.0f;
        FlowKind_RestoreStateBits(t, i, active, visible);
        // Stored seconds were rounded up, so a timer saved with 3.2 seconds left resumes at 4.0.
        if (seconds)
            t->timeLeft = float(seconds->GetByte(i));
    }
}

int GizmoTimerManager::LoadSection(WorldInfo*, int) { return 1; }

int GizmoTimerManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoBase* GizmoTimerManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoTimer;
}

GizmoBase* GizmoTimerManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                         uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoTimer* from = nullptr;
    // The helper hands back the source as a timer through from, which is read only once copy is
    // known to exist.
    GizmoTimer* copy = FlowKind_CloneStart(this, world, source, position, yaw, &from);
    if (!copy)
        return nullptr;
    copy->maxTime = from->maxTime;
    copy->minTime = from->minTime;
    // Only the random bit is taken from the source; the copy's other option bits stay as they are.
    // The remaining time is not carried over here.
    copy->options =
        uint8_t((copy->options & ~kGizmoTimerRandomTime) | (from->options & kGizmoTimerRandomTime));
    return copy;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoTimer_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    for (int32_t bits : {kGizmoTimerActiveBits, kGizmoTimerVisibleBits})
        if (GizmoProgressItem* a = record->Item(bits))
            a->SetAll(1);
    if (GizmoProgressItem* s = record->Item(kGizmoTimerSeconds))
        s->FillBytes(0);
}

GizmoManager* GizmoTimer_CreateManager(WorldInfo* world) {
    // The check has to come before the narrowing cast: an unset index of -1 would turn into 65535.
    if (GizKind_Timer < 0 || GizKind_Timer >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoTimerManager(world, uint16_t(GizKind_Timer));
}

void GizmoTimer_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_Timer, "GizTimer", "", GizmoTimer_CreateManager, 0);
    // StoreProgress calls the same function, so a default record and a freshly stored one start
    // from the same values.
    desc->callbacks.progressDefaults = GizmoTimer_ResetProgress;
}

GizmoTimer* GizmoTimer_Create(GizmoSet* set, float a, float b, int32_t randomFlag,
                              const char* name) {
    // The dynamic_cast gives null both for a missing manager and for one of another class, so a
    // wrong kind index makes nothing.
    auto* manager = dynamic_cast<GizmoTimerManager*>(Gizmos_GetManager(set, GizKind_Timer));
    auto* t =
        manager ? static_cast<GizmoTimer*>(manager->AddGizmo(nullptr, nullptr, 0, 0)) : nullptr;
    if (!t)
        return nullptr;
    // The two times may come in either order: 1.5 and 0 give a maximum of 1.5 and a minimum of 0.
    t->maxTime = a > b ? a : b;
    t->minTime = a > b ? b : a;
    t->options = uint8_t((t->options & ~kGizmoTimerRandomTime) | (randomFlag & 1));
    FlowGizmo_NameMade(set, GizKind_Timer, t, name);
    return t;
}

GizmoTimer* GizmoTimer_FindByName(GizmoManager* manager, const char* name) {
    // The class check is what makes the unchecked cast in the loop valid.
    if (!dynamic_cast<GizmoTimerManager*>(manager) || !name)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return GizmoTimer_of(g);
    return nullptr;
}
