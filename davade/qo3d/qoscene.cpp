/*
 * Steps a scene's texture animations and tracks by one time step. A track's time is moved on and
 * turned into a clip frame by its held, loop and direction flags; only when that frame differs
 * from the last one are the visibility key looked up and the clip's matrix and fade sampled.
 * Results go to the track's matrix and the instance's flags, while the instance's own matrix is
 * only read. The override factor is shared by all scenes.
 */
#include "davade/qo3d/qoscene.h"

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qotexanimset.h"

#include <cmath>
#include <cstring>

namespace {

float s_sceneAnimOverride = 0.0f;

float SceneAnimClipFrames(const void* anim) {
    return static_cast<float>(static_cast<const QoAnimHeader*>(anim)->frameCount);
}

// Advances a playing track by `step`; returns the frame it shows.
float SceneAnimPlay(QoSceneTrack* t, float length, float step) {
    t->time += t->rate * step;
    if (t->flags & kQoTrackHeld) {
        if (t->time < t->holdTime)  // still held: the clip's frame at the time
            return std::fmin(std::fmax(t->time, 1.0f), length);
        t->flags &= ~kQoTrackHeld;
        // Time past the hold carries over: with holdTime 30, a track released at 31.5 starts its
        // clip at 2.5.
        t->time -= t->holdTime - 1.0f;
    }
    float end = t->startTime + length;
    // Times between length and end show the last frame, so startTime acts as a pause before the
    // loop. With length 20 and startTime 10, end is 30 and span 29: time 25 shows frame 20, and
    // time 31.5 wraps to 2.5.
    float span = end - 1.0f;
    float frame;
    if (t->time >= end) {
        if ((t->flags & kQoTrackLoop) && span > 0.0f) {
            t->time -= std::floor((t->time - 1.0f) / span) * span;
            frame = t->time;
        } else if (t->flags & kQoTrackLoop) {  // a clip that ends at frame 1
            t->time = 1.0f;
            frame = 1.0f;
        } else {
            t->flags &= ~kQoTrackPlaying;
            t->time = length;
            frame = length;
        }
    } else if (t->time > length) {
        frame = length;
    } else if (t->time < 1.0f) {
        if ((t->flags & kQoTrackLoop) && span > 0.0f) {
            t->time += span;
            frame = t->time;
        } else {
            if (!(t->flags & kQoTrackLoop))
                t->flags &= ~kQoTrackPlaying;
            t->time = 1.0f;
            frame = 1.0f;
        }
    } else {
        frame = t->time;
    }
    // Only the shown frame is mirrored, not the time: in a clip of 20 frames, frame 5 becomes 16.
    if (t->flags & kQoTrackBackwards)
        frame = length + 1.0f - frame;
    return frame;
}

void SceneAnimTrack(QoScene* scene, QoSceneTrack* t, float step) {
    QoSceneDrawBlock* draw = scene->draw;
    QoSceneInstance* inst = nullptr;
    if (t->instanceIndex != 0xFFFF && draw && t->instanceIndex < draw->instanceCount)
        inst = &draw->instances[t->instanceIndex];
    if (inst && (inst->flags & kQoInstanceFlag15))
        return;
    const QoSceneFrameSeq* seq = nullptr;
    uint32_t entry = t->flags >> kQoTrackTableShift;
    if (entry && scene->frameTable && entry <= static_cast<uint32_t>(scene->frameTableCount))
        seq = &scene->frameTable[entry - 1];
    // Without a sequence, a hidden instance lacking flag 14 freezes its track, time included. With
    // one the track must run on, since a later key may show the instance again.
    if (!seq && !(inst && (inst->flags & (kQoInstanceFlag14 | kQoInstanceVisible))))
        return;
    const void* anim = scene->anims[t->animIndex];
    float length = anim ? SceneAnimClipFrames(anim) : seq ? static_cast<float>(seq->frameCount) : 0.0f;
    if (length == 0.0f)
        return;
    float frame = (t->flags & kQoTrackPlaying) ? SceneAnimPlay(t, length, step) : t->time;
    bool evaluated = false;
    // A repeated frame skips both lookup and sampling; a stopped track whose time was changed is
    // still evaluated once.
    if (frame != t->lastTime) {
        if (seq && seq->keyCount > 0) {
            // The key found last time is kept in eight flag bits and handed to the next search.
            uint32_t cached = (t->flags & kQoTrackSeqMask) >> kQoTrackSeqShift;
            int32_t reached = int32_t(cached);
            QoTrackFind(seq, &reached, nullptr, frame);
            uint32_t key = uint32_t(reached);
            t->flags = (t->flags & ~kQoTrackSeqMask) | ((key & 0xFFu) << kQoTrackSeqShift);
            if (inst) {
                if (seq->values[key] & 1)
                    inst->flags |= kQoInstanceVisible;
                else
                    inst->flags &= ~kQoInstanceVisible;
            }
        }
        if (anim) {
            QoMtx m;
            float fade = 1.0f;
            QoAnimJointSampleSimple(anim, 0, frame, &m, &fade);
            t->mtx = m;
            evaluated = true;
            if (inst) {
                if (fade == 1.0f) {
                    inst->flags &= ~kQoInstanceFading;
                } else {
                    // The clamp keeps the level inside its eight bits: 0.5 gives 127, while 1.5
                    // would spill into the flag above.
                    float level = std::fmin(std::fmax(fade, 0.0f), 1.0f) * 255.0f;
                    uint32_t bits = static_cast<uint32_t>(level) << kQoInstanceFadeShift;
                    inst->flags = (inst->flags & ~kQoInstanceFadeMask) | kQoInstanceFading | bits;
                }
            }
        }
        t->lastTime = frame;
    }
    if (!anim || !inst)
        return;
    // The offset goes onto a freshly evaluated matrix only, so that it is
    // never added twice.
    if (t->flags & kQoTrackUseInstanceMtx) {
        // Copied at every update, even for a repeated frame, so the track follows an instance that
        // is moved by other means.
        t->mtx = inst->matrix;
    } else if (evaluated) {
        t->mtx.m[3][0] += inst->offset.x;
        t->mtx.m[3][1] += inst->offset.y;
        t->mtx.m[3][2] += inst->offset.z;
    }
}

}  // namespace

void QoSceneSetAnimOverride(float factor) { s_sceneAnimOverride = factor; }
float QoSceneGetAnimOverride() { return s_sceneAnimOverride; }

QoScene* QoSceneUpdateAnims(QoScene* scene, float dt) {
    if (!scene)
        return nullptr;
    float s = QoSceneGetTexAnimRate(scene) * dt;
    // A non-zero override replaces the scene's own rate for tracks: dt 0.5 with override 2 steps
    // them by 1 whatever that rate is. Texture animation keeps s.
    float trackStep = s_sceneAnimOverride != 0.0f ? dt * s_sceneAnimOverride : s;
    if (scene->texAnimSet)
        QoTexAnimSetUpdate(scene->texAnimSet, nullptr, s, 0);
    if (!scene->anims || !scene->tracks)
        return scene;
    for (int32_t i = 0; i < scene->trackCount; ++i) {
        QoSceneTrack* t = &scene->tracks[i];
        if (t->animIndex < scene->animCount)
            SceneAnimTrack(scene, t, trackStep);
    }
    return scene;
}

void QoSceneResetForTests() { s_sceneAnimOverride = 0.0f; }
