/*
 * Plays effect definitions as timed scripts inside a fixed table of instance slots. Start claims a
 * free slot and runs the opening moment of the script; Step then launches the commands that fall
 * due, keeps what they launched in the slot's running list, and retires commands and slots that
 * have ended. Draw later walks the same lists to render the specials. Callers hold serial ids,
 * never slot addresses, and Find turns an id back into a slot or null. Init has to create the
 * buffer first, since Start and Step do nothing without it.
 */
#include "dovidaz/Effects/VfxThing.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopath.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kVfxThingPlacedFile[] = "\\VFX_Placed.cfg";

// Shared by all things, so two instances never get the same id from different things; -1 stays
// free to mean none.
constinit int32_t g_vfxNextSerial = 1;
// The constructor fills the first pointer and Init the current one, each only when it is still
// null; the destructor clears both if they point at the dying thing.
constinit VfxThing* g_vfxFirst = nullptr;
constinit VfxThing* g_vfxCurrent = nullptr;

float VfxThing_rowLength(const QoMtx& m, int row) {
    const float sq =
        m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2];
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

// Takes the scale out of the axes, for callers that pass the scale on separately. A row of length
// zero is left as it is, which avoids a division by zero.
void VfxThing_normaliseAxes(QoMtx* m) {
    for (int row = 0; row < 3; ++row) {
        const float len = VfxThing_rowLength(*m, row);
        if (len > 0.0f)
            for (int c = 0; c < 3; ++c)
                m->m[row][c] /= len;
    }
}

// Returns a slot to the free state; def at -1 is what Start looks for. The running list is cleared
// first so that emitters and spawners are given back. Instances that name this one as parent are
// not touched: their parent id simply stops resolving.
void VfxThing_resetSlot(VfxInstance* s) {
    VfxRunningCommandList_Clear(&s->running);
    s->flags = 0;
    s->time = 0.0f;
    s->def = s->id = s->parent = -1;
    QoMtxSetIdentity(&s->matrix);
}

int32_t VfxThing_keep(const VfxInstance* s) {
    return (s->flags & kVfxInstanceKeepMask) >> kVfxInstanceKeepShift;
}

int32_t VfxThing_count(const VfxInstance* s) {
    return (s->flags & kVfxInstanceCountMask) >> kVfxInstanceCountShift;
}

// Only the low eight bits of the count are stored, so 255 fits and 256 would become 0.
void VfxThing_setCount(VfxInstance* s, int32_t c) {
    s->flags = uint16_t((s->flags & ~kVfxInstanceCountMask) |
                        ((uint32_t(c) & 0xFF) << kVfxInstanceCountShift));
}

// Marks an instance as driven by its caller. Zeroing the count restarts the wait after which Step
// drops an instance that is no longer refreshed, and the moved flag makes the next Step push the
// new matrix to the running commands.
void VfxThing_held(VfxInstance* s) {
    s->flags |= kVfxInstanceHeld | kVfxInstanceMoved;
    VfxThing_setCount(s, 0);
}

bool VfxThing_emitting(intptr_t handle) {
    const ParticleEmitter* e = handle >= 0 ? Particles_GetEmitter(int32_t(handle)) : nullptr;
    return e && e->type != 0;
}

// The spawner's tint: the stored one, else the light probe's up light.
void VfxThing_tint(int32_t row, const VfxCommand& c, const QoMtx&) {
    if (c.flags & kVfxCmdStoredTint)
        Parts_SetSpawnerTint(row, c.tint[0], c.tint[1], c.tint[2]);
    else
        Parts_SetSpawnerTint(row, 1.0f, 1.0f, 1.0f);
}

// With flag 0x0100 the matrix is the emitter's placement and its emission
// frame identity; else the matrix is its emission frame (and, when moving,
// its translation the emitter's position).
void VfxThing_emitterMatrices(int32_t h, const QoMtx& m, uint16_t flags, bool move) {
    VuMtx vm;
    static_cast<QoMtx&>(vm) = m;
    if (flags & kVfxCmdEmitterMatrixA) {
        Particles_SetEmitterMtx(&h, &vm);
        VuMtx identity;
        QoMtxSetIdentity(&identity);
        Particles_SetEmitterMtx2(&h, &identity);
        return;
    }
    Particles_SetEmitterMtx2(&h, &vm);
    // A freshly started emitter was given its position in the start call, so RunScriptStep passes
    // move as false and only later updates pass true.
    if (move)
        Particles_SetEmitterPos(h, m.m[3][0], m.m[3][1], m.m[3][2]);
}

void VfxThing_placeSpawner(int32_t row, const QoMtx& world) {
    Parts_SetSpawnerPos(row, world.m[3][0], world.m[3][1], world.m[3][2]);
    Parts_SetSpawnerMatrix(row, &world);
}

}  // namespace

// ---------------------------------------------------------------------------
// Running commands

void VfxRunningCommand::Init(uint8_t runKind, int32_t commandIndex, intptr_t held) {
    next = prev = nullptr;
    kind = runKind;
    // The index is held in a signed byte, so 0 to 127 fit. The value -1 is reserved as the
    // finished mark that VfxRunningCommandList_DropFinished looks for.
    command = int8_t(commandIndex);
    handle = held;
}

void VfxRunningCommand::InitSpecial(int32_t commandIndex, intptr_t special) {
    Init(kVfxRunSpecial, commandIndex, special);
}

