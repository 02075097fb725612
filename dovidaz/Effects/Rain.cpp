// Rain: the drops of one emitter of the "rain" type, made around the camera
// each frame and carried along when the camera moves.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Marks savedCamera as not yet filled; the first Rain_Update finds it in element 0 and copies the
// current camera in.
constexpr float kRainUnset = 123456.0f;
constexpr float kRainAhead = 3.5f;
constexpr float kRainShift = 1.0f;
constexpr float kRainFall = -15.0f;
constexpr float kRainAngle = 10430.378f;  // 16-bit angle units per radian
constexpr int32_t kRainPhaseStep = 887;

constexpr RainState kRainStart = {
    0.0f, -1, {0.0f, 0.0f, 0.0f}, {kRainUnset, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
    0,    0,
};

// The emitter of the rain, taken when the intensity first rises; false when
// there is no "rain" type or no free emitter.
bool Rain_take(RainState& r) {
    const int32_t typeIndex = Particles_FindType("rain");
    ParticleType* type = Particles_GetType(typeIndex);
    if (!type)
        return false;
    const int32_t index = Particles_AllocEmitter();
    ParticleEmitter* e = index >= 0 ? &g_particleSystem.emitters[index] : nullptr;
    if (!e)
        return false;
    e->type = int16_t(typeIndex);
    e->runFlag = 0;
    e->position = QoVec{0.0f, 0.0f, 0.0f};
    QoMtxSetIdentity(&e->placementMatrix);
    QoMtxSetIdentity(&e->emissionFrame);
    e->priority = Particles_EmitterPriorityOfKind(type->kind);
    e->cameraDistance = 0.0f;
    // Blocks still wanted after this call are obtained by Rain_Update, which applies the capacity
    // while blockCount is below blocksWanted.
    Particles_SetCapacity(e, kRainSlots);
    e->cursor = 0;
    Particles_BakeTable(type);
    r.emitter = index;
    char line[96];
    std::snprintf(line, sizeof line, "rain: an emitter of %d slots in %d blocks\n",
                  int(e->slotsInUse), int(e->blockCount));
    QoDebugPrint(line);
    return true;
}

}  // namespace

constinit RainState g_rain = kRainStart;

