// The cameras of GUI pages: a "Camera" draw object makes its camera record
// current while its children are drawn (and, when asked, hands it to the
// game as its camera), and moves that camera towards targets game code
// sets, wandering about the last one once it is there. Main thread only.
#pragma once

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/DynamicString.h"

inline constexpr char kGUITypeCamera[] = "Camera";

class GUICamera : public GUIDrawObject {
public:
    static constexpr uint32_t kSetGameCamera = 1u << 0;
    static constexpr uint32_t kSetAsMainCamera = 1u << 1;
    static constexpr uint32_t kUseGameAspect = 1u << 2;

    GUICamera();
    GUICamera(const GUICamera& source);
    GUICamera& operator=(const GUICamera&) = delete;

    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // Invisible: nothing. Else the current camera saved; the working record
    // takes the view values (the screen's aspect with "UseGameApect") and the
    // motion matrix and is made current (and the pending game camera with
    // "SetGameCamera"); the children drawn with the parent matrix and this
    // camera's colour; the saved camera current again unless
    // "SetAsMainCamera".
    void Draw(const QoMtx* parentMatrix, uint32_t parentColour) override;

    // Sends the camera towards the matrix at the pointed-to speed (null:
    // it jumps there), looking along its way when look is set.
    void SetTarget(const QoMtx* target, const float* speed, bool look);
    // The next wander target about the base matrix.
    void Wander();
    // Game code's per-frame step: StepMotion of parent x the view matrix.
    void UpdateMotion(const QoMtx* parentMatrix);
    // One step of the motion; the new matrix into m and the working record.
    void StepMotion(QoMtx* m);
    void MakeCurrent();
    void SetPendingGameCamera();

    QoCamera working;
    QoCamera saved;
    float fov = 0.75f;
    float orthoWidth = 0.0f;
    float aspect = 0.75f;
    float nearClip = 0.15f;
    float farClip = 10000.0f;
    uint32_t cameraFlags = kUseGameAspect;
    QoMtx base;
    float wanderRotation[3] = {32.0f, 128.0f, 16.0f};  // 16-bit angle units
    QoVec wanderA = {0.1f, 0.05f, 0.05f};
    QoVec wanderB = {0.0f, 0.0f, 0.0f};
    const float* speeds[4];
    float targetPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    QoQuat targetRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    const float* speed = nullptr;
    float stepLength = 0.0f;
    uint8_t lookAlongPath = 0;
    uint8_t wandering = 0;
    float arriveDistance = 0.015f;
    float arriveDot = 0.996f;
    float stepGrowth = 2.0f;
    float minimumStep = 0.05f;
    QoMtx current;
    DynamicString lookAtSpline;
};

// The GUI's pending game camera: a camera record the game makes current
// once (GUI_ApplyPendingGameCamera), cleared by the play engine's phase 0.
void GUI_SetPendingGameCamera(const QoCamera* camera);
// When one is waiting: a copy of it made current, the flag cleared; whether
// one was.
bool GUI_ApplyPendingGameCamera();
void GUI_ClearPendingGameCamera();
bool GUI_HasPendingGameCamera();
// The last GUI camera drawn; null before any.
GUICamera* GUI_LastCamera();
void GUICameraResetForTests();
