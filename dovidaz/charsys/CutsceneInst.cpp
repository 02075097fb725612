/*
 * Creates, binds, updates, draws and frees cutscene instances that play shared CutsceneData. The
 * setters fill global hook tables, through which the passes reach objects, handles and records.
 * Binding resolves names to scene entries and kind ids inside the data, and CutsceneInst_Create
 * copies the node bindings into the instance, so binding comes first. Each instance and its tables
 * are carved from one bump or pool block and linked into one of two lists. The node passes then
 * evaluate matrices at a time, put them on scene handles or draw them, and hand the nodes' items
 * to CutsceneInst_UpdateItem, which dispatches by kind.
 */
#include "dovidaz/charsys/CutsceneInst.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qoutil.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/charsys/CutsceneEval.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

// Chooses how a tracked emitter follows its item: 1 sets the position only, 2 uses
// Particles_SetEmitterMtx2, and other values use Particles_SetEmitterMtx.
int32_t Cutscene_EmitterMode = 0;
uint8_t Cutscene_OverlayByte = 0;
QoVec Cutscene_CullPoint = {};
uint8_t Cutscene_RecordUpdateByte = 0;
// While nonzero, CutsceneInst_DrawRecords keeps the records' runtimes instead of releasing them
// after the draw.
int32_t Cutscene_DrawLock = 0;

namespace {

// The hooks set from outside. A null member means the hook is not set, and the passes test for
// that before a call; the character hook is only handed out by its getter.
struct CutsceneInstHooks {
    CutsceneCreateHook create;
    CutsceneRemoveHook remove;
    CutsceneMatrixHook matrix;
    CutsceneVisibilityHook visibility;
    CutsceneNodeHook draw;
    CutsceneNodeHook second;
    CutsceneHandleIdHook handleId;
    CutsceneHandleStartHook handleStart;
    CutsceneHandleStopHook handleStop;
    CutsceneHandleMoveHook handleMove;
    CutsceneCharacterHook character;
    CutsceneRecordUpdateHook recordUpdate;
    CutsceneRecordUpdate2Hook recordUpdate2;
    CutsceneRecordStateHook recordDraw;
    CutsceneRecordStateHook recordRelease;
    CutsceneRecordStateHook record;
    CutsceneItemHook hooked;
    CutsceneItemHook sceneItem;
    CutsceneDataHook data1;
    CutsceneDataHook data2;
};
// constinit gives these globals their values before any dynamic initialisation, so a setter called
// from another file's static constructor is not overwritten later.
constinit CutsceneInstHooks g_cutsceneHooks = {};
constinit const CutsceneItemKind* g_cutsceneKinds = nullptr;
constinit int32_t g_cutsceneKindCount = 0;  // the table's rows before its null name
constinit CutscenePlayerHooks g_cutscenePlayerHooks = {};
using CutsceneInstPlayerUpdate = void (*)(CutsceneInst*, intptr_t);
constinit CutsceneInstPlayerUpdate g_cutscenePlayerUpdate = nullptr;
constinit CutscenePool g_cutscenePool = {};
constinit bool g_cutscenePoolSet = false;
// Objects for the first nodes of the next instance. CutsceneInst_InitTables uses them up, so they
// serve one creation.
constinit int32_t g_cutscenePresetCount = 0;
constinit void** g_cutscenePresets = nullptr;
constinit intptr_t g_cutsceneOwner = 0;
// Placed after each node's rest matrix when its object is made. CutsceneInst_Create puts it back
// to the identity on every way out, so a caller sets it anew for each creation.
constinit QoMtx g_cutsceneCreationMatrix = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// Heads of two doubly linked lists. An instance's list field is its index here, and
// CutsceneInst_UpdateAll walks index 1 only.
constinit CutsceneInst* g_cutsceneLists[2] = {};
constinit EdClassInterfaceList* g_cutsceneRegistry = nullptr;
constinit EdClassInterface* g_cutsceneNodeInterface = nullptr;

void CutsceneInst_resetCreationMatrix() { QoMtxSetIdentity(&g_cutsceneCreationMatrix); }

// Rounds up to the next multiple of 16: 0 stays 0, 1 and 16 give 16, and 17 gives 32.
size_t CutsceneInst_align16(size_t n) { return (n + 15) & ~size_t(15); }

// Steps the node's visibility track to the time; a changed value becomes
// its mode byte.
void CutsceneInst_visibilityStep(const CutsceneData* d, const CutsceneNodeRec* n,
                                 CutsceneNodeState* s, float time) {
    // A track offset of 0 means the node has no track, so it keeps the mode it got at creation.
    uint8_t value = 0;
    if (n->visibility && CutsceneTrack_Step(d, n->visibility, &s->cursor, time, &value))
        s->mode = value;
}

// Clamps before the cast, as a float outside the byte's range must not be converted. The fraction
// is dropped, so alpha 0.5 gives 127.5 and then 127; NaN gives 0.
uint8_t CutsceneInst_alphaByte(float alpha) {
    const float a = alpha * 255.0f;
    return uint8_t(a > 0.0f ? (a < 255.0f ? a : 255.0f) : 0.0f);
}

VuMtx CutsceneInst_vu(const QoMtx& m) {
    VuMtx v;
    // Only the QoMtx base of the result is assigned, since the source has nothing beyond it.
    static_cast<QoMtx&>(v) = m;
    return v;
}

// Row 3 holds the translation, as matrices here multiply row vectors.
VuVec CutsceneInst_position(const QoMtx& m) {
    return VuVec(QoVec{m.m[3][0], m.m[3][1], m.m[3][2]});
}

// Takes the instance out of its list without freeing it. With no prev and a head that is another
// instance nothing changes in the list, so a second call, such as CutsceneInst_Free after a list
// was cleared, does no harm.
void CutsceneInst_unlink(CutsceneInst* instance) {
    CutsceneParts_Forget(instance);
    if (instance->prev)
        instance->prev->next = instance->next;
    else if (g_cutsceneLists[instance->list] == instance)
        g_cutsceneLists[instance->list] = instance->next;
    if (instance->next)
        instance->next->prev = instance->prev;
    instance->next = instance->prev = nullptr;
}

void CutsceneInst_register(CutsceneInst* instance, const char* registration) {
    char name[SceneNode::kNameSize];
    // Counts up until the registry has no object of that name: with "introCUT1" taken, the next is
    // "introCUT2". Without a registry the first name is used at once.
    for (int32_t n = 1; n > 0; ++n) {
        std::snprintf(name, sizeof name, "%sCUT%d", registration, n);
        if (!g_cutsceneRegistry || !g_cutsceneRegistry->FindObjectByName(name))
            break;
    }
    if (!g_cutsceneNodeInterface)
        return;
    auto* node = static_cast<SceneNode*>(
        g_cutsceneNodeInterface->CreateObject(nullptr, 9, 0, nullptr, nullptr));
    if (!node)
        return;
    node->SetName(name);
    // The node's own name carries the unique number, while objectName repeats the instance's plain
    // name, which several instances may share.
    std::snprintf(node->objectName, sizeof node->objectName, "%s", instance->name);
    // The target holds the instance's address as an integer; it does not own the instance.
    node->target = SceneNodeTarget{nullptr, nullptr, reinterpret_cast<intptr_t>(instance)};
    instance->sceneNode = node;
}

}  // namespace

