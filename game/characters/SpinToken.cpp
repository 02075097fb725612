/*
 * Launches a coin pickup as a flying part and draws it. The spawn checks that the coin type and
 * its level special exist, fills a copy of the default part descriptor and hands it to the part
 * pool. From there the callbacks set in the descriptor carry the coin on.
 */
#include "game/characters/SpinToken.h"

#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/PartLife.h"
#include "game/maths/gamemaths.h"

void CoinPart_Spawn(const QoVec* position, const QoVec* velocity, float, float, int32_t) {
    const PickupSet& set = Pickups_GameSet;
    if (set.coinType < 0 || !set.types || set.coinType >= set.typeCount)
        return;
    const PickupType& coin = set.types[set.coinType];
    const WorldInfo* world = WorldInfo_Current;
    if (coin.specialIndex < 0 || !world || !world->specials ||
        coin.specialIndex >= world->specialCount || !world->specials[coin.specialIndex].present)
        return;
    // The descriptor points at these two locals, so they must live until Parts_Spawn returns. A
    // null argument becomes a zero vector.
    const QoVec at = position ? *position : QoVec{};
    const QoVec vel = velocity ? *velocity : QoVec{};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.velocity = &vel;
    q.radius = coin.sizes[0] * kCoinPartSizeScale;
    q.radius2 = coin.sizes[1] * kCoinPartSizeScale;  // the touch radius
    q.gravity = Pickups_Level.gravity;
    q.flags = kCoinPartBehaviour;  // lives undrawn: CoinPart_Draw draws the model
    if (Area_IsVehicle)
        q.callbacks.perFrame = Part_TouchTestVehicle;
    else
        q.callbacks.perFrame = Part_TouchTest;
    q.callbacks.drawFilter = CoinPart_Draw;
    // Without gravity the coin gets a fixed life and its own float movement. With gravity it keeps
    // the default life and gets a rest callback instead.
    if (q.gravity == 0.0f) {
        q.life = kCoinPartFloatLife;
        q.callbacks.move = CoinPart_Float;
    } else {
        q.callbacks.rest = Part_ResetLife;
    }
    FlyingPart* part = Parts_Spawn(&q, 0);
    if (!part)
        return;
    part->yaw = uint16_t(Rand16());
    part->touchState = 0;
    // 0x4000 is a quarter turn, whose sine is 1, so the scale starts at 4.
    part->drawScale = 4.0f * QoSinAng(0x4000);
}

int32_t CoinPart_Draw(FlyingPart* part) {
    const int32_t shows = Parts_BlinkVisible(part);
    if (!shows || CoinPart_ModelSlot == -1)
        return shows;
    const QoHSpecial* special = WorldInfo_GetSpecial(WorldInfo_Current, CoinPart_ModelSlot);
    if (!special)
        return shows;
    // Scaled on a copy, as scaling the part's own matrix would enlarge it again at every draw.
    QoMtx matrix = part->matrix;
    QoMtxScale3x3(&matrix, kCoinPartDrawScale);
    QoSpecialDraw(special, &matrix, 0);
    return shows;
}
