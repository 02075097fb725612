// What the game's top level asks of the front end before its menus and
// screens exist: the language-dependent set-up, and the game's menu pages
// with their callback, which the start-up registers with the menu layer, and
// the front end's step of the level load.
#pragma once

#include <cstdint>

struct ApiMenuPageDef;

// The game's language-dependent set-up: noted in the seam log.
void FrontEnd_LanguageSetup();

// (The game's menu pages, GameMenuPages, are game/frontend/menus/.)

// The level flow's calls of the front end, hub and shop: the interactive
// displays' update, the front end's level-exit step, the preparation of an
// area's shop record, and the front end's status word. Noted in the seam
// log. (The front-end wizard, game/frontend/GWizMenu.h, runs the front-end
// level.)
struct AreaData;
void InteractiveDisplays_Update(float timeStep);
void FrontEnd_LevelExit();
void Shop_PrepareArea(AreaData* area);
extern int32_t FrontEnd_StatusWord;
// Non-zero while a shop purchase runs.
extern int32_t Shop_Purchasing;

// The camera shots of the front end and the hub (null: none): the front-end
// record's fixed, hold and menu camera shots; the hub display manager's
// current display shot and the hub's display height.
struct GameCamShot;
struct QoVec;
extern const GameCamShot* FrontEnd_FixedShot;
extern const GameCamShot* FrontEnd_HoldShot;
extern const GameCamShot* FrontEnd_MenuShot;
extern const GameCamShot* HubDisplay_Shot;
extern const float* HubDisplay_Height;
// The interactive display manager's current display may move the camera's
// shot: noted in the seam log.
void InteractiveDisplay_AdjustCamera(QoVec* eye, QoVec* target);

void FrontEndSeamsResetForTests();
