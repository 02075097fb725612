#include "game/progress/Darts.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/gameobject.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

constinit Bolt Bolt_Pool[kBoltPoolSize] = {};
constinit BoltRecord Bolt_Record = {};
int32_t (*Bolt_PathHook)(Bolt* bolt, float distance) = nullptr;
uint16_t (*Bolt_AimHook)(GameObject* character, QoVec* outPoint, int32_t flags) = nullptr;

Bolt* Bolt_Fire(GameObject* shooter, const QoVec* position, const QoMtx* matrix, int32_t type,
                int32_t) {
    const BoltTypeRecord* record = BoltType_Get(type, nullptr);
    if (!record || !position || !matrix || !(record->speed > 0.0f) || !(record->lifeTime > 0.0f))
        return nullptr;
    for (Bolt& b : Bolt_Pool) {
        if (b.live)
            continue;
        b = Bolt{};
        b.live = 1;
        b.owner = shooter;
        b.type = type;
        b.position = b.prevPosition = *position;
        b.matrix = *matrix;
        b.matrix.m[3][0] = position->x;
        b.matrix.m[3][1] = position->y;
        b.matrix.m[3][2] = position->z;
        QoVec z = {matrix->m[2][0], matrix->m[2][1], matrix->m[2][2]};
        const float len = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
        if (len > 0.0f)
            z = {z.x / len, z.y / len, z.z / len};
        else
            z = {0.0f, 0.0f, 1.0f};
        b.direction = z;
        b.speed = record->speed;
        b.velocity = {z.x * b.speed, z.y * b.speed, z.z * b.speed};
        b.endTime = record->lifeTime;
        ++Bolt_Record.fired;
        return &b;
    }
    return nullptr;
}

Bolt* Bolt_FindLive(int32_t type, int32_t, const GameObject* shooter, int32_t, int32_t) {
    if (type < 0)
        return nullptr;
    for (Bolt& b : Bolt_Pool)
        if (b.live && b.type == type && b.owner == shooter)
            return &b;
    return nullptr;
}

void Bolt_HitEventCallback(Bolt*) { QoSeamCall("Bolt_HitEventCallback"); }

void Bolt_Explode(Bolt* bolt, int32_t explode) {
    if (!bolt || !bolt->live)
        return;
    bolt->live = 0;
    if (explode)
        ++Bolt_Record.explosions;
    else
        ++Bolt_Record.quietEnds;
    Bolt_Record.lastEnded = bolt;
}

int32_t Bolt_PathBlocked(Bolt* bolt, float distance) {
    return bolt && Bolt_PathHook ? Bolt_PathHook(bolt, distance) : 0;
}

uint16_t Bolt_ActiveAim(GameObject* character, QoVec* outPoint, int32_t flags) {
    if (!character)
        return 0;
    if (Bolt_AimHook)
        return Bolt_AimHook(character, outPoint, flags);
    if (outPoint)
        *outPoint = character->pos;
    return character->heading;
}

void Bolt_ClearPool() {
    for (Bolt& b : Bolt_Pool)
        b = Bolt{};
}

void DartsResetForTests() {
    Bolt_ClearPool();
    Bolt_Record = {};
    Bolt_PathHook = nullptr;
    Bolt_AimHook = nullptr;
}

Bolt* Bolts_FindNearest(int32_t key, const QoVec* point, const GameObject* shooter, uint32_t maskA,
                        uint32_t) {
    Bolt* best = nullptr;
    float bestSq = 1000000.0f;
    for (Bolt& b : Bolt_Pool) {
        if (!b.live || (key >= 0 && b.type != key) || (shooter && b.owner != shooter))
            continue;
        const BoltTypeRecord* t = BoltType_Get(b.type, nullptr);
        const uint32_t flags = t ? t->flags : 0;
        if (flags != 0 && !(flags & maskA))
            continue;
        if (!point)
            return &b;
        const float dx = b.position.x - point->x, dy = b.position.y - point->y,
                    dz = b.position.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestSq) {
            bestSq = d;
            best = &b;
        }
    }
    return best;
}