// Gives back what the command holds, according to its kind. A special owns nothing, so only its
// handle is cleared. The handle ends at -1, which makes a second call on the same command do
// nothing.
void VfxRunningCommand_Release(VfxRunningCommand* r) {
    if (!r)
        return;
    if (r->kind == kVfxRunEmitter && r->handle >= 0) {
        int32_t h = int32_t(r->handle);
        Particles_ReleaseEmitter(&h);
    } else if (r->kind == kVfxRunSpawner && r->handle >= 0 && r->handle < kPartSpawnerRows) {
        Parts_ClearSpawnerCallbacks(int32_t(r->handle));
        Parts_KillSpawner(int32_t(r->handle));
    }
    r->handle = -1;
}

void VfxRunningCommandList_Clear(CSListHeader<VfxRunningCommand>* list) {
    if (!list)
        return;
    while (VfxRunningCommand* r = list->Head()) {
        list->Remove(r);
        VfxRunningCommand_Release(r);
        delete r;
    }
}

// Works on marks set beforehand, so that a walk over the list can decide what has ended without
// deleting the node it stands on. The next pointer is read before the node is deleted.
void VfxRunningCommandList_DropFinished(CSListHeader<VfxRunningCommand>* list) {
    if (!list)
        return;
    for (VfxRunningCommand* r = list->Head(); r;) {
        VfxRunningCommand* next = r->Next();
        if (r->command == -1) {
            list->Remove(r);
            VfxRunningCommand_Release(r);
            delete r;
        }
        r = next;
    }
}

// ---------------------------------------------------------------------------
// The thing

VfxThing::VfxThing(ThingManager* owningManager) : BaseThing(0x20, 0x41), manager(owningManager) {
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
    if (manager)
        manager->vfxThing = this;
    if (!g_vfxFirst)
        g_vfxFirst = this;
}

VfxThing::~VfxThing() {
    if (g_vfxFirst == this)
        g_vfxFirst = nullptr;
    if (g_vfxCurrent == this)
        g_vfxCurrent = nullptr;
    if (buffer) {
        // Placement data, groups and running commands all live in the buffer, so they are released
        // while it still exists. The group loop ends only because FreePlacementGroup takes each
        // head out of the list.
        FreePlacementData();
        while (VfxPlacementGroup* g = buffer->groups.Head())
            FreePlacementGroup(g);
        for (VfxInstance& s : buffer->slots)
            VfxRunningCommandList_Clear(&s.running);
        delete buffer;
        buffer = nullptr;
    }
    beams.FreeAll();
    if (manager && manager->vfxThing == this)
        manager->vfxThing = nullptr;
    if (g_gameFramework)
        g_gameFramework->RemoveEventListener(this);
}

void VfxThing::Init() {
    if (!buffer)
        buffer = new VfxInstanceBuffer;
    if (!buffer)
        return;
    // The second value is the square of the first, 30 * 30 = 900, so that distances can be
    // compared without a square root. SetRange keeps the pair in step.
    buffer->range = 30.0f;
    buffer->range2 = 900.0f;
    QoMtxSetIdentity(&buffer->camera);
    // Puts each slot into the free state, so a second Init on the same thing keeps the buffer but
    // ends what was playing.
    StopAllInstances();
    if (!g_vfxCurrent)
        g_vfxCurrent = this;
}

VfxThing* VfxThing::Current() { return g_vfxCurrent; }
VfxThing* VfxThing::First() { return g_vfxFirst; }
void VfxThing::SetCurrent(VfxThing* thing) { g_vfxCurrent = thing; }
void VfxThing::SetFirst(VfxThing* thing) { g_vfxFirst = thing; }

void VfxThing::RenumberDefinition(int32_t to, int32_t from) {
    // The second entry is null when both pointers name the same thing. Visiting it twice would do
    // harm: an instance renumbered in the first visit would match the target number in the second
    // and be stopped.
    VfxThing* things[2] = {g_vfxFirst, g_vfxCurrent != g_vfxFirst ? g_vfxCurrent : nullptr};
    for (VfxThing* t : things) {
        if (!t || !t->buffer)
            continue;
        for (VfxInstance& s : t->buffer->slots) {
            // With to = 3 and from = 7, instances playing 3 lose their running commands and go
            // inactive, while those playing 7 go on as 3.
            if (s.def == to) {
                VfxRunningCommandList_Clear(&s.running);
                s.flags &= uint16_t(~kVfxInstanceActive);
            } else if (s.def == from) {
                s.def = to;
            }
        }
    }
}

// Joins the folder and the fixed file name, so "town" gives "town\VFX_Placed.cfg". Once out has
// been accepted, each failure leaves it as an empty string, so a cut or rejected path cannot be
// used by mistake.
bool VfxThing_PlacedConfigName(const char* levelFolder, char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return false;
    out[0] = '\0';
    if (!levelFolder)
        return false;
    const int n = std::snprintf(out, size_t(capacity), "%s%s", levelFolder, kVfxThingPlacedFile);
    // snprintf returns the length it wanted to write, so a result equal to the capacity already
    // means the text was cut.
    if (n < 0 || n >= capacity || !QoPathIsUserSafe(out)) {
        QoWarning("VfxThing: level folder \"%.64s\" gives no placement file name", levelFolder);
        out[0] = '\0';
        return false;
    }
    return true;
}

