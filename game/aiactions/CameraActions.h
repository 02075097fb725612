// The script actions of the game's presentation: the camera shots ("CameraCut"
// on the game camera's scripted cut, "DynamicCameraCut" with its subtitles on
// the camera script), the camera's judder, shake, roll and reset, the level's
// cut-scenes, the placed specials' visibility and place, the camera socks and
// the context hints. None of them waits: each finishes (1) on its call.
//
// Shots:
//   "CameraCut"        "Reset" (anywhere: ends the running cut and nothing
//                      else), "use_current_campos", "start_time=",
//                      "end_time=infinite" (1e9 s), "end_time=" (30 s),
//                      "blend_in_time=", "blend_out_time=", "tgt_locator=",
//                      "tgt_character=" ("myself": the own character),
//                      "tgt_obj=", "tgt_blowup=" (ignored), "tgt_pickup=",
//                      "cam_locator=", "range=", "roty=", "rotx=",
//                      "relative_yrot=", "FollowTgt", "dcampos_x/y/z=",
//                      "campos_x/y/z=", "tgtpos_x/y/z=", "no_borders". Without
//                      a target (a miss included) no cut is made. The camera
//                      stands at the current camera position plus the offset,
//                      at the three "campos_" words, at "cam_locator=", or
//                      else orbits the target: (0, 0, range) turned about x,
//                      then y. "FollowTgt" follows a locator's or a
//                      character's live position, any other target a fixed
//                      copy of its point.
//   "DynamicCameraCut" the camera script's shot (see the .cpp for its keys).
//   "DynamicCameraCut_AddSubtitle" needs "text_id="; "text_char=" and "text="
//                      a label of the text table (a missing one: text 2).
//   "EndCameraCut"     "end_time=" (from the shot's elapsed time),
//                      "blend_out_time=", on a running shot only.
//   "DontRaycastLOS"   sets the camera's no-line-of-sight switch; "false"
//                      clears it.
// Angles are whole degrees (truncated; "rotx=" and "relative_yrot=" negated)
// times 65536 / 360, truncated to a 16-bit angle.
//
// Camera and scene: "JudderGameCamera", "CameraShake", "CameraRoll",
// "ResetGameCamera", "PlayCutScene", "StopCutScene", "StopAllCutScenes",
// "SetVisibility", "SpecialObjSetPos", "EnableSock", "DisableNarrowSocks"
// (acts on every call), "SetHint", "EnableHint", "SetHintComplete",
// "CancelHint".
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct CutsceneInst;

#define CAMERA_ACTION(name)                                                           \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
CAMERA_ACTION(CameraCut);
CAMERA_ACTION(DynamicCameraCut);
CAMERA_ACTION(DynamicCameraCut_AddSubtitle);
CAMERA_ACTION(EndCameraCut);
CAMERA_ACTION(DontRaycastLOS);
CAMERA_ACTION(JudderGameCamera);
CAMERA_ACTION(CameraShake);
CAMERA_ACTION(CameraRoll);
CAMERA_ACTION(ResetGameCamera);
CAMERA_ACTION(PlayCutScene);
CAMERA_ACTION(StopCutScene);
CAMERA_ACTION(StopAllCutScenes);
CAMERA_ACTION(SetVisibility);
CAMERA_ACTION(SpecialObjSetPos);
CAMERA_ACTION(EnableSock);
CAMERA_ACTION(DisableNarrowSocks);
CAMERA_ACTION(SetHint);
CAMERA_ACTION(EnableHint);
CAMERA_ACTION(SetHintComplete);
CAMERA_ACTION(CancelHint);
#undef CAMERA_ACTION

// A script angle: the value truncated to whole degrees (negated when asked),
// times 65536 / 360, truncated to a 16-bit angle (sign kept); 0 for a value
// that is no number or beyond a million degrees.
int32_t CameraActions_Angle(float degrees, bool negate);

// The fixed copy "FollowTgt" follows for a target without a live position.
extern QoVec CameraActions_FollowCopy;

// The last shot "DynamicCameraCut" handed to the camera script: its flags,
// range, angles, target (null none), camera point, times, borders, spline,
// mode and interpolation (-1 unset), and the shots handed so far.
struct DynamicCameraShotRecord {
    int32_t shots;
    uint32_t flags;
    float range;
    int32_t angles[3];
    const QoVec* target;
    QoVec camera;
    float start, blendIn, end, blendOut, blend, hold, maxTime;
    int32_t borders;
    const void* spline;
    int32_t mode, interpolation;
};
extern DynamicCameraShotRecord CameraActions_LastShot;

// Whether a cut-scene gizmo of the level plays the instance (null: none do).
extern bool (*CameraActions_GizmoPlays)(const CutsceneInst* instance);

// The action function of each name, for the table's look-up at compile time.
struct CameraActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr CameraActionRow kCameraActionRows[] = {
    {"CameraCut", AIAction_CameraCut},
    {"DynamicCameraCut", AIAction_DynamicCameraCut},
    {"DynamicCameraCut_AddSubtitle", AIAction_DynamicCameraCut_AddSubtitle},
    {"EndCameraCut", AIAction_EndCameraCut},
    {"DontRaycastLOS", AIAction_DontRaycastLOS},
    {"JudderGameCamera", AIAction_JudderGameCamera},
    {"CameraShake", AIAction_CameraShake},
    {"CameraRoll", AIAction_CameraRoll},
    {"ResetGameCamera", AIAction_ResetGameCamera},
    {"PlayCutScene", AIAction_PlayCutScene},
    {"StopCutScene", AIAction_StopCutScene},
    {"StopAllCutScenes", AIAction_StopAllCutScenes},
    {"SetVisibility", AIAction_SetVisibility},
    {"SpecialObjSetPos", AIAction_SpecialObjSetPos},
    {"EnableSock", AIAction_EnableSock},
    {"DisableNarrowSocks", AIAction_DisableNarrowSocks},
    {"SetHint", AIAction_SetHint},
    {"EnableHint", AIAction_EnableHint},
    {"SetHintComplete", AIAction_SetHintComplete},
    {"CancelHint", AIAction_CancelHint},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t CameraActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kCameraActionRows / sizeof kCameraActionRows[0]); ++i)
        if (AIActionArgs_SameName(kCameraActionRows[i].name, name))
            return i;
    return -1;
}

void CameraActionsResetForTests();
