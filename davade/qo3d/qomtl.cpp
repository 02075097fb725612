/*
 * Keeps a fixed pool of materials, each paired with a render list, and turns the lists used in a
 * frame into one chain of draw commands. QoMtlInitEx makes the pool; QoMtlCreate and QoMtlRelease
 * move slots between groups, a waiting queue and a free stack. During a frame QoMtlUseList marks
 * and opens lists, QoMtlBuildLayerLists links the marked ones by layer, and QoMtlFrameReset then
 * clears the marks, so the build has to come before the reset. The rest edits material records,
 * and most of those paths end in QoMtlUpdate, which derives the sort layer and the shaders from
 * the fields set before it.
 */
#include "davade/qo3d/qomtl.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtlanim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qotextable.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>
#include <new>

constinit QoMtlGroup QoMtlGroups[kQoMtlGroups] = {};
constinit QoMaterial* QoMtlDefault = nullptr;
constinit int32_t QoMtlDefaultTexture = 0;
// Starts at 1, so a frame stamp still at 0 reads as belonging to an older frame.
constinit uint32_t QoMtlFrameSerial = 1;

namespace {

// The pool's storage. Entry n of materials and entry n of lists belong together for the life of
// the pool. The count is a high-water mark: releasing a material does not lower it, the slot moves
// to pending and later to freeSlots instead.
struct MtlSystem {
    QoMaterial* materials;
    QoRenderList* lists;
    QoMaterial** members;  // kQoMtlGroups x capacity
    uint32_t* usage;       // kQoMtlGroups x words
    int32_t capacity;
    int32_t words;
    int32_t count;
    // Set by the first failed create so that a full pool warns once; cleared when a slot becomes
    // free again.
    uint8_t fullReported;
    // Released slots: pending (with the frame serial of their release) until
    // the render thread can no longer be replaying a frame that drew them,
    // then free for reuse (capacity entries each).
    int32_t* pending;
    // Runs parallel to pending: entry i is the serial at which slot pending[i] was released.
    uint32_t* pendingSerials;
    int32_t pendingCount;
    int32_t* freeSlots;
    int32_t freeCount;
};
constinit MtlSystem g_mtl = {};
// The creation group is each thread's own: a load on the background runner
// that sets it does not move the materials the main thread creates meanwhile.
thread_local int32_t t_mtlCreateGroup = 0;
// Texture changes waiting for the frame hand-over, in the order asked.
struct MtlHandOverChange {
    // A material has at most one entry here, since QoMtlSetTextureAtHandOver overwrites the handle
    // of an entry that already exists.
    QoMaterial* material;
    int32_t handle;
};
constinit MtlHandOverChange g_mtlHandOverChanges[kQoMtlHandOverChanges] = {};
constinit int32_t g_mtlHandOverCount = 0;
// Static because the texture table is given its address, which must stay valid for as long as the
// handle is in use.
constinit QoTexture g_mtlDefaultTexRecord = {};
constinit plat::gfx::Device* g_mtlDefaultTexDevice = nullptr;  // the device that made it

// The default texture is kept while its device lives; one of a device that
// is gone is released (the texture holds that device) and leaves the table.
void MtlReleaseStaleTexture() {
    if (QoMtlDefaultTexture && (!QoDevice || QoDevice->device != g_mtlDefaultTexDevice))
        QoMtlReleaseDefaultTexture();
}

// Drops the whole pool, so material pointers handed out earlier become invalid. It also serves a
// half-finished QoMtlInitEx, as delete[] accepts null. The default texture stays, and a later
// QoMtlCreateDefault can use it again with a new pool.
void MtlFreeAll() {
    delete[] g_mtl.materials;
    delete[] g_mtl.lists;
    delete[] g_mtl.members;
    delete[] g_mtl.usage;
    delete[] g_mtl.pending;
    delete[] g_mtl.pendingSerials;
    delete[] g_mtl.freeSlots;
    g_mtl = MtlSystem{};
    for (QoMtlGroup& gr : QoMtlGroups)
        gr = QoMtlGroup{};
    QoMtlDefault = nullptr;
    g_mtlHandOverCount = 0;
    QoTexOverrideForget();
}

// Maps a stored shader id to its object. Id 0 stands for no shader, and an id out of range or a
// missing manager gives null, so callers test the result and not the id.
QoShaderObjectPC* MtlShaderObject(uint16_t id) {
    if (id == 0 || id > kQoMtlNoShader || !QoShaderMgr || id >= kQoShaderObjectCount)
        return nullptr;
    return &QoShaderMgr->objects[id];
}

}  // namespace

// ---------------------------------------------------------------------------
// The material system

