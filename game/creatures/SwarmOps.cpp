/*
 * Keeps swarms in fixed arrays: ground cells, attractors, holes, emitters, critters and the ants
 * of a skin. Swarm_Setup must run before a swarm is used, since zeroed flags and handles are what
 * mark slots as free. Handles given to callers start at 1, so 0 can mean none. A skin swarm comes
 * from CritterKind_CreateSkin and then needs a layout added and selected before Swarm_AddSkinAnt
 * accepts ants. Ant slots are handed out from a free stack and returned to it, and a segment of -1
 * marks an ant as free.
 */
#include "game/creatures/SwarmOps.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "game/creatures/critterwalk.h"

#include <cstring>

constinit float SwarmSharedA = 0.0f;
constinit int32_t SwarmSharedB = 0;
constinit int32_t SwarmSharedC = 1;

namespace {

SwarmAttractor* SwarmOps_Attractor(Swarm* s, int32_t index) {
    return s && index >= 1 && index <= kSwarmAttractors ? &s->attractors[index - 1] : nullptr;
}

// The critter's handle index, or -1.
int32_t SwarmOps_TrackedIndex(const Swarm* s, int32_t slot) {
    // Entries hold the slot plus 1, which leaves 0 for an unused handle.
    for (int32_t i = 0; i < kSwarmMaxCritters; ++i)
        if (s->tracked[i] == uint32_t(slot) + 1)
            return i;
    return -1;
}

const SwarmSkinLayout* SwarmOps_CurrentLayout(const SwarmSkin* k) {
    return k->currentLayout >= 0 && k->currentLayout < k->layoutCount
               ? &k->layouts[k->currentLayout]
               : nullptr;
}

void SwarmOps_FreeAnt(SwarmSkin* k, int32_t i) {
    SwarmSkinAnt& a = k->ants[i];
    // A free ant is already on the stack; pushing it again would hand one slot out twice and could
    // run the stack past its size.
    if (a.segment < 0)
        return;
    if (a.list < kSwarmSkinLists && k->listCounts[a.list] > 0)
        --k->listCounts[a.list];
    a.segment = -1;
    k->freeStack[k->freeCount++] = int16_t(i);
    --k->count;
}

// An ant counts for the joint its segment starts at; the end joint is not looked at. A free ant,
// with segment -1, matches nothing.
bool SwarmOps_OnJoints(const SwarmSkinLayout* l, const SwarmSkinAnt& a, const int32_t* joints,
                       int32_t count) {
    if (a.segment < 0 || a.segment >= l->segmentCount)
        return false;
    for (int32_t j = 0; j < count; ++j)
        if (l->joints[a.segment] == joints[j])
            return true;
    return false;
}

void SwarmOps_SkinReset(SwarmSkin* k, int32_t capacity) {
    std::memset(k, 0, sizeof(*k));
    k->matrix.MakeTranslation(QoVec{0.0f, 0.0f, 0.0f});
    k->capacity = capacity;
    k->currentLayout = -1;
    // Zero would be a valid segment, so after the memset every ant needs -1 to count as free.
    for (int32_t i = 0; i < kSwarmSkinMaxAnts; ++i)
        k->ants[i].segment = -1;
    // The free stack hands out ant 0 first.
    for (int32_t i = 0; i < capacity; ++i)
        k->freeStack[i] = int16_t(capacity - 1 - i);
    k->freeCount = capacity;
}

}  // namespace

// ---- Making swarms ----------------------------------------------------------

void Swarm_Setup(Swarm* s, const char* name, CritterSystem* system, SwarmGround* ground) {
    // Everything starts at zero, which empties the critter, emitter and hole tables; the fields
    // that need another start value are set afterwards.
    std::memset(s, 0, sizeof(*s));
    QoStrNCpy(s->name, name ? name : "", int(sizeof(s->name)));
    s->system = system;
    s->ground = ground;
    s->speedFactor = 1.0f;
    s->nextEmitterHandle = 1;
    CritterNodePoolSetup(&s->debris, s->debrisNodes, kSwarmDebrisNodes);
}