// Multiplies the world matrix on the right, so it acts after the node's own matrix. Instances
// without the flag play in the data's own space.
void CutsceneInst_Carry(const CutsceneInst* instance, QoMtx* m) {
    if (instance->flagsA & kCutsceneWorldCarried)
        QoMtxMul(m, m, &instance->world);
}

bool CutsceneTrack_Step(const CutsceneData* d, uint32_t offset, int32_t* cursor, float time,
                        uint8_t* value) {
    // A track is a CutsceneTrackRec, then count float times, then count value bytes. With 3 keys
    // the times take 12 bytes and the values start right behind them.
    const uint8_t* at = d->bytes + offset;
    CutsceneTrackRec t;
    std::memcpy(&t, at, sizeof t);
    // The sequence points straight into the data rather than copying it, so the times must lie at
    // an address fit for floats.
    const QoSceneFrameSeq seq = {t.count, 0, reinterpret_cast<const float*>(at + sizeof t),
                                 at + sizeof t + 4u * t.count};
    return QoTrackFind(&seq, cursor, value, time) != 0;
}

// ---- Hooks and set-up -------------------------------------------------------------------

void CutsceneInst_SetCreateHook(CutsceneCreateHook hook) { g_cutsceneHooks.create = hook; }
void CutsceneInst_SetRemoveHook(CutsceneRemoveHook hook) { g_cutsceneHooks.remove = hook; }
void CutsceneInst_SetMatrixHook(CutsceneMatrixHook hook) { g_cutsceneHooks.matrix = hook; }
void CutsceneInst_SetVisibilityHook(CutsceneVisibilityHook hook) {
    g_cutsceneHooks.visibility = hook;
}
void CutsceneInst_SetNodeHook(CutsceneNodeHook draw, CutsceneNodeHook second) {
    g_cutsceneHooks.draw = draw;
    g_cutsceneHooks.second = second;
}
void CutsceneInst_SetHandleHooks(CutsceneHandleIdHook id, CutsceneHandleStartHook start,
                                 CutsceneHandleStopHook stop, CutsceneHandleMoveHook move) {
    g_cutsceneHooks.handleId = id;
    g_cutsceneHooks.handleStart = start;
    g_cutsceneHooks.handleStop = stop;
    g_cutsceneHooks.handleMove = move;
}
void CutsceneInst_SetCharacterHook(CutsceneCharacterHook hook) { g_cutsceneHooks.character = hook; }
void CutsceneInst_SetRecordHooks(CutsceneRecordUpdateHook update, CutsceneRecordUpdate2Hook update2,
                                 CutsceneRecordStateHook draw, CutsceneRecordStateHook release,
                                 CutsceneRecordStateHook record) {
    g_cutsceneHooks.recordUpdate = update;
    g_cutsceneHooks.recordUpdate2 = update2;
    g_cutsceneHooks.recordDraw = draw;
    g_cutsceneHooks.recordRelease = release;
    g_cutsceneHooks.record = record;
}
void CutsceneInst_SetItemHooks(CutsceneItemHook hooked, CutsceneItemHook scene) {
    g_cutsceneHooks.hooked = hooked;
    g_cutsceneHooks.sceneItem = scene;
}
void CutsceneData_SetHooks(CutsceneDataHook first, CutsceneDataHook second) {
    g_cutsceneHooks.data1 = first;
    g_cutsceneHooks.data2 = second;
}
void* CutsceneData_CallHook(CutsceneData* data) {
    return g_cutsceneHooks.data1 ? g_cutsceneHooks.data1(data) : nullptr;
}
void* CutsceneData_CallHook2(CutsceneData* data) {
    return g_cutsceneHooks.data2 ? g_cutsceneHooks.data2(data) : nullptr;
}
void CutsceneInst_SetInstanceHooks(CutsceneCallback hook, CutsceneCallback callback) {
    g_cutscenePlayerHooks.instance = hook;
    g_cutscenePlayerHooks.callback = callback;
}
void CutsceneInst_SetTableHook(CutsceneTableHook hook) { g_cutscenePlayerHooks.table = hook; }
void CutsceneInst_SetValueHooks(CutsceneValueHook value, CutsceneNameIdHook nameId,
                                CutsceneValue2Hook value2) {
    g_cutscenePlayerHooks.value = value;
    g_cutscenePlayerHooks.nameId = nameId;
    g_cutscenePlayerHooks.value2 = value2;
}
const CutscenePlayerHooks* CutsceneInst_GetPlayerHooks() { return &g_cutscenePlayerHooks; }
void CutsceneInst_SetPlayerUpdate(void (*update)(CutsceneInst*, intptr_t)) {
    g_cutscenePlayerUpdate = update;
}
// Runs the player's update over list 1. An update may remove its own instance, but not the one
// after it, whose pointer is already held.
void CutsceneInst_UpdateAll(intptr_t argument) {
    if (!g_cutscenePlayerUpdate)
        return;
    for (CutsceneInst* i = g_cutsceneLists[1]; i;) {
        CutsceneInst* next = i->next;  // the update may free the instance
        g_cutscenePlayerUpdate(i, argument);
        i = next;
    }
}
// The table is kept by pointer, so it must outlive its use, and its last row must have a null
// name. The count found here is the bound for kind ids in the item passes.
void CutsceneKind_SetTable(const CutsceneItemKind* table) {
    g_cutsceneKinds = table;
    g_cutsceneKindCount = 0;
    while (table && table[g_cutsceneKindCount].name)
        ++g_cutsceneKindCount;
}
int32_t CutsceneKind_FindByName(const char* name) {
    if (!g_cutsceneKinds || !name)
        return -1;
    // The first row whose name matches wins. The row number becomes the kind's id in
    // CutsceneInst_Bind, so the order of the rows matters while bound data is in use.
    for (int32_t i = 0; g_cutsceneKinds[i].name; ++i)
        if (QoStrICmp(g_cutsceneKinds[i].name, name) == 0)
            return i;
    return -1;
}
void CutsceneInst_SetPool(const CutscenePool* pool) {
    // A pool without an alloc function counts as no pool, so later code needs to test one flag
    // only. The struct is copied and need not outlive the call.
    g_cutscenePoolSet = pool && pool->alloc;
    g_cutscenePool = g_cutscenePoolSet ? *pool : CutscenePool{};
}
void CutsceneInst_SetPresetObjects(int32_t count, void** objects) {
    // Count and pointer are set or cleared together, so a node index below the count is enough to
    // know that the array exists.
    g_cutscenePresetCount = objects && count > 0 ? count : 0;
    g_cutscenePresets = g_cutscenePresetCount ? objects : nullptr;
}
// The first claim holds until CutsceneInstResetForTests; later ones get 0, even from the same
// owner.
int32_t CutsceneInst_ClaimOwner(intptr_t owner) {
    if (g_cutsceneOwner)
        return 0;
    g_cutsceneOwner = owner;
    return 1;
}
void CutsceneInst_SetCreationMatrix(const QoMtx* matrix) {
    if (matrix)
        g_cutsceneCreationMatrix = *matrix;
    else
        CutsceneInst_resetCreationMatrix();
}
const QoMtx* CutsceneInst_GetCreationMatrix() { return &g_cutsceneCreationMatrix; }
void CutsceneInst_SetSceneNodeRegistry(EdClassInterfaceList* registry,
                                       EdClassInterface* nodeInterface) {
    g_cutsceneRegistry = registry;
    g_cutsceneNodeInterface = nodeInterface;
}
// The two are installed as a pair because the remover only deletes objects that carry the mark set
// by this creator.
void CutsceneInst_InstallHooks() {
    g_cutsceneHooks.create = CutsceneInst_CreateNodeObject;
    g_cutsceneHooks.remove = CutsceneInst_RemoveNodeObject;
}