int32_t QoMtlInitEx(int32_t capacity) {
    // A second call starts afresh: the old pool goes first, whatever it still held.
    MtlFreeAll();
    MtlReleaseStaleTexture();
    if (capacity < 1)
        capacity = 1;
    // One usage bit per member, rounded up to whole words: 32 materials need one word, 33 need
    // two.
    const int32_t words = (capacity + 31) / 32;
    g_mtl.materials = new (std::nothrow) QoMaterial[size_t(capacity)];
    g_mtl.lists = new (std::nothrow) QoRenderList[size_t(capacity)];
    // Each group gets a row of full capacity, so all materials may sit in one group and
    // QoMtlCreate needs no check per group. With a capacity of 40, group 2 starts at member 80
    // and, at two words a group, at usage word 4.
    g_mtl.members = new (std::nothrow) QoMaterial*[size_t(capacity) * kQoMtlGroups];
    // The trailing parentheses zero the words; a stray bit would mark a list as used that was not
    // opened this frame.
    g_mtl.usage = new (std::nothrow) uint32_t[size_t(words) * kQoMtlGroups]();
    g_mtl.pending = new (std::nothrow) int32_t[size_t(capacity)];
    g_mtl.pendingSerials = new (std::nothrow) uint32_t[size_t(capacity)];
    g_mtl.freeSlots = new (std::nothrow) int32_t[size_t(capacity)];
    if (!g_mtl.materials || !g_mtl.lists || !g_mtl.members || !g_mtl.usage || !g_mtl.pending ||
        !g_mtl.pendingSerials || !g_mtl.freeSlots) {
        QO_WARNING("QoMtlInitEx: no room for %d materials", capacity);
        MtlFreeAll();
        return 0;
    }
    g_mtl.capacity = capacity;
    g_mtl.words = words;
    for (int32_t i = 0; i < kQoMtlGroups; ++i) {
        QoMtlGroups[i].members = g_mtl.members + size_t(i) * size_t(capacity);
        QoMtlGroups[i].usage = g_mtl.usage + size_t(i) * size_t(words);
    }
    return 1;
}

void QoMtlShutdown() { MtlFreeAll(); }

// Returns the group that was set before, so a caller can put it back afterwards. A group out of
// range gives -1 and changes nothing.
int32_t QoMtlSetCreateGroup(int32_t group) {
    if (group < 0 || group >= kQoMtlGroups)
        return -1;
    const int32_t previous = t_mtlCreateGroup;
    t_mtlCreateGroup = group;
    return previous;
}

int32_t QoMtlGetCreateGroup() { return t_mtlCreateGroup; }

// Takes a slot, appends it to the group and gives the material its starting values. Group -1 means
// the calling thread's creation group. The result is null for a bad group or a full pool, so
// callers have to test it.
QoMaterial* QoMtlCreate(int32_t group, uint32_t options) {
    if (group == -1)
        group = t_mtlCreateGroup;
    if (group < 0 || group >= kQoMtlGroups) {
        QO_WARNING("QoMtlCreate: no material group %d", group);
        return nullptr;
    }
    int32_t n;
    // Recycled slots go first, the latest freed one before the others; the high-water mark rises
    // when there are none.
    if (g_mtl.freeCount > 0) {
        n = g_mtl.freeSlots[--g_mtl.freeCount];
    } else if (g_mtl.count < g_mtl.capacity) {
        n = g_mtl.count++;
    } else {
        if (!g_mtl.fullReported) {
            QO_WARNING("QoMtlCreate: all %d materials are in use", g_mtl.capacity);
            g_mtl.fullReported = 1;
        }
        return nullptr;
    }
    QoMaterial* m = &g_mtl.materials[n];
    QoRenderList* list = &g_mtl.lists[n];
    QoMtlGroup& gr = QoMtlGroups[group];
    *list = QoRenderList{};
    list->group = int16_t(group);
    list->index = int16_t(gr.count);
    list->lit = (options & kQoMtlCreateUnlit) ? 0 : 1;
    list->material = m;
    gr.members[gr.count++] = m;
    // QoMtlReset carries over the list pointer and status bit 0, so both are cleared before it
    // runs. Otherwise a new or recycled slot would bring in what its memory held. The real list is
    // attached after the reset.
    m->renderList = nullptr;
    m->status = 0;
    QoMtlReset(m);
    m->renderList = list;
    m->r = m->g = m->b = 1.0f;
    m->alpha = 1.0f;
    m->sortLayer = kQoMtlLayerOpaque;
    if (options & kQoMtlCreateUnlit)
        m->flagsByte |= 0x02;
    return m;
}

// With 10 slots ever handed out, 2 pending and 1 free, 7 materials are live.
int32_t QoMtlCount() { return g_mtl.count - g_mtl.pendingCount - g_mtl.freeCount; }

