/*
 * Keeps groups of effects placed in a level: reads and writes them as text and plays those near
 * the camera. Load runs keyword handlers that build one placement at a time in a shared read state
 * and hand it to the group. A placement's instance is the id of its running effect, negative while
 * it is stopped, and starting and stopping go through the owning VfxThing. The level flow's
 * functions at the end act on the current thing and do nothing without one. The effect library has
 * to be loaded before a group is read, since names become definition indices during the read.
 */
#include "dovidaz/Effects/VfxPlacement.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/LevelEffectSeams.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"

#include <cstdio>
#include <cstring>

namespace {

// The keyword handlers receive just the reader, so the group being filled and the open placement
// reach them through this state. It owns current until End_inst hands it to the group, and it
// serves one load at a time.
struct VfxPlacementReadState {
    VfxPlacementGroup* group = nullptr;
    VfxPlacement* current = nullptr;
    QoMtx matrix;
};
constinit VfxPlacementReadState g_vfxPlaceRead = {};

void VfxPlacement_begin(QoFPar* r) {
    QoFParGetWord(r);
    // A block still open here had no End_inst; it is dropped, not added to the group.
    delete g_vfxPlaceRead.current;
    g_vfxPlaceRead.current = new VfxPlacement;
    if (g_vfxPlaceRead.current)
        QoMtxSetIdentity(&g_vfxPlaceRead.current->matrix);
    QoMtxSetIdentity(&g_vfxPlaceRead.matrix);
}

void VfxPlacement_vfx(QoFPar* r) {
    const char* name = QoFParGetWord(r) ? r->word : nullptr;
    if (g_vfxPlaceRead.current)
        g_vfxPlaceRead.current->def = name ? Vfx_FindByName(name) : -1;
}

void VfxPlacement_matrix(QoFPar* r) {
    // The position sits in row 3: the 13th value, i = 12, lands in m[3][0], which the distance
    // tests read as x.
    for (int32_t i = 0; i < 16; ++i)
        g_vfxPlaceRead.matrix.m[i / 4][i % 4] = QoFParGetFloat(r);
    if (g_vfxPlaceRead.current)
        g_vfxPlaceRead.current->matrix = g_vfxPlaceRead.matrix;
}

void VfxPlacement_end(QoFPar*) {
    VfxPlacement* p = g_vfxPlaceRead.current;
    // current is cleared before the hand-over; otherwise the next Begin_inst or the end of Load
    // would delete a placement the group already holds.
    g_vfxPlaceRead.current = nullptr;
    if (!p)
        return;
    if (g_vfxPlaceRead.group)
        g_vfxPlaceRead.group->placements.InsertAfter(p, nullptr);
    else
        delete p;
}

constexpr QoFParCommand kVfxPlacementKeywords[] = {
    {"Begin_inst", VfxPlacement_begin}, {"VFX", VfxPlacement_vfx}, {"Matrix", VfxPlacement_matrix},
    {"End_inst", VfxPlacement_end},     {nullptr, nullptr},
};

// instance is reset even without a thing, because Start refuses to run while it is 0 or more.
void VfxPlacement_stop(VfxThing* thing, VfxPlacement* p) {
    if (thing && p->instance >= 0)
        thing->Stop(p->instance);
    p->instance = -1;
}

}  // namespace

void VfxPlacement::Start(VfxThing* thing) {
    // The instance test lets the proximity update call this on each pass without starting a second
    // copy. A failed start leaves instance negative, so a later pass tries again.
    if (!thing || instance >= 0)
        return;
    instance = thing->Start(def, &matrix, -1, 0);
    if (instance < 0)
        return;
    thing->SetMatrix(instance, &matrix);
    char line[160];
    std::snprintf(line, sizeof line, "vfx placed: %s starts at %.2f %.2f %.2f, id %d\n",
                  Vfx_GetDefName(def), double(matrix.m[3][0]), double(matrix.m[3][1]),
                  double(matrix.m[3][2]), int(instance));
    QoDebugPrint(line);
}

// Each node is unlinked before it is deleted, so the list never points at freed memory. No effect
// is stopped here; the caller does that first, while the ids still exist.
void NodeList96::Clear(CSListHeader<VfxPlacement>* list) {
    if (!list)
        return;
    while (VfxPlacement* p = list->Head()) {
        list->Remove(p);
        delete p;
    }
}

// ---------------------------------------------------------------------------
// Groups

