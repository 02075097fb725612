/*
 * Turns a scene's light records into a list of engine lights and keeps copies of the marked ones
 * in the shared dynamic-light pool. QoSceneLightsMake fills the list from raw words, replacing bad
 * values as it goes; syncing then finds or takes a pool record for each marked light, and
 * releasing finds it again by the same name match. Once a thread has claimed the pool, lists
 * synced from other threads wait in a locked queue that QoDynamicLightSyncPending empties. A list
 * has to be released from the pool before it is freed, because the records are looked up through
 * its lights and borrow their names.
 */
#include "davade/qo3d/qoscenelights.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qostr.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Names are borrowed from the scene's name table: their record only
// forgets them.
constinit const QoAllocator g_sceneLightsBorrowed = QoAllocatorArena(nullptr, 0);

// Infinities and NaNs in the file become 0, so they never reach the light's vectors.
float SceneLightsFloat(uint32_t word) {
    const float f = std::bit_cast<float>(word);
    return std::isfinite(f) ? f : 0.0f;
}

// The name at `offset` of the scene's name table, or null when the offset
// is 0, lies outside the table or the name is not ended inside it.
const char* SceneLightsName(const QoScene* scene, uint32_t offset) {
    const QoSceneDesc* d = scene->description;
    if (offset == 0 || !d || !scene->nameTable || offset >= d->names.Count())
        return nullptr;
    const char* at = scene->nameTable + offset;
    // At least 1, since the offset was checked against the count: offset 96 in a table of 100
    // bytes leaves 4 bytes to search for the ending zero.
    const size_t room = d->names.Count() - offset;
    return std::memchr(at, 0, room) ? at : nullptr;
}

void SceneLightsFill(QoLight* light, const QoScene* scene, const QoSceneLightA& record) {
    const uint32_t* w = record.words;
    const uint32_t kind = w[kQoSceneLightKindWord];
    const uint32_t packed = w[kQoSceneLightPackedWord];
    // The packed word holds the mode in bits 0 to 3, the mark in bits 4 to 7 and the name offset
    // in bits 8 to 23: 0x12A13 gives mode 3, mark 1 and name offset 0x12A.
    const uint32_t mode = packed & 0xFu;
    const uint32_t mark = packed >> 4 & 0xFu;
    const uint32_t nameAt = packed >> 8 & 0xFFFFu;
    const char* name = SceneLightsName(scene, nameAt);
    // Offset 0 is a valid way to have no name; any other offset must lead to one. A single bad
    // field disables the light and clears its mode, mark and name, while position, colour and
    // range are still filled in.
    const bool sound =
        kind <= uint32_t(kQoLightSpot) && mode <= 3u && (nameAt == 0 || name != nullptr);
    light->enabled = sound ? 1 : 0;
    light->lightType = sound ? int32_t(kind) : kQoLightDirectional;
    light->position = {SceneLightsFloat(w[12]), SceneLightsFloat(w[13]), SceneLightsFloat(w[14])};
    // Row 2 of the placement: the direction the light shines.
    light->direction = {SceneLightsFloat(w[8]), SceneLightsFloat(w[9]), SceneLightsFloat(w[10])};
    light->upAxis = {SceneLightsFloat(w[4]), SceneLightsFloat(w[5]), SceneLightsFloat(w[6])};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t c = w[kQoSceneLightColourWord + i];
        // Clamped before scaling, so 51 gives 0.2 and 300 gives 1.0.
        light->diffuse[i] = float(c > 255u ? 255u : c) / 255.0f;
    }
    const uint32_t range = w[kQoSceneLightRangeWord];
    light->range = float(range > 100000u ? 100000u : range);
    light->intensity = 1.0f;
    light->shadowKind = sound ? int32_t(mode) : 0;
    light->shadowMethod = 0;
    light->modeWords[0] = sound ? int32_t(mark) : 0;
    light->modeWords[1] = 0;
    if (sound && name) {
        light->name.allocator = &g_sceneLightsBorrowed;
        light->name.data = const_cast<char*>(name);
        light->name.count = uint32_t(std::strlen(name));
        light->name.capacity = light->name.count;
    }
}

// The pool record mirrored from a scene light named `name` (null: one
// without a name), or null.
QoDynamicLight* SceneLightsFind(const char* name) {
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
        QoDynamicLight& p = QoDynamicLightPool[i];
        if (!QoDynamicLightInUse[i] || !p.createdFromGScene)
            continue;
        const char* other = p.GetName();
        // With a null on either side the pointers themselves are compared, which matches only when
        // both are null; QoStrICmp therefore never receives a null.
        if (!name || !other ? name == other : QoStrICmp(name, other) == 0)
            return &p;
    }
    return nullptr;
}

const char* SceneLightsOwnName(const QoLight& light) {
    return light.name.count > 0 && light.name.data ? light.name.data : nullptr;
}

}  // namespace

QoLightArray* QoSceneLightList(const QoScene* scene) {
    return scene && scene->loaded ? scene->loaded->lights : nullptr;
}