// Takes a material out of its group and queues its slot for reuse. It returns false and changes
// nothing for null, the default material, a pointer that is not a slot of the pool, or a material
// released before.
bool QoMtlRelease(QoMaterial* material) {
    if (!material || !g_mtl.materials || material == QoMtlDefault)
        return false;
    // The pointer is checked as a plain number before anything is read through it. It must lie on
    // a slot boundary below the high-water mark; comparing or subtracting pointers into different
    // arrays would be undefined.
    const uintptr_t at0 = reinterpret_cast<uintptr_t>(g_mtl.materials);
    const uintptr_t address = reinterpret_cast<uintptr_t>(material);
    if (address < at0 || (address - at0) % sizeof(QoMaterial) != 0)
        return false;
    const uintptr_t n = (address - at0) / sizeof(QoMaterial);
    if (n >= uintptr_t(g_mtl.count))
        return false;
    QoRenderList* list = &g_mtl.lists[n];
    if (material->renderList != list || list->group < 0 || list->group >= kQoMtlGroups)
        return false;  // released already
    // The group's last member takes the leaving member's place (and its
    // usage bit), so the members stay packed.
    QoMtlGroup& gr = QoMtlGroups[list->group];
    const int32_t at = list->index;
    const int32_t last = gr.count - 1;
    if (at < 0 || at > last || gr.members[at] != material)
        return false;
    const uint32_t atBit = 1u << (at & 31);
    const uint32_t lastBit = 1u << (last & 31);
    // With members A, B, C, D and B released, D moves from position 3 to 1, its list's index
    // becomes 1, and its usage bit is copied from bit 3 to bit 1.
    if (at != last) {
        QoMaterial* moved = gr.members[last];
        gr.members[at] = moved;
        moved->renderList->index = int16_t(at);
        if (gr.usage[last >> 5] & lastBit)
            gr.usage[at >> 5] |= atBit;
        else
            gr.usage[at >> 5] &= ~atBit;
    }
    // No usage bit may stay set at or beyond the group's count. QoMtlListsEmpty clears just the
    // words the count covers, so when the count falls from 33 to 32 it no longer visits word 1,
    // and a bit left there would mark the next member added as already used.
    gr.usage[last >> 5] &= ~lastBit;
    --gr.count;
    // A change waiting for the hand-over does not outlive the material.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_mtlHandOverCount; ++i)
        if (g_mtlHandOverChanges[i].material != material)
            g_mtlHandOverChanges[kept++] = g_mtlHandOverChanges[i];
    g_mtlHandOverCount = kept;
    list->group = -1;
    list->index = -1;
    material->renderList = nullptr;
    // The list's commands are left as they are while the slot waits; QoMtlCreate clears them when
    // it hands the slot out again.
    g_mtl.pending[g_mtl.pendingCount] = int32_t(n);
    g_mtl.pendingSerials[g_mtl.pendingCount++] = QoMtlFrameSerial;
    return true;
}

// Gives the draw list to record into for this frame, or null for a null or released material. The
// first use in a frame empties the list and opens it with the material command; later uses find
// the usage bit set and go on appending.
QoDrawList* QoMtlUseList(QoMaterial* material, bool primitive) {
    QoRenderList* list = material ? material->renderList : nullptr;
    if (!list || list->group < 0 || list->group >= kQoMtlGroups)
        return nullptr;
    QoMtlGroup& gr = QoMtlGroups[list->group];
    if (primitive)
        gr.flags |= kQoMtlGroupPrimitiveDraws;
    // Member 37 has its mark in word 1, bit 5.
    uint32_t& word = gr.usage[list->index >> 5];
    const uint32_t bit = 1u << (list->index & 31);
    if (!(word & bit)) {
        word |= bit;
        QoDrawListClear(&list->list);
        QoDrawListPush(&list->list, kQoCmdMaterial, kQoCmdKindCall, material);
        QoDrawListPush(&list->list, kQoCmdMarker, kQoCmdKindSkip, nullptr);
    }
    return &list->list;
}

// Chains the used lists without copying their commands. For lists A and B in one layer, the
// command in out jumps to the start of A, a jump at the end of A leads to B, and one at the end of
// B leads back to a marker in out. Layers follow in the order of kLayers. The result is false when
// a command could not be added, even if the rest was chained.
bool QoMtlBuildLayerLists(QoDrawList* out) {
    static constexpr int32_t kLayers[3] = {kQoMtlLayerOpaque, kQoMtlLayerBlended, kQoMtlLayerLate};
    bool complete = true;
    for (int32_t layer : kLayers) {
        QoDrawCmd* entry = nullptr;  // the layer's jump, its target filled by the first list
        QoDrawCmd* tail = nullptr;   // the jump ending the previous list
        for (QoMtlGroup& gr : QoMtlGroups) {
            for (int32_t i = 0; i < gr.count; ++i) {
                if (!(gr.usage[i >> 5] & (1u << (i & 31))))
                    continue;
                QoMaterial* m = gr.members[i];
                QoRenderList* list = m->renderList;
                if (m->sortLayer != layer || !list || !list->list.first)
                    continue;
                // The closing jump is added before anything points at the list. A list without
                // room for it is therefore left out, and the chain goes on from the previous list.
                QoDrawCmd* link =
                    QoDrawListPush(&list->list, kQoCmdContinue, kQoCmdKindJump, nullptr);
                if (!link) {
                    complete = false;
                    continue;
                }
                if (!entry) {
                    entry = QoDrawListPush(out, uint8_t(layer), kQoCmdKindJump, nullptr);
                    if (!entry) {
                        // This jump has no target yet and none will follow, so it becomes a
                        // command to skip.
                        link->kind = kQoCmdKindSkip;
                        return false;
                    }
                    entry->data = list->list.first;
                } else {
                    tail->data = list->list.first;
                }
                tail = link;
            }
        }
        if (entry) {
            QoDrawCmd* back = QoDrawListPush(out, kQoCmdMarker, kQoCmdKindSkip, nullptr);
            if (!back) {
                // Without its return point the layer cannot be entered.
                entry->kind = kQoCmdKindSkip;
                // The last list would otherwise end in a jump without a target.
                tail->kind = kQoCmdKindEnd;
                return false;
            }
            // Until here the last list's jump had no target; now replay returns to out and goes on
            // with the next layer.
            tail->data = back;
        }
    }
    return QoDrawListPush(out, kQoCmdListEnd, kQoCmdKindEnd, nullptr) != nullptr && complete;
}