bool SwarmGround_Setup(SwarmGround* g, float originX, float originZ, float cellSize,
                       int32_t columns, int32_t rows, float base, uint8_t defaultBlock) {
    // Written as a negated test so that a NaN cell size is refused too. A refused grid leaves the
    // ground untouched.
    if (!(cellSize > 0.0f) || columns < 1 || rows < 1 || columns > kSwarmGroundMaxSide ||
        rows > kSwarmGroundMaxSide) {
        QoError("swarm ground: bad grid %d x %d of cell size %g", columns, rows, double(cellSize));
        return false;
    }
    g->originX = originX;
    g->originZ = originZ;
    g->cellSize = cellSize;
    g->columns = columns;
    g->rows = rows;
    g->base = base;
    g->defaultBlock = defaultBlock;
    for (SwarmGroundCell& c : g->cells)
        c = SwarmGroundCell{base, defaultBlock, 0};
    return true;
}

SwarmGroundCell* SwarmGround_CellAt(SwarmGround* g, const VuVec* point) {
    if (!g || !point)
        return nullptr;
    const float fx = (point->x - g->originX) / g->cellSize;
    const float fz = (point->z - g->originZ) / g->cellSize;
    // Checked as floats before the cast, because -0.5 would truncate to 0 and land in the first
    // column. With origin 0, cell size 2 and 10 columns, the point x 5, z 3 gives 2.5 and 1.5,
    // which is cell 2 + 1 * 10 = 12.
    if (!(fx >= 0.0f && fz >= 0.0f && fx < float(g->columns) && fz < float(g->rows)))
        return nullptr;
    return &g->cells[int32_t(fx) + int32_t(fz) * g->columns];
}

Swarm* Swarm_FindByName(CritterPit* pit, const char* name) {
    if (!pit || !name || !pit->swarms)
        return nullptr;
    for (int32_t i = 0; i < pit->swarmCount; ++i)
        if (QoStrICmp(pit->swarms[i].name, name) == 0)
            return &pit->swarms[i];
    return nullptr;
}

// ---- Ground and marks -------------------------------------------------------

float Swarm_GetGroundHeight(const Swarm* s, const VuVec* point) {
    if (s && s->ground)
        return s->ground->base;
    return point ? point->y : 0.0f;
}

void Swarm_Disturb(Swarm* s, const VuVec* point, float radius, float height, float level) {
    if (!s || !s->ground || !point)
        return;
    SwarmGround* g = s->ground;
    // The stored height includes the base: with base 2, a height of 0.5 gives 2.51. Any negative
    // height gives 1.99, however large it is.
    const float offset = height >= 0.0f ? g->base + 0.01f + height : g->base - 0.01f;
    // A level of 0 keeps the default block, a negative one gives 0 and a positive one is scaled by
    // 100, so 0.5 becomes 50. The cap at 255 is tested before the cast, since converting a float
    // beyond the range of uint8_t is undefined.
    uint8_t block = g->defaultBlock;
    if (level < 0.0f)
        block = 0;
    else if (level > 0.0f)
        block = level * 100.0f >= 255.0f ? uint8_t(255) : uint8_t(level * 100.0f);
    const float r2 = radius * radius;
    for (int32_t row = 0; row < g->rows; ++row) {
        const float dz = g->originZ + (float(row) + 0.5f) * g->cellSize - point->z;
        for (int32_t col = 0; col < g->columns; ++col) {
            const float dx = g->originX + (float(col) + 0.5f) * g->cellSize - point->x;
            // A cell is in or out by its centre, so a small radius that falls between centres
            // changes nothing.
            if (dx * dx + dz * dz > r2)
                continue;
            SwarmGroundCell& c = g->cells[col + row * g->columns];
            c.heightOffset = offset;
            c.block = block;
        }
    }
}

void Swarm_SetAttractor(Swarm* s, int32_t index, const VuVec* point, float strength) {
    SwarmAttractor* a = SwarmOps_Attractor(s, index);
    if (!a || !point)
        return;
    a->point = *point;
    a->strength = strength;
    a->set = 1;
    a->locked = 1;
}

void Swarm_ReleaseAttractor(Swarm* s, int32_t index) {
    // Only the lock goes; the point, the strength and the set mark stay.
    if (SwarmAttractor* a = SwarmOps_Attractor(s, index))
        a->locked = 0;
}

