/*
 * Finds the length in frames of the animation a scene instance plays: a present animation wins,
 * then the scene's frame table, else 0.
 */
#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoscene.h"

float QoSceneAnimGetNumFrames(const QoScene* scene, const QoSceneInstance* instance) {
    if (!scene || !instance || !scene->tracks || instance->trackIndex >= scene->trackCount)
        return 0.0f;
    const QoSceneTrack& track = scene->tracks[instance->trackIndex];
    if (scene->anims && track.animIndex < scene->animCount && scene->anims[track.animIndex])
        return QoAnimGetNumFrames(scene->anims[track.animIndex]);
    if (track.flags > 0x3FFFFFu) {
        // The upper bits hold a one-based table index, so a stored 1 names entry 0.
        const uint32_t entry = (track.flags >> kQoTrackTableShift) - 1;
        if (scene->frameTable && int64_t(entry) < scene->frameTableCount)
            return float(scene->frameTable[entry].frameCount);
    }
    return 0.0f;
}