// Starts a new frame. Raising the serial ages the lighting caches and snapshots, which compare
// their stamp with it, and the waiting slots. The lists are emptied here, so the chain has to be
// built and handed over before.
void QoMtlFrameReset() {
    ++QoMtlFrameSerial;
    QoMtlListsEmpty();
    // A material released in frame s may be in that frame's lists, which
    // the render thread replays during frame s + 1: its slot is free from
    // frame s + 2 on.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_mtl.pendingCount; ++i) {
        // A slot released at serial 5 stays queued when the serial becomes 6 and is freed when it
        // becomes 7. The unsigned difference also holds across a wrap: 1 minus 0xFFFFFFFF gives 2.
        if (QoMtlFrameSerial - g_mtl.pendingSerials[i] >= 2) {
            g_mtl.freeSlots[g_mtl.freeCount++] = g_mtl.pending[i];
            g_mtl.fullReported = 0;
        } else {
            // Entries still waiting slide down in place, in their order; kept cannot pass i, so
            // nothing unread is overwritten.
            g_mtl.pending[kept] = g_mtl.pending[i];
            g_mtl.pendingSerials[kept++] = g_mtl.pendingSerials[i];
        }
    }
    g_mtl.pendingCount = kept;
}

// Queues a texture change for QoMtlApplyHandOverChanges. A second request for the same material
// replaces the handle and keeps the place in the queue, so the last one wins. False means a null
// material or a full queue, and the change is then dropped.
bool QoMtlSetTextureAtHandOver(QoMaterial* material, int32_t handle) {
    if (!material)
        return false;
    for (int32_t i = 0; i < g_mtlHandOverCount; ++i) {
        if (g_mtlHandOverChanges[i].material == material) {
            g_mtlHandOverChanges[i].handle = handle;
            return true;
        }
    }
    if (g_mtlHandOverCount >= kQoMtlHandOverChanges) {
        QO_WARNING(
            "QoMtlSetTextureAtHandOver: %d texture changes wait already; this one is "
            "not made",
            kQoMtlHandOverChanges);
        return false;
    }
    g_mtlHandOverChanges[g_mtlHandOverCount++] = MtlHandOverChange{material, handle};
    return true;
}

// Lets a caller see a texture that is asked for but not yet in the material. The handle is written
// when a change waits and left alone otherwise.
bool QoMtlTextureWaiting(const QoMaterial* material, int32_t* handle) {
    for (int32_t i = 0; i < g_mtlHandOverCount; ++i) {
        if (g_mtlHandOverChanges[i].material == material) {
            if (handle)
                *handle = g_mtlHandOverChanges[i].handle;
            return true;
        }
    }
    return false;
}

void QoMtlApplyHandOverChanges() {
    for (int32_t i = 0; i < g_mtlHandOverCount; ++i) {
        QoMaterial* m = g_mtlHandOverChanges[i].material;
        m->textureHandle = g_mtlHandOverChanges[i].handle;
        // The textured flag and the shader choice depend on the handle, so they are worked out
        // again after it is stored. The pointer still belongs to a live material, because
        // QoMtlRelease removes its entries from the queue.
        QoMtlUpdate(m);
    }
    g_mtlHandOverCount = 0;
}

void QoMtlListsEmpty() {
    for (QoMtlGroup& gr : QoMtlGroups) {
        gr.flags &= ~kQoMtlGroupPrimitiveDraws;
        // The marks tell which lists to empty, so they are read before the words are zeroed below.
        for (int32_t i = 0; i < gr.count; ++i)
            if (gr.usage[i >> 5] & (1u << (i & 31)))
                if (QoRenderList* list = gr.members[i]->renderList)
                    QoDrawListClear(&list->list);
        const int32_t words = (gr.count + 31) / 32;
        for (int32_t w = 0; w < words; ++w)
            gr.usage[w] = 0;
    }
}

