/*
 * Scrolls a repeating wind field and samples it on the CPU, and builds a small table of wave
 * offsets for the water shaders. Wind samples use the phase QoWindMapUpdate last stored, so
 * whether a plant is sampled before or after the update decides which wind it gets. The water
 * table goes from QoWaterTableBuild into the copy of the render buffer half being recorded, and
 * QoRndrUploadWaterTable reads the copy of the half handed over, which lets one frame be built
 * while another is replayed.
 */
#include "davade/qo3d/qowindmap.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"

constinit QoWindMap* QoWindMapActive = nullptr;
constinit float QoWaterTable[kQoWaterTableEntries][4] = {};

namespace {

constexpr float kWindMapStartStep = 0.26666668f;
constexpr float kWindMapWaterStart = 0.7f;
constexpr uint32_t kWindMapWaterSeed = 1042201148u;
constexpr int32_t kWindMapWaterConstId = 24;  // "waterTable"

struct WindMapWaterBuild {
    float time = kWindMapWaterStart;
    uint32_t frame = 0;
    bool built = false;  // no build yet: the first one always builds
    const QoWaterSource* source = nullptr;
};
constinit WindMapWaterBuild g_windMapWaterBuild = {};
constinit float g_windMapWaveStep = kWindMapStartStep;

// The table as built for each half of the render buffer: the main thread
// writes the copy of the half it builds, the render thread uploads the copy
// of the half it replays.
struct WindMapWaterCopy {
    float table[kQoWaterTableEntries][4];
    // Stays 0 until a build has filled this half; the upload skips the half until then.
    uint8_t written;
};
constinit WindMapWaterCopy g_windMapWaterCopies[kQoRenderBufferHalves] = {};

// One corner value unpacked into the wind's x and z.
void WindMapUnpack(float v, float* x, float* z) {
    // Worked example: v = 192.75 gives i = 192, so x = 192 / 128 - 1 = 0.5 and z = (0.75 - 0.5) *
    // 2 = 0.5.
    const float i = std::floor(v);
    *x = i * (1.0f / 128.0f) - 1.0f;
    *z = (v - i - 0.5f) * 2.0f;
}

// A field coordinate reduced to its fraction in [0, 1); false for one that
// is not a number.
bool WindMapWrap(float* t) {
    // Floor rounds down for negatives too, so -0.25 becomes 0.75 and the field repeats without a
    // mirror at zero. An infinite input gives NaN here and fails the test below, which is written
    // negated for that reason.
    const float f = *t - std::floor(*t);
    if (!(f >= 0.0f))
        return false;
    *t = f < 1.0f ? f : 0.0f;  // a tiny negative value can round up to 1
    return true;
}

void WindMapSample(const QoWindMap* map, const float* cells, QoVec* result, float x, float z) {
    *result = QoVec{0.0f, 0.0f, 0.0f};
    if (!map || !cells || map->current < 0 || map->current >= kQoWindMapTextures ||
        map->textures[map->current] < 0 || !(map->size > 0.0f))
        return;
    const float half = 0.5f * map->size;
    // The field is centred on the world origin. With size 512 and phase 0, x = 0 gives 0.5 and so
    // cell 128, while x = 257 gives 513 / 512, which wraps to 1 / 512 and lands halfway across
    // cell 0.
    float u = (half + x) / map->size + map->phase;
    float v = (half + z) / map->size + map->phase;
    if (!WindMapWrap(&u) || !WindMapWrap(&v))
        return;
    const float su = u * float(kQoWindMapCells), sv = v * float(kQoWindMapCells);
    int32_t c = int32_t(su), r = int32_t(sv);
    c = c < kQoWindMapCells ? c : kQoWindMapCells - 1;
    r = r < kQoWindMapCells ? r : kQoWindMapCells - 1;
    const float a = su - float(c), b = sv - float(r);
    const float* cell = cells + (size_t(r) * kQoWindMapCells + size_t(c)) * 4;
    float cx[4], cz[4];
    // The corners are unpacked before blending because each float packs two numbers; blending the
    // packed values would let the x part spill into z.
    for (int32_t i = 0; i < 4; ++i)
        WindMapUnpack(cell[i], &cx[i], &cz[i]);
    const float x0 = cx[0] + (cx[1] - cx[0]) * a, x1 = cx[2] + (cx[3] - cx[2]) * a;
    const float z0 = cz[0] + (cz[1] - cz[0]) * a, z1 = cz[2] + (cz[3] - cz[2]) * a;
    result->x = x0 + (x1 - x0) * b;
    result->z = z0 + (z1 - z0) * b;
}

}  // namespace

