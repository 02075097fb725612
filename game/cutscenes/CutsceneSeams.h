// What the game's top level asks of the cutscenes before they exist: the
// bookend manager thing of game variant 2 (it plays nothing yet), the
// cutscene-running flag, and the cutscene steps of the level load.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "game/cutscenes/CutsceneList.h"

#include <cstdint>

class alignas(16) BookEndManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(BookEndManager, g_frameworkPool)

    BookEndManager() = default;
    const char* GetName() const override { return "BookEndManager"; }
    // Start the level's bookend intro or outro (noted in the seam log;
    // nothing while suppressed); whether a bookend plays (the playing word,
    // which nothing raises yet); reset.
    void StartIntro();
    void StartOutro();
    bool IsPlaying() const { return playing != 0; }
    void Reset();

    int32_t playing = 0;
    int32_t activeScenes = 0;  // bookend scenes running (footsteps sound while any do)
    int32_t suppressed = 0;    // a level script asked for no bookend scenes
};

// The bookend manager once made (variant 2); null otherwise.
extern BookEndManager* Game_BookEndManager;

// The cutscene system's update with the value (paused and no screen grab:
// the instances step without advancing), and the world's creature pit step:
// both noted in the seam log.
struct WorldInfo;
void Cutscenes_Update(int32_t value);
void CritterPit_Step(WorldInfo* world);

// The cutscene camera's matrix while it drives the view (null: it does
// not). Cutscene_CameraDrivesView copies it into *out and answers true;
// false without one.
struct QoMtx;
extern const QoMtx* Cutscene_CameraMatrix;
bool Cutscene_CameraDrivesView(QoMtx* out);

// The level load's cutscene steps besides the list (CutsceneList.h): the
// common object scenes, the character scenes, the bookend assets and the
// creature pit. Noted in the seam log.
void CutScenes_LoadCommonObjectScenes(WorldInfo* world);
void CharScenes_LevelLoad(WorldInfo* world);
void BookEnds_LoadAssets(WorldInfo* world);
void CritterPit_Load(WorldInfo* world);

// ---- The start cutscene, played over the boot screens ----
// Its state: kStartCutsceneFinished (the start value: it plays nothing yet)
// once it has ended; and whether it is switched off.
constexpr int32_t kStartCutsceneFinished = 7;
extern int32_t StartCutscene_State;
extern int32_t StartCutscene_Off;
// The top slice of the permanent arena it loads into (0, 0: none).
extern uintptr_t StartCutscene_SliceStart;
extern uintptr_t StartCutscene_SliceEnd;
// Its set-up from the permanent arena's words (nothing carved yet).
void LoadPerm_InitStartCutscene(uintptr_t* end, uintptr_t* cursor);
// Hands it the slice [start, end), which it loads into.
void StartCutscene_GiveSlice(uintptr_t start, uintptr_t end);
// A frame of it; it may end only while allowEnd is set. Its closing
// routine, and its drawing.
void StartCutscene_Update(int32_t allowEnd);
void StartCutscene_Close();
void StartCutscene_Draw();
// The clip player's configuration (nothing read yet).
void CutScenePlayer_Configure(const char* fileName, int32_t* outputs, const int32_t* labelTexts,
                              uintptr_t* cursor, uintptr_t* end);

// Whether a cutscene is starting this frame, before the cutscene player
// tells: set by nothing yet (tests set it).
extern int32_t Cutscene_Starting;

// What the game's letterbox asks of the cutscene playing: whether its camera
// wants the tall bars (its flag bit 14), and its own overlay over the bars.
// No cutscene plays through these yet: no tall bars, no overlay.
bool Cutscene_LetterboxTall();
void Cutscene_DrawLetterboxOverlay();

void CutsceneSeamsResetForTests();