int32_t VfxPlacementGroup::Load() {
    // A file that does not open leaves the group as it was. Placements read are added to those
    // already there, as nothing is cleared first.
    QoFPar* r = QoFParOpen(fileName);
    if (!r)
        return 0;
    if (owner && owner->buffer)
        owner->buffer->reading = this;
    g_vfxPlaceRead = VfxPlacementReadState{};
    g_vfxPlaceRead.group = this;
    QoMtxSetIdentity(&g_vfxPlaceRead.matrix);
    QoFParPushCommands(r, kVfxPlacementKeywords);
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParClose(r);
    delete g_vfxPlaceRead.current;  // a block left open at the end
    g_vfxPlaceRead = VfxPlacementReadState{};
    if (owner && owner->buffer)
        owner->buffer->reading = nullptr;
    return 1;
}

int32_t VfxPlacementGroup::Save() const {
    // Placements hold indices, and the names to write come from the library.
    if (!g_vfxLibrary)
        return 0;
    VfxTextStage out(fileName);
    if (!out.Ok())
        return 0;
    out.Put("; VFX placement file\r\n; ----------------\r\n\r\n");
    for (const VfxPlacement* p = placements.Head(); p; p = p->Next()) {
        // A placement whose name did not resolve has no name to give: it
        // is left out rather than written as a different effect.
        const char* name = Vfx_GetDefName(p->def);
        if (!name)
            continue;
        out.Put("BEGIN_INST\r\n");
        out.Put("\tVFX\t%s\r\n", name);
        out.Put("\tMatrix\t\t");
        for (int32_t i = 0; i < 16; ++i)
            out.Put("%.02f ", p->matrix.m[i / 4][i % 4]);
        out.Put("\r\n");
        out.Put("END_INST\r\n\r\n");
    }
    return 1;
}