// ---- Creation -------------------------------------------------------------------------

size_t CutsceneInst_TablesSize(const CutsceneData* d) {
    // Must list the same tables, sizes and alignment as CutsceneInst_InitTables takes from the
    // bump. A table added there but not here makes a pool block too small, and creation then
    // fails. Five words, for example, are 20 bytes and count as 32.
    size_t n = CutsceneInst_align16(sizeof(CutsceneWordTable));
    n += CutsceneInst_align16(sizeof(int32_t) * d->wordCount);
    n += CutsceneInst_align16(sizeof(CutsceneNodeState) * d->nodeCount);
    n += CutsceneInst_align16(sizeof(CutsceneRecordState) * d->recordCount);
    n += CutsceneInst_align16(sizeof(CutsceneItemState) * d->itemCount);
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneKindRec* k = CutsceneData_ItemKind(d, CutsceneData_Item(d, i));
        // Scene is tested before hooked, as in CutsceneInst_InitTables, so a kind with both flags
        // counts six words in both places.
        if (k && (k->flags & kCutsceneKindScene))
            n += CutsceneInst_align16(6 * sizeof(uint32_t));
        else if (k && (k->flags & kCutsceneKindHooked))
            n += CutsceneInst_align16(4 * sizeof(uint32_t));
    }
    n += CutsceneInst_align16(sizeof(CutsceneNameTracks));
    n += CutsceneInst_align16(sizeof(int32_t) * d->nameCount);
    return n;
}

// Fills the instance's tables and gives each node, record and item its start state. On false the
// instance is only partly filled, and CutsceneInst_Create gives the memory back.
bool CutsceneInst_InitTables(CutsceneBump* bump, CutsceneInst* inst, CutsceneData* d,
                             QoScene* scene, QoSceneInstanceInfo* context, const char* name,
                             void* physics, void* hookArgument) {
    inst->data = d;
    inst->source = d;
    if (name)
        std::snprintf(inst->name, sizeof inst->name, "%s", name);
    // Every table first: nothing is made until they all fit.
    inst->words =
        static_cast<CutsceneWordTable*>(CutsceneBump_Take(bump, sizeof(CutsceneWordTable), 16));
    int32_t* words =
        static_cast<int32_t*>(CutsceneBump_Take(bump, sizeof(int32_t) * d->wordCount, 16));
    inst->nodes = static_cast<CutsceneNodeState*>(
        CutsceneBump_Take(bump, sizeof(CutsceneNodeState) * d->nodeCount, 16));
    inst->records = static_cast<CutsceneRecordState*>(
        CutsceneBump_Take(bump, sizeof(CutsceneRecordState) * d->recordCount, 16));
    inst->items = static_cast<CutsceneItemState*>(
        CutsceneBump_Take(bump, sizeof(CutsceneItemState) * d->itemCount, 16));
    // From here ok carries any failure forward: the item loop stops and the remaining tables are
    // not taken.
    bool ok = inst->words && words && inst->nodes && inst->records && inst->items;
    for (uint32_t i = 0; ok && i < d->itemCount; ++i) {
        const CutsceneItemRec* item = CutsceneData_Item(d, i);
        const CutsceneKindRec* k = CutsceneData_ItemKind(d, item);
        CutsceneItemState& s = inst->items[i];
        const uint32_t flags = k ? k->flags : 0;
        if (flags & kCutsceneKindScene) {
            s.record = static_cast<uint32_t*>(CutsceneBump_Take(bump, 6 * sizeof(uint32_t), 16));
            if (s.record && item->reference)
                s.record[5] = i + 1;  // the item, as its 1-based index
            ok = s.record != nullptr;
        } else if (flags & kCutsceneKindHooked) {
            s.record = static_cast<uint32_t*>(CutsceneBump_Take(bump, 4 * sizeof(uint32_t), 16));
            ok = s.record != nullptr;
        }
        // -1 means that nothing is running. The update passes start an emitter or handle when they
        // find this value, so 0 would pass for a live one.
        if (((flags & kCutsceneKindParticle) && (item->flags & kCutsceneItemTracked)) ||
            (flags & kCutsceneKindHandle))
            s.handle = -1;
    }
    inst->nameTracks = ok ? static_cast<CutsceneNameTracks*>(
                                CutsceneBump_Take(bump, sizeof(CutsceneNameTracks), 16))
                          : nullptr;
    int32_t* cursors =
        ok ? static_cast<int32_t*>(CutsceneBump_Take(bump, sizeof(int32_t) * d->nameCount, 16))
           : nullptr;
    if (!ok || !inst->nameTracks || !cursors)
        return false;
    inst->words->words = words;
    inst->nameTracks->instances = context;
    inst->nameTracks->cursors = cursors;
    for (uint32_t i = 0; i < d->recordCount; ++i) {
        const CutsceneRecordRec* r = CutsceneData_Record(d, i);
        CutsceneRecordState& s = inst->records[i];
        s.bytes[0] = s.bytes[1] = 255;
        // A hooked record leaves its start value to the hook; without the hook it takes the plain
        // value from the data like the others.
        if ((r->flags & kCutsceneRecordHooked) && g_cutsceneHooks.record)
            g_cutsceneHooks.record(&s, r);
        else
            s.value = r->value;
    }
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        CutsceneNodeState& s = inst->nodes[i];
        // Preset objects stay the caller's: byHook is not set for them, so
        // CutsceneInst_ReleaseNodeObjects leaves them alone. With 2 presets and 5 nodes, nodes 0
        // and 1 use presets and nodes 2 to 4 go to the create hook.
        if (int32_t(i) < g_cutscenePresetCount) {
            s.object = g_cutscenePresets[i];
        } else if (g_cutsceneHooks.create) {
            QoMtx m;
            QoMtxMul(&m, &n->rest, &g_cutsceneCreationMatrix);
            // The fourth column is forced to 0, 0, 0, 1, so the hook gets a plain affine matrix
            // whatever the two factors held there.
            m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
            m.m[3][3] = 1.0f;
            s.object =
                g_cutsceneHooks.create(CutsceneData_String(d, n->name), &m, physics, hookArgument);
            s.byHook = 1;
        }
        const CutsceneNodeBinding& b = d->bindings[i];
        s.handle = QoHSpecial{b.scene, b.entry, b.instance};
        // The binding's pointers belong to the scene that the data was bound to. For an instance
        // in another scene only the index carries over: it is looked up in that scene's instances,
        // or in its specials if it has none, and an index out of range leaves the handle empty.
        if (scene && scene != b.scene && b.index >= 0) {
            s.handle = QoHSpecial{};
            const QoSceneInstanceInfo* info = scene->instanceInfo;
            if (info && info->instances) {
                if (b.index < info->instanceCount)
                    s.handle = QoHSpecial{scene, nullptr, &info->instances[b.index]};
            } else if (scene->specials && b.index < scene->specialCount) {
                s.handle =
                    QoHSpecial{scene, &scene->specials[b.index], scene->specials[b.index].instance};
            }
        }
        // The masked flag itself serves as the mode. CutsceneInst_DrawNodes only needs to tell 0,
        // hidden, from the rest.
        s.mode = (n->flags & kCutsceneNodeMode2) ? 2 : (n->flags & kCutsceneNodeVisible);
        s.alpha = 255;
    }
    // Used up here, so the next instance does not take the same objects.
    CutsceneInst_SetPresetObjects(0, nullptr);
    CutsceneInst_UpdateCentre(inst, nullptr);
    inst->rate = 1.0f;
    return true;
}

