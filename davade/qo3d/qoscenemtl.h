// The materials of a loaded scene. The scene's material table holds one
// material per material reference, built blank; the load's whole-scene
// fix-up turns each into a drawable material in two steps:
//
//  - QoSceneMtlPrepare (on the loading thread: it touches the scene alone)
//    gives each material the settings of its material record: layer 0's
//    texture (the record's first texture-set index, through the set's
//    texture ids), the record's colour, two-sided (no culling), alpha blend
//    (blend mode 1 without depth writes), alpha test (mode 5 at 128), unlit
//    (no lighting), the vertex colour of its meshes when any of them
//    carries one, and the skinned transform when every mesh drawn with it
//    is skinned (of the skinned kind with blend weights and indices; two
//    weights when they all carry two float weights, else four). Records'
//    further textures are not drawn.
//  - QoSceneMtlRegister (on the main thread, where the material system
//    lives) makes a material of the material system for each, in the
//    creation group the loading thread had when it prepared them (QoMtlCreate,
//    the prepared settings, QoMtlUpdate) and puts it in the prepared one's
//    place: in the material table, the linked records and the stored
//    set-material commands. The scene draws register a scene's materials
//    the first time they meet it (QoSceneMtlEnsure).
//
// QoSceneMtlRelease, run when the scene goes, gives the registered
// materials back. Run off the main thread (a background load dropping the
// previous level's scenes), it only queues them: the main thread gives them
// back at its next draw pass or scene draw (QoSceneMtlFlushReleases).
#pragma once

#include <atomic>
#include <cstdint>

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"

// The state of a loaded scene's materials (QoSceneLoaded::materialState).
enum : uint8_t {
    kQoSceneMtlBlank = 0,
    kQoSceneMtlPrepared = 1,
    kQoSceneMtlRegistered = 2,
};

// The material state with acquire loads and release stores: the loading
// thread prepares the materials the main thread registers.
inline uint8_t QoSceneMtlState(const QoSceneLoaded* l) {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(l->materialState))
        .load(std::memory_order_acquire);
}
inline void QoSceneMtlSetState(QoSceneLoaded* l, uint8_t state) {
    std::atomic_ref<uint8_t>(l->materialState).store(state, std::memory_order_release);
}

void QoSceneMtlPrepare(QoScene* scene);
// The number of materials registered; 0 for a scene not prepared (or
// registered already). A material the system has no room for stays the
// prepared one, which draws nothing (reported by the material system).
int32_t QoSceneMtlRegister(QoScene* scene);
void QoSceneMtlRelease(QoScene* scene);
// Main thread: gives back the materials queued by releases made on other
// threads. Nothing elsewhere or when none are queued.
void QoSceneMtlFlushReleases();
// The number of materials queued for the main thread to give back.
extern std::atomic<int32_t> QoSceneMtlReleasesQueued;

// Gives back queued materials first; then registers the materials of the
// scene a part belongs to when they are prepared and not yet registered.
inline void QoSceneMtlEnsure(QoScene* scene) {
    if (QoSceneMtlReleasesQueued.load(std::memory_order_relaxed))
        QoSceneMtlFlushReleases();
    QoScene* first = scene && scene->firstPart ? scene->firstPart : scene;
    if (first && first->loaded && QoSceneMtlState(first->loaded) == kQoSceneMtlPrepared)
        QoSceneMtlRegister(first);
}