// Appends to a draw list the state commands it lacks, judged by the versions its cache last
// received. A null entry is treated as a lit list that uses the camera. Draws recorded after this
// call follow the state given here, so it belongs before them.
void QoRndrListSyncLighting(QoRenderList* entry, QoLightingCache* cache, QoRndrStateRecord* state,
                            QoDrawList* list) {
    if (!cache || !state || !list)
        return;
    if (state->snapshotFrame != QoMtlFrameSerial) {
        // The snapshots lie in a half the render thread is about to reuse.
        state->lightsSnapshot = nullptr;
        state->cameraSnapshot = nullptr;
        state->fogSnapshot = nullptr;
        state->fadeSnapshot = nullptr;
        state->mirrorSnapshot = nullptr;
        state->groupsSnapshot = nullptr;
        state->paramsSnapshot = nullptr;
        state->snapshotFrame = QoMtlFrameSerial;
    }
    const bool newFrame = cache->frame != QoMtlFrameSerial;
    // The quick way out: same frame and no state change since this list was last brought up to
    // date.
    if (!newFrame && cache->overall == state->changeCount)
        return;
    const bool lit = !entry || entry->lit;
    // Screen-space lists get no camera, and neither does any list before a camera has been copied
    // into the state.
    const bool camera = (!entry || !entry->screenSpace) && state->cameraCopied;
    // A list of a new frame starts with nothing given; it is always given
    // the lights and the fog, the other groups once they were ever set.
    if (newFrame)
        for (uint16_t& version : cache->versions)
            version = 0;
    // One kind of state a list can receive. The table's order must match the kQoSync numbers,
    // because the loop uses g both as the index into cache->versions and to pick out the lights,
    // fog, mirror and vertex groups.
    struct Group {
        int32_t code;
        uint16_t version;
        bool wanted;
        const void** snapshot;
        const void* (*make)(const QoRndrStateRecord*);
    };
    const Group groups[kQoSyncGroupCount] = {
        {kQoCmdLightSet, state->lightingChangeCount, lit,
         reinterpret_cast<const void**>(&state->lightsSnapshot),
         [](const QoRndrStateRecord* s) -> const void* { return QoRndrSnapLights(s); }},
        {kQoCmdView, state->viewChangeCount, camera, &state->cameraSnapshot, QoRndrSnapCamera},
        {kQoCmdLighting, state->fogChangeCount, true,
         reinterpret_cast<const void**>(&state->fogSnapshot),
         [](const QoRndrStateRecord* s) -> const void* { return QoRndrSnapFog(s); }},
        {kQoCmdFade, state->fadeChangeCount, true,
         reinterpret_cast<const void**>(&state->fadeSnapshot),
         [](const QoRndrStateRecord* s) -> const void* { return QoRndrSnapFade(s); }},
        {kQoCmdMirrored, state->mirrorChangeCount, true, &state->mirrorSnapshot, nullptr},
        {kQoCmdVertexGroups, state->groupsChangeCount, true, &state->groupsSnapshot, nullptr},
        {kQoCmdBlendWeights, state->paramsChangeCount, true, &state->paramsSnapshot,
         [](const QoRndrStateRecord* s) -> const void* {
             QoRndrFrameBufBeginBlock(0);
             void* copy = QoRenderBufferAlloc(sizeof s->paramRecord, 16);
             if (copy)
                 std::memcpy(copy, s->paramRecord, sizeof s->paramRecord);
             QoRndrFrameBufEndBlock();
             return copy;
         }},
    };
    for (int32_t g = 0; g < kQoSyncGroupCount; ++g) {
        const Group& group = groups[g];
        // The clearing above sets versions to 0, which would hide a group whose own count is still
        // 0; lights and fog are sent all the same.
        const bool always = newFrame && (g == kQoSyncLights || g == kQoSyncFog);
        if (!group.wanted || (!always && cache->versions[g] == group.version))
            continue;
        const void* payload = nullptr;
        if (g == kQoSyncMirror) {
            // Mirror and vertex groups pass a pointer taken from the state itself instead of a
            // snapshot. When mirroring is off the command still goes out, with a null payload.
            payload = state->mirrored ? static_cast<const void*>(&state->mirrored) : nullptr;
        } else if (g == kQoSyncGroups) {
            payload = state->vertexGroups;
        } else {
            // The first list to need a snapshot makes it and later ones share it through the
            // state.
            if (!*group.snapshot)
                *group.snapshot = group.make(state);
            // Leaving here skips the stamps at the end, so the next call for this list does not
            // take the quick way out and tries again.
            if (!*group.snapshot)
                return;
            payload = *group.snapshot;
        }
        // Without a vertex-group table there is nothing to give the list.
        if (g != kQoSyncGroups || payload)
            QoDrawListPush(list, group.code, kQoCmdKindCall, const_cast<void*>(payload));
        cache->versions[g] = group.version;
    }
    // Stamped last, once the groups have all been gone through.
    cache->overall = state->changeCount;
    cache->frame = QoMtlFrameSerial;
}

// ---------------------------------------------------------------------------
// The record

void QoMtlReset(QoMaterial* material) {
    // Zeroes the record but keeps its list and status bit 0, so a material in use stays attached
    // to its group. The empty marker of a UV layer is -1, which zeroing cannot give, hence the
    // loop at the end.
    if (!material)
        return;
    const uint8_t kept = uint8_t(material->status & 1);
    QoRenderList* list = material->renderList;
    std::memset(static_cast<void*>(material), 0, sizeof *material);
    material->status = kept;
    material->renderList = list;
    QoShaderAttrInit(&material->shaderAttr);
    for (QoMtlUvAnim& layer : material->uvAnim)
        layer.empty = -1;
}

// Values are held between 0.2 and 5: 0.1 becomes 0.2 and 9 becomes 5.
void QoMtlSetScalar(QoMaterial* material, float value) {
    if (material)
        material->animScalar = std::clamp(value, 0.2f, 5.0f);
}

// A null material or one without pass flags counts as deferred. With the pass options switched off
// the three listed passes are removed, so such a material ends up with 0.
int32_t QoMtlShaderPassFlags(const QoMaterial* material) {
    int32_t flags = material && material->passFlags ? material->passFlags : SHADER_PASS_DEFERRED;
    if (!QoShaderSetup.passOptions)
        flags &= ~(SHADER_PASS_FORWARD_LIGHTS | SHADER_PASS_DEFERRED | SHADER_PASS_SHADOWMAP);
    return flags;
}

// Chooses the layer whose chain the material joins. The late bit wins over everything else; opaque
// needs depth mode 0 or 2, blend mode 0 and none of the listed kinds and bits, and whatever fails
// one test is blended. The pointer must not be null.
int32_t QoMtlSortLayer(const QoMaterial* m) {
    const uint8_t* o = m->inputs.options;
    if (o[2] & 0x08)
        return kQoMtlLayerLate;
    const int32_t depth = QoMtlDepthMode(m);
    const bool opaque = (depth == 0 || depth == 2) && QoMtlBlendMode(m) == 0 &&
                        !(m->passByte & 1) && m->kind != 168 && m->kind != 151 &&
                        !(m->inputs.attrC & 0x10) && !(o[0] & (0x02 | 0x04 | 0x20)) &&
                        !(o[5] & 0x20) && !(o[4] & 0x40) && !(m->inputs.attrB & 0x10);
    return opaque ? kQoMtlLayerOpaque : kQoMtlLayerBlended;
}