QoLightArray* QoSceneLightsMake(const QoScene* scene, const QoAllocator* allocator) {
    const QoSceneDrawBlock* draw = scene ? scene->draw : nullptr;
    if (!draw || !allocator || !draw->lightsA || draw->lightACount <= 0)
        return nullptr;
    void* block = QoMemArenaAlloc(allocator, uint32_t(sizeof(QoLightArray)), 16);
    if (!block)
        return nullptr;
    auto* list = new (block) QoLightArray();
    if (!list->Init(allocator, uint32_t(draw->lightACount), uint32_t(draw->lightACount))) {
        list->~QoLightArray();
        QoMemArenaFree(block, allocator);
        return nullptr;
    }
    for (int32_t i = 0; i < draw->lightACount; ++i)
        SceneLightsFill(&list->data[i], scene, draw->lightsA[i]);
    return list;
}

void QoSceneLightsFree(QoLightArray* list) {
    if (!list)
        return;
    // Read first, because the list holds this pointer itself and is destroyed before its own block
    // is given back.
    const QoAllocator* allocator = list->allocator;
    list->Destroy();
    list->~QoLightArray();
    QoMemArenaFree(list, allocator);
}

namespace {

// The syncs asked off the drawing thread (one list a loaded scene: a scene
// slot holds at most one, so the queue never holds more than the slots).
constexpr int32_t kSceneLightsQueueMax = 64;
std::mutex g_sceneLightsQueueLock;
QoLightArray* g_sceneLightsQueue[kSceneLightsQueueMax];
int32_t g_sceneLightsQueued = 0;
std::atomic<bool> g_sceneLightsOwned{false};
std::thread::id g_sceneLightsOwner;

// False for every thread until one has claimed the pool, so early syncs run at once on the caller.
bool SceneLightsOffOwner() {
    return g_sceneLightsOwned.load(std::memory_order_acquire) &&
           std::this_thread::get_id() != g_sceneLightsOwner;
}

// Marked lights of equal name share one pool record, and the later light in the list overwrites
// the earlier.
void SceneLightsSyncNow(QoLightArray* list) {
    for (uint32_t i = 0; i < list->Count(); ++i) {
        const QoLight& q = list->data[i];
        if (!q.UsesModeTwo())
            continue;
        const char* name = SceneLightsOwnName(q);
        QoDynamicLight* p = SceneLightsFind(name);
        if (!p) {
            p = FreeDynamicLightRecord();
            if (!p)
                continue;  // all 32 in use: the pool never grows
            p->enabled = 1;
        }
        p->CopyFrom(&q, 1, 0);
        // A mirrored light keeps its shadowing: the mode word and the shadow
        // method travel with the main group.
        p->shadowKind = q.shadowKind;
        p->shadowMethod = q.shadowMethod;
        p->SetName(name);
        p->createdFromGScene = 1;
    }
}

}  // namespace

void QoDynamicLightSyncScene(QoLightArray* list) {
    if (!list)
        return;
    if (SceneLightsOffOwner()) {
        std::lock_guard<std::mutex> guard(g_sceneLightsQueueLock);
        if (g_sceneLightsQueued < kSceneLightsQueueMax)
            g_sceneLightsQueue[g_sceneLightsQueued++] = list;
        return;
    }
    SceneLightsSyncNow(list);
}

void QoDynamicLightSyncPending() {
    if (!g_sceneLightsOwned.load(std::memory_order_acquire)) {
        // Written before the flag's release store, so a thread that sees the flag set also sees
        // the owner. Later calls leave the owner unchanged.
        g_sceneLightsOwner = std::this_thread::get_id();
        g_sceneLightsOwned.store(true, std::memory_order_release);
    }
    QoLightArray* lists[kSceneLightsQueueMax];
    int32_t n = 0;
    {
        // Held only while the queue is copied and emptied, so a loading thread need not wait for
        // the mirroring below.
        std::lock_guard<std::mutex> guard(g_sceneLightsQueueLock);
        n = g_sceneLightsQueued;
        std::memcpy(lists, g_sceneLightsQueue, sizeof(QoLightArray*) * size_t(n));
        g_sceneLightsQueued = 0;
    }
    for (int32_t i = 0; i < n; ++i)
        SceneLightsSyncNow(lists[i]);
}

bool QoDynamicLightPoolOffOwner() { return SceneLightsOffOwner(); }

void QoDynamicLightReleaseScene(QoLightArray* list) {
    if (!list)
        return;
    {
        std::lock_guard<std::mutex> guard(g_sceneLightsQueueLock);
        for (int32_t i = 0; i < g_sceneLightsQueued; ++i)
            if (g_sceneLightsQueue[i] == list) {
                // Closes the gap and keeps the order: removing B from A, B, C, D moves 4 - 1 - 1 =
                // 2 pointers.
                std::memmove(&g_sceneLightsQueue[i], &g_sceneLightsQueue[i + 1],
                             sizeof(QoLightArray*) * size_t(g_sceneLightsQueued - i - 1));
                --g_sceneLightsQueued;
                return;  // never mirrored
            }
    }
    for (uint32_t i = 0; i < list->Count(); ++i) {
        const QoLight& q = list->data[i];
        if (!q.UsesModeTwo())
            continue;
        if (QoDynamicLight* p = SceneLightsFind(SceneLightsOwnName(q))) {
            QoDynamicLightRelease(p);
            p->SetName(nullptr);  // the name goes with the scene
        }
    }
}

// Counted afresh from the pool on each call, so there is no running total to keep in step.
int32_t QoDynamicLightSceneCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        n += QoDynamicLightInUse[i] && QoDynamicLightPool[i].createdFromGScene ? 1 : 0;
    return n;
}