// Reacts only to events whose payload is this thing's owner; other levels' events pass through.
// Loading creates the placement group but does not activate it, which waits for the enter event.
// The answer is 1 in every case.
int VfxThing::OnLevelEvent(int32_t eventId, FrameworkEventData* data) {
    if (!data || !owner || data->payload != reinterpret_cast<uintptr_t>(owner))
        return 1;
    switch (eventId) {
        case kFrameworkEventLevelLoaded:
            // A group id that is already set is kept, so a repeated load event does not read the
            // file into a second group.
            if (placementGroupId == -1) {
                const auto* level = static_cast<const FrameworkLevelEventData*>(data);
                char name[kQoFParNameSize];
                if (VfxThing_PlacedConfigName(level->levelFolder, name, kQoFParNameSize))
                    placementGroupId = NewPlacementGroup(name);
            }
            Vfx_ResolveNames();
            break;
        case kFrameworkEventEnterLevel:
            ActivatePlacementGroup();
            break;
        case kFrameworkEventExitLevel:
            DeactivatePlacementGroup();
            break;
        case kFrameworkEventLevelFreed:
            FreePlacementData();
            break;
        default:
            break;
    }
    return 1;
}

// Acts in phase 5 only. The camera point is refreshed even while paused, but time stands still
// because Step is skipped. Without data there is no step either, and the thing does not count as
// paused.
void VfxThing::Update(int32_t phase, ThingUpdateData* data) {
    if (phase != 5)
        return;
    UpdateCamera();
    const bool framePaused = data && data->pause;
    if (!framePaused && data)
        Step(data->frameTime);
    paused = framePaused ? 1 : 0;
}

