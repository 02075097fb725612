// Scene files loaded through an allocation descriptor and released again.
//
// While a scene loads through a descriptor with functions, every block is
// taken through a tracking descriptor that records it under the scene's pool
// slot, so that the release can give back every block the load took (and a
// failed load everything it took so far). A bump descriptor is used as it
// is: its blocks are never given back.
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qolayermerge.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qo3d/qoscenerenderdata.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopath.h"

// A mesh's device mesh: its vertex and index buffers, its layout and the
// mesh made over them.
struct QoSceneDeviceMesh {
    QoVtxBuffer vertices;
    QoIdxBuffer indices;
    QoMeshLayout layout;
    QoRenderMesh* mesh;
};

constinit QoSceneExtraTable* QoSceneExtraTables = nullptr;
constinit int32_t QoSceneLoadInProgress = 0;
constinit int32_t QoSceneMarkInstances = 0;
constinit int32_t QoSceneTexLoadWarning = 0;

namespace {

constexpr int32_t kSceneLoadNameChars = 1024;
constexpr uint32_t kSceneLoadInstanceMark = 0x20;

// The descriptor pool, its bitmap and the blocks each slot's scene took.
constinit QoAllocDesc g_sceneLoadPool[kQoSceneDescPoolSize] = {};
constinit uint64_t g_sceneLoadUsed = 0;
constinit std::vector<void*> g_sceneLoadBlocks[kQoSceneDescPoolSize] = {};
constinit std::mutex g_sceneLoadPoolLock;
constinit QoShaderType* g_sceneLoadShaderTypes = nullptr;

// The slot whose blocks the tracking descriptor records, for this thread.
thread_local int32_t t_sceneLoadSlot = -1;

void* SceneLoadTrackAlloc(uint32_t size, uint32_t alignment) {
    const int32_t slot = t_sceneLoadSlot;
    if (slot < 0)
        return nullptr;
    void* block = QoMemArenaAlloc(&g_sceneLoadPool[slot], size, alignment);
    if (block)
        g_sceneLoadBlocks[slot].push_back(block);
    return block;
}

void SceneLoadTrackFree(void* block) {
    const int32_t slot = t_sceneLoadSlot;
    if (slot < 0 || !block)
        return;
    std::vector<void*>& blocks = g_sceneLoadBlocks[slot];
    for (size_t i = blocks.size(); i-- > 0;)
        if (blocks[i] == block) {
            blocks.erase(blocks.begin() + std::ptrdiff_t(i));
            QoMemArenaFree(block, &g_sceneLoadPool[slot]);
            return;
        }
}

int32_t SceneLoadTakeSlot(const QoAllocDesc* desc) {
    std::lock_guard<std::mutex> hold(g_sceneLoadPoolLock);
    for (int32_t i = 0; i < kQoSceneDescPoolSize; ++i)
        if (!(g_sceneLoadUsed & (uint64_t(1) << i))) {
            g_sceneLoadUsed |= uint64_t(1) << i;
            g_sceneLoadPool[i] = *desc;
            g_sceneLoadBlocks[i].clear();
            return i;
        }
    return -1;
}

// Gives back every block the slot's scene took (newest first) and frees the
// slot.
void SceneLoadDropSlot(int32_t slot) {
    std::vector<void*>& blocks = g_sceneLoadBlocks[slot];
    for (size_t i = blocks.size(); i-- > 0;)
        QoMemArenaFree(blocks[i], &g_sceneLoadPool[slot]);
    blocks.clear();
    blocks.shrink_to_fit();
    std::lock_guard<std::mutex> hold(g_sceneLoadPoolLock);
    g_sceneLoadUsed &= ~(uint64_t(1) << slot);
}

// Releases the textures of the set's entries that the scene owns.
void SceneLoadReleaseTextures(QoTexSet& set) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (set.entries && (set.entries[i].flags & kQoTexSetEntryShared))
            continue;
        if (set.ids && set.ids[i]) {
            QoTexReleaseDDS(set.ids[i]);
            set.ids[i] = 0;
        }
    }
}

void SceneLoadUnlinkExtra(QoSceneExtraTable* table) {
    for (QoSceneExtraTable** p = &QoSceneExtraTables; *p; p = &(*p)->next)
        if (*p == table) {
            *p = table->next;
            table->next = nullptr;
            return;
        }
}

