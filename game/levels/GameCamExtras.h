// The game camera's effects that game code triggers from everywhere: the
// shake, the judder, the timed blend from the current view, the roll, the
// player-driven look with its idle sway, the screen box that keeps players
// on screen, and a few view helpers. Every operation that takes a camera
// takes null for the main camera. The camera record is GameCamera
// (game/flow/GameCamera.h), where GameCam_Reset and GameCam_BlendFromCurrent
// are declared; they are defined here. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameCamera;
struct GameObject;
struct QoFPar;
struct Sock;

// Starts a shake: target strength, time (seconds) and speed. With restart
// the current strength jumps to the target and a new goal is drawn.
void GameCam_Shake(GameCamera* camera, float strength, float time, float speed, int32_t restart);
// Per frame: the shake advances toward its target (the resting strength
// when no time is left) and the camera matrices turn by the shake offset.
void GameCam_UpdateShake(GameCamera* camera, float restingStrength);
// Starts a judder of |amplitude| (the sign picks the phase). A weaker
// judder than the running one is ignored; with a source point the
// amplitude falls off to 0 at the level's "reflect_range".
void GameCam_Judder(GameCamera* camera, float amplitude, int32_t kind, const QoVec* source);
// A judder of 0.2 (0.25) with a random sign and kind 2.
void GameCam_JudderRandom(GameCamera* camera);
void GameCam_JudderRandomStrong(GameCamera* camera);
// Look: all look values back to rest.
void GameCam_ClearLook(GameCamera* camera);
// The yaw plus the look angle y, as a 16-bit angle.
uint16_t GameCam_GetYaw(const GameCamera* camera);
// The camera of the first block at record index (0: the main camera); null
// for any other index.
GameCamera* GameCam_Get(int32_t index);
// look point = eye + forward x |target - eye|.
void GameCam_PlaceLookPoint(GameCamera* camera);
// The roll oscillation: the camera matrices turn about z.
void GameCam_UpdateRoll(GameCamera* camera);
// The player-driven look and the idle sway (player: only that character's
// pad; null: every player).
void GameCam_UpdateLook(GameCamera* camera, GameObject* player, float scale);
// The look classification of a character: 2 in a targeting state, else 1.
int32_t GameCam_LookModeForState(const GameObject* ch);
// The game's look classification hook (default GameCam_LookModeForState;
// null: 1 for everyone).
using GameCamLookHook = int32_t (*)(const GameObject* ch);
extern GameCamLookHook GameCam_LookHook;
// What a player's controller gives the look: the four stick bytes (left x,
// y, right x, y; 0 .. 255 map to -1 .. +1 around 127.5), whether the pad is
// in digital mode and the look keys (-1, 0 or +1 for x and y).
struct GameCamLookPad {
    uint8_t stick[4];
    uint8_t digital;
    int8_t keys[2];
};
// The game fills a player's look pad (null: sticks at rest).
using GameCamLookPadHook = void (*)(const GameObject* ch, GameCamLookPad* pad);
extern GameCamLookPadHook GameCam_LookPadHook;
// The further targeting states the game may name (context ids, -1 none).
extern int32_t GameCam_TargetStateExtra[3];
// Start-up: no id variable names the builder's action-target state, so it
// takes the first free further slot when the character-state table has a
// row of that name (once). The slot, or -1 when none was filled.
int32_t GameCam_SetupLookStates();
// Blocks the look input (the game's switch) and the look-off switch.
extern uint8_t GameCam_LookBlocked;
extern uint8_t GameCam_LookOff;
// The menu page whose camera sways (-1 none).
extern int32_t GameCam_SwayPage;

// The screen box: six faces (near, far, then the four sides), each a centre
// and a unit normal pointing into the box. Also fills the clip planes the
// keep-on-screen code reads (GameCam_ScreenBox, game/flow/GameCamClip.h).
struct ScreenBoxFace {
    QoVec centre, normal;
};
enum : int32_t { kScreenFaceNear, kScreenFaceFar, kScreenFaceSides, kScreenFaceCount = 6 };
extern ScreenBoxFace GameCam_ScreenFaces[kScreenFaceCount];
// The screen's two aspect factors and the alternate-view switch (the
// camera matrix is used while it is on, else the steady matrix).
extern float GameCam_ScreenAspect[2];
extern uint8_t GameCam_AlternateView;
void GameCam_BuildScreenBox(GameCamera* camera);
// The point on a..b at |ref - a| / (|ref - a| + |ref - b|).
void GameCam_WeightedPoint(QoVec* out, const QoVec* a, const QoVec* b, const QoVec* ref);

// The specular override: null marks a value absent.
void Lighting_SetSpecularOverride(const QoVec* direction, const QoVec4* colour);
// No override; hands the renderer the sphere-map matrix of the current view.
void Lighting_ClearSpecularOverride();
struct SpecularOverride {
    QoVec direction;
    QoVec4 colour;
    uint8_t hasDirection, hasColour;
};
extern SpecularOverride Lighting_SpecularOverride;

// The "GAME" keyword of a sock: reads one word, "one_player_only" (0x1),
// "two_player_only" (0x2) or "side_view" (0x4) into the sock's side-view byte.
void GameCam_SockGameFlags(Sock* sock, QoFPar* reader);

void GameCamExtrasResetForTests();
