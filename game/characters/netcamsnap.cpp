/*
 * Moves a camera rig's snap timer, yaw, pitch and turn strength on by one frame, in place, from
 * the player's snap request.
 */
#include "game/characters/netcamsnap.h"

#include "game/flow/netgame.h"
#include "game/framework/NetWorkGameCamera.h"

void NetCam_SnapStep(NetCamRig* rig, const NetPlayer* player, const NetCamFactors* k, float dt) {
    if (player->flags & kNetPlayerSnapRequest) {
        rig->snapTimer = kNetCamSnapTime;
        rig->snapYaw = NetCam_WrapYaw(float(player->facing) + 32768.0f);
    }
    // The request is handled first, so a new snap takes its first turn in the same call.
    if (rig->snapTimer > 0.0f) {
        rig->snapTimer -= dt;
        const float limit = rig->turnLimit * 30.0f * dt;
        float turn = NetCam_YawGap(rig->yaw, rig->snapYaw);
        if (turn > limit)
            turn = limit;
        else if (turn < -limit)
            turn = -limit;
        rig->yaw = NetCam_WrapYaw(rig->yaw + turn);
        // The pitch moves by a fraction of its remaining gap, not a capped step.
        rig->pitch += (kNetCamPitchRest - rig->pitch) * k->k[kNetCamK0075];
    }
    if (rig->turnStrength > 0.0f) {
        rig->turnStrength -= dt;
        if (rig->turnStrength < 0.0f)
            rig->turnStrength = 0.0f;
    }
}