bool Swarm_AddHole(Swarm* s, const VuVec* point, float strength) {
    if (!s || !point || s->holeCount >= kSwarmMaxHoles)
        return false;
    s->holes[s->holeCount++] = SwarmHole{*point, strength};
    // The hole is listed even when it lies off the grid or the swarm has no ground; the cell mark
    // is extra.
    if (SwarmGroundCell* c = SwarmGround_CellAt(s->ground, point))
        c->hole = 1;
    return true;
}

bool Swarm_AddEmitter(Swarm* s, const SwarmEmitter* e, uint32_t* handle, int32_t flag) {
    (void)flag;
    // Cleared before any return, so that a refused emitter leaves the caller with 0 and not an old
    // handle.
    if (handle)
        *handle = 0;
    if (!s || !e)
        return false;
    for (int32_t i = 0; i < kSwarmMaxEmitters; ++i) {
        if (s->emitterHandles[i])
            continue;
        s->emitters[i] = *e;
        s->emitterHandles[i] = s->nextEmitterHandle++;
        // When the counter wraps it skips 0, which marks a free emitter slot.
        if (s->nextEmitterHandle == 0)
            s->nextEmitterHandle = 1;
        if (handle)
            *handle = s->emitterHandles[i];
        return true;
    }
    return false;
}

bool Swarm_RemoveEmitter(Swarm* s, uint32_t* handle) {
    if (!s || !handle || *handle == 0)
        return false;
    for (int32_t i = 0; i < kSwarmMaxEmitters; ++i) {
        if (s->emitterHandles[i] != *handle)
            continue;
        // Zeroing the stored handle frees the slot; the emitter record itself stays until it is
        // overwritten.
        s->emitterHandles[i] = 0;
        *handle = 0;
        return true;
    }
    return false;
}

// ---- Critters ---------------------------------------------------------------

bool Swarm_AddCritter(Swarm* s, const SwarmSpawn* spawn) {
    if (!s || !spawn)
        return false;
    CritterLaunch l;
    l.mtx = spawn->matrix;
    l.velocity.Set(spawn->velocity[0], spawn->velocity[1], spawn->velocity[2], 0.0f);
    l.value = spawn->weight;
    return NodePoolLaunch(&s->debris, &l);
}

SwarmCritter* Swarm_CreateCritter(Swarm* s, const VuVec* point, int32_t a, int32_t kind,
                                  int32_t mode, int32_t b, int32_t c, uint16_t turn) {
    (void)a;
    (void)b;
    (void)c;
    if (!s || !point)
        return nullptr;
    for (SwarmCritter& k : s->critters) {
        if (k.flags & kSwarmCritterUsed)
            continue;
        k = SwarmCritter{};
        k.x = point->x;
        k.y = point->y;
        k.z = point->z;
        k.w = 1.0f;
        k.turn = turn;
        k.kind = uint8_t(kind);
        // The mask keeps a mode too large for its bits from spilling into the other flags.
        k.flags =
            uint8_t(kSwarmCritterUsed | ((mode << kSwarmCritterModeShift) & kSwarmCritterMode));
        return &k;
    }
    return nullptr;
}

uint32_t Swarm_Track(Swarm* s, SwarmCritter* c) {
    if (!s || !c || c < s->critters || c >= s->critters + kSwarmMaxCritters ||
        !(c->flags & kSwarmCritterUsed))
        return 0;
    const int32_t slot = int32_t(c - s->critters);
    int32_t i = SwarmOps_TrackedIndex(s, slot);
    // A critter already tracked gets its old handle back. Otherwise the first empty entry is
    // taken: critter slot 4 in entry 0 stores 5 and returns handle 1.
    if (i < 0) {
        for (i = 0; i < kSwarmMaxCritters && s->tracked[i]; ++i) {
        }
        if (i == kSwarmMaxCritters)
            return 0;
        s->tracked[i] = uint32_t(slot) + 1;
    }
    return uint32_t(i) + 1;
}

SwarmCritter* Swarm_GetCritter(Swarm* s, uint32_t handle) {
    if (!s || handle == 0 || handle > uint32_t(kSwarmMaxCritters) || !s->tracked[handle - 1])
        return nullptr;
    return &s->critters[s->tracked[handle - 1] - 1];
}