void VfxPlacementGroup::UpdateProximity(const QoMtx* camera) {
    if (!active || !camera)
        return;
    // Distances are compared squared. The fallback 900 is a radius of 30: offsets of 20 in x and z
    // give 800 and play, while exactly 30 in x gives 900 and stops, as the test is strict.
    const float r2 = owner && owner->buffer ? owner->buffer->range2 : 900.0f;
    visited = inRange = 0;
    for (VfxPlacement* p = placements.Head(); p; p = p->Next()) {
        ++visited;
        const float dx = p->matrix.m[3][0] - camera->m[3][0];
        const float dy = p->matrix.m[3][1] - camera->m[3][1];
        const float dz = p->matrix.m[3][2] - camera->m[3][2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (r2 > d2) {
            ++inRange;
            p->Start(owner);
        } else {
            VfxPlacement_stop(owner, p);
        }
    }
}

// Distance is ignored here. In an active group, the next proximity update stops the ones out of
// range.
void VfxPlacementGroup::RestartAll() {
    for (VfxPlacement* p = placements.Head(); p; p = p->Next()) {
        VfxPlacement_stop(owner, p);
        p->Start(owner);
    }
}

void VfxPlacementGroup::Activate() {
    RestartAll();
    active = 1;
}

void VfxPlacementGroup::StopAll() {
    for (VfxPlacement* p = placements.Head(); p; p = p->Next())
        VfxPlacement_stop(owner, p);
}

void VfxPlacementGroup::Deactivate() {
    // The effects must be stopped here, because UpdateProximity returns early for an inactive
    // group and would leave them running.
    StopAll();
    active = 0;
}

VfxPlacement* VfxPlacementGroup::FindNearest(const QoVec* point, float* distance2) {
    VfxPlacement* best = nullptr;
    float bestD2 = 1e8f;
    for (VfxPlacement* p = placements.Head(); point && p; p = p->Next()) {
        const float dx = p->matrix.m[3][0] - point->x;
        const float dy = p->matrix.m[3][1] - point->y;
        const float dz = p->matrix.m[3][2] - point->z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The first placement is taken at whatever distance, so one beyond 10,000 units (1e8
        // squared) is still found. On a tie the earlier one stays. An empty list or null point
        // gives null and 1e8.
        if (!best || d2 < bestD2) {
            best = p;
            bestD2 = d2;
        }
    }
    if (distance2)
        *distance2 = bestD2;
    return best;
}

VfxPlacementGroup* VfxPlacementGroup::FindById(CSListHeader<VfxPlacementGroup>* list, int32_t id) {
    for (VfxPlacementGroup* g = list ? list->Head() : nullptr; g; g = g->Next())
        if (g->id == id)
            return g;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The thing's placement operations

int32_t VfxThing::NewPlacementGroup(const char* name) {
    if (!buffer)
        return -1;
    auto* g = new VfxPlacementGroup;
    if (!g)
        return -1;
    int32_t id = 0;
    // Takes the lowest free id: with 0, 1 and 3 in use the new group gets 2.
    while (VfxPlacementGroup::FindById(&buffer->groups, id))
        ++id;
    g->id = id;
    // The owner must be set before Load, which reaches the buffer through it.
    g->owner = this;
    if (name)
        std::strncpy(g->fileName, name, sizeof g->fileName - 1);
    buffer->groups.InsertAfter(g, nullptr);
    buffer->newGroup = g;
    const int32_t read = g->Load();
    char line[320];
    std::snprintf(line, sizeof line, "vfx placements: %s, %s, %d placed\n", g->fileName,
                  read ? "read" : "no file", g->placements.GetCount());
    QoDebugPrint(line);
    // The id is returned even when no file was read, leaving an empty group that AddPlacement can
    // fill.
    return id;
}

void VfxThing::UpdatePlacements(float) {
    if (!buffer)
        return;
    for (VfxPlacementGroup* g = buffer->groups.Head(); g; g = g->Next())
        g->UpdateProximity(&buffer->camera);
}

int32_t VfxThing::AddPlacement(int32_t def, const QoMtx* matrix) {
    if (!buffer || !buffer->newGroup || !matrix)
        return 0;
    auto* p = new VfxPlacement;
    if (!p)
        return 0;
    p->def = def;
    p->matrix = *matrix;
    buffer->newGroup->placements.InsertAfter(p, nullptr);
    // Starts at once, near or far. The result 1 means the placement was added, not that its effect
    // is playing.
    p->Start(this);
    return 1;
}

void VfxThing::ActivatePlacementGroup() {
    if (VfxPlacementGroup* g =
            buffer ? VfxPlacementGroup::FindById(&buffer->groups, placementGroupId) : nullptr)
        g->Activate();
}

void VfxThing::DeactivatePlacementGroup() {
    if (VfxPlacementGroup* g =
            buffer ? VfxPlacementGroup::FindById(&buffer->groups, placementGroupId) : nullptr)
        g->Deactivate();
}

void VfxThing::FreePlacementGroup(VfxPlacementGroup* g) {
    if (!g || !buffer)
        return;
    // The order matters: stopping needs the ids held by the placements, and newGroup and reading
    // must let go of the group before it is deleted.
    g->StopAll();
    NodeList96::Clear(&g->placements);
    buffer->groups.Remove(g);
    if (buffer->newGroup == g)
        buffer->newGroup = nullptr;
    if (buffer->reading == g)
        buffer->reading = nullptr;
    delete g;
}

void VfxThing::FreePlacementData() {
    if (buffer)
        FreePlacementGroup(VfxPlacementGroup::FindById(&buffer->groups, placementGroupId));
    // Ids count up from 0, so -1 matches no group made here and a repeated call finds none to
    // free.
    placementGroupId = -1;
    beams.FreeAll();
}

// ---------------------------------------------------------------------------
// The level flow's calls

void EffectPlacements_SetUp(int32_t kind) {
    VfxThing* t = VfxThing::Current();
    // Kind 3 makes the thing's own group the target of AddPlacement; other kinds change nothing.
    if (kind != 3 || !t || !t->buffer)
        return;
    if (VfxPlacementGroup* g = VfxPlacementGroup::FindById(&t->buffer->groups, t->placementGroupId))
        t->buffer->newGroup = g;
}

void EffectPlacements_LevelStart() {
    VfxThing* t = VfxThing::Current();
    VfxPlacementGroup* g =
        t && t->buffer ? VfxPlacementGroup::FindById(&t->buffer->groups, t->placementGroupId)
                       : nullptr;
    // Entering the level (0x4002) restarts the placements; here the group
    // only becomes active, and the next step starts those in range.
    if (g)
        g->active = 1;
}

void EffectPlacements_Update() {
    if (VfxThing* t = VfxThing::Current())
        t->UpdatePlacements(0.0f);
}

// The placements stay in memory, so the group can be activated again; EffectPlacements_Free is
// what deletes them.
void EffectPlacements_Release() {
    if (VfxThing* t = VfxThing::Current())
        t->DeactivatePlacementGroup();
}

void EffectPlacements_Free() {
    if (VfxThing* t = VfxThing::Current())
        t->FreePlacementData();
}

void Vfx_Release() {
    if (VfxThing* t = VfxThing::Current())
        t->StopAllInstances();
}