template <class T>
T* SceneLoadArray(const QoAllocDesc* a, uint32_t count) {
    if (count == 0)
        return nullptr;
    if (count > UINT32_MAX / sizeof(T))
        return nullptr;
    void* block = QoMemArenaAlloc(a, uint32_t(count * sizeof(T)), 16);
    if (block)
        std::memset(block, 0, count * sizeof(T));
    return static_cast<T*>(block);
}

// Steps after the body: the engine-side tables made from the description,
// the texture set loaded from the file. False on anything out of range.
bool SceneLoadTables(QoScene* scene, QoSceneLoaded* l, QoSceneDesc* d, const QoAllocDesc* a) {
    // The texture set.
    const uint32_t texCount = d->texEntries.Count();
    QoTexSet& set = l->texSet;
    set.version = int32_t(d->version);
    set.count = int32_t(texCount);
    set.entries = SceneLoadArray<QoTexSetEntry>(a, texCount);
    set.present = SceneLoadArray<uint8_t>(a, texCount);
    set.ids = SceneLoadArray<int32_t>(a, texCount);
    if (texCount && (!set.entries || !set.present || !set.ids))
        return false;
    for (uint32_t i = 0; i < texCount; ++i) {
        const QoSceneTexEntryDesc& e = d->texEntries[i];
        set.entries[i] = {e.width,
                          e.height,
                          e.format,
                          e.levels,
                          e.flags,
                          e.dataSize,
                          {e.words[0], e.words[1], e.words[2]}};
        set.present[i] = e.present ? 1 : 0;
    }
    // The remap table.
    l->remapCount = int32_t(d->remap.Count());
    l->remap = SceneLoadArray<uint16_t>(a, d->remap.Count());
    if (l->remapCount && !l->remap)
        return false;
    if (l->remapCount)
        std::memcpy(l->remap, d->remap.GetAt(0), size_t(l->remapCount) * 2);
    // The linked records, checked against the remap table, the materials
    // and the name table.
    const uint32_t linkedCount = d->linked.Count();
    l->linkedCount = int32_t(linkedCount);
    l->linked = SceneLoadArray<QoSceneLinkedRecord>(a, linkedCount);
    if (linkedCount && !l->linked)
        return false;
    for (uint32_t i = 0; i < linkedCount; ++i) {
        const QoSceneLinkedDesc& s = d->linked[i];
        if (uint64_t(s.first) + s.count > uint32_t(l->remapCount) ||
            s.material >= uint32_t(scene->materialCount) || s.shaderType >= d->names.Count()) {
            QO_WARNING("scene refused: linked record %u out of range", i);
            return false;
        }
        QoSceneLinkedRecord& r = l->linked[i];
        r.first = s.first;
        r.count = s.count;
        r.flags = s.flags;
        r.shaderTypeName = s.shaderType ? d->names.GetAt(s.shaderType) : nullptr;
        r.material =
            reinterpret_cast<QoMaterial*>(uintptr_t(s.material));  // an index until step 10
    }
    // The extra table.
    if (d->extraVersion) {
        const uint32_t count = d->extraRecs.Count();
        QoSceneExtraTable* x = SceneLoadArray<QoSceneExtraTable>(a, 1);
        if (!x)
            return false;
        x->version = int32_t(d->extraVersion);
        x->count = int32_t(count);
        x->records = SceneLoadArray<QoSceneExtraRecord>(a, count);
        uint16_t* indices = SceneLoadArray<uint16_t>(a, d->extraIndices.Count());
        if ((count && !x->records) || (d->extraIndices.Count() && !indices))
            return false;
        if (indices)
            std::memcpy(indices, d->extraIndices.GetAt(0), d->extraIndices.Count() * 2u);
        for (uint32_t i = 0; i < count; ++i) {
            const QoSceneExtraRecDesc& s = d->extraRecs[i];
            if (uint64_t(s.first) + s.count > d->extraIndices.Count() || s.count > INT32_MAX) {
                QO_WARNING("scene refused: extra record %u out of range", i);
                return false;
            }
            x->records[i].count = int32_t(s.count);
            x->records[i].indices = s.count ? indices + s.first : nullptr;
        }
        l->extra = x;
    }
    return true;
}

