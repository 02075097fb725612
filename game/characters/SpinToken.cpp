#include "game/characters/SpinToken.h"

#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/FlyParts.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/PartLife.h"
#include "game/maths/gamemaths.h"

void CoinPart_Spawn(const QoVec* position, const QoVec* velocity, float scale, float time,
                    int32_t) {
    const PickupSet& set = Pickups_GameSet;
    if (set.coinType < 0 || !set.types || set.coinType >= set.typeCount)
        return;
    const PickupType& coin = set.types[set.coinType];
    const WorldInfo* world = WorldInfo_Current;
    if (coin.specialIndex < 0 || !world || !world->specials ||
        coin.specialIndex >= world->specialCount || !world->specials[coin.specialIndex].present)
        return;
    FlyPartRequest request = Parts_DefaultRequest;
    if (position)
        request.position = *position;
    if (velocity)
        request.velocity = *velocity;
    request.size = coin.sizes[0] * kCoinPartSizeScale;
    request.touchRadius = coin.sizes[1] * kCoinPartSizeScale;
    request.special = &world->specials[coin.specialIndex];
    request.specialIndex = coin.specialIndex;
    request.gravity = Pickups_Level.gravity;
    request.behaviour = kCoinPartBehaviour;
    request.time = time;
    request.scale = scale;
    request.frameTime = GameFrameTime;
    request.touchTest = Area_IsVehicle ? Part_TouchTestVehicle : Part_TouchTest;
    request.draw = CoinPart_Draw;
    if (request.gravity == 0.0f) {
        request.life = kCoinPartFloatLife;
        request.move = CoinPart_Float;
    } else {
        request.land = Part_ResetLife;
    }
    FlyPart* part = Parts_Spawn(&request, -1);
    if (!part)
        return;
    part->yaw = uint16_t(Rand16());
    part->touchState = 0;
    part->drawScale = 4.0f * QoSinAng(0x4000);
}

int32_t CoinPart_Draw(FlyPart* part) {
    const int32_t shows = Parts_BlinkVisible(part);
    if (!shows || CoinPart_ModelSlot == -1)
        return shows;
    const QoHSpecial* special = WorldInfo_GetSpecial(WorldInfo_Current, CoinPart_ModelSlot);
    if (!special)
        return shows;
    QoMtx matrix = part->matrix;
    QoMtxScale3x3(&matrix, kCoinPartDrawScale);
    QoSpecialDraw(special, &matrix, 0);
    return shows;
}
