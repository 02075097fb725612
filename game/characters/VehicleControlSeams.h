// What the vehicle control (VehicleControl.h) asks of level and pair code
// that is not built yet: the side-track query, the pair-lane queries, the
// level's fade speed and the AI turn factor. Each call
// notes itself in the seam log (davade/qocore/qoseams.h); the answers come
// from VehicleControlSeams_Record, which tests may script. Until the level
// code answers, a vehicle is on no track, has no pair partner and no lane.
#pragma once

#include <cstdint>

struct GameObject;

// Whether the vehicle is held to a side track; when it is, *axis receives
// the track's axis yaw.
bool Vehicle_OnSideTrack(const GameObject* vehicle, uint16_t* axis);
// The other player's vehicle of the pair (null none) and a vehicle's lane
// on its track (-1 none).
GameObject* Vehicle_PairOther(const GameObject* vehicle);
int32_t Vehicle_Lane(const GameObject* vehicle);
// The speed the level drives player vehicles at while the screen fades.
float Level_FadeSpeed();
// The factor an AI scales its breakable vehicle's turn rate by.
float Char_AITurnFactor(const GameObject* character);

struct VehicleControlSeamsRecord {
    bool onTrack = false;  // Vehicle_OnSideTrack's answer
    uint16_t trackAxis = 0;
    GameObject* pairOther = nullptr;
    int32_t lanes[2] = {-1, -1};  // the lane of the asking vehicle, of the other
    float fadeSpeed = 0.0f;
    float aiTurnFactor = 1.0f;
};
extern VehicleControlSeamsRecord VehicleControlSeams_Record;
void VehicleControlSeamsResetForTests();
