#include "davade/qo3d/qoscenemtl.h"

#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qotexanim.h"

#include <mutex>
#include <thread>
#include <vector>

std::atomic<int32_t> QoSceneMtlReleasesQueued{0};

namespace {

// The material system lives on the thread that starts the program.
const std::thread::id g_sceneMtlMainThread = std::this_thread::get_id();

// Materials released off the main thread, waiting for it.
std::mutex g_sceneMtlQueueLock;
std::vector<QoMaterial*> g_sceneMtlQueue;

bool SceneMtlOnMainThread() { return std::this_thread::get_id() == g_sceneMtlMainThread; }

// The alpha-test reference of an alpha-tested record: half of it, as mode 5
// doubles it (128 of 255).
constexpr uint8_t kSceneMtlAlphaRef = 64;

// The texture handle of a texture-set index, 0 for none.
int32_t SceneMtlTexture(const QoSceneLoaded* l, int32_t index) {
    const QoTexSet& set = l->texSet;
    if (index < 0 || index >= set.count || !set.ids)
        return 0;
    return set.ids[index] > 0 ? set.ids[index] : 0;
}

// Whether a mesh drawn with material `index` carries a vertex colour.
bool SceneMtlVertexColour(const QoScene* scene, int32_t index) {
    const QoSceneDrawBlock* draw = scene->draw;
    for (int32_t i = 0; draw && draw->meshes && i < draw->meshCount; ++i)
        if (draw->meshes[i].material == index && (draw->meshes[i].format & kQoVtxFmtColour0))
            return true;
    return false;
}

// How the meshes drawn with material `index` are transformed: 0 rigid (some
// mesh is not skinned, or none uses it), 2 skinned with two blend weights, 4
// skinned with four. A skinned mesh is of the skinned kind with blend
// weights and blend indices; two float weights make the two-weight form.
int32_t SceneMtlSkinWeights(const QoScene* scene, int32_t index) {
    const QoSceneDrawBlock* draw = scene->draw;
    constexpr uint32_t kBlend = kQoVtxFmtBlendWeights | kQoVtxFmtBlendWeightsPacked;
    constexpr uint32_t kIndices = kQoVtxFmtBlendIndices | kQoVtxFmtBlendIndicesPacked;
    int32_t weights = 0;
    for (int32_t i = 0; draw && draw->meshes && i < draw->meshCount; ++i) {
        const QoSceneMesh& mesh = draw->meshes[i];
        if (mesh.material != index)
            continue;
        if (mesh.kind != kQoGeomSkinned || !(mesh.format & kBlend) || !(mesh.format & kIndices))
            return 0;
        const int32_t own = (mesh.format & kQoVtxFmtBlendWeights) ? 2 : 4;
        weights = weights > own ? weights : own;
    }
    return weights;
}

void SceneMtlSettings(QoMaterial* m, const QoSceneMtlRecord& r, int32_t texture, bool colours,
                      int32_t skinWeights) {
    QoMtlReset(m);
    m->r = r.colour[0];
    m->g = r.colour[1];
    m->b = r.colour[2];
    m->alpha = r.colour[3];
    m->opacityBits = 1;
    m->textureHandle = texture;
    m->shaderAttr.layerTexture[0] = texture;
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    m->constValues.ambientColor = 0xFFFFFFFFu;
    m->setup.extraColours[0] = 0xFFFFFFFFu;
    m->setup.extraColourStamps[0] = 1;
    if (colours)
        QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
    if (skinWeights) {
        QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxSkinned0, true);
        QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatSkinWeights1, skinWeights == 2);
    }
    if (r.flags & kQoSceneMtlTwoSided)
        QoMtlSetCullMode(m, 2);
    if (r.flags & kQoSceneMtlAlphaBlend) {
        QoMtlSetBlendMode(m, 1);
        QoMtlSetDepthMode(m, 1);
    }
    if (r.flags & kQoSceneMtlAlphaTest) {
        QoMtlSetAlphaTestMode(m, 5);
        m->alphaRef = kSceneMtlAlphaRef;
        m->alphaTested = 1;
    }
    if (r.flags & kQoSceneMtlUnlit) {
        m->flagsByte |= 0x02;
        QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
    }
    m->mappingSlot = r.mappingSlot;
    m->mappingFlags = r.mappingFlags;
}