// Takes memory from the caller's bump or, without one, from the pool; with neither the creation
// fails. Either everything is made and linked, or the memory is given back and null is returned.
CutsceneInst* CutsceneInst_Create(CutsceneData* data, QoScene* scene, QoSceneInstanceInfo* context,
                                  const char* name, CutsceneBump* bump, int32_t firstList,
                                  void* physics, void* hookArgument, const char* registration) {
    if (!data) {
        CutsceneInst_resetCreationMatrix();
        return nullptr;
    }
    CutsceneBump local = {};
    CutsceneBump* tables = bump;
    // Kept to rewind the caller's bump on failure, and to measure on success how much the instance
    // used.
    const CutsceneBump saved = bump ? *bump : CutsceneBump{};
    size_t poolBytes = 0;
    void* block = nullptr;
    if (!bump && g_cutscenePoolSet) {
        // The extra 16 bytes cover a block that does not start on a 16-byte boundary, where the
        // first take skips up to 15 bytes.
        poolBytes = CutsceneInst_align16(sizeof(CutsceneInst)) + CutsceneInst_TablesSize(data) + 16;
        block = g_cutscenePool.alloc(poolBytes, g_cutscenePool.user);
        local = CutsceneBump{reinterpret_cast<uintptr_t>(block),
                             reinterpret_cast<uintptr_t>(block) + poolBytes};
        tables = block ? &local : nullptr;
    }
    CutsceneInst* inst =
        tables ? static_cast<CutsceneInst*>(CutsceneBump_Take(tables, sizeof(CutsceneInst), 16))
               : nullptr;
    if (inst) {
        inst->alpha = 1.0f;
        // -1 stands for no earlier time, so the first draw computes no previous matrix.
        inst->previousTime = -1.0f;
        inst->camera = data->initialCamera;
        // The box is six floats, the minimum corner and then the maximum. Data without a box
        // leaves both corners alone.
        if (const float* box = CutsceneData_Box(data)) {
            inst->boxMin = QoVec{box[0], box[1], box[2]};
            inst->boxMax = QoVec{box[3], box[4], box[5]};
        }
        inst->evalFrame = inst->endFrame = -1.0f;
        inst->scene = scene;
        inst->context = context;
        QoMtxSetIdentity(&inst->world);
        // CutsceneInst_Free needs both the flag and the size to return the block to the pool.
        if (block) {
            inst->flagsB |= kCutsceneFromPool;
            inst->poolBytes = uint32_t(poolBytes);
        }
        const uint8_t flags = CutsceneData_Header(data)->dataFlags;
        // In data below version 2 these flags are ignored and no buffers are taken over.
        if (data->version >= 2) {
            if (flags & kCutsceneDataBuffers) {
                inst->buffers[0] = data->buffers[0];
                inst->buffers[1] = data->buffers[1];
                inst->pending = inst->buffers[1];
                inst->flagsA &= ~kCutsceneBufferSelect;
            }
            if (flags & (kCutsceneDataBuffers | kCutsceneDataFlag3))
                inst->flagsA |= kCutsceneBuffered;
        }
        // Index of the last part: 4 parts give 3, while 0 or 1 part gives 0.
        inst->partLast = data->partCount >= 2 ? uint8_t(data->partCount - 1) : 0;
        if (!CutsceneInst_InitTables(tables, inst, data, scene, context, name, physics,
                                     hookArgument))
            inst = nullptr;
    }
    // One exit for both failures, no memory for the instance and tables that did not fit. Presets
    // and creation matrix are cleared too, so they cannot slip into the next creation.
    if (!inst) {
        if (bump)
            *bump = saved;
        if (block)
            g_cutscenePool.free(block, poolBytes, g_cutscenePool.user);
        CutsceneInst_SetPresetObjects(0, nullptr);
        CutsceneInst_resetCreationMatrix();
        QoWarning("cutscene instance \"%s\": no memory\n", name ? name : "");
        return nullptr;
    }
    inst->list = firstList ? 0 : 1;
    // New instances go in at the head, so a CutsceneInst_UpdateAll walk already under way does not
    // reach an instance created by one of its updates.
    inst->next = g_cutsceneLists[inst->list];
    if (inst->next)
        inst->next->prev = inst;
    g_cutsceneLists[inst->list] = inst;
    // The difference includes the alignment gaps, so it is the full stretch of the bump that
    // belongs to this instance.
    if (bump)
        inst->bumpBytes = uint32_t(bump->cursor - saved.cursor);
    CutsceneInst_resetCreationMatrix();
    // Comes last, when creation can no longer fail, so no scene node is made for an instance that
    // is given back.
    if (registration)
        CutsceneInst_register(inst, registration);
    return inst;
}

void CutsceneInst_Free(CutsceneInst* instance) {
    if (!instance)
        return;
    // Unlinking comes first, so the lists no longer lead to the instance while it is taken apart.
    // The node objects follow while the node table, which lies in the same block, still exists.
    CutsceneInst_unlink(instance);
    CutsceneInst_ReleaseNodeObjects(instance);
    // The instance is the first take from its block, so with a 16-byte aligned block its address
    // is the block's too. An instance in a caller's bump is not freed here; that memory stays with
    // the caller.
    if ((instance->flagsB & kCutsceneFromPool) && g_cutscenePool.free)
        g_cutscenePool.free(instance, instance->poolBytes, g_cutscenePool.user);
}

// ---- Binding ----------------------------------------------------------------------------

