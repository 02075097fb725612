// The in-level HUD: one framework thing, a GamePanel (base Panel), made once
// at game set-up and kept for the life of the program. Its update runs the
// HUD's fades; the level's overlay render calls Panel::RenderOverlay, which
// runs the HUD draw pass in its fixed order.
//
// HUD coordinates: x from -1 (left) to 1 (right), y from 1 (top) to -1
// (bottom). Fades are 0 to 1 and move toward a target at a rate per second
// without overshooting.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct GameObject;
struct QoHSpecial;
struct WorldInfo;

// The game-flow words the fades and the draw pass read (set by the game
// flow, the door system and the menu layer; 0 unless they set them).
struct HudFlowWords {
    int32_t playType = 0;          // 1: builder play
    int32_t hudSuppress = 0;       // set: the status rows fade out
    int32_t levelStartHold = 0;    // set: the peg counter is held on
    int32_t specialPlay = 0;       // the special play mode
    int32_t challenge = 0;         // the challenge mode
    int32_t areaTimer = 0;         // the area-timer mode
    int32_t secretCount = 0;       // the level's secret count word
    int32_t pausePending = 0;      // a pause is about to be applied
    int32_t pauseToApply = 0;      // the pause value it will apply
    int32_t flowState = -1;        // -1 in normal play
    int32_t captionWord = 1;       // 1 at start
    int32_t doorTransition = 0;    // the door system's transition word
    int32_t menuLayerOff = 0;      // set: no menu text pass
    int32_t overlayWord = 0;       // set: the level's overlay scene draws
    int32_t backgroundLoad = 0;    // 1 loading, 2 aborting
    int32_t frameRateSwitch = 0;   // the debug frame-rate read-out
    int32_t positionSwitch = 0;    // the debug position read-outs
    int32_t secondaryVariant = 0;  // the variant word read when the variant is 3
};
extern HudFlowWords Hud_Flow;

// The world's five area polygons (null: an empty slot): a character outside
// a present one is hidden from the HUD.
struct PointPath;
constexpr int32_t kHudAreaPolygons = 5;
struct HudAreaPolygons {
    const PointPath* slots[kHudAreaPolygons];
};
extern HudAreaPolygons Hud_AreaPolygons;

class Panel : public BaseThing {
public:
    Panel();
    ~Panel() override;
    const char* GetName() const override { return "Panel"; }
    void Render(int32_t, FrameworkEventData*) override {}

    virtual void ResetCounters() = 0;
    virtual void DrawCounter(int32_t kind, int32_t bossShown, int32_t mode) = 0;
    virtual void PlayAppearSound() = 0;
    virtual void DrawHud(WorldInfo* world) = 0;
    virtual void UpdateFades(float frameTime, int32_t paused) = 0;
    virtual void DrawPlayerStatus(int32_t hidden, const float* anchors) = 0;
    virtual int32_t IsHidden(const GameObject* character) = 0;
    virtual void DrawBottomMessage(float alpha) = 0;

    // The fades back to their level-start values (the game flow at a level
    // start, the cutscene player).
    void ResetFades();
    void SetBossCharacters(GameObject* first, GameObject* second);
    void ShowPurchase(int32_t characterType);
    void HidePurchase(int32_t characterType);
    // Without the flag 640 x 448; with it 740 x 387.5, or 700 x 407 in game
    // variant 2. Scales: width / 1222, height / 1145.
    void SetLayout(int32_t flag);
    // The HUD's render entry, once a frame from the level's overlay render.
    void RenderOverlay(WorldInfo* world);

    int32_t saveIconRequest = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float counterHold = 0.0f;
    float counterPulse = 0.0f;
    float counterFade = 0.0f;
    float flightsActive = 0.0f;
    float flightsFade = 0.0f;
    float purchaseRequest = 0.0f;
    float purchaseFade = 0.0f;
    float hudFade = 0.0f;
    float areaPulse = 0.0f;
    float percentageFade = 0.0f;
    float hubCounterFade = 0.0f;
    float bracketOffset = -0.1f;
    float counterY = 2000000.0f;
    int32_t heartsFlash = 0;
    int32_t alwaysDrawBossHitPoints = 0;
    int32_t purchaseCharacter = -1;
    float numberPulse = 1.0f;
    float numberAlpha = 1.0f;
    float pegTextScale = 0.375f;
    GameObject* bossCharacters[2] = {};
    void* options = nullptr;  // the save data's options record (may be null)
};

// The HUD state the counters and rows read (kept here, drawn by them).
struct HudFadeState {
    float collectionTimer, collectionFade, collectionPulse, hookFade;
    float awardTimer, awardFade, awardPulse;
    int32_t awardReached;
    uint64_t pegSum;
    float hubTimer;
};
extern HudFadeState Hud_Fades;

class alignas(16) GamePanel : public Panel {
public:
    FRAMEWORK_CLASS_ALLOCATION(GamePanel, g_frameworkPool)

    GamePanel();
    ~GamePanel() override;
    void Update(int32_t phase, ThingUpdateData* data) override;

    void ResetCounters() override;
    void DrawCounter(int32_t kind, int32_t bossShown, int32_t mode) override;
    void PlayAppearSound() override;
    void DrawHud(WorldInfo* world) override;
    void UpdateFades(float frameTime, int32_t paused) override;
    void DrawPlayerStatus(int32_t hidden, const float* anchors) override;
    int32_t IsHidden(const GameObject* character) override;
    void DrawBottomMessage(float alpha) override;

    // Keeps the save data's options record the panels read (may be null).
    void SetOptions(void* optionsRecord) { options = optionsRecord; }

    // Draws count icons in one row centred across the screen, entry i at its
    // scale (1 without scales), with the alternative special where its flag
    // byte is set and that special exists, else the icon special. Nothing for
    // a count of 0 or less, null arrays, or while a screen transition runs.
    // Recorded (GamePanel_IconRow) until the HUD draws icons.
    static void DrawIconRow(const int16_t* icons, const uint8_t* flags, const float* scales,
                            int32_t count, const QoHSpecial* special,
                            const QoHSpecial* alternative);
};

// The HUD thing once made; null before and when it could not be made.
extern GamePanel* Game_Panel;

// The icon rows drawn: how many, and the last one's entries.
constexpr int32_t kIconRowRecorded = 8;
struct GamePanelIconRow {
    int32_t rows;
    int32_t count;
    int16_t icons[kIconRowRecorded];
    float scales[kIconRowRecorded];
    const QoHSpecial* drawn[kIconRowRecorded];  // the special each entry was drawn with
};
extern GamePanelIconRow GamePanel_IconRow;

// The panel's sub-draws of later pieces and of other subsystems are noted in
// the seam log under these names, in the draw pass's order.
void PanelResetForTests();

// The purchase panel's request on the panel singleton (nothing without one):
// shown for the character type while a player is in reach, hidden again for
// that type.
void GamePanel_ShowPrice(int32_t characterType);
void GamePanel_HidePrice(int32_t characterType);
// How far the purchase panel has faded in (1 fully shown; 0 without a panel).
float GamePanel_PriceVisibility();
// The panel singleton's appear sound (nothing without one).
void GamePanel_PlayAppearSound();