// Step 9: remap-table entries and extra-table indices become the low 16 bits
// of the texture handles they index.
bool SceneLoadRemap(QoSceneLoaded* l) {
    const QoTexSet& set = l->texSet;
    uint32_t end = 0;
    for (int32_t i = 0; i < l->linkedCount; ++i) {
        const uint32_t e = l->linked[i].first + l->linked[i].count;
        end = e > end ? e : end;
    }
    for (uint32_t i = 0; i < end; ++i) {
        if (l->remap[i] >= set.count) {
            QO_WARNING("scene refused: remap entry %u names texture %u", i, l->remap[i]);
            return false;
        }
        l->remap[i] = uint16_t(set.ids[l->remap[i]]);
    }
    if (l->extra && l->extra->version >= 3)
        for (int32_t r = 0; r < l->extra->count; ++r) {
            QoSceneExtraRecord& rec = l->extra->records[r];
            for (int32_t k = 0; k < rec.count; ++k) {
                if (rec.indices[k] >= set.count) {
                    QO_WARNING("scene refused: extra index %u", rec.indices[k]);
                    return false;
                }
                rec.indices[k] = uint16_t(set.ids[rec.indices[k]]);
            }
        }
    return true;
}

// Steps 10 and 11: the linked records' ranges, materials, shader types and
// draw records, then their links in order.
bool SceneLoadLink(QoScene* scene, QoSceneLoaded* l, const QoAllocDesc* a) {
    for (int32_t i = 0; i < l->linkedCount; ++i) {
        QoSceneLinkedRecord& r = l->linked[i];
        r.next = r.prev = nullptr;
        r.flags = 0;
        r.range = l->remap ? l->remap + r.first : nullptr;
        r.material = scene->materials[reinterpret_cast<uintptr_t>(r.material)];
        QoShaderType* type = QoShaderTypeFind(r.shaderTypeName);
        auto* draw = static_cast<QoSceneLinkedDraw*>(
            QoMemArenaAlloc(a, uint32_t(sizeof(QoSceneLinkedDraw)), 16));
        if (!draw) {
            QO_WARNING("scene refused: no room for the draw record of linked record %d", i);
            return false;
        }
        *draw = QoSceneLinkedDraw{};
        draw->shaderType = type;
        draw->material = r.material;
        draw->range = r.range;
        draw->flags &= ~1u;
        r.draw = draw;
    }
    for (int32_t i = 0; i + 1 < l->linkedCount; ++i) {
        l->linked[i].next = &l->linked[i + 1];
        l->linked[i + 1].prev = &l->linked[i];
    }
    return true;
}

// Makes the device mesh of scene mesh i in the record (the mesh block from
// `meshes`); false, reported, when the mesh has no vertices, its stride is
// not its format's or the device refuses a buffer (nothing is kept then).
bool SceneLoadDeviceMesh(QoSceneMesh& m, QoSceneDeviceMesh& r, const QoAllocDesc* meshes,
                         int32_t i) {
    if (!m.vertices || m.vertexCount == 0)
        return false;
    int32_t stride = 0;
    plat::gfx::VertexDeclaration* decl = QoRndrVertexDecl(m.format, &stride);
    if (!decl || stride != int32_t(m.stride) || m.vertexCount > INT32_MAX ||
        m.indexCount > INT32_MAX) {
        QO_WARNING("scene mesh %d: no device mesh for format %#x with %u-byte vertices", i,
                   m.format, m.stride);
        return false;
    }
    bool ok = QoVtxBufferInit(&r.vertices, int32_t(m.vertexCount), stride, 0);
    if (void* p = ok ? QoRndrBufferLock(&r.vertices) : nullptr) {
        std::memcpy(p, m.vertices, size_t(m.vertexCount) * size_t(stride));
        QoRndrBufferUnlock(&r.vertices);
    } else {
        ok = false;
    }
    const bool indexed = m.indexCount > 0 && m.indices;
    if (ok && indexed) {
        ok = QoIdxBufferInit(&r.indices, int32_t(m.indexCount), 2, 0);
        if (void* p = ok ? QoIdxBufferLock(&r.indices) : nullptr) {
            std::memcpy(p, m.indices, size_t(m.indexCount) * 2);
            QoIdxBufferUnlock(&r.indices);
        } else {
            ok = false;
        }
    }
    if (ok) {
        r.layout.decls[0] = r.layout.decls[1] = decl;
        QoMeshStream stream{};
        stream.buffer = &r.vertices;
        stream.modeMask = ~0u;
        QoMeshArgs args{};
        args.indices = indexed ? &r.indices : nullptr;
        args.indexCount = int32_t(m.indexCount);
        args.layout = &r.layout;
        args.primitiveType = kQoPrimTriangleList;
        args.vertexCount = int32_t(m.vertexCount);
        args.streams = &stream;
        args.streamCount = 1;
        r.mesh = QoMeshCreate(meshes, &args);
        ok = r.mesh != nullptr;
    }
    if (!ok) {
        QO_WARNING("scene mesh %d: the device mesh could not be made", i);
        QoVtxBufferFree(&r.vertices);
        QoIdxBufferFree(&r.indices);
        return false;
    }
    m.renderMesh = r.mesh;
    return true;
}