// Works out the derived fields; call it after changing a material's modes, texture or inputs. The
// attribute defaults come first because the later steps read the inputs, and shader selection
// comes last because it needs the finished block. The material is returned so calls can be
// chained.
QoMaterial* QoMtlUpdate(QoMaterial* m) {
    if (!m)
        return nullptr;
    QoMtlShaderAttrDefaults(&m->inputs);
    m->sortLayer = QoMtlSortLayer(m);
    // The material's own texture goes before the one in layer 0. Zero and negative handles count
    // as untextured, and so does alpha test mode 1 whatever the handle.
    const int32_t handle = m->textureHandle ? m->textureHandle : m->shaderAttr.layerTexture[0];
    m->inputs.textured = handle > 0 && QoMtlAlphaTestMode(m) != 1 ? 1 : 0;
    if (m->inputs.attrFlags & 0x200)
        QoMtlSetLightingBits(m, 0);
    QoMtlSelectShaders(m);
    return m;
}

// 1. The texture-use mode of attribute byte A becomes 1 for a textured
//    material that has none.
// 2. One reference of each shader object the material held is dropped.
// 3. O5 bit 5 gives depth mode 0, O6 bit 5 depth mode 1.
// 4. The shader manager's object for the block and the pass flags (an unlit
//    clone without a render list asks for none) becomes the first id; with
//    the post-effect switch 0x2000 and a further shader input, the
//    motion-blur object becomes the second. The other two ids are cleared.
void QoMtlSelectShaders(QoMaterial* m) {
    if (!m)
        return;
    QoMtlShaderInputs& in = m->inputs;
    // The mode sits in bits 3 to 5. With attrA at 0x41 it is 0, and the byte becomes 0x49, its
    // other bits unchanged.
    if (m->textureHandle > 0 && ((in.attrA >> 3) & 7) == 0)
        in.attrA = uint8_t((in.attrA & ~0x38) | (1 << 3));
    // The old ids go before new ones are asked for, and a count at zero is not lowered further.
    // Because all ids are cleared here, the early returns below leave a material without shaders.
    for (uint16_t& id : m->shaderIds) {
        if (QoShaderObjectPC* o = MtlShaderObject(id))
            if (o->refCount > 0)
                --o->refCount;
        id = 0;
    }
    if (in.options[4] & 0x20)
        QoMtlSetDepthMode(m, 0);
    if (in.options[5] & 0x20)
        QoMtlSetDepthMode(m, 1);
    if ((m->flagsByte & 0x02) && !m->renderList)
        return;
    if (!QoShaderMgr)
        return;
    int32_t flags = QoMtlShaderPassFlags(m);
    if (!(QoDeviceRecord.postEffectWord & 0x20))
        flags &= ~0x94;
    if (QoShaderObjectPC* o = QoShaderRequest(&m->shaderAttr, m, flags, 0, false, nullptr, nullptr))
        m->shaderIds[0] = uint16_t(o->index);
    if ((QoDeviceRecord.postEffectWord & 0x2000) && in.furtherInput)
        if (QoShaderObjectPC* o = QoShaderRequest(&m->shaderAttr, m, SHADER_PASS_MOTION_BLUR, 0,
                                                  false, nullptr, nullptr))
            m->shaderIds[1] = uint16_t(o->index);
}

// Copies the shader block and its inputs but selects no shaders; QoMtlClone follows it with
// QoMtlUpdate for that.
QoMaterial* QoMtlShaderAttrCopy(QoMaterial* destination, const QoMaterial* source) {
    if (!destination || !source)
        return destination;
    destination->shaderAttr = source->shaderAttr;
    destination->inputs = source->inputs;
    return destination;
}

// Acts on blocks with feature bit 0x40 and leaves others alone. It overwrites the six shading
// parameters, so values set by hand do not survive QoMtlUpdate on such a material.
void QoMtlShaderAttrDefaults(QoMtlShaderInputs* block) {
    if (!block || !(block->featureByte & 0x40))
        return;
    static constexpr float kParams[6] = {30.0f, 80.0f, 1.0f, 1.0f, 0.035f, 4.0f};
    for (int32_t i = 0; i < 6; ++i)
        block->shadingParams[i] = kParams[i];
    block->shadingFlags[0] = uint8_t(block->shadingFlags[0] & ~0x02);
    block->shadingFlags[1] = uint8_t(block->shadingFlags[1] & ~0x40);
    block->shadingFlags[2] = uint8_t((block->shadingFlags[2] | 0x2C) & ~0x10);
}

QoMaterial* QoMtlAssign(QoMaterial* destination, const QoMaterial* source) {
    if (destination && source && destination != source)
        *destination = *source;
    return destination;
}

// Copies the whole record except what ties the destination to its place. Its own render list has
// to stay, since QoMtlRelease refuses a material whose list is not the one of its slot. The low
// three bits of copyByte stay too: 0x05 overwritten by 0xF2 gives 0xF5.
void QoMtlCopy(QoMaterial* destination, const QoMaterial* source) {
    if (!destination || !source)
        return;
    const uint8_t copyBits = uint8_t(destination->copyByte & 7);
    const uint8_t copy2 = destination->copyByte2;
    QoRenderList* list = destination->renderList;
    QoMtlAssign(destination, source);
    destination->copyByte = uint8_t((destination->copyByte & ~7) | copyBits);
    destination->copyByte2 = copy2;
    destination->renderList = list;
}