// Clamps to 0..1, so -0.5 becomes exactly 0, the value on which Rain_Update gives the emitter
// back.
void Rain_SetIntensity(float x) { g_rain.intensity = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// Runs once per frame. A pause only stops new drops: the shift with the camera, the angles and the
// phase still go on. The camera is saved last because step 3 needs the previous frame's matrix to
// see how far the view has turned.
void Rain_Update(int32_t paused) {
    RainState& r = g_rain;
    QoTimeBarStart(0, 3, "cre");
    const QoMtx& cam = QoCameraCurrent->mtx;
    // 1.
    if (r.savedCamera[0] == kRainUnset)
        std::memcpy(r.savedCamera, &cam, sizeof r.savedCamera);
    // 2.
    if (r.emitter == -1 && r.intensity != 0.0f)
        Rain_take(r);
    // Looked up anew each frame; when the lookup fails the index returns to -1, so the next frame
    // with rain can take another emitter.
    ParticleEmitter* e = Particles_GetEmitter(r.emitter);
    if (!e)
        r.emitter = -1;
    if (e && r.intensity == 0.0f) {
        Particles_SetCapacity(e, 0);
        // The rain's emitter is not in the active list, whose capacities the
        // frame update applies: it gives its blocks up here.
        if (e->blockCount > e->blocksWanted)
            Particles_ApplyCapacity(e);
        // Once its blocks are gone the rain's emitter goes back to the pool.
        if (e->blockCount == 0)
            Particles_ReleaseEmitter(&r.emitter);
        // Makes the remaining steps skip the emitter. While blocks are left, r.emitter keeps its
        // index and the release is tried again next frame.
        e = nullptr;
    }
    ParticleType* type = e ? Particles_GetType(e->type) : nullptr;
    int32_t drops = 0;
    // lastCamera moves on only when the drops are shifted, so small steps add up: at 0.4 per frame
    // along one axis the third frame reaches 1.2 and passes kRainShift.
    const float move[3] = {cam.m[3][0] - r.lastCamera[0], cam.m[3][1] - r.lastCamera[1],
                           cam.m[3][2] - r.lastCamera[2]};
    // 3.
    if (e && type && r.intensity > 0.0f) {
        if (e->blockCount < e->blocksWanted)
            Particles_ApplyCapacity(e);
        if (std::fabs(move[0]) > kRainShift || std::fabs(move[1]) > kRainShift ||
            std::fabs(move[2]) > kRainShift) {
            float shift[3];
            // Besides the movement, the change of the camera's third axis counts 3.5 times, which
            // carries the drops round as the view turns. A move of 1.2 with an axis change of 0.1
            // shifts by 1.55.
            for (int i = 0; i < 3; ++i)
                shift[i] = move[i] + kRainAhead * (cam.m[2][i] - r.savedCamera[8 + i]);
            for (int32_t k = 0; k < e->slotsInUse; ++k)
                if (QoParticle* p = Particles_RingSlot(e, type, k))
                    for (int i = 0; i < 3; ++i)
                        p->start[i] += shift[i];
            for (int i = 0; i < 3; ++i)
                r.lastCamera[i] = cam.m[3][i];
        }
        if (e->blockCount > 0 && !paused) {
            // Both branches meet at 16 drops for 0.25. An intensity of 0.1 makes 6, and 0.01 would
            // make none, so it is raised to 1.
            drops = r.intensity >= 0.25f ? 16 : int32_t(r.intensity * 64.0f);
            if (drops < 1)
                drops = 1;
        }
    }
    // Measured after step 3, so it is zero in a frame that shifted the drops and otherwise holds
    // the movement not yet applied.
    const float since[3] = {cam.m[3][0] - r.lastCamera[0], cam.m[3][1] - r.lastCamera[1],
                            cam.m[3][2] - r.lastCamera[2]};
    // 4.
    const float upY = cam.m[1][1], fx = cam.m[2][0], fy = cam.m[2][1], fz = cam.m[2][2];
    // A level camera has upY 1 and fy 0, so the arc tangent is a quarter turn, 0x4000, and the
    // pitch is 0.
    r.pitch = 0x4000 - QoFtoI(std::atan2(upY, fy) * kRainAngle);
    // The tilt runs ahead of the pitch and reaches its quarter-turn limit at a pitch of about
    // 8738.
    const int32_t tilt = QoFtoI(float(r.pitch) * 15.0f / 8.0f);
    r.tilt = tilt < -0x4000 ? -0x4000 : tilt > 0x4000 ? 0x4000 : tilt;
    r.heading = -0x8000 + QoFtoI(std::atan2(-fx, -fz) * kRainAngle);
    r.phase += kRainPhaseStep;
    // 5.
    const int32_t ring = e ? e->blockCount * kParticleBlockSlots : 0;
    const float cosTilt = QoCosAng(r.tilt), sinTilt = QoSinAng(r.tilt);
    const float cosPitch = QoCosAng(r.pitch);
    const float clock = g_particlesClocks.world;
    for (int32_t i = 0; i < drops && ring > 0; ++i) {
        // The cursor must stay below both limits, since blocks held and slots in use can differ.
        // Wrapping to 0 reuses the earliest slots.
        if (e->cursor >= ring || e->cursor >= e->slotsInUse)
            e->cursor = 0;
        QoParticle* p = Particles_RingSlot(e, type, e->cursor++);
        if (!p)
            break;
        const float r1 = float(QoRand16()), r2 = float(QoRand16());
        const float r3 = float(QoRand16()), r4 = float(QoRand16());
        // Widens the fan from 1 for a level view to 4 at full tilt. A draw of 0 then turns the
        // drop by -4096, a sixteenth of a turn, or by -16384, a quarter.
        const float k = 1.0f + 3.0f * (1.0f - cosTilt);
        const int32_t offset = QoFtoI(k * (r1 / 8.0f - 4096.0f));
        const float d = r2 / (k * 32768.0f);
        // For a level view a draw of 32768 gives d = 1, a distance of 9 and a height of 3.25; at
        // full tilt the same draw gives only about 1.55.
        const float distance = (d * d + 8.0f * d) * (0.75f + 0.25f * cosTilt);
        const float h = 0.25f * distance + 1.0f + sinTilt;
        const float vx = 3.0f * cosPitch + r3 / 131070.0f - 0.25f;
        const float vz = 3.0f * cosPitch + r4 / 131070.0f - 0.25f;
        const float back = 2.0f * (0.25f + 0.75f * cosTilt);
        const float lx =
            cam.m[3][0] + distance * QoSinAng(r.heading + offset) - back * QoSinAng(r.heading);
        const float lz =
            cam.m[3][2] + distance * QoCosAng(r.heading + offset) - back * QoCosAng(r.heading);
        // kRainFall is negative, so this moves the start upwind: with vx 3 and h 3.25 it is -0.65,
        // and at that velocity the drop passes lx at camera height.
        p->start[0] = lx + vx * h / kRainFall;
        p->start[1] = cam.m[3][1] + h;
        p->start[2] = lz + vz * h / kRainFall;
        p->birth = clock + 1.0f / 60.0f;
        // Times 60 turns one frame's camera movement into a speed per second.
        p->velocity[0] = vx + since[0] * 60.0f;
        p->velocity[1] = kRainFall + since[1] * 60.0f;
        p->velocity[2] = vz + since[2] * 60.0f;
        p->keyRate = kRainDropKeyRate;
    }
    // 6.
    std::memcpy(r.savedCamera, &cam, sizeof r.savedCamera);
    QoTimeBarStop(0, 3);
}

void RainResetForTests() { g_rain = kRainStart; }