// The device meshes of every mesh of the scene, when there is a device: the
// records through `records`, the meshes through `meshes`.
void SceneLoadDeviceMeshes(QoScene* scene, QoSceneLoaded* l, const QoAllocDesc* records,
                           const QoAllocDesc* meshes) {
    QoSceneDrawBlock* draw = scene->draw;
    if (!QoDevice || !QoDevice->device || !draw || !draw->meshes || draw->meshCount <= 0)
        return;
    auto* r = SceneLoadArray<QoSceneDeviceMesh>(records, uint32_t(draw->meshCount));
    if (!r) {
        QO_WARNING("scene: no room for the records of %d device meshes", draw->meshCount);
        return;
    }
    l->deviceMeshes = r;
    l->deviceMeshCount = draw->meshCount;
    for (int32_t i = 0; i < draw->meshCount; ++i)
        SceneLoadDeviceMesh(draw->meshes[i], r[i], meshes, i);
}

void SceneLoadReleaseDeviceMeshes(QoScene* scene, QoSceneLoaded* l) {
    QoSceneDeviceMesh* r = l->deviceMeshes;
    QoSceneDrawBlock* draw = scene->draw;
    for (int32_t i = 0; r && i < l->deviceMeshCount; ++i) {
        if (r[i].mesh) {
            QoMeshDestroy(r[i].mesh);
            r[i].mesh = nullptr;
            if (draw && draw->meshes && i < draw->meshCount)
                draw->meshes[i].renderMesh = nullptr;
        }
        QoVtxBufferFree(&r[i].vertices);
        QoIdxBufferFree(&r[i].indices);
    }
    l->deviceMeshes = nullptr;
    l->deviceMeshCount = 0;
}

// Undoes what a failed load did outside its blocks.
void SceneLoadUndo(QoSceneLoaded* l) {
    if (!l)
        return;
    if (l->extra)
        SceneLoadUnlinkExtra(l->extra);
    SceneLoadReleaseTextures(l->texSet);
}