// Makes a new material in the calling thread's creation group, which need not be the source's. The
// fields are copied one by one, so the new slot keeps its own list and status, and the final
// update selects its shaders. Null comes back for a null source or a full pool.
QoMaterial* QoMtlClone(const QoMaterial* s) {
    if (!s)
        return nullptr;
    QoMaterial* m = QoMtlCreate(-1, (s->flagsByte & 0x02) ? uint32_t(kQoMtlCreateUnlit) : 0u);
    if (!m)
        return nullptr;
    m->blendByte = s->blendByte;
    m->depthByte = s->depthByte;
    m->alphaByte = s->alphaByte;
    m->alphaRef = s->alphaRef;
    m->passByte = s->passByte;
    m->flagsByte = s->flagsByte;
    m->optionWord = s->optionWord;
    m->r = s->r;
    m->g = s->g;
    m->b = s->b;
    m->alpha = s->alpha;
    m->textureHandle = s->textureHandle;
    m->colourWrite = s->colourWrite;
    m->kind = s->kind;
    m->kind2 = s->kind2;
    m->kindOption = s->kindOption;
    m->constValues = s->constValues;
    m->setup = s->setup;
    QoMtlShaderAttrCopy(m, s);
    return QoMtlUpdate(m);
}

// Alpha test mode 1 also makes QoMtlUpdate treat the material as untextured, so the modes have to
// be set before that call.
void QoMtlSetBlendDepth(QoMaterial* m, int32_t blendMode, int32_t depthMode) {
    if (!m)
        return;
    m->alpha = 1.0f;
    QoMtlSetBlendMode(m, blendMode);
    QoMtlSetAlphaTestMode(m, 1);
    m->alphaByte |= 0x04;
    QoMtlSetDepthMode(m, depthMode);
    QoMtlSetLightingBits(m, 5);
    QoMtlUpdate(m);
}

// Turns a stream's material into a video material. Kind 168 keeps it out of the opaque layer in
// QoMtlSortLayer. Below shader level 6 the video is one ready frame texture, from 6 on three
// separate planes.
void QoMtlSetVideo(QoMtlVideoStream* stream) {
    QoMaterial* m = stream ? stream->material : nullptr;
    if (!m)
        return;
    m->kind = 168;
    if (QoShaderLevel < 6) {
        m->shaderAttr.layerTexture[0] = stream->frameTexture;
    } else {
        for (int32_t i = 0; i < 3; ++i)
            m->shaderAttr.layerTexture[i] = stream->planeTextures[i];
    }
    m->inputs.videoWord = 1;
    // Set by hand because QoMtlSelectShaders does this just for a positive textureHandle, while
    // the video's textures sit in the layers.
    m->inputs.attrA = uint8_t((m->inputs.attrA & ~0x38) | (1 << 3));
    QoMtlUpdate(m);
}

