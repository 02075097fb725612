/*
 * Wraps a scene object's animation set as a flow-graph gizmo and keeps its state across a progress
 * store and restore. The flow graph reads the animation through GetOutput and drives it through
 * SetActive and SetFinished, which act on the set that the gizmo owns. Gizmos come from
 * GizmoSpecial_FindOrCreateIn, which searches by prefixed name and asks the manager for a new one
 * only when the level has the object. The manager packs the active and reversed bits by list
 * position, so storing and restoring rely on the same gizmo order.
 */
#include "game/gizmokinds/flow/GizmoSpecial.h"

#include "davade/qocore/qostr.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gameprobe.h"

namespace {

constexpr int32_t kGizmoSpecialWordBits = 32;
// Eight words of 32 bits give 256 active bits, which matches kGizmoSpecialProgressEntries; the
// reversed bits fill the other eight words of the 64 bytes.
constexpr int32_t kGizmoSpecialReversedWords = 8;  // the reversed bits start at word 8

// Index 37, for example, is bit 5 of word 1. There is no range check here, so callers keep i below
// kGizmoSpecialProgressEntries; a larger index would run from the active half into the reversed
// half.
void GizmoSpecial_setBit(uint32_t* words, int32_t i, bool on) {
    const uint32_t bit = 1u << (i % kGizmoSpecialWordBits);
    words[i / kGizmoSpecialWordBits] =
        on ? words[i / kGizmoSpecialWordBits] | bit : words[i / kGizmoSpecialWordBits] & ~bit;
}

bool GizmoSpecial_bit(const uint32_t* words, int32_t i) {
    return (words[i / kGizmoSpecialWordBits] >> (i % kGizmoSpecialWordBits)) & 1u;
}

// Gives null for a null pointer or a gizmo of another class, so callers test the result before
// using it.
GizmoSpecial* GizmoSpecial_of(GizmoBase* g) { return dynamic_cast<GizmoSpecial*>(g); }

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoSpecial::~GizmoSpecial() {
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

int GizmoSpecial::GetOutputCount() { return 2; }

int GizmoSpecial::GetOutput(int index, int force) {
    // Only the first object of the set is checked for a special.
    if (!animSet || !animSet->head || !animSet->head->special)
        return 0;
    if (!(flags & kGizmoActive) && !force)
        return 0;
    // The set does not recompute while it runs.
    GameAnimSet_UpdateProgress(animSet);
    // Part way through the animation index 0 gives 0 and index 1 gives 1; at the end both give 1,
    // and at the start both give 0.
    if (index == 0)
        return animSet->progressState == kGameAnimAtEnd ? 1 : 0;
    if (index == 1)
        return animSet->progressState != kGameAnimAtStart ? 1 : 0;
    return 0;
}

const char* GizmoSpecial::GetOutputName(int index) {
    return index == 0 ? "AtEnd" : index == 1 ? "NotAtStart" : nullptr;
}

int GizmoSpecial::SetActive(int on) {
    const int changed = GizmoBase::SetActive(on);
    if (animSet) {
        // Tests the request and not whether the bit changed, so switching on a gizmo that is
        // already active restarts its animation from the start.
        if (on) {
            GameAnimSet_SnapToStart(animSet);
            GameAnimSet_Play(animSet, 1.0f, 1);
        } else {
            GameAnimSet_Stop(animSet);
        }
        GameAnimSet_SetShownFlag(animSet, on);
    }
    return changed;
}

int GizmoSpecial::SetFinished(int finished, int finishFlags) {
    const bool reversed = (options & kGizmoSpecialReversed) != 0;
    if (finishFlags & 1)
        return (finished != 0) != reversed ? 1 : 0;
    if (finished) {
        GameAnimSet_Play(animSet, -1.0f, 1);
        options |= kGizmoSpecialReversed;
    } else {
        GameAnimSet_Play(animSet, 1.0f, 1);
        options &= ~kGizmoSpecialReversed;
    }
    return 1;
}

void GizmoSpecial::SetVisible(int on) {
    GizmoBase::SetVisible(on);
    GameAnimSet_SetVisible(animSet, on);
}

void GizmoSpecial::Init(WorldInfo*) {
    // Writes the bits directly and not through SetActive, so the animation set neither snaps nor
    // plays here.
    flags |= kGizmoVisible | kGizmoActive;
    options &= ~kGizmoSpecialReversed;
}

// ---------------------------------------------------------------------------
// The manager

GizmoSpecialManager::~GizmoSpecialManager() {
    // CreateManager overwrites this pointer, so it may already belong to another manager, whose
    // entry must stay.
    if (world && world->specialManager == this)
        world->specialManager = nullptr;
}

void GizmoSpecialManager::StoreProgress(WorldInfo* w, void* block) {
    auto* words = static_cast<uint32_t*>(block);
    if (!words)
        return;
    // Filling in the defaults first lets the loop write only the differences, and leaves positions
    // past the end of the list active and not reversed.
    GizmoSpecial_ResetProgress(w, words);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g && i < kGizmoSpecialProgressEntries; g = g->Next(), ++i) {
        if (!(g->flags & kGizmoActive))
            GizmoSpecial_setBit(words, i, false);
        GizmoSpecial* s = GizmoSpecial_of(g);
        if (s && (s->options & kGizmoSpecialReversed))
            GizmoSpecial_setBit(words + kGizmoSpecialReversedWords, i, true);
    }
}

void GizmoSpecialManager::RestoreProgress(WorldInfo* w, void* block) {
    const auto* words = static_cast<const uint32_t*>(block);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init must come before the bits are read: it sets active and clears reversed, so the code
        // below only has to clear the one or set the other. It also runs for gizmos past the
        // block's range, which is why the loop does not stop at 256.
        g->Init(w);
        GizmoSpecial* s = GizmoSpecial_of(g);
        if (!words || !s || i >= kGizmoSpecialProgressEntries)
            continue;
        if (!GizmoSpecial_bit(words, i))
            s->flags &= uint16_t(~kGizmoActive);
        if (GizmoSpecial_bit(words + kGizmoSpecialReversedWords, i))
            s->options |= kGizmoSpecialReversed;
    }
}