// Translates the framework's phases into the pass numbers that VfxSpecialParams uses. Phase 9, for
// example, becomes pass 1, and a special whose parameters name another pass is skipped there.
void VfxThing::Render(int32_t phase, FrameworkEventData*) {
    switch (phase) {
        case 0:
            Draw(0);
            break;
        case 9:
            Draw(1);
            break;
        case 6:
            Draw(2);
            break;
        case 7:
            Draw(3);
            break;
        case 10:
            Draw(4);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Starting and stopping

int32_t VfxThing::Start(int32_t def, const QoMtx* matrix, int32_t parent, int32_t keep) {
    // A definition without commands is refused like an unknown one, so it never takes up a slot.
    const VfxDef* d = Vfx_GetDef(def);
    if (!d || d->commandCount <= 0 || !buffer)
        return -1;
    VfxInstance* s = nullptr;
    for (VfxInstance& slot : buffer->slots)
        if (slot.def == -1) {
            s = &slot;
            break;
        }
    if (!s)
        return -1;
    VfxThing_resetSlot(s);
    s->def = def;
    // A new serial for each start means that an old id held by a caller does not match the slot's
    // next user.
    s->id = g_vfxNextSerial++;
    if (matrix)
        s->matrix = *matrix;
    s->parent = parent;
    s->flags |= kVfxInstanceActive;
    if (keep > 0)
        s->flags |= kVfxInstanceHeld;
    // Two bits are kept, so the limit ranges from 0 to 3. Zero sets no limit of the instance's own
    // and leaves only the library's keepAliveFrames.
    s->flags = uint16_t((s->flags & ~kVfxInstanceKeepMask) | ((keep & 3) << kVfxInstanceKeepShift));
    const int32_t id = s->id;
    QoMtx world;
    WorldMatrix(s, &world);
    // Commands at the very start launch within this call instead of waiting for the next Step. The
    // time is then moved past this window, so Step does not launch them again.
    RunScriptStep(d, &world, s, kVfxFirstStep);
    // A callback in the script can stop the instance. The slot's id has then changed, and writing
    // the time would touch a slot that is free or belongs to another instance.
    if (s->id == id)
        s->time = kVfxFirstStep;
    return id;
}

int32_t VfxThing::StartByName(const char* name, const QoMtx* matrix) {
    if (!g_vfxLibrary || IsDisabled())
        return -1;
    return Start(Vfx_FindByName(name), matrix, -1, 0);
}

// Meant to be called repeatedly with the same handle. The first call starts the effect and returns
// its id; later calls move it and return 1, or 0 when it is gone. In that case the handle falls
// back to -1, so the call after that starts it anew.
int32_t VfxThing::StartOrUpdate(int32_t* handle, int32_t def, const QoMtx* matrix) {
    if (!handle)
        return -1;
    if (*handle < 0) {
        *handle = Start(def, matrix, -1, 1);
        return *handle;
    }
    const int32_t moved = SetMatrix(*handle, matrix);
    if (!moved)
        *handle = -1;
    return moved;
}

// Ends an instance but lets its children play on. Each child takes the parent's matrix into its
// own and loses the link: a child at (1, 0, 0) under a parentless instance at (10, 0, 0) with
// identity axes continues at (11, 0, 0). The result points at the slot just freed, so it serves
// only to tell that something was stopped.
VfxInstance* VfxThing::Stop(int32_t id) {
    VfxInstance* s = Find(id);
    if (!s)
        return nullptr;
    for (VfxInstance& child : buffer->slots) {
        if (child.def != -1 && child.parent == id) {
            QoMtx m;
            QoMtxMul(&m, &child.matrix, &s->matrix);
            child.matrix = m;
            child.parent = -1;
        }
    }
    VfxThing_resetSlot(s);
    return s;
}

// Silences the instance but keeps its slot and id, so Find and GetMatrix still answer for it. Stop
// is what frees the slot.
void VfxThing::Deactivate(int32_t id) {
    if (VfxInstance* s = Find(id)) {
        VfxRunningCommandList_Clear(&s->running);
        s->flags &= uint16_t(~kVfxInstanceActive);
    }
}

int32_t VfxThing::StopAllInstances() {
    // Slots are reset directly, without the matrix work of Stop, because the children end here as
    // well.
    if (buffer)
        for (VfxInstance& s : buffer->slots)
            VfxThing_resetSlot(&s);
    beams.FreeAll();
    if (placementGroupId == -1 || !buffer)
        return -1;
    if (VfxPlacementGroup* g = VfxPlacementGroup::FindById(&buffer->groups, placementGroupId))
        g->Activate();
    return placementGroupId;
}

// ---------------------------------------------------------------------------
// Moving and querying

VfxInstance* VfxThing::Find(int32_t id) {
    if (id < 0 || !buffer)
        return nullptr;
    for (VfxInstance& s : buffer->slots)
        if (s.def != -1 && s.id == id)
            return &s;
    return nullptr;
}

const VfxInstance* VfxThing::Find(int32_t id) const {
    return const_cast<VfxThing*>(this)->Find(id);
}

// Leaves out inactive slots that are still claimed, such as a held instance whose script has run
// out.
int32_t VfxThing::LiveCount() const {
    int32_t n = 0;
    if (buffer)
        for (const VfxInstance& s : buffer->slots)
            n += (s.def != -1 && (s.flags & kVfxInstanceActive)) ? 1 : 0;
    return n;
}

// Also counts as a sign of life. An instance started without keep becomes held from this call on,
// so it is then subject to the keep-alive limits in Step.
int32_t VfxThing::SetMatrix(int32_t id, const QoMtx* matrix) {
    VfxInstance* s = Find(id);
    if (!s || !matrix)
        return 0;
    s->matrix = *matrix;
    VfxThing_held(s);
    return 1;
}

// Moves the instance without touching the held flag or the count, so its lifetime stays as it was.
void VfxThing::SetMatrixOnly(int32_t id, const QoMtx* matrix) {
    if (VfxInstance* s = Find(id); s && matrix) {
        s->matrix = *matrix;
        s->flags |= kVfxInstanceMoved;
    }
}

void VfxThing::SetPosition(int32_t id, const QoVec* p) {
    if (VfxInstance* s = Find(id); s && p) {
        s->matrix.m[3][0] = p->x;
        s->matrix.m[3][1] = p->y;
        s->matrix.m[3][2] = p->z;
        s->matrix.m[3][3] = 1.0f;
        VfxThing_held(s);
    }
}

void VfxThing::MoveBy(int32_t id, const QoVec* d) {
    if (VfxInstance* s = Find(id); s && d) {
        s->matrix.m[3][0] += d->x;
        s->matrix.m[3][1] += d->y;
        s->matrix.m[3][2] += d->z;
        VfxThing_held(s);
    }
}

// Gives the matrix as stored, which for a child is relative to its parent; WorldMatrix resolves
// the chain.
bool VfxThing::GetMatrix(int32_t id, QoMtx* out) const {
    const VfxInstance* s = Find(id);
    if (!s || !out)
        return false;
    *out = s->matrix;
    return true;
}

bool VfxThing::IsActive(int32_t id) const {
    const VfxInstance* s = Find(id);
    return s && (s->flags & kVfxInstanceActive);
}

// Sets only the limit. It takes effect once the instance is held, because Step checks the limits
// for held instances alone.
void VfxThing::SetKeepAliveOne(int32_t id) {
    if (VfxInstance* s = Find(id))
        s->flags = uint16_t((s->flags & ~kVfxInstanceKeepMask) | (1 << kVfxInstanceKeepShift));
}

// Takes a diameter but stores a radius: 60 gives a range of 30 and a square of 900, the same
// values Init sets.
void VfxThing::SetRange(float diameter) {
    if (!buffer)
        return;
    buffer->range = diameter * 0.5f;
    buffer->range2 = buffer->range * buffer->range;
}

void VfxThing::SetDisabled() {
    if (buffer)
        buffer->disabled = 1;
}
void VfxThing::ClearDisabled() {
    if (buffer)
        buffer->disabled = 0;
}
bool VfxThing::IsDisabled() const { return buffer && buffer->disabled; }

// ---------------------------------------------------------------------------
// Steps

void VfxThing::UpdateCamera() {
    if (!buffer)
        return;
    // The game camera: the current camera the game's view sets each frame.
    const QoCamera* cam = QoCameraCurrent;
    if (!cam)
        return;
    buffer->camera = cam->mtx;
    // Moves the point forward along the camera's third row by 0.8 of the range. At a range of 30
    // that is 24 units, so with a unit row the sphere reaches 54 units ahead of the camera and 6
    // behind it.
    const float ahead = 0.8f * buffer->range;
    for (int c = 0; c < 3; ++c)
        buffer->camera.m[3][c] += cam->mtx.m[2][c] * ahead;
}

// Multiplies up the parent chain, child on the left. It stops at the first parent that is gone or
// inactive, and the instance is then placed by what has been gathered so far.
void VfxThing::WorldMatrix(const VfxInstance* slot, QoMtx* out) const {
    *out = slot->matrix;
    const VfxInstance* at = slot;
    // A chain longer than the table would be a loop.
    for (int32_t guard = 0; guard < kVfxInstanceSlots && at->parent >= 0; ++guard) {
        const VfxInstance* p = Find(at->parent);
        if (!p || !(p->flags & kVfxInstanceActive))
            break;
        QoMtx m;
        QoMtxMul(&m, out, &p->matrix);
        *out = m;
        at = p;
    }
}

void VfxThing::RunScriptStep(const VfxDef* def, const QoMtx* world, VfxInstance* slot, float dt) {
    if (!def || !world || !slot || !def->commands)
        return;
    // The window includes its start and excludes its end, so neighbouring steps neither repeat nor
    // miss a command. At time 0.5 with a step of 0.25, a command at 0.5 launches now and one at
    // 0.75 waits for the next step.
    const float from = slot->time;
    const float to = slot->time + dt;
    const int32_t id = slot->id;
    for (int32_t i = 0; i < def->commandCount; ++i) {
        // A nested start or a restart may have changed the slot.
        if (slot->id != id)
            return;
        const VfxCommand& c = def->commands[i];
        if (!(from <= c.start && c.start < to))
            continue;
        QoMtx m;
        QoMtxMul(&m, &c.matrix, world);
        // The length of the second row stands for the scale of the whole matrix, command and
        // instance combined.
        const float scale = VfxThing_rowLength(m, 1);
        switch (c.kind) {
            case kVfxCmdParticle: {
                if (c.target < 0)
                    break;
                int32_t h = -1;
                const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
                Particles_StartEffectScaled(&h, int32_t(c.target), &at, nullptr, nullptr, 0,
                                            scale > 0.0f ? scale : 1.0f);
                if (h < 0)
                    break;
                Particles_SetPriority(h, c.extra, 0);
                // The scale was already given to the start call, so it is removed from the axes
                // before they are handed over.
                VfxThing_normaliseAxes(&m);
                VfxThing_emitterMatrices(h, m, c.flags, false);
                if (auto* r = new VfxRunningCommand) {
                    r->Init(kVfxRunEmitter, i, h);
                    slot->running.InsertAfter(r, nullptr);
                } else {
                    // Without a running command nothing would ever release the emitter, so it is
                    // given back at once.
                    Particles_ReleaseEmitter(&h);
                }
                break;
            }
            case kVfxCmdPart: {
                if (c.target < 0)
                    break;
                const int32_t partDef = int32_t(c.target);
                const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
                int32_t row = -1;
                // Part definitions with a positive gap time go through the debris call, which
                // takes the scale directly. The others get a plain spawner, for which a scaled
                // variant of the definition is looked up first.
                if (Parts_MaxGapTime(partDef) > 0.0f) {
                    row = Parts_SpawnDebrisScaled(partDef, &at, 1, scale);
                    if (row >= 0)
                        VfxThing_tint(row, c, m);
                } else {
                    const float p[3] = {at.x, at.y, at.z};
                    row = Parts_CreateSpawner(Parts_GetScaledVariant(partDef, scale), p);
                }
                if (row < 0)
                    break;
                VfxThing_placeSpawner(row, m);
                if (const PartSpawnerCallbacks* style = Vfx_GetPartStyle(c.extra))
                    Parts_SetSpawnerCallbacks(row, style);
                if (auto* r = new VfxRunningCommand) {
                    r->Init(kVfxRunSpawner, i, row);
                    slot->running.InsertAfter(r, nullptr);
                } else {
                    Parts_KillSpawner(row);
                }
                break;
            }
            case kVfxCmdSfx:
                // Played without a handle and not entered in the running list, so stopping the
                // instance does not cut the sound.
                if (c.target >= 0 && g_soundInterface) {
                    const float p[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
                    g_soundInterface->PlaySampleNoHandle(int32_t(c.target), p, 1.0f, 1.0f, 0, 0);
                }
                break;
            case kVfxCmdVfx:
                if (c.target < 0)
                    break;
                // A definition that names itself loops. Setting the time to -dt makes the addition
                // in Step land on exactly 0, so the commands at 0 launch again in the next step.
                // The rest of the script is skipped for this one.
                if (c.target == slot->def) {
                    slot->time = -dt;
                    VfxRunningCommandList_Clear(&slot->running);
                    return;
                }
                // The command's own matrix is passed instead of the combined one, because the
                // child is linked to this slot and WorldMatrix will multiply by the parent.
                // Passing the combined matrix would apply the parent twice. A chain of nested
                // starts ends at the latest when no slot is free.
                Start(int32_t(c.target), &c.matrix, slot->id, 0);
                break;
            case kVfxCmdSpecial:
                if (Vfx_CommandSpecial(&c)) {
                    if (auto* r = new VfxRunningCommand) {
                        r->InitSpecial(i, c.target);
                        slot->running.InsertAfter(r, nullptr);
                    }
                }
                break;
            case kVfxCmdCallback:
                // Runs once with the combined matrix and leaves nothing in the running list. It
                // may stop or start instances, which is why the loop compares the slot's id before
                // each command.
                if (c.target != 0)
                    reinterpret_cast<VfxCallbackFn>(c.target)(&m);
                break;
            default:
                break;
        }
    }
}

namespace {

// Updates one running command; false once it has finished.
bool VfxThing_updateRunning(VfxRunningCommand* r, const VfxInstance* s, const VfxDef* d) {
    if (r->command < 0 || r->command >= d->commandCount)
        return false;
    const VfxCommand& c = d->commands[r->command];
    // Time since this command launched, not since the instance started.
    const float e = s->time - c.start;
    const bool moved = (s->flags & kVfxInstanceMoved) != 0;
    QoMtx world;
    // Filled only when the instance was moved; the uses below test the same flag.
    if (moved)
        QoMtxMul(&world, &c.matrix, &s->matrix);
    switch (r->kind) {
        case kVfxRunEmitter: {
            if (r->handle < 0)
                return false;
            int32_t h = int32_t(r->handle);
            // Past its duration, an emitter is released at once if the command has a positive
            // value. With a value of 0 it stays until it has stopped emitting.
            if (Vfx_CommandDuration(&c) < e && (!VfxThing_emitting(h) || c.value > 0.0f)) {
                Particles_ReleaseEmitter(&h);
                // Clearing the handle here keeps VfxRunningCommandList_DropFinished from releasing
                // the same emitter again.
                r->handle = -1;
                return false;
            }
            if (moved)
                VfxThing_emitterMatrices(h, world, c.flags, true);
            return true;
        }
        case kVfxRunSpawner: {
            if (r->handle < 0)
                return false;
            const int32_t row = int32_t(r->handle);
            const int32_t partDef = int32_t(c.target);
            // A spawner without a gap time also ends with the definition, even if its own duration
            // would run longer. One with a gap time ends by duration alone.
            if ((Parts_MaxGapTime(partDef) <= 0.0f && d->length < s->time) ||
                Vfx_CommandDuration(&c) < e) {
                Parts_ClearSpawnerCallbacks(row);
                Parts_KillSpawner(row);
                r->handle = -1;
                return false;
            }
            if (moved)
                VfxThing_placeSpawner(row, world);
            return true;
        }
        default:
            if (r->handle < 0)
                return false;
            // The value is the lifetime of a special: started at 1 with a value of 2, it goes once
            // the instance's time is above 3. Nothing needs releasing.
            if (e > c.value) {
                r->handle = -1;
                return false;
            }
            return true;
    }
}

}  // namespace

// Advances everything by dt in two walks over the slots. The first launches due commands and moves
// the clocks; the second updates what is running and retires what has ended, so a command launched
// in this step is already checked against the new time.
void VfxThing::Step(float dt) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!buffer || !lib)
        return;
    if (lib->scene)
        QoSceneUpdateAnims(lib->scene, dt);
    UpdatePlacements(dt);
    UpdateBeams(dt);
    for (VfxInstance& s : buffer->slots) {
        if (s.def == -1 || !(s.flags & kVfxInstanceActive))
            continue;
        const VfxDef* d = Vfx_GetDef(s.def);
        if (!d)
            continue;
        QoMtx world;
        WorldMatrix(&s, &world);
        RunScriptStep(d, &world, &s, dt);
        // The script may have freed this very slot, and a free slot must keep its time at 0.
        if (s.def != -1)
            s.time += dt;
    }
    for (VfxInstance& s : buffer->slots) {
        if (s.def == -1 || !(s.flags & kVfxInstanceActive))
            continue;
        const VfxDef* d = Vfx_GetDef(s.def);
        if (!d) {
            VfxThing_resetSlot(&s);
            continue;
        }
        // Finished commands are only marked here and removed after the walk, since deleting one
        // would break the step to its successor.
        for (VfxRunningCommand* r = s.running.Head(); r; r = r->Next())
            if (!VfxThing_updateRunning(r, &s, d))
                r->command = -1;
        VfxRunningCommandList_DropFinished(&s.running);
        // Both conditions are needed: an emitter may outlast the definition's length, and an empty
        // list may just be a gap before a later command.
        if (!s.running.Head() && d->length < s.time) {
            // A held instance keeps its slot and id so that its holder can still address it; one
            // that is not held is freed straight away.
            if (s.flags & kVfxInstanceHeld) {
                s.flags &= uint16_t(~kVfxInstanceActive);
            } else {
                VfxThing_resetSlot(&s);
                continue;
            }
        }
        if (s.flags & kVfxInstanceHeld) {
            const int32_t n = VfxThing_keep(&s);
            const int32_t g = lib->keepAliveFrames;
            const int32_t c = VfxThing_count(&s);
            // Drops an instance that its holder no longer refreshes. Either limit is enough, and 0
            // switches that limit off. With a limit of 1, a refresh sets the count to 0, the next
            // two steps raise it to 1 and 2, and the third finds 2 > 1 and frees the slot.
            if ((n != 0 && c > n) || (g != 0 && c > g)) {
                VfxThing_resetSlot(&s);
                continue;
            }
            VfxThing_setCount(&s, c + 1);
        }
        // Cleared last, after the running commands have taken over the new matrix; otherwise they
        // would be placed again in every step.
        s.flags &= uint16_t(~kVfxInstanceMoved);
    }
    LogLiveCounts();
}

void VfxThing::LogLiveCounts() {
    int32_t counts[3] = {LiveCount(), 0, 0};
    // An emitter adds to the second count and a special to the third. A spawner selects the third
    // as well but adds 0, so spawners do not show up.
    for (const VfxInstance& s : buffer->slots)
        for (const VfxRunningCommand* r = s.running.Head(); r; r = r->Next())
            counts[r->kind == kVfxRunEmitter ? 1 : 2] += r->kind == kVfxRunSpawner ? 0 : 1;
    // Prints only when a number differs from the last line printed, which keeps a steady scene
    // from filling the log.
    if (std::memcmp(counts, loggedCounts, sizeof counts) == 0)
        return;
    std::memcpy(loggedCounts, counts, sizeof counts);
    char line[120];
    std::snprintf(line, sizeof line, "vfx live: %d instances, %d emitters, %d specials\n",
                  int(counts[0]), int(counts[1]), int(counts[2]));
    QoDebugPrint(line);
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// The rotation that turns the matrix to face the camera; the lengths of its
// rows and its translation kept.
void VfxThing_billboard(QoMtx* m, bool vertical) {
    const QoCamera* cam = QoCameraCurrent;
    if (!cam)
        return;
    // Measured before the rows are overwritten, so that the scale can be put back on the new unit
    // axes.
    float len[3];
    for (int r = 0; r < 3; ++r)
        len[r] = VfxThing_rowLength(*m, r);
    // The third axis points from the matrix to the camera. With the camera at (0, 0, 10), its up
    // row (0, 1, 0) and the matrix at the origin, z is (0, 0, 1) and x = y cross z is (1, 0, 0).
    QoVec z = {cam->mtx.m[3][0] - m->m[3][0], cam->mtx.m[3][1] - m->m[3][1],
               cam->mtx.m[3][2] - m->m[3][2]};
    // Dropping the height difference leaves a horizontal facing direction, so the matrix does not
    // tilt towards a camera above or below it.
    if (vertical)
        z.y = 0.0f;
    const float zl = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // With no distance to the camera there is no direction to face, and the matrix stays as it
    // was.
    if (zl <= 0.0f)
        return;
    z = {z.x / zl, z.y / zl, z.z / zl};
    QoVec y = {cam->mtx.m[1][0], cam->mtx.m[1][1], cam->mtx.m[1][2]};
    auto cross = [](const QoVec& a, const QoVec& b) {
        return QoVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    QoVec x = cross(y, z);
    // The camera's up row need not be at right angles to the new z, so y is rebuilt from the other
    // two axes.
    if (!vertical)
        y = cross(z, x);
    const QoVec rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        m->m[r][0] = rows[r].x * len[r];
        m->m[r][1] = rows[r].y * len[r];
        m->m[r][2] = rows[r].z * len[r];
    }
}

float VfxThing_lerp(float from, float to, float t) { return from + t * (to - from); }

}  // namespace

void Vfx_BillboardMatrix(QoMtx* m) { VfxThing_billboard(m, false); }
void Vfx_BillboardMatrixY(QoMtx* m) { VfxThing_billboard(m, true); }

// Draws one special at the instance's current time. Its fade and its eased scale, rotation and
// offset are worked out from the time since launch, then combined with the command, instance and
// parent matrices. The two billboard matrices must hold rotation only, because the position is
// added here.
void Vfx_DrawSpecial(const VfxRunningCommand* r, const VfxInstance* s, const VfxThing* thing,
                     const QoMtx* billboard, const QoMtx* billboardY, int32_t pass) {
    if (!r || !s || r->kind != kVfxRunSpecial)
        return;
    const VfxDef* d = Vfx_GetDef(s->def);
    if (!d || r->command < 0 || r->command >= d->commandCount)
        return;
    const VfxCommand& c = d->commands[r->command];
    const QoHSpecial* h = Vfx_CommandSpecial(&c);
    if (!h)
        return;
    const float dt = s->time - c.start;
    // The lower bound prevents a division by zero. A fade time of 0 thus reaches full strength
    // almost at once.
    const float fi = c.fadeIn > 0.0001f ? c.fadeIn : 0.0001f;
    const float fo = c.fadeOut > 0.0001f ? c.fadeOut : 0.0001f;
    float remaining = c.start + c.value - s->time;
    if (remaining < 0.0f)
        remaining = 0.0f;
    // The smaller of the two ramps wins. With start 1, value 4, fade-in 1, fade-out 2 and time 4,
    // the first ramp is capped at 1 and the remaining 1 / 2 gives 0.5, which is then multiplied by
    // the opacity.
    float fade = std::fmin(std::fmin(dt / fi, 1.0f), remaining / fo);
    fade = std::fmax(0.0f, fade) * c.opacity;

    float sc = 1.0f, sx = 1.0f, sy = 1.0f, sz = 1.0f;
    int32_t ax = 0, ay = 0, az = 0;
    QoVec off = {0.0f, 0.0f, 0.0f};
    bool defaultLight = false;
    if (const VfxSpecialParams* p = c.params) {
        if (p->pass != pass)
            return;
        // Fraction of the lifetime that has passed; a special without a lifetime goes straight to
        // its end values.
        float t = c.value > 0.0f ? dt / c.value : 1.0f;
        // Angles run to 65536 for a full turn, so 0x4000 is 90 degrees. Easing 1 starts slowly and
        // easing 2 starts fast: halfway through they give about 0.29 and 0.71. Other values leave
        // the fraction linear.
        if (p->easing == 1)
            t = 1.0f - QoCosAng(int32_t(t * 0x4000) & 0xFFFF);
        else if (p->easing == 2)
            t = QoSinAng(int32_t(t * 0x4000) & 0xFFFF);
        sc = VfxThing_lerp(p->scaleFrom, p->scaleTo, t);
        // The factor is 65536 / 360 and turns degrees into the angle units of the rotation calls;
        // 90 degrees become about 16384.
        ax = int32_t(VfxThing_lerp(p->rotXFrom, p->rotXTo, t) * 182.04445f);
        ay = int32_t(VfxThing_lerp(p->rotYFrom, p->rotYTo, t) * 182.04445f);
        az = int32_t(VfxThing_lerp(p->rotZFrom, p->rotZTo, t) * 182.04445f);
        off = {VfxThing_lerp(p->offXFrom, p->offXTo, t), VfxThing_lerp(p->offYFrom, p->offYTo, t),
               VfxThing_lerp(p->offZFrom, p->offZTo, t)};
        sx = VfxThing_lerp(p->scaleXFrom, p->scaleXTo, t);
        sy = VfxThing_lerp(p->scaleYFrom, p->scaleYTo, t);
        sz = VfxThing_lerp(p->scaleZFrom, p->scaleZTo, t);
        defaultLight = p->defaultLighting == 1;
    }
    QoMtx world;
    QoMtxMul(&world, &c.matrix, &s->matrix);
    if (s->parent >= 0 && thing) {
        if (const VfxInstance* parent = thing->Find(s->parent)) {
            QoMtx m;
            QoMtxMul(&m, &world, &parent->matrix);
            world = m;
        }
    }
    if (ax || ay || az || sc != 1.0f || sx != 1.0f || sy != 1.0f || sz != 1.0f) {
        // The local scale and rotation stand on the left of the product, so they act in the
        // special's own axes. The position is set aside and put back unchanged.
        const QoVec keep = {world.m[3][0], world.m[3][1], world.m[3][2]};
        world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
        QoMtx local;
        QoMtxSetIdentity(&local);
        local.m[0][0] = sc * sx;
        local.m[1][1] = sc * sy;
        local.m[2][2] = sc * sz;
        if (ax)
            QoMtxRotateX(&local, ax);
        if (ay)
            QoMtxRotateY(&local, ay);
        if (az)
            QoMtxRotateZ(&local, az);
        QoMtx m;
        QoMtxMul(&m, &local, &world);
        world = m;
        world.m[3][0] = keep.x;
        world.m[3][1] = keep.y;
        world.m[3][2] = keep.z;
    }
    // The full billboard takes precedence when a command carries both flags.
    const QoMtx* turn = (c.flags & kVfxCmdBillboard)    ? billboard
                        : (c.flags & kVfxCmdBillboardY) ? billboardY
                                                        : nullptr;
    if (turn) {
        const QoVec keep = {world.m[3][0], world.m[3][1], world.m[3][2]};
        // The offset replaces the position before the turn, so it is rotated too: an offset of (0,
        // 0, 1) moves the special one unit along the billboard's facing axis. Without a billboard
        // the same offset runs along the world's z axis.
        world.m[3][0] = off.x;
        world.m[3][1] = off.y;
        world.m[3][2] = off.z;
        QoMtx m;
        QoMtxMul(&m, &world, turn);
        world = m;
        world.m[3][0] += keep.x;
        world.m[3][1] += keep.y;
        world.m[3][2] += keep.z;
    } else {
        world.m[3][0] += off.x;
        world.m[3][1] += off.y;
        world.m[3][2] += off.z;
    }
    // The lights: the renderer's state as the pass set it up; the default
    // rig or the lights at the special come with the lighting layer.
    (void)defaultLight;
    // This branch ignores the computed fade altogether, and the command's opacity with it.
    if (c.flags & kVfxCmdNoFade)
        QoSpecialDraw(h, &world, 0);
    else
        QoRndrDrawInstanceFaded(h, &world, fade);
}

void VfxThing::Draw(int32_t pass) {
    if (!buffer || !g_vfxLibrary)
        return;
    // The result is remembered because a push that failed must not be matched by a restore.
    const bool pushed = QoRndrPushLightingState() != 0;
    for (const VfxInstance& s : buffer->slots) {
        if (s.def == -1 || !(s.flags & kVfxInstanceActive) || !s.running.Head())
            continue;
        QoMtx full, vertical;
        // The billboards are built at the instance's position, since the direction to the camera
        // depends on it. Afterwards the position is removed, leaving pure rotations that the
        // instance's specials share.
        QoMtxSetIdentity(&full);
        full.m[3][0] = s.matrix.m[3][0];
        full.m[3][1] = s.matrix.m[3][1];
        full.m[3][2] = s.matrix.m[3][2];
        vertical = full;
        Vfx_BillboardMatrix(&full);
        Vfx_BillboardMatrixY(&vertical);
        for (QoMtx* m : {&full, &vertical}) {
            m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
            m->m[3][3] = 1.0f;
        }
        for (const VfxRunningCommand* r = s.running.Head(); r; r = r->Next())
            if (r->kind == kVfxRunSpecial)
                Vfx_DrawSpecial(r, &s, this, &full, &vertical, pass);
    }
    // Beams have no pass of their own and are drawn once, in the first one.
    if (pass == 0)
        DrawBeams();
    if (pushed)
        QoRndrRestoreLightingState();
}

// Forgets the things without deleting them, and lets ids begin at 1 again, so a test can expect
// fixed numbers.
void VfxThingResetForTests() {
    g_vfxNextSerial = 1;
    g_vfxFirst = g_vfxCurrent = nullptr;
}