// Besides dropping the handle this clears the critter, used flag included. Both the critter slot
// and the handle number can then be given out again, so copies of the handle must not be kept.
void Swarm_Untrack(Swarm* s, uint32_t handle) {
    if (SwarmCritter* c = Swarm_GetCritter(s, handle)) {
        *c = SwarmCritter{};
        s->tracked[handle - 1] = 0;
    }
}

void Swarm_SwitchMode(Swarm* s, int32_t group, int32_t from, int32_t to) {
    if (!s)
        return;
    const uint8_t mode = uint8_t((to << kSwarmCritterModeShift) & kSwarmCritterMode);
    for (SwarmCritter& c : s->critters) {
        // A negative group matches every group.
        if (!(c.flags & kSwarmCritterUsed) || (group >= 0 && c.group != group) ||
            ((c.flags & kSwarmCritterMode) >> kSwarmCritterModeShift) != from)
            continue;
        // The state bits and second are cleared along with the switch, so nothing of them carries
        // over into the new mode.
        c.flags = uint8_t((c.flags & ~(kSwarmCritterMode | kSwarmCritterState)) | mode);
        c.second = 0;
    }
}

// ---- Skin -------------------------------------------------------------------

Swarm* CritterKind_CreateSkin(CritterKind* kind, const SwarmSkinRecord* record) {
    if (!kind || !record || record->mostAnts < 1 || record->mostAnts > kSwarmSkinMaxAnts ||
        kind->skinCount < 0 || kind->skinCount >= kCritterKindSkins)
        return nullptr;
    const int32_t i = kind->skinCount++;
    Swarm* s = &kind->skinSwarms[i];
    Swarm_Setup(s, "skin", nullptr, nullptr);
    SwarmSkin* k = &kind->skins[i];
    SwarmOps_SkinReset(k, record->mostAnts);
    k->matrix = record->matrix;
    s->skin = k;
    s->groundSwarm = record->ground;
    s->settings = record->settings;
    s->kindId = kind->id;
    return s;
}

int32_t Swarm_AddSkinLayout(Swarm* skin, const void* model, const QoAnimPose* pose,
                            const int32_t* pairs) {
    if (!skin || !skin->skin || skin->skin->layoutCount >= kSwarmMaxLayouts)
        return -1;
    SwarmSkin* k = skin->skin;
    SwarmSkinLayout& l = k->layouts[k->layoutCount];
    l = SwarmSkinLayout{};
    l.model = model;
    l.pose = pose;
    const int32_t joints = pose ? pose->jointCount : 0;
    if (pairs) {
        // Only a pair of two -1 ends the list; a pair with a single -1 or a joint outside the pose
        // is skipped. With 5 joints the list 0, 1, 1, 9, -1, -1 gives one segment, from 0 to 1.
        for (int32_t p = 0; pairs[2 * p] != -1 || pairs[2 * p + 1] != -1; ++p) {
            const int32_t a = pairs[2 * p];
            const int32_t b = pairs[2 * p + 1];
            if (a < 0 || b < 0 || a >= joints || b >= joints)
                continue;
            if (l.segmentCount == kSwarmMaxSegments)
                break;
            l.joints[l.segmentCount] = int16_t(a);
            l.ends[l.segmentCount] = int16_t(b);
            ++l.segmentCount;
        }
    } else {
        for (int32_t j = 0; j < joints && l.segmentCount < kSwarmMaxSegments; ++j) {
            l.joints[l.segmentCount] = int16_t(j);
            l.ends[l.segmentCount] = int16_t(j);
            ++l.segmentCount;
        }
    }
    return k->layoutCount++;
}

void Swarm_SetSkinLayout(Swarm* skin, int32_t layout) {
    if (skin && skin->skin && layout >= 0 && layout < skin->skin->layoutCount)
        skin->skin->currentLayout = layout;
}