QoScene* SceneLoadRun(int32_t slot, int32_t handle) {
    // With functions, every block goes through the tracking descriptor.
    const QoAllocDesc tracking = QoAllocatorCallbacks(SceneLoadTrackAlloc, SceneLoadTrackFree);
    const QoAllocDesc* a =
        g_sceneLoadPool[slot].mode == kQoAllocatorCallbacks ? &tracking : &g_sceneLoadPool[slot];

    void* readerBlock = QoMemArenaAlloc(a, uint32_t(sizeof(QoBufReader)), 16);
    void* descBlock = QoMemArenaAlloc(a, uint32_t(sizeof(QoSceneDesc)), 16);
    if (!readerBlock || !descBlock)
        return nullptr;
    auto* reader = static_cast<QoBufReader*>(readerBlock);
    QoBufReaderInit(reader, handle, &g_sceneLoadPool[slot]);
    auto* d = new (descBlock) QoSceneDesc();
    if (!QoSceneReadBody(reader, d, a)) {
        QO_WARNING("scene refused: its body cannot be read");
        return nullptr;
    }
    // The reader may have left bytes of the body unread: the file must be
    // past the body for what follows it.
    QoFileBufRead(reader, nullptr, uint32_t(QoBufReaderAvailable(reader)));
    QoScene* scene = QoSceneBuild(d, &d->allocator);
    if (!scene)
        return nullptr;
    auto* l = static_cast<QoSceneLoaded*>(QoMemArenaAlloc(a, uint32_t(sizeof(QoSceneLoaded)), 16));
    if (!l)
        return nullptr;
    *l = QoSceneLoaded{};
    l->fileVersion = int32_t(d->version);
    l->slot = slot;
    if (!SceneLoadTables(scene, l, d, a))
        return nullptr;
    l->geometry = SceneLoadArray<QoSceneHeld>(a, 1);
    if (!l->geometry)
        return nullptr;
    l->geometry->renderData = SceneLoadArray<QoSceneRenderData>(a, 1);
    if (!l->geometry->renderData)
        return nullptr;
    new (l->geometry->renderData) QoSceneRenderData();

    // Step 5: the trailing word of old files.
    if (l->fileVersion < 7) {
        uint8_t word[4];
        if (QoFileRead(handle, word, 4) != 4) {
            QO_WARNING("scene refused: the word after the body is missing");
            return nullptr;
        }
    }
    // Step 6: the texture set.
    if (!QoTexLoadSet(handle, &l->texSet, g_pcSettings.TextureQuality == 0 ? 2 : 0)) {
        QoSceneTexLoadWarning = 1;
        SceneLoadUndo(l);
        return nullptr;
    }
    // Three-layer lightmaps become one texture on ordinary settings.
    QoLayerMergeScene(scene, &l->texSet);
    // Step 8.
    if (l->geometry->postList)
        QoPostFxPrepareSceneList(l->geometry->postList);
    // Steps 9 to 12.
    if (!SceneLoadRemap(l) || !SceneLoadLink(scene, l, a) ||
        (l->linkedCount > 0 && !QoTexAnimBindScene(l->linked, a))) {
        SceneLoadUndo(l);
        return nullptr;
    }
    if (l->extra && l->extra->version >= 3) {
        l->extra->next = QoSceneExtraTables;
        QoSceneExtraTables = l->extra;
        if (scene->materials) {
            l->extra->materials = scene->materials;
            l->extra->materialCount = scene->materialCount;
        }
    }
    // Step 13. The fix-ups read the scene's loaded record (its texture set).
    scene->loaded = l;
    if (l->linked)
        QoSceneRendererFixupLinked(l->linked);
    QoSceneRendererFixupScene(scene);
    SceneLoadDeviceMeshes(scene, l, a, &g_sceneLoadPool[slot]);
    QoDeviceFixupScene(scene);
    QoPostFxFixupScene(scene);
    l->finalWord = 0;
    // The scene's light list, over the slot's own record (it lives as long
    // as the slot), and its marked lights mirrored into the pool.
    l->lights = QoSceneLightsMake(scene, &g_sceneLoadPool[slot]);
    QoDynamicLightSyncScene(l->lights);
    // Step 14: the temporary blocks (the reader).
    QoMemArenaFree(readerBlock, a);
    return scene;
}

}  // namespace

const QoAllocDesc* QoSceneDescPoolSlot(int32_t slot) {
    if (slot < 0 || slot >= kQoSceneDescPoolSize || !(g_sceneLoadUsed & (uint64_t(1) << slot)))
        return nullptr;
    return &g_sceneLoadPool[slot];
}

int32_t QoSceneDescPoolUsed() {
    std::lock_guard<std::mutex> hold(g_sceneLoadPoolLock);
    return __builtin_popcountll(g_sceneLoadUsed);
}

void QoShaderTypeAdd(QoShaderType* type) {
    if (!type)
        return;
    QoShaderType** p = &g_sceneLoadShaderTypes;
    for (; *p; p = &(*p)->next)
        if (*p == type)
            return;
    type->next = nullptr;
    *p = type;
}

QoShaderType* QoShaderTypeFind(const char* name) {
    if (!name)
        return nullptr;
    for (QoShaderType* t = g_sceneLoadShaderTypes; t; t = t->next)
        if (t->name && QoStrICmp(t->name, name) == 0)
            return t;
    return nullptr;
}

QoScene* QoSceneLoadFile(const QoAllocDesc* desc, const char* name, int32_t handle) {
    QoSceneTexLoadWarning = 0;
    if (!desc)
        return nullptr;
    if (handle == 0) {
        char path[kSceneLoadNameChars];
        if (!name || !QoFileMapPlatformName(0, name, path, nullptr, kSceneLoadNameChars))
            return nullptr;
        handle = QoFileOpen(path, 0);
        if (handle <= 0)
            return nullptr;
    }
    const int32_t slot = SceneLoadTakeSlot(desc);
    if (slot < 0) {
        QO_WARNING("scene %s refused: %d scenes are loaded", name ? name : "",
                   kQoSceneDescPoolSize);
        QoFileClose(handle);
        return nullptr;
    }
    const int32_t outer = t_sceneLoadSlot;
    t_sceneLoadSlot = slot;
    QoScene* scene = SceneLoadRun(slot, handle);
    t_sceneLoadSlot = outer;
    if (handle > 0)
        QoFileClose(handle);
    if (!scene)
        SceneLoadDropSlot(slot);
    return scene;
}