int GizmoSpecialManager::GetSectionVersion() { return 1; }

int GizmoSpecialManager::LoadSection(WorldInfo*, int) { return 0; }

int GizmoSpecialManager::SaveSection(GizSaveContext*, int) { return 0; }

// Position and yaw are ignored; GizmoSpecial_FindOrCreateIn adds the object, name and position
// afterwards.
GizmoBase* GizmoSpecialManager::CreateGizmo(WorldInfo* w, const QoVec*, uint16_t) {
    auto* g = new GizmoSpecial;
    if (g)
        g->animSet = GameAnimSet_Create(w, 0);
    return g;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoSpecial_ResetProgress(WorldInfo*, void* block) {
    auto* words = static_cast<uint32_t*>(block);
    if (!words)
        return;
    for (uint32_t i = 0; i < kGizmoSpecialProgressBytes / 4; ++i)
        words[i] = int32_t(i) < kGizmoSpecialReversedWords ? ~0u : 0u;
}

void* GizmoSpecial_ProgressBlock(uintptr_t* cursor, uintptr_t* end) {
    void* block = ArenaAlloc16(cursor, end, kGizmoSpecialProgressBytes);
    GizmoSpecial_ResetProgress(nullptr, block);
    return block;
}

GizmoManager* GizmoSpecial_CreateManager(WorldInfo* world) {
    // Checked before the cast to uint16_t, which would turn a negative index into a large
    // valid-looking kind.
    if (GizKind_Special < 0 || GizKind_Special >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoSpecialManager(world, uint16_t(GizKind_Special));
    if (m && world)
        world->specialManager = m;
    return m;
}

void GizmoSpecial_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_Special, "QoSpecial", "qaz_", GizmoSpecial_CreateManager,
                      0);
    desc->callbacks.progressBlock = GizmoSpecial_ProgressBlock;
    desc->callbacks.progressDefaults = GizmoSpecial_ResetProgress;
}

GizmoBase* GizmoSpecial_FindOrCreate(WorldInfo* world, const char* name) {
    return GizmoSpecial_FindOrCreateIn(world, world ? world->gizmos : nullptr, name);
}

GizmoBase* GizmoSpecial_FindOrCreateIn(WorldInfo* world, GizmoSet* set, const char* name) {
    if (!world || !set || !name || !name[0] || GizKind_Special < 0)
        return nullptr;
    char full[kGizmoNameSize];
    const GizmoTypeRecord* record = GizmoTypes_Get(GizKind_Special);
    // The gizmo is searched for and later named with this same prefixed, cut text, so a second
    // call finds the first call's gizmo. The level's object is looked up by the bare name.
    QoSNPrintf(full, sizeof full, "%s%s", record ? record->prefix : "", name);
    if (GizmoBase* found = Gizmos_FindObjectByName(set, GizKind_Special, full))
        return found;
    auto* manager = dynamic_cast<GizmoSpecialManager*>(Gizmos_GetManager(set, GizKind_Special));
    // Looked up before AddGizmo, so a name the level does not have adds no empty gizmo to the set.
    ZuboSpecial* special = manager ? Level_FindSpecial(nullptr, world, name) : nullptr;
    auto* g =
        special ? static_cast<GizmoSpecial*>(manager->AddGizmo(world, nullptr, 0, 0)) : nullptr;
    if (!g)
        return nullptr;
    GameAnimSet_AddObject(g->animSet, special, nullptr, 1.0f, special->GetAnimLength(), 1, 1);
    QoStrNCpy(g->name, full, kGizmoNameSize);
    g->SetLevelObject(special);
    if (g->animSet && g->animSet->head) {
        const QoVec at = special->GetPosition();
        g->SetPosition(&at);
    }
    return g;
}

// Leaves the active and reversed bits alone, so StoreProgress does not record a play started here,
// unlike one started by SetFinished.
void SpecialGizmo_PlayAnim(GizmoBase* gizmo, float speed) {
    if (GizmoSpecial* s = GizmoSpecial_of(gizmo))
        GameAnimSet_Play(s->animSet, speed, 1);
}

void SpecialGizmo_SnapAnim(GizmoBase* gizmo, int32_t toEnd) {
    GizmoSpecial* s = GizmoSpecial_of(gizmo);
    if (!s)
        return;
    if (toEnd)
        GameAnimSet_SnapToEnd(s->animSet);
    else
        GameAnimSet_SnapToStart(s->animSet);
}