bool Swarm_AddSkinAnt(Swarm* skin, const SwarmSkinSpawn* spawn) {
    if (!skin || !skin->skin || !spawn)
        return false;
    SwarmSkin* k = skin->skin;
    const SwarmSkinLayout* l = SwarmOps_CurrentLayout(k);
    // All checks come before the pop, so a refused spawn takes no slot off the stack.
    if (!l || k->freeCount <= 0 || spawn->segment < 0 || spawn->segment >= l->segmentCount)
        return false;
    const int32_t i = k->freeStack[--k->freeCount];
    SwarmSkinAnt& a = k->ants[i];
    a.segment = int16_t(spawn->segment);
    a.u = spawn->u;
    a.v = spawn->v;
    a.turn = spawn->turn;
    a.layout = uint8_t(k->currentLayout);
    // New ants are dealt to the lists in turn, and the list is remembered on the ant so that
    // SwarmOps_FreeAnt lowers the right count.
    a.list = uint8_t(k->nextList);
    k->nextList = (k->nextList + 1) % kSwarmSkinLists;
    ++k->listCounts[a.list];
    ++k->count;
    return true;
}

void Swarm_ClearSkin(Swarm* skin) {
    if (!skin || !skin->skin)
        return;
    SwarmSkin* k = skin->skin;
    // Slots are pushed in rising order, so the next ant added gets the highest slot freed here.
    for (int32_t i = 0; i < k->capacity; ++i)
        SwarmOps_FreeAnt(k, i);
    k->count = 0;
}

int32_t Swarm_CountOnJoints(const Swarm* skin, const int32_t* joints, int32_t count) {
    if (!skin || !skin->skin || !joints || count <= 0)
        return 0;
    const SwarmSkin* k = skin->skin;
    const SwarmSkinLayout* l = SwarmOps_CurrentLayout(k);
    if (!l)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < k->capacity; ++i)
        if (SwarmOps_OnJoints(l, k->ants[i], joints, count))
            ++n;
    return n;
}

void Swarm_ReleaseFromJoints(Swarm* skin, int32_t kindId, const int32_t* joints, int32_t count,
                             int32_t flag) {
    (void)kindId;
    (void)flag;
    if (!skin || !skin->skin || !joints || count <= 0)
        return;
    SwarmSkin* k = skin->skin;
    const SwarmSkinLayout* l = SwarmOps_CurrentLayout(k);
    if (!l)
        return;
    for (int32_t i = 0; i < k->capacity; ++i)
        if (SwarmOps_OnJoints(l, k->ants[i], joints, count))
            SwarmOps_FreeAnt(k, i);
}

void Swarm_DrawIntoGround(Swarm* skin, int32_t kindId, const VuVec* point, const VuVec* direction,
                          float a, float b) {
    (void)kindId;
    (void)point;
    (void)direction;
    (void)a;
    (void)b;
    if (!skin || !skin->skin)
        return;
    SwarmSkin* k = skin->skin;
    int32_t taken = 0;
    // At most kSwarmDrawPerCall ants go per call, so emptying a skin may take several calls. Going
    // downward pushes the lowest freed slot last, which makes it the next one handed out.
    for (int32_t i = k->capacity - 1; i >= 0 && taken < kSwarmDrawPerCall; --i) {
        if (k->ants[i].segment < 0)
            continue;
        SwarmOps_FreeAnt(k, i);
        ++taken;
    }
}

void Swarm_PoseSkin(Swarm* skin, const void* model, const QoAnimPose* pose, const VuMtx* matrix,
                    int32_t flag) {
    (void)flag;
    if (!skin || !skin->skin)
        return;
    skin->skin->posedModel = model;
    skin->skin->posedPose = pose;
    // A null matrix keeps the one from before, while the model and pose are replaced even by null.
    if (matrix)
        skin->skin->matrix = *matrix;
}

void Swarm_UpdateSkin(Swarm* skin) { (void)skin; }

void Swarm_SkinAntMatrix(const SwarmSkinAnt* ant, const SwarmSkin* skin, VuMtx* out) {
    if (!out)
        return;
    if (!skin) {
        out->MakeTranslation(QoVec{0.0f, 0.0f, 0.0f});
        return;
    }
    (void)ant;
    *out = skin->matrix;
}

// SwarmSharedC starts at 1, not 0, so the values here have to follow the initialisers at the top.
void SwarmOpsResetForTests() {
    SwarmSharedA = 0.0f;
    SwarmSharedB = 0;
    SwarmSharedC = 1;
}
