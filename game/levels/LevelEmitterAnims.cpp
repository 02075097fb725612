/*
 * Hands a level's emitter animation file to the animation table and later logs how its emitters
 * keep up with their instances. An accepted load starts a frame counter, which each report call
 * advances by one. Instance positions are stored at frame 30, then compared and printed at frame
 * 90, after which the counter rests at -1 until the next accepted load.
 */
#include "game/levels/LevelEmitterAnims.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/ParticleEmitter.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kLevelEmitterAnimsFirstFrame = 30;
constexpr int32_t kLevelEmitterAnimsReportFrame = 90;

// Frames since the last load, -1 for none.
constinit int32_t g_levelEmitterAnimsFrames = -1;
// Where each record's instance stood at the first frame.
constinit QoVec g_levelEmitterAnimsStart[kAnmRecords] = {};

// Takes the instance's position from the translation row of its matrix. False, with out untouched,
// when the slot has no scene to draw, the index is -1 or past the instance count, or there is no
// matrix.
bool LevelEmitterAnims_at(const AnimEmitterRecord& r, QoVec* out) {
    const AnmSlot& s = g_anmTable.slots[r.slot];
    if (r.instanceIndex == -1 || !s.scene || !s.scene->draw ||
        r.instanceIndex >= s.scene->draw->instanceCount)
        return false;
    const QoHSpecial h{s.scene, nullptr, &s.scene->draw->instances[r.instanceIndex]};
    const QoMtx* m = QoSpecialGetMtx(&h);
    if (!m)
        return false;
    *out = {m->m[3][0], m->m[3][1], m->m[3][2]};
    return true;
}

float LevelEmitterAnims_distance(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int32_t LevelEmitterAnims_Load(const char* file, QoScene* scene, int32_t particleSlot) {
    // The table's count covers its other slots too, so this file's records are the growth across
    // the call.
    const int32_t before = g_anmTable.count;
    const int32_t slot = Anm_Load(file, scene, particleSlot);
    char line[256];
    if (slot == -1)
        std::snprintf(line, sizeof line, "emitter anims %s: refused\n", file ? file : "");
    else
        std::snprintf(line, sizeof line, "emitter anims %s: slot %d, %d records\n", file, int(slot),
                      int(g_anmTable.count - before));
    QoDebugPrint(line);
    // A refused file leaves a running count alone; another accepted one restarts it at 0.
    if (slot != -1)
        g_levelEmitterAnimsFrames = 0;
    return slot;
}

void LevelEmitterAnims_Release(int32_t slot) {
    if (slot == -1)
        return;
    // The emitters stop first, while the records that hold their handles still exist.
    Anm_StopSlot(slot);
    Anm_UnloadSlot(slot);
}

void LevelEmitterAnims_Report() {
    if (g_levelEmitterAnimsFrames < 0)
        return;
    const int32_t frame = ++g_levelEmitterAnimsFrames;
    if (frame == kLevelEmitterAnimsFirstFrame) {
        for (int32_t i = 0; i < kAnmRecords; ++i)
            if (!LevelEmitterAnims_at(g_anmTable.records[i], &g_levelEmitterAnimsStart[i]))
                g_levelEmitterAnimsStart[i] = {};
        return;
    }
    if (frame != kLevelEmitterAnimsReportFrame)
        return;
    g_levelEmitterAnimsFrames = -1;
    for (int32_t i = 0; i < kAnmRecords; ++i) {
        const AnimEmitterRecord& r = g_anmTable.records[i];
        QoVec at;
        if (!LevelEmitterAnims_at(r, &at))
            continue;
        int32_t running = 0;
        // Stays -1 in the log line when none of the record's handles gives an emitter.
        float off = -1.0f;
        for (int32_t j = 0; j < r.emitterCount; ++j) {
            const ParticleEmitter* e = Particles_GetEmitter(r.entryHandles[j]);
            if (!e)
                continue;
            if (running++ == 0)
                off = LevelEmitterAnims_distance(e->position, at);
        }
        // The position lookup above has already checked the scene, its draw data and the index, so
        // they are used directly here.
        const QoSceneInstance& inst =
            g_anmTable.slots[r.slot].scene->draw->instances[r.instanceIndex];
        char line[256];
        std::snprintf(line, sizeof line,
                      "emitter anim %s after %d frames: %d of %d emitters running, the first "
                      "%.2f m from it, which moved %.2f m since frame %d\n",
                      inst.name ? inst.name : "?", int(frame), int(running), int(r.emitterCount),
                      double(off),
                      double(LevelEmitterAnims_distance(at, g_levelEmitterAnimsStart[i])),
                      int(kLevelEmitterAnimsFirstFrame));
        QoDebugPrint(line);
    }
}

void LevelEmitterAnimsResetForTests() { g_levelEmitterAnimsFrames = -1; }
