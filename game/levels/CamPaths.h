// Scripted camera moves: a short program of camera commands (targets for
// distance, angles, look-at point and focus, timings, easing) that the game
// camera runs once a frame while its scripted mode is active, and up to eight
// timed subtitles shown during such a sequence.
//
// Angles are 16-bit turns (0x10000 a full turn). Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameCamera;
struct PointPath;

constexpr int32_t kCamScriptCommands = 32;
constexpr int32_t kCamScriptSubtitles = 8;

// One argument word of a command: a float, an integer or a pointer, kept as
// raw bits so that two arguments compare by value.
struct CamScriptArg {
    uint64_t bits = 0;
    static CamScriptArg Float(float value);
    static CamScriptArg Int(int32_t value);
    static CamScriptArg Ptr(const void* pointer);
    float AsFloat() const;
    int32_t AsInt() const;
    const void* AsPtr() const;
    bool operator==(const CamScriptArg&) const = default;
};

// Command types.
enum : int32_t {
    kCamCmdHalt = 0,         // the interpreter does nothing this frame
    kCamCmdWaitTakeCam = 1,  // wait t, then take the camera's own placement
    kCamCmdStep = 2,         // a zero-time step towards the collected targets
    kCamCmdWaitEnd = 3,      // wait t, then end the move
    kCamCmdMove = 4,         // move to the collected targets over t (0 snaps)
    kCamCmdHold = 5,         // hold the current state for t
    kCamCmdMode = 6,         // 0 orbit, 1 velocity, 2 path
    kCamCmdEasing = 7,       // 0-4
    kCamCmdLookAt = 8,       // look-at target (a point)
    kCamCmdDistance = 9,     // target distance
    kCamCmdAngle1 = 10,      // target first, second and third angle
    kCamCmdAngle2 = 11,
    kCamCmdAngle3 = 12,
    kCamCmdSpeed1 = 13,  // target angle = angular speed x t (first, second, third)
    kCamCmdSpeed2 = 14,
    kCamCmdSpeed3 = 15,
    kCamCmdFocus = 16,  // target focus point: three floats
    kCamCmdPath = 17,   // a path
};

struct CamScriptCommand {
    int32_t type;
    CamScriptArg a, b, c;
};

// A subtitle as held by the record.
struct CamScriptSubtitle {
    int16_t textId;    // -1 empty
    const char* text;  // the game text of the id
    uint8_t colour[4];
    uint8_t scale;
    float start, end;  // seconds of the record's total time
    float x, y, width, height;
    uint32_t printFlags;
    float fade;  // seconds; 0 none
};

// A subtitle as asked for.
enum : uint32_t {
    kCamSubtitleRelativeStart = 0x1,  // start is added to the record's total time
    kCamSubtitleRelativeEnd = 0x2,    // end is added to the record's total time
};
struct CamScriptSubtitleSpec {
    int16_t textId;
    uint8_t colour[4];
    uint8_t scale;
    float start, end;
    uint32_t flags;
    float x, y, width, height;
    uint32_t printFlags;
    float fade;
    const char* text;  // shown instead of the id's text; null: the id's
};

constexpr uint16_t kCamScriptEnabled = 0x1;

// The camera script record.
struct CamScript {
    CamScriptCommand commands[kCamScriptCommands];
    uint8_t commandCount;
    uint8_t current;
    uint8_t mode;    // 0 orbit by distance and angles, 1 move by velocity, 2 follow a path
    uint8_t easing;  // 0 linear, 1 ease-in, 2 ease-in-out, 3 ease-out, 4 two half-sine halves
    uint8_t caller;
    CamScriptSubtitle subtitles[kCamScriptSubtitles];
    uint8_t subtitleCount;
    uint16_t flags;
    float distance;
    uint16_t angles[3];  // about X, about Y, roll
    float targetDistance;
    uint16_t targetAngles[3];
    QoVec lookOffsetVelocity;
    QoVec focusVelocity;
    float startDistance;
    uint16_t startAngles[3];
    const QoVec* lookTarget;
    QoVec lookOffset;
    QoVec lookPoint;  // the eased look-at point
    QoVec focus;      // the eye point
    const PointPath* path;
    float stepTime, duration, totalTime;  // seconds
};

// The program's record (null until CamScript_Create).
extern CamScript* CamScript_Record;