// Every place of the scene that holds `from` takes `to`.
void SceneMtlReplace(QoScene* scene, QoMaterial* from, QoMaterial* to) {
    for (int32_t i = 0; i < scene->materialCount; ++i)
        if (scene->materials[i] == from)
            scene->materials[i] = to;
    QoSceneLoaded* l = scene->loaded;
    for (int32_t i = 0; l->linked && i < l->linkedCount; ++i) {
        QoSceneLinkedRecord& r = l->linked[i];
        if (r.material == from)
            r.material = to;
        if (r.draw && r.draw->material == from)
            r.draw->material = to;
        if (r.vm && r.vm->material == from)
            r.vm->material = to;
    }
    if (QoSceneDrawBlock* draw = scene->draw) {
        const struct {
            QoDrawCmd* commands;
            int32_t count;
        } lists[2] = {{draw->commands, draw->commandCount},
                      {draw->statics.commands, draw->statics.commandCount}};
        for (const auto& list : lists)
            for (int32_t i = 0; list.commands && i < list.count; ++i)
                if (list.commands[i].code == kQoCmdMaterial && list.commands[i].data == from)
                    list.commands[i].data = to;
    }
}

}  // namespace

void QoSceneMtlPrepare(QoScene* scene) {
    QoSceneLoaded* l = scene ? scene->loaded : nullptr;
    if (!l || QoSceneMtlState(l) != kQoSceneMtlBlank || !scene->materials ||
        !scene->materialRecords)
        return;
    for (int32_t i = 0; i < scene->materialCount; ++i) {
        QoMaterial* m = scene->materials[i];
        const QoSceneMtlRecord* r = scene->materialRecords[i];
        if (!m || !r)
            continue;
        SceneMtlSettings(m, *r, SceneMtlTexture(l, r->textures[0]), SceneMtlVertexColour(scene, i),
                         SceneMtlSkinWeights(scene, i));
    }
    // Registered later on the main thread, in the group the loading thread
    // creates in now.
    l->materialGroup = uint8_t(QoMtlGetCreateGroup());
    QoSceneMtlSetState(l, kQoSceneMtlPrepared);
}

int32_t QoSceneMtlRegister(QoScene* scene) {
    QoSceneLoaded* l = scene ? scene->loaded : nullptr;
    if (!l || QoSceneMtlState(l) != kQoSceneMtlPrepared)
        return 0;
    QoSceneMtlSetState(l, kQoSceneMtlRegistered);
    int32_t made = 0;
    for (int32_t i = 0; i < scene->materialCount; ++i) {
        QoMaterial* prepared = scene->materials[i];
        if (!prepared || prepared->renderList)
            continue;
        const bool unlit = (prepared->flagsByte & 0x02) != 0;
        QoMaterial* m = QoMtlCreate(l->materialGroup, unlit ? uint32_t(kQoMtlCreateUnlit) : 0u);
        if (!m)
            continue;
        QoMtlCopy(m, prepared);
        QoMtlUpdate(m);
        SceneMtlReplace(scene, prepared, m);
        ++made;
    }
    return made;
}

void QoSceneMtlRelease(QoScene* scene) {
    QoSceneLoaded* l = scene ? scene->loaded : nullptr;
    if (!l || QoSceneMtlState(l) != kQoSceneMtlRegistered)
        return;
    const bool main = SceneMtlOnMainThread();
    for (int32_t i = 0; i < scene->materialCount; ++i) {
        QoMaterial* m = scene->materials[i];
        // Only materials of the material system are released; the scene's
        // own (one the system had no room for) stay with its memory.
        if (!m || !m->renderList)
            continue;
        if (main) {
            if (QoMtlRelease(m))
                SceneMtlReplace(scene, m, nullptr);
            continue;
        }
        // The scene lets go of it now; the main thread gives it back.
        {
            std::lock_guard<std::mutex> hold(g_sceneMtlQueueLock);
            g_sceneMtlQueue.push_back(m);
            QoSceneMtlReleasesQueued.fetch_add(1, std::memory_order_release);
        }
        SceneMtlReplace(scene, m, nullptr);
    }
    QoSceneMtlSetState(l, kQoSceneMtlBlank);
}

void QoSceneMtlFlushReleases() {
    if (!QoSceneMtlReleasesQueued.load(std::memory_order_acquire) || !SceneMtlOnMainThread())
        return;
    std::vector<QoMaterial*> queued;
    {
        std::lock_guard<std::mutex> hold(g_sceneMtlQueueLock);
        queued.swap(g_sceneMtlQueue);
        QoSceneMtlReleasesQueued.store(0, std::memory_order_release);
    }
    for (QoMaterial* m : queued)
        QoMtlRelease(m);
}
