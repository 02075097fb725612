// The camera-shot queue: short scripted camera sequences (a mini-cutscene's
// shots) wait here and are handed one by one to the scripted cut of the
// main camera (GameCam_CutRequest). A shot is shown for its hold time (or
// its duration value when it has none), blending in over its blend-in
// value; when the previous view is asked back the last shot blends out over
// its blend-out value, otherwise the camera cuts straight back.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kCamShotQueueMax = 32;
constexpr int32_t kCamShotValues = 5;

// Shot flags the queue reads.
enum : uint32_t {
    kCamShotLast = 0x400,   // the last shot of its sequence
    kCamShotLead = 0x800,   // the lead value counts
    kCamShotHold = 0x1000,  // the hold value counts
};

struct CamShot {
    uint32_t flags;
    float distance;
    uint16_t angles[3];
    const QoVec* target;  // followed while the shot shows; null: the point below
    QoVec targetPoint;    // the target's position when queued
    QoVec cameraPoint;
    float values[kCamShotValues];
    float lead;
    float hold;
    int32_t key;
    int32_t kind;
    uint8_t restore;  // blend back to the previous view after it
};

// Queues a shot; 0 when the queue is full (the shot is dropped), else 1.
int32_t CamShot_Queue(uint32_t flags, float distance, uint16_t angleX, uint16_t angleY,
                      uint16_t angleZ, const QoVec* target, const QoVec* cameraPoint,
                      const float values[kCamShotValues], float lead, float hold, int32_t key,
                      int32_t kind);
// The last queued shot asks for the previous view after it (on) or not.
void CamShot_SetRestore(int32_t on);
// One frame: while no cut runs, the next shot becomes the cut request.
void CamShot_Update();
int32_t CamShot_Pending();
// Shots handed to the cut since the last reset.
int32_t CamShot_Fed();
// The shot handed last; null none.
const CamShot* CamShot_Current();

// The scripted cut of the main camera: the points (null: none) are copied
// into the cut request, which starts with the times (seconds). With a follow
// flag the cut keeps taking the target (camera) from that pointer each
// update, so it must stay valid while the cut runs. No points and all times
// 0 end the running cut at once. A cut without a start and blend-in time
// snaps the camera to the shot.
void CameraCut_Start(const QoVec* eye, const QoVec* target, int32_t unused, float start, float end,
                     float blendIn, float blendOut, int32_t followTarget, int32_t followCamera,
                     int32_t borders);

// The game camera's scripted mode: CAM_CUT (2) while a cut shows or shots
// wait, the door camera's 4 while it runs, else 0 (free).
int32_t GameCam_Mode();

// The view whose camera the next shots drive: while the split view blends
// and both players have characters, the player (1 or 2) whose character is
// nearer to the point (2 on a tie), else 0 (the main view); the view takes
// the blend values a and b.
void GameCam_UseViewNearestPoint(const QoVec* point, float a, float b);
struct CamShotView {
    int32_t player;
    float blendA, blendB;
};
extern CamShotView CamShot_View;

void CamShotsResetForTests();

// Set: mini-cutscenes do not start (the game's block byte).
extern uint8_t MiniCut_BlockByte;