// A 64 x 64 DXT5 image of opaque white as a complete DDS file: the 128-byte
// header (magic, 124-byte description, DXT5 pixel format) and 256 blocks.
void QoMtlDefaultDds(uint8_t out[kQoMtlDefaultDdsSize]) {
    std::memset(out, 0, kQoMtlDefaultDdsSize);
    // Writes a number low byte first, as the format wants: 124 becomes 7C 00 00 00.
    auto put = [out](uint32_t at, uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            out[at + uint32_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(out, "DDS ", 4);
    put(4, 124);                                 // size of the description
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, format, linear size
    put(12, 64);                                 // height
    put(16, 64);                                 // width
    put(20, 4096);                               // linear size
    put(76, 32);                                 // pixel format size
    put(80, 0x4);                                // four-character code
    std::memcpy(out + 84, "DXT5", 4);
    put(108, 0x1000);  // a texture
    // A block covers 4 x 4 pixels in 16 bytes, so 64 x 64 pixels take 16 x 16 = 256 blocks or 4096
    // bytes, the linear size given above. The last block starts at byte 4208.
    for (uint32_t block = 0; block < 256; ++block) {
        uint8_t* b = out + 128 + block * 16;
        b[0] = b[1] = 0xFF;                  // alpha end points; indices 0
        b[8] = b[9] = b[10] = b[11] = 0xFF;  // colour end points white; indices 0
    }
}

// Returns the one default material, making it on the first call. Without a device, or when the
// texture cannot be made, the material is still created with texture handle 0. If the pool is full
// the result is null, but the texture is kept for the next try.
QoMaterial* QoMtlCreateDefault() {
    if (QoMtlDefault)
        return QoMtlDefault;
    MtlReleaseStaleTexture();
    if (!QoMtlDefaultTexture && QoDevice && QoDevice->device) {
        uint8_t dds[kQoMtlDefaultDdsSize];
        QoMtlDefaultDds(dds);
        plat::gfx::Texture* texture = nullptr;
        QoRndrDeviceLock();
        const plat::Result r = QoD3DXCreateTextureFromFileInMemory(dds, sizeof dds, &texture);
        QoRndrDeviceUnlock();
        if (r == plat::kOk && texture) {
            QoTexture& t = g_mtlDefaultTexRecord;
            t = QoTexture{};
            t.width = t.height = 64;
            t.format = kQoTexFormatDxt5;
            t.levelCount = 1;
            t.d3dTexture = texture;
            t.pool = 1;
            t.handle = -1;
            t.dimension = 1;
            QoMtlDefaultTexture = QoTexTableAdd(&t, nullptr, 0);
            // Remembered so that MtlReleaseStaleTexture can tell when the device has changed.
            g_mtlDefaultTexDevice = QoDevice->device;
        } else {
            QO_WARNING("QoMtlCreateDefault: the default texture could not be made");
        }
    }
    QoMaterial* m = QoMtlCreate(-1, 0);
    if (!m)
        return nullptr;
    m->r = m->g = m->b = 1.0f;
    m->alpha = 1.0f;
    QoMtlSetDepthMode(m, 3);
    QoMtlSetCullMode(m, 2);
    QoMtlSetBlendMode(m, 1);
    m->alphaByte |= 0x04;
    m->textureHandle = QoMtlDefaultTexture;
    QoMtlDefault = QoMtlUpdate(m);
    return QoMtlDefault;
}

// Makes two materials alike except for blend mode, 1 for the first and 2 for the second. The array
// may be null, and an entry is null when the pool had no slot for it.
void QoMtlCreateDebugPair(QoMaterial* out[2]) {
    for (int32_t i = 0; i < 2; ++i) {
        QoMaterial* m = QoMtlCreate(-1, 0);
        if (out)
            out[i] = m;
        if (!m)
            continue;
        m->r = m->g = m->b = 1.0f;
        m->alpha = 0.999f;
        QoMtlSetCullMode(m, 2);
        QoMtlSetDepthMode(m, 1);
        QoMtlSetLightingBits(m, 5);
        m->passByte |= 0x02;
        m->alphaByte |= 0x02;
        m->textureHandle = 0;
        m->optionWord = 256;
        QoMtlSetBlendMode(m, i == 0 ? 1 : 2);
        QoMtlUpdate(m);
    }
}

// Reserves a draw block in the caller's arena and creates a material for text. The cursor moves
// and the record is written after both have succeeded, so a failure costs no arena space.
QoMaterial* QoMtlCreateTextMaterial(void** record, uintptr_t* cursor, uintptr_t end,
                                    uint32_t blockSize, int32_t textureHandle, uint32_t options,
                                    int32_t group) {
    if (!cursor) {
        QO_WARNING("QoMtlCreateTextMaterial: no arena");
        return nullptr;
    }
    // Rounds up to 16 bytes: a cursor at 0x1004 gives a block at 0x1010, and a 0x40-byte block
    // then leaves the cursor at 0x1050.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches a round-up that wrapped past zero. The second keeps end - at from
    // going below zero, and comparing that difference avoids an overflow in at + blockSize.
    if (at < *cursor || at > end || end - at < blockSize) {
        QO_WARNING("QoMtlCreateTextMaterial: the arena cannot hold a %u-byte draw block",
                   blockSize);
        return nullptr;
    }
    QoMaterial* m = QoMtlCreate(group, 0);
    if (!m)
        return nullptr;
    *cursor = at + blockSize;
    if (record)
        *record = reinterpret_cast<void*>(at);
    m->r = m->g = m->b = 1.0f;
    m->alpha = 1.0f;
    m->textureHandle = textureHandle;
    if (!(options & 0x8))
        m->passByte |= 0x08;
    m->alphaByte = uint8_t((m->alphaByte | 0x02 | 0x04) & ~0x01);
    QoMtlSetBlendMode(m, (options & 0x2) ? 0 : 1);
    // Where several option bits are set, 0x40 goes before 0x20 here, and 0x4 before 0x10 for the
    // text mode.
    QoMtlSetDepthMode(m, (options & 0x40) ? 0 : (options & 0x20) ? 1 : 3);
    QoMtlSetTextMode(m, (options & 0x4) ? 1 : (options & 0x10) ? 2 : 0);
    QoMtlSetCullMode(m, 2);
    // What the generated shaders draw text with: the texture as layer 0,
    // times the vertex colour and a white diffuse, unlit.
    m->shaderAttr.layerTexture[0] = textureHandle;
    QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
    QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    return QoMtlUpdate(m);
}

// Gives back the texture and removes its traces. The table entry is cleared if it still points at
// this record, and the default material loses the handle if it still uses it. Both steps need the
// old handle, so it is zeroed after them.
void QoMtlReleaseDefaultTexture() {
    if (g_mtlDefaultTexRecord.d3dTexture)
        QoD3DReleaseResource(g_mtlDefaultTexRecord.d3dTexture);
    QoTexTableEntry* e = QoTexTableEntryOf(QoMtlDefaultTexture);
    if (e && e->texture == &g_mtlDefaultTexRecord)
        *e = QoTexTableEntry{};
    if (QoMtlDefault && QoMtlDefault->textureHandle == QoMtlDefaultTexture)
        QoMtlDefault->textureHandle = 0;
    QoMtlDefaultTexture = 0;
    g_mtlDefaultTexRecord = QoTexture{};
    g_mtlDefaultTexDevice = nullptr;
}

// Puts the module back to its starting state. The pool goes first, which also clears QoMtlDefault,
// so releasing the texture finds no material to change. The creation group is reset for the
// calling thread alone.
void QoMtlResetForTests() {
    MtlFreeAll();
    QoMtlAnimResetForTests();
    QoRndrStateRecordResetForTests();
    QoMtlFrameSerial = 1;
    QoMtlReleaseDefaultTexture();
    t_mtlCreateGroup = 0;
}