// Carves the record from the start-up arena (16-byte aligned, zeroed) and
// makes it the program's; null when the arena has no room.
CamScript* CamScript_Create(uintptr_t* cursor, uintptr_t end);
// Zeroes the record.
void CamScript_Clear();
void CamScript_SetEnabled(int32_t on);
int32_t CamScript_IsEnabled();
// Appends a command. For types above 5 the latest command of the same type
// is found and nothing is added when its argument is the same; nothing is
// added when 32 commands are held. Returns 1 when the command was added.
int32_t CamScript_AddCommand(int32_t type, CamScriptArg a, CamScriptArg b = {},
                             CamScriptArg c = {});

// Easing of a fraction (0-1) by kind 0-4; other kinds are linear.
float CamScript_Ease(int32_t easing, float f);

// The game camera's scripted-move parameters: what CamScript_StartMove and
// the end of a move hand over to the game camera.
struct CamScriptMoveTarget {
    int32_t kind;
    QoVec eye, lookAt;
};
struct GameCamScriptedMove {
    const void* target;  // the target record
    float a, hold, b;    // blend-in time, hold time, blend-out time
    float endValue;      // the end hold value a finished move applies
    int32_t flag;
    uint32_t mask;
    float modeValue;                  // the scripted mode's value (1.0 set at once by StartMove)
    uint8_t released;                 // set when the scripted mode was released
    uint8_t ended;                    // set when a script ended its move (end values applied)
    const QoVec* followLook;          // followed look-at point; null none
    const QoVec* followEye;           // followed eye point; null none
    CamScriptMoveTarget pointTarget;  // the point target made by StartMoveAt
    float endHold;                    // the camera's end hold value (CamScript_Build step 7)
};
extern GameCamScriptedMove GameCam_ScriptedMove;
// The camera's global switch that keeps the mask out (the mask is stored
// only while it is 0).
extern uint8_t GameCam_MaskSwitch;

void CamScript_StartMove(const void* target, float a, float hold, float b, float endValue,
                         int32_t flag, uint32_t mask);
void CamScript_StartMoveAt(const QoVec* eye, const QoVec* lookAt, int32_t kind, float a, float hold,
                           float b, float endValue, int32_t followLook, int32_t followEye,
                           int32_t flag);

// The interpreter, once a frame from the game camera's scripted modes.
void CamScript_Run(GameCamera* camera, float frameTime);

// CamScript_Build's flags.
enum : uint32_t {
    kCamBuildDistance = 0x1,
    kCamBuildAngle1 = 0x2,
    kCamBuildAngle2 = 0x4,
    kCamBuildAngle3 = 0x8,
    kCamBuildSpeed1 = 0x10,
    kCamBuildSpeed2 = 0x20,
    kCamBuildSpeed3 = 0x40,
    kCamBuildLookAt = 0x80,
    kCamBuildFocus = 0x100,
    kCamBuildStart = 0x200,
    kCamBuildEnd = 0x400,
    kCamBuildBlendA = 0x800,
    kCamBuildBlendB = 0x1000,
    kCamBuildPath = 0x2000,
};
struct CamScriptBuildArgs {
    uint32_t flags;
    float distance;
    CamScriptArg angles[3];  // angle (int) or angular speed (float) sources
    const QoVec* lookAt;     // look-at target; null none
    int32_t kind;
    QoVec focus;
    float t1, t2, t3;
    float endValue;
    float blend, hold, total;
    uint8_t caller;
    const PointPath* path;
    int32_t mode = -1;    // -1 none
    int32_t easing = -1;  // -1 none
};
void CamScript_Build(const CamScriptBuildArgs* args);

void CamScript_AddSubtitle(const CamScriptSubtitleSpec* spec);
// The subtitles' alpha factor at the record's total time (0 outside).
float CamScript_SubtitleAlpha(const CamScriptSubtitle* s, float totalTime);
void CamScript_DrawSubtitles();
// While no camera script runs, the subtitles it holds keep their own clock:
// the record's total time runs on by the frame time, and once every subtitle
// has ended they go (and the clock restarts from 0).
void CamScript_TickSubtitles(float frameTime);

// The game's presentation state word (4: a scripted presentation).
extern int32_t Game_PresentationState;
// True when the presentation state word is 4 or a camera override is set.
bool Game_IsCameraScripted();

void CamPathsResetForTests();