namespace {

// Finds each node's scene entry by name and stores it in the shared data, then returns how many
// were found by this call. With onlyNew, nodes bound earlier are skipped and the item starts are
// left as they are.
int32_t CutsceneInst_bindNodes(CutsceneData* d, QoScene* scene, bool onlyNew) {
    int32_t count = 0;
    if (!d || !scene)
        return 0;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        CutsceneNodeRec* n = CutsceneData_Node(d, i);
        if (onlyNew && (n->flags & kCutsceneNodeBound))
            continue;
        QoHSpecial h;
        // The entry must lie inside this scene's specials array, as the index is taken by pointer
        // difference. A node that fails keeps whatever binding it had.
        if (!QoSpecialFind(scene, &h, CutsceneData_String(d, n->name)) || !h.entry ||
            !scene->specials || h.entry < scene->specials ||
            h.entry >= scene->specials + scene->specialCount)
            continue;
        const int32_t index = int32_t(h.entry - scene->specials);
        n->flags |= kCutsceneNodeBound;
        // Stored one-based: the entry at index 0 becomes 1.
        n->special = uint32_t(index + 1);
        d->bindings[i] =
            CutsceneNodeBinding{scene, h.entry, h.instance ? h.instance : h.entry->instance, index};
        ++count;
        if (!onlyNew)
            n->firstItem =
                n->itemCount && n->itemIndex != kCutsceneNoItem ? n->itemIndex : kCutsceneNoItem;
    }
    return count;
}

}  // namespace

int32_t CutsceneInst_BindNodes(CutsceneData* d, QoScene* scene) {
    return CutsceneInst_bindNodes(d, scene, false);
}

int32_t CutsceneInst_BindNewNodes(CutsceneData* d, QoScene* scene) {
    return CutsceneInst_bindNodes(d, scene, true);
}

void CutsceneInst_BindNameTracks(CutsceneData* d, const QoSceneInstanceInfo* instances) {
    if (!d)
        return;
    for (uint32_t i = 0; i < d->nameCount; ++i) {
        CutsceneNameRec* e = CutsceneData_Name(d, i);
        // -1 means not found. It is written before anything can skip the entry, so binding again
        // also clears a match from an earlier scene.
        e->index = -1;
        const char* name = CutsceneData_String(d, e->name);
        if (!instances || !instances->instances || !name)
            continue;
        // The index is stored in 16 bits, so the search goes no further than INT16_MAX. The first
        // instance with the name wins, whatever its letter case.
        for (int32_t k = 0; k < instances->instanceCount && k <= INT16_MAX; ++k) {
            const char* own = instances->instances[k].name;
            if (own && QoStrICmp(own, name) == 0) {
                e->index = int16_t(k);
                break;
            }
        }
    }
}

void CutsceneInst_Bind(CutsceneData* d, QoScene* scene, QoScene* secondScene) {
    if (!d)
        return;
    if (d->version >= 2) {
        d->scene = scene;
        d->secondScene = secondScene;
    }
    CutsceneInst_BindNodes(d, scene);
    // The hook gets the whole record table as its first row and a count, so it is called only when
    // there is a first row.
    if (d->recordCount && g_cutscenePlayerHooks.table)
        g_cutscenePlayerHooks.table(d, CutsceneData_Record(d, 0), d->recordCount);
    for (uint32_t i = 0; i < d->kindCount; ++i) {
        CutsceneKindRec* k = CutsceneData_Kind(d, i);
        const char* name = CutsceneData_String(d, k->name);
        // The first flag that matches decides who resolves the name. A kind whose hook is missing
        // may reach the last branch, which leaves its stored id unchanged.
        int32_t id = -1;
        if (k->flags & kCutsceneKindParticle)
            id = Particles_FindType(name);
        else if (k->flags & kCutsceneKindRegistered)
            id = CutsceneKind_FindByName(name);
        else if ((k->flags & kCutsceneKindHandle) && g_cutsceneHooks.handleId)
            id = g_cutsceneHooks.handleId(name);
        else if ((k->flags & (kCutsceneKindHooked | kCutsceneKindScene)) &&
                 g_cutscenePlayerHooks.nameId)
            id = g_cutscenePlayerHooks.nameId(name);
        else
            continue;
        // Ids are 16 bits wide with kCutsceneNoId reserved, so a negative result or one too large
        // counts as not found.
        k->id = id >= 0 && id < kCutsceneNoId ? uint16_t(id) : kCutsceneNoId;
    }
    if (secondScene && secondScene->instanceInfo)
        CutsceneInst_BindNameTracks(d, secondScene->instanceInfo);
}

// ---- Node objects ----------------------------------------------------------------------

