// The camera records: while the program dumps its frames (QO_DUMP_FRAMES
// set), each update of the main camera writes one line to the log, for
// whoever checks the running game's camera from outside:
//   camera record: mode M sock S eye X Y Z target X Y Z shake S judder J
//   sway W player X Y Z anim A ai X Y Z floor F
// (sock -1: none; S the shake strength, J the judder amplitude, W how far
// the drawn view turns from the steady one: the largest difference of their
// rotation rows; the player is player 1's position, or "none"; F the height
// of the floor the floor probe finds under the player, or "none").
#pragma once

#include "davade/qomath/qotypes.h"

struct GameCamera;

// Writes the camera's record when records are on, then its effects record.
void GameCam_WriteRecord(const GameCamera* camera);
// The effects record of the frame, when records are on:
//   effects record: eye X Y Z fog NEAR FAR 0xCOLOUR DENSITY
// the fog the effects manager last gave the renderer ("fog none" before it
// gave any).
void GameCam_WriteEffectsRecord(const GameCamera* camera);
// "deferred lights record: <count>, <name> at <x y z>, ...": the lights of
// the renderer's first deferred-light list (the first four named); written
// after each effects record.
void GameCam_WriteDeferredLightsRecord();
// Records are on when QO_DUMP_FRAMES is set (read once); tests switch them.
bool GameCam_RecordsOn();
void GameCam_SetRecordsOn(bool on);
// The floor under p as the records show it (kNoGroundHeight for none): the
// floor probe over the level's physics world, leaving the last probe's
// results and the last-hit record as they were.
float GameCam_RecordFloor(const QoVec* p);
// The record's line for the camera without its floor (at most size - 1
// characters).
void GameCam_FormatRecord(const GameCamera* camera, char* out, int size);
