/*
 * Answers the attractor query from one global record, ignoring the focus point; the outputs are
 * written only while the record is present.
 */
#include "game/levels/LevelCameraSeams.h"

constinit LevelCameraAttractor Level_CameraAttractorRecord = {};

bool Level_CameraAttractor(const QoVec*, QoVec* point, float* weight) {
    const LevelCameraAttractor& r = Level_CameraAttractorRecord;
    if (!r.present || !point || !weight)
        return false;
    *point = r.point;
    *weight = r.weight;
    return true;
}

void LevelCameraSeamsResetForTests() { Level_CameraAttractorRecord = LevelCameraAttractor{}; }