void QoWindMapUpdate(QoWindMap* map, float dt) {
    if (!map)
        return;
    // The factor is 1 / 256, so a speed of 64 over half a second moves the phase by 0.125.
    float phase = map->phase + map->speed * 0.00390625f * dt;
    if (phase >= 1.0f)
        phase -= std::floor(phase);
    map->phase = phase;
    map->time += dt;
    map->accum += dt * map->rate;
}

void QoWindMapSampleObject(const QoWindMap* map, QoVec* result, float x, float z) {
    // A null map passes null cells, and the sampler then writes a zero vector; the result is left
    // untouched only when it is null itself.
    if (result)
        WindMapSample(map, map ? map->objectCells : nullptr, result, x, z);
}

void QoWindMapSampleJoint(const QoWindMap* map, QoVec* result, float x, float z) {
    if (result)
        WindMapSample(map, map ? map->jointCells : nullptr, result, x, z);
}

void QoWaterTableBuild(float scale, const QoWaterSource* source) {
    if (!source)
        return;
    WindMapWaterBuild& s = g_windMapWaterBuild;
    if (!s.source)
        s.source = source;
    const bool newFrame = !s.built || s.frame != QoFrameCount;
    // Runs before the early return and only on a new frame, so a second source in the same frame
    // changes the strength but not the time. A wave speed of 3 adds 0.8.
    if (newFrame)
        s.time += source->waveSpeed * 0.26666668f;
    if (!newFrame && source == s.source)
        return;  // the table is current
    s.frame = QoFrameCount;
    s.built = true;
    s.source = source;

    QoMtx m;
    // The transpose of a rotation is its inverse, so this turns world offsets into the camera's
    // axes. The current camera must be set before the call.
    QoMtxTranspose3x3(&m, &QoCameraCurrent->mtx);
    const QoVec half{0.5f, 0.5f, 0.5f};
    QoMtxPostScale(&m, &half);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    const float d = source->waveStrength * scale;
    // Restarting from the same seed gives every entry the same rates and phases in each build, so
    // only the time moves the waves. Changing the number or order of draws below would reshuffle
    // all entries.
    uint32_t seed = kWindMapWaterSeed;
    for (auto& entry : QoWaterTable) {
        const float r1 = QoRandFloatSeed(&seed), r2 = QoRandFloatSeed(&seed);
        const float r3 = QoRandFloatSeed(&seed), r4 = QoRandFloatSeed(&seed);
        const float a1 = (r1 * 0.4f + 0.8f) * s.time + r2 * 6.283f;
        const float a2 = (r3 * 0.4f + 0.7f) * s.time + r4 * 6.283f;
        const float w1 = QoSinAng(QoAngFromUnits(a1 * kQoRadToAng)) * d;
        const float w2 = QoSinAng(QoAngFromUnits(a2 * kQoRadToAng)) * d;
        const QoVec wave{w1, 0.0f, w2};
        QoVec p;
        QoVecMtxTransformProj(&p, &wave, &m);
        entry[0] = p.x;
        entry[1] = p.y;
        entry[2] = 1.0f;
        // The first wave is also kept as it was before the camera transform.
        entry[3] = w1;
    }
    WindMapWaterCopy& copy =
        g_windMapWaterCopies[QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1];
    std::memcpy(copy.table, QoWaterTable, sizeof copy.table);
    copy.written = 1;
}

float QoWaterTableTime() { return g_windMapWaterBuild.time; }

void QoRndrSetWaveTimeStep(float x) { g_windMapWaveStep = x * 0.1f; }
float QoRndrGetWaveTimeStep() { return g_windMapWaveStep; }

void QoRndrUploadWaterTable(const QoShaderObjectPC* object) {
    if (!object || object->constants[kWindMapWaterConstId].reg < 0)
        return;
    // The half being replayed; while nothing has been handed over (a replay
    // on the building thread), the half being built.
    int32_t half = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    if (half < 0)
        half = QoRenderBufferRecord.current.load(std::memory_order_relaxed);
    const WindMapWaterCopy& copy = g_windMapWaterCopies[half & 1];
    if (!copy.written)
        return;
    const QoShaderConstSlot& c = object->constants[kWindMapWaterConstId];
    const int32_t registers = QoShaderDescRegisters(c.descriptor);
    // A shader that declares 16 registers gets the first 16 entries; a count of 0 or less, or of
    // 32 and up, gets the whole table.
    const int32_t count =
        registers > 0 && registers < kQoWaterTableEntries ? registers : kQoWaterTableEntries;
    QoShaderConstSetVectors(&c, 0, count, &copy.table[0][0]);
}

void QoWindMapResetForTests() {
    QoWindMapActive = nullptr;
    std::memset(QoWaterTable, 0, sizeof QoWaterTable);
    g_windMapWaterBuild = WindMapWaterBuild{};
    g_windMapWaveStep = kWindMapStartStep;
    for (WindMapWaterCopy& c : g_windMapWaterCopies)
        c = WindMapWaterCopy{};
}