void* CutsceneInst_CreateNodeObject(const char* name, const QoMtx* matrix, void* physics, void*) {
    // The pointer arrives untyped through CutsceneInst_Create and the hook, so the caller must
    // have passed a PholmWorld. With null no object is made.
    auto* world = static_cast<PholmWorld*>(physics);
    if (!world || !matrix)
        return nullptr;
    auto* body = new RigidBody(nullptr, nullptr);
    if (!body)
        return nullptr;
    auto* object = new RigidObject();
    if (!object) {
        delete body;
        return nullptr;
    }
    object->Attach(body, nullptr, nullptr);
    object->SetName(name);
    FrameworkSendObjectCreated(object, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    object->SetSceneIndex(-2);
    // This mark is what lets CutsceneInst_RemoveNodeObject delete the object later.
    object->attributes |= kPlaceableAttrMarked;
    body->SetMatrix(*matrix);
    body->OnPlaced();
    // The body starts at rest. One without dynamics has no velocities to clear.
    if (PholmDynamics* dynamics = body->dynamics) {
        dynamics->linearVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
        dynamics->angularVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Added last, so the body enters the world already placed and without velocity.
    world->AddEntity(body);
    return object;
}

void CutsceneInst_RemoveNodeObject(void* object) {
    auto* placed = static_cast<RigidObject*>(object);
    // Objects without the mark were not made by CutsceneInst_CreateNodeObject and are left alone.
    if (!placed || !(placed->attributes & kPlaceableAttrMarked))
        return;
    // Sent before the delete, while listeners can still look at the object.
    FrameworkSendObjectDeleted(placed, nullptr, nullptr, 0, 0, nullptr);
    delete placed;
}

// Makes the node objects ahead of an instance. The caller owns them and can pass them to
// CutsceneInst_SetPresetObjects, then remove them with CutsceneInst_RemoveNodeObjects.
int32_t CutsceneInst_CreateNodeObjects(const CutsceneData* d, int32_t count, void** out,
                                       const QoMtx* matrix, void* physics, void* hookArgument) {
    if (!g_cutsceneHooks.create || !d || !out)
        return 0;
    // Never more than the data has nodes: a count of 8 with 5 nodes makes 5. A negative count
    // makes none and returns 0.
    const int32_t n = count < int32_t(d->nodeCount) ? count : int32_t(d->nodeCount);
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (int32_t i = 0; i < n; ++i) {
        const CutsceneNodeRec* node = CutsceneData_Node(d, uint32_t(i));
        QoMtx m;
        QoMtxMul(&m, &node->rest, matrix ? matrix : &identity);
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
        out[i] =
            g_cutsceneHooks.create(CutsceneData_String(d, node->name), &m, physics, hookArgument);
    }
    return n > 0 ? n : 0;
}

void CutsceneInst_RemoveNodeObjects(int32_t count, void** objects) {
    if (!g_cutsceneHooks.remove || !objects)
        return;
    // The create hook may have returned null for some nodes, so empty entries are passed over. The
    // array itself is not cleared.
    for (int32_t i = 0; i < count; ++i)
        if (objects[i])
            g_cutsceneHooks.remove(objects[i]);
}

void CutsceneInst_ReleaseNodeObjects(CutsceneInst* instance) {
    if (!instance || !instance->nodes)
        return;
    for (uint32_t i = 0; i < instance->data->nodeCount; ++i) {
        CutsceneNodeState& s = instance->nodes[i];
        // Preset objects have byHook unset and are skipped. Clearing the pointer makes a second
        // call do nothing.
        if (s.byHook && s.object) {
            if (g_cutsceneHooks.remove)
                g_cutsceneHooks.remove(s.object);
            s.object = nullptr;
        }
    }
}

// ---- Node passes ------------------------------------------------------------------------

void CutsceneInst_UpdateNodes(CutsceneInst* instance, float time, int32_t skipItems) {
    if (!instance)
        return;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        CutsceneNodeState* s = &instance->nodes[i];
        // Leaves out unbound nodes and the moved ones without an object. The latter are evaluated
        // in CutsceneInst_DrawNodes instead, whose animated test is the exact counterpart of this
        // one.
        if (!(n->flags & kCutsceneNodeBound) || ((n->flags & kCutsceneNodeMoved) && !s->object))
            continue;
        CutsceneInst_visibilityStep(d, n, s, time);
        QoMtx m;
        float alpha = 1.0f;
        CutsceneNode_Evaluate(d, n, time, &m, &alpha);
        s->alpha = CutsceneInst_alphaByte(alpha);
        CutsceneInst_Carry(instance, &m);
        // The hook also gets the inverse of the frame time, so a delta of 0.05 gives 20. QoSafeDiv
        // covers a delta of zero.
        if (s->object && g_cutsceneHooks.matrix)
            g_cutsceneHooks.matrix(s->object, &m, QoSafeDiv(1.0f, QoTimeGetFrameDelta()));
        // Visibility is asked of the scene handle, not taken from the mode byte stepped above.
        if (s->object && g_cutsceneHooks.visibility)
            g_cutsceneHooks.visibility(s->object, QoSpecialIsVisible(&s->handle));
        QoSpecialSetMtx(&s->handle, &m);
        // Items run after the matrix is final, as they are placed relative to it, including the
        // instance's world matrix.
        if (QoSpecialIsVisible(&s->handle) && n->itemCount && n->firstItem != kCutsceneNoItem)
            for (uint32_t k = 0; k < n->itemCount; ++k)
                CutsceneInst_UpdateItem(instance, instance->items, n->firstItem + k, time, &m, s,
                                        skipItems);
    }
}

void CutsceneInst_DrawNodes(CutsceneInst* instance, float time, int32_t skipItems) {
    if (!instance)
        return;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        CutsceneNodeState* s = &instance->nodes[i];
        // Covers nodes that were never found in the scene, whose handles are empty.
        if (!QoSpecialExists(&s->handle))
            continue;
        // These nodes were passed over by CutsceneInst_UpdateNodes, so their track, matrix and
        // alpha are worked out here.
        const bool animated =
            (n->flags & kCutsceneNodeMoved) && (n->flags & kCutsceneNodeBound) && !s->object;
        if (animated)
            CutsceneInst_visibilityStep(d, n, s, time);
        // Tested after the step above, so a track that hides or shows the node takes effect in the
        // same draw.
        if (s->mode == 0)
            continue;
        QoMtx m;
        if (animated) {
            float alpha = 1.0f;
            CutsceneNode_Evaluate(d, n, time, &m, &alpha);
            s->alpha = CutsceneInst_alphaByte(alpha);
            CutsceneInst_Carry(instance, &m);
        } else {
            // The matrix comes from the scene handle, where CutsceneInst_UpdateNodes puts it for
            // the nodes it handles. Only the instance's alpha can fade such a node.
            s->alpha = 255;
            m = *QoSpecialGetMtx(&s->handle);
        }
        // With the previous matrix equal to the current one the node counts as not moving, which
        // holds unless the next test replaces it.
        QoMtx previous = m;
        if (animated && QoRndrGetPostEffectFlag() && instance->previousTime != -1.0f) {
            CutsceneNode_Evaluate(d, n, instance->previousTime, &previous, nullptr);
            CutsceneInst_Carry(instance, &previous);
        }
        const float fade = float(s->alpha) / 255.0f * instance->alpha;
        // The exact comparison works because 255 / 255 x 1 is exactly 1. A node alpha of 128 with
        // an instance alpha of 0.5 gives about 0.25 and takes the faded path.
        if (fade == 1.0f)
            Cutscene_DrawSpecial(&s->handle, &m, &previous);
        else
            QoRndrDrawInstanceFaded(&s->handle, &m, fade, &previous);
        if (g_cutsceneHooks.draw && (n->flags & (kCutsceneNodeHook3 | kCutsceneNodeMode2)))
            g_cutsceneHooks.draw(s->object, s, int32_t(i), instance);
        if (!(n->flags & kCutsceneNodeMoved)) {
            if (g_cutsceneHooks.second)
                g_cutsceneHooks.second(s->object, s, int32_t(i), instance);
            if (n->itemCount && n->firstItem != kCutsceneNoItem)
                for (uint32_t k = 0; k < n->itemCount; ++k)
                    CutsceneInst_UpdateItem(instance, instance->items, n->firstItem + k, time, &m,
                                            s, skipItems);
        }
    }
}

// A replaceable pointer, so the draw call can be exchanged. Its own order is current then previous
// matrix, while QoSpecialDrawPrev takes the previous one first.
int32_t (*Cutscene_DrawSpecial)(const QoHSpecial* handle, const QoMtx* matrix,
                                const QoMtx* previous) =
    [](const QoHSpecial* handle, const QoMtx* matrix, const QoMtx* previous) {
        return QoSpecialDrawPrev(handle, previous, matrix);
    };

// ---- Items ---------------------------------------------------------------------------------

void CutsceneInst_UpdateItem(CutsceneInst* instance, CutsceneItemState* states, uint32_t item,
                             float time, const QoMtx* nodeMatrix, const CutsceneNodeState* node,
                             int32_t skip) {
    const CutsceneData* d = instance->data;
    // The index comes from the data as first item plus offset, so one beyond the table is ignored
    // here.
    if (item >= d->itemCount)
        return;
    const CutsceneItemRec* rec = CutsceneData_Item(d, item);
    const CutsceneKindRec* kind = CutsceneData_ItemKind(d, rec);
    if (!kind)
        return;
    CutsceneItemState* state = &states[item];
    if (kind->flags & kCutsceneKindParticle) {
        // A nonzero skip suppresses particle, handle and scene items. Registered and hooked ones
        // still run and get the value to judge for themselves.
        if (!skip)
            CutsceneInst_UpdateParticleItem(instance, item, time, nodeMatrix);
    } else if (kind->flags & kCutsceneKindRegistered) {
        if (kind->id != kCutsceneNoId && g_cutsceneKinds) {
            // The id was resolved at bind time and the table may have been changed since, so it is
            // checked again.
            if (kind->id < g_cutsceneKindCount && g_cutsceneKinds[kind->id].callback)
                g_cutsceneKinds[kind->id].callback(instance, states, state, rec, time, nodeMatrix,
                                                   skip);
        }
    } else if (kind->flags & kCutsceneKindHandle) {
        if (!skip)
            CutsceneInst_UpdateHandleItem(instance, item, time, nodeMatrix, node);
    } else if (kind->flags & kCutsceneKindHooked) {
        // At a rate of 0 hooked items are not called at all.
        if (g_cutsceneHooks.hooked && instance->rate != 0.0f)
            g_cutsceneHooks.hooked(instance, state, rec, time, nodeMatrix, skip);
    } else if (kind->flags & kCutsceneKindScene) {
        if (!skip && g_cutsceneHooks.sceneItem)
            g_cutsceneHooks.sceneItem(instance, state, rec, time, nodeMatrix, skip);
    }
}