QoScene* QoSceneLoadNamed(const char* name, const QoAllocDesc* desc) {
    QoSceneLoadInProgress = 1;
    QoScene* scene = QoSceneLoadFile(desc, name, 0);
    if (scene && QoSceneMarkInstances && scene->draw)
        for (int32_t i = 0; i < scene->draw->instanceCount; ++i)
            scene->draw->instances[i].flags |= kSceneLoadInstanceMark;
    QoSceneLoadInProgress = 0;
    return scene;
}

QoScene* QoSceneLoadBump(uintptr_t* cursor, const char* name) {
    const QoAllocDesc desc = QoAllocatorArena(cursor, UINTPTR_MAX);
    return QoSceneLoadNamed(name, &desc);
}

QoScene* QoSceneLoadToArena(uintptr_t* cursor, uintptr_t end, const char* path) {
    if (!cursor || !path || *cursor > end)
        return nullptr;
    const uintptr_t before = *cursor;
    const QoAllocDesc desc = QoAllocatorArena(cursor, end);
    QoScene* scene = QoSceneLoadFile(&desc, path, 0);
    if (!scene)
        *cursor = before;
    return scene;
}

void QoReleaseHeld(QoSceneHeld** held, const QoAllocDesc* desc) {
    if (!held || !*held || !desc)
        return;
    QoSceneHeld* h = *held;
    if (h->releaseContents)
        h->releaseContents(h, desc);
    QoSceneRenderDataRelease(h->renderData, desc);
    if (desc->mode == kQoAllocatorCallbacks)
        QoMemArenaFree(h, desc);
    *held = nullptr;
}

void QoSceneFree(QoScene* scene) {
    if (!scene || !scene->loaded)
        return;
    QoSceneLoaded* l = scene->loaded;
    const int32_t slot = l->slot;
    if (slot < 0 || slot >= kQoSceneDescPoolSize || !(g_sceneLoadUsed & (uint64_t(1) << slot)))
        return;
    const int32_t outer = t_sceneLoadSlot;
    t_sceneLoadSlot = slot;
    const QoAllocDesc tracking = QoAllocatorCallbacks(SceneLoadTrackAlloc, SceneLoadTrackFree);
    const QoAllocDesc* a =
        g_sceneLoadPool[slot].mode == kQoAllocatorCallbacks ? &tracking : &g_sceneLoadPool[slot];
    // The pool records mirrored from the scene's lights point at its names:
    // they go back before the lights do.
    if (l->lights) {
        QoDynamicLightReleaseScene(l->lights);
        QoSceneLightsFree(l->lights);
        l->lights = nullptr;
    }
    // Steps 1 to 3.
    if (l->extra && l->extra->version >= 3)
        SceneLoadUnlinkExtra(l->extra);
    if (l->linked) {
        QoTexAnimGroupRemove(l->linked);
        QoSceneRendererUndoLinked(l->linked);
        l->linked = nullptr;
    }
    QoSceneRendererUndoMaterials(scene);
    SceneLoadReleaseDeviceMeshes(scene, l);
    SceneLoadReleaseTextures(l->texSet);
    // Steps 4 and 5: the render data and the geometry block, then every
    // block the load took.
    if (l->geometry) {
        if (l->geometry->postList)
            QoPostFxReleaseSceneList(l->geometry->postList);
        QoReleaseHeld(&l->geometry, a);
    }
    scene->loaded = nullptr;
    t_sceneLoadSlot = outer;
    // Step 6.
    SceneLoadDropSlot(slot);
}

void QoSceneFreeRef(QoScene** scene) {
    if (scene)
        QoSceneFree(*scene);
}

void QoSceneLoadResetForTests() {
    for (std::vector<void*>& blocks : g_sceneLoadBlocks) {
        blocks.clear();
        blocks.shrink_to_fit();
    }
    g_sceneLoadUsed = 0;
    QoSceneExtraTables = nullptr;
    g_sceneLoadShaderTypes = nullptr;
    QoSceneLoadInProgress = 0;
    QoSceneMarkInstances = 0;
    QoSceneTexLoadWarning = 0;
}