void CutsceneInst_UpdateParticleItem(CutsceneInst* instance, uint32_t item, float time,
                                     const QoMtx* nodeMatrix) {
    const CutsceneData* d = instance->data;
    const CutsceneItemRec* rec = CutsceneData_Item(d, item);
    const CutsceneKindRec* kind = CutsceneData_ItemKind(d, rec);
    if (!kind || kind->id == kCutsceneNoId)
        return;
    const int32_t type = kind->id;
    CutsceneItemState* state = &instance->items[item];
    float rate = 0.0f, scale = 1.0f;
    const int32_t on = CutsceneItem_EvaluateState(d, rec, time, &state->cursor, &rate, &scale);
    if (!on) {
        // A negative handle means no emitter was started, so there is nothing to stop.
        if ((rec->flags & kCutsceneItemTracked) && state->handle >= 0)
            Particles_StopEmitter(&state->handle);
        // Going off also arms a one-shot item again for its next on phase.
        state->state = 0;
        return;
    }
    // A negative strength is a multiple of the particle type's own rate: type rate 30 and strength
    // -0.5 give 15. An unknown type gives 0, which the next test rejects.
    if (rate < 0.0f && !(rec->flags & kCutsceneItemOneShot)) {
        const ParticleType* t = Particles_GetType(type);
        rate = float(t ? t->rate : 0) * -rate;
    }
    // Written as a negated test so that NaN is rejected as well.
    if (!(rate > 0.1f))
        return;
    QoMtx m;
    CutsceneItem_EvaluateMatrix(d, rec, time, &m, &state->cursor);
    // Item matrix first, then the node's, so the item's position is relative to its node.
    if (nodeMatrix)
        QoMtxMul(&m, &m, nodeMatrix);
    const VuVec position = CutsceneInst_position(m);
    const VuMtx vm = CutsceneInst_vu(m);
    if (rec->flags & kCutsceneItemOneShot) {
        // State 1 stays until the item goes off, so the effect starts once for each on phase. Its
        // handle is local, so nothing here can move or stop it afterwards.
        if (state->state == 0) {
            state->state = 1;
            int32_t effect = -1;
            Particles_StartEffectScaled(&effect, type, &position, scale);
            Particles_SetEmitterMtx2(&effect, &vm);
        }
    } else if (rec->flags & kCutsceneItemTracked) {
        // Started only once; on later frames the same emitter is just moved.
        if (state->handle == -1)
            Particles_StartEmitter(&state->handle, type, position.x, position.y, position.z);
        if (Cutscene_EmitterMode == 1)
            Particles_SetEmitterPos(&state->handle, &position);
        else if (Cutscene_EmitterMode == 2)
            Particles_SetEmitterMtx2(&state->handle, &vm);
        else
            Particles_SetEmitterMtx(&state->handle, &vm);
    } else {
        // Nothing is kept between frames for such items, so the rate and the frame time are passed
        // on each call.
        Particles_EmitAt(type, &position, nullptr, Cutscene_Round(rate), QoTimeGetFrameDelta(), &vm,
                         nullptr);
    }
}

void CutsceneInst_UpdateHandleItem(CutsceneInst* instance, uint32_t item, float time,
                                   const QoMtx* nodeMatrix, const CutsceneNodeState* node) {
    // Both are required, as a handle that was started could otherwise not be stopped.
    if (!g_cutsceneHooks.handleStart || !g_cutsceneHooks.handleStop)
        return;
    const CutsceneData* d = instance->data;
    const CutsceneItemRec* rec = CutsceneData_Item(d, item);
    const CutsceneKindRec* kind = CutsceneData_ItemKind(d, rec);
    CutsceneItemState* state = &instance->items[item];
    float strength = 0.0f;
    const int32_t on = CutsceneItem_EvaluateState(d, rec, time, &state->cursor, &strength, nullptr);
    // A strength of 0.1 or less, or NaN, counts as off. The handle goes back to -1, so the next on
    // phase starts a new one.
    if (!on || !(strength > 0.1f)) {
        if (state->handle != -1)
            g_cutsceneHooks.handleStop(state->handle);
        state->handle = -1;
        return;
    }
    QoMtx m;
    CutsceneItem_EvaluateMatrix(d, rec, time, &m, &state->cursor);
    // The offset applies only to nodes with an object, and a handle without a position leaves the
    // matrix as it is.
    if ((rec->flags & kCutsceneItemOffset) && node && node->object)
        if (const float* p = QoSpecialGetPos(&node->handle)) {
            const QoVec v = {p[0], p[1], p[2]};
            QoMtxPreTranslate(&m, &v);
        }
    if (nodeMatrix)
        QoMtxMul(&m, &m, nodeMatrix);
    // A running handle is only moved. If the start hook returns -1, the next update tries again.
    if (state->handle != -1) {
        if (g_cutsceneHooks.handleMove)
            g_cutsceneHooks.handleMove(state->handle, &m);
    } else {
        state->handle = g_cutsceneHooks.handleStart(kind ? kind->id : kCutsceneNoId, &m);
    }
}

// Puts the items back to their start and stops what is still running, unlike
// CutsceneInst_ResetItemStates, which only forgets it.
void CutsceneInst_ResetItems(const CutsceneData* d, CutsceneItemState* states) {
    if (!d || !states)
        return;
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneItemRec* rec = CutsceneData_Item(d, i);
        const CutsceneKindRec* kind = CutsceneData_ItemKind(d, rec);
        CutsceneItemState& s = states[i];
        s.state = 0;
        const uint32_t flags = kind ? kind->flags : 0;
        if ((flags & kCutsceneKindScene) && s.record) {
            // The first two words only; word 5 keeps the item's index from creation.
            s.record[0] = 0;
            s.record[1] = 0;
        }
        if ((flags & kCutsceneKindParticle) && (rec->flags & kCutsceneItemTracked) && s.handle >= 0)
            Particles_StopEmitter(&s.handle);
        if (flags & kCutsceneKindHandle) {
            if (g_cutsceneHooks.handleStop && s.handle != -1)
                g_cutsceneHooks.handleStop(s.handle);
            // Cleared even without a stop hook, so the item can start afresh.
            s.handle = -1;
        }
    }
}

// Resets the fields without calling the stop hook or stopping emitters. Particle handles keep
// their value, so a tracked emitter carries on under the same handle.
void CutsceneInst_ResetItemStates(CutsceneItemState* states, const CutsceneData* d) {
    if (!d || !states)
        return;
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneKindRec* kind = CutsceneData_ItemKind(d, CutsceneData_Item(d, i));
        states[i].state = 0;
        if (kind && (kind->flags & kCutsceneKindHandle))
            states[i].handle = -1;
    }
}

void CutsceneInst_RunItemHooks(CutsceneInst* instance) {
    if (!instance)
        return;
    const CutsceneData* d = instance->data;
    // Without a table the count is 0, so the id test below fails before the table is read.
    const int32_t count = g_cutsceneKinds ? g_cutsceneKindCount : 0;
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneItemRec* rec = CutsceneData_Item(d, i);
        const CutsceneKindRec* kind = CutsceneData_ItemKind(d, rec);
        if (!kind)
            continue;
        if ((kind->flags & kCutsceneKindRegistered) && kind->id < count &&
            g_cutsceneKinds[kind->id].callback)
            g_cutsceneKinds[kind->id].callback(instance, instance->items, &instance->items[i], rec,
                                               instance->time, nullptr, 0);
        if (kind->flags & kCutsceneKindHandle)
            instance->items[i].handle = -1;
    }
}

// ---- Hook access for the control passes ---------------------------------------------------

void CutsceneInst_NotifyNodeObject(void* object, const QoMtx* matrix, int32_t valid) {
    // The last argument is 0 here, where CutsceneInst_UpdateNodes passes the inverse frame time.
    if (g_cutsceneHooks.matrix)
        g_cutsceneHooks.matrix(object, matrix, 0.0f);
    if (g_cutsceneHooks.visibility)
        g_cutsceneHooks.visibility(object, valid);
}

CutsceneCharacterHook CutsceneInst_GetCharacterHook() { return g_cutsceneHooks.character; }

// ---- Second-table passes --------------------------------------------------------------------

void CutsceneInst_RunRecordHooks(CutsceneInst* instance) {
    // Repeats for hooked records what CutsceneInst_InitTables did at creation. The other records
    // keep their current value.
    if (!instance || !g_cutsceneHooks.record)
        return;
    for (uint32_t i = 0; i < instance->data->recordCount; ++i) {
        const CutsceneRecordRec* r = CutsceneData_Record(instance->data, i);
        if (r->flags & kCutsceneRecordHooked)
            g_cutsceneHooks.record(&instance->records[i], r);
    }
}

void CutsceneInst_UpdateRecords(CutsceneInst* instance, float time, intptr_t argument) {
    if (!instance || !g_cutsceneHooks.recordUpdate)
        return;
    for (uint32_t i = 0; i < instance->data->recordCount; ++i)
        g_cutsceneHooks.recordUpdate(int32_t(i), instance, time, argument);
}

void CutsceneInst_UpdateRecordsGuarded(CutsceneInst* instance, float time, intptr_t argument) {
    if (!instance)
        return;
    // The byte is 0 while the hooks run and gets its old value back afterwards, so a change made
    // by a hook does not outlast the pass.
    const uint8_t saved = Cutscene_RecordUpdateByte;
    Cutscene_RecordUpdateByte = 0;
    for (uint32_t i = 0; i < instance->data->recordCount; ++i) {
        if (g_cutsceneHooks.recordUpdate)
            g_cutsceneHooks.recordUpdate(int32_t(i), instance, time, argument);
        // Both hooks run for one record before the next record's turn.
        if (g_cutsceneHooks.recordUpdate2)
            g_cutsceneHooks.recordUpdate2(instance, instance->data, &instance->records[i],
                                          CutsceneData_Record(instance->data, i), time);
    }
    Cutscene_RecordUpdateByte = saved;
}

void CutsceneInst_DrawRecords(CutsceneInst* instance, float) {
    if (!instance)
        return;
    for (uint32_t i = 0; i < instance->data->recordCount; ++i) {
        CutsceneRecordState& s = instance->records[i];
        const CutsceneRecordRec* r = CutsceneData_Record(instance->data, i);
        if (!s.runtime)
            continue;
        // Hooked records are not drawn here, yet their runtime is released below like the others.
        if (!(r->flags & kCutsceneRecordHooked) && g_cutsceneHooks.recordDraw)
            g_cutsceneHooks.recordDraw(&s, r);
        if (!Cutscene_DrawLock && g_cutsceneHooks.recordRelease)
            g_cutsceneHooks.recordRelease(&s, r);
    }
}

// Releases every record that has a runtime, whatever Cutscene_DrawLock says.
void CutsceneInst_ReleaseRecords(CutsceneInst* instance) {
    if (!instance || !g_cutsceneHooks.recordRelease)
        return;
    for (uint32_t i = 0; i < instance->data->recordCount; ++i)
        if (instance->records[i].runtime)
            g_cutsceneHooks.recordRelease(&instance->records[i],
                                          CutsceneData_Record(instance->data, i));
}

// ---- Lists ----------------------------------------------------------------------------------

CutsceneInst* CutsceneInst_FirstOfList(int32_t list) {
    return list == 0 || list == 1 ? g_cutsceneLists[list] : nullptr;
}

void CutsceneInst_ClearFirstList() {
    CutsceneParts_Wait();  // the data of a load in flight may go with the list
    // Each unlink moves the head on, so the loop ends with an empty list. The instances are
    // neither freed nor stripped of their node objects; that is left to their owners.
    while (g_cutsceneLists[0])
        CutsceneInst_unlink(g_cutsceneLists[0]);
}

void CutsceneInst_ClearSecondList() {
    CutsceneParts_Wait();
    while (g_cutsceneLists[1])
        CutsceneInst_unlink(g_cutsceneLists[1]);
}

void CutsceneInstResetForTests() {
    // The lists are emptied before the parts and hooks are reset, since clearing them still calls
    // into the parts code.
    CutsceneInst_ClearFirstList();
    CutsceneInst_ClearSecondList();
    CutscenePartsResetForTests();
    g_cutsceneHooks = {};
    g_cutsceneKinds = nullptr;
    g_cutsceneKindCount = 0;
    g_cutscenePlayerHooks = {};
    g_cutscenePlayerUpdate = nullptr;
    g_cutscenePool = {};
    g_cutscenePoolSet = false;
    CutsceneInst_SetPresetObjects(0, nullptr);
    g_cutsceneOwner = 0;
    CutsceneInst_resetCreationMatrix();
    g_cutsceneRegistry = nullptr;
    g_cutsceneNodeInterface = nullptr;
    Cutscene_EmitterMode = 0;
    Cutscene_OverlayByte = 0;
    Cutscene_CullPoint = {};
    Cutscene_RecordUpdateByte = 0;
    Cutscene_DrawLock = 0;
    CutsceneInst_JumpSwitch = CutsceneInst_JumpDoneSwitch = CutsceneInst_CameraCutSwitch = 0;
    CutsceneInst_PlayToLastSwitch = 0;
    // Starts at 1, unlike the switches reset above.
    CutsceneInst_EndEvalSwitch = 1;
    CutsceneInst_StepCount = 0.0f;
    CutsceneControlResetForTests();
}
