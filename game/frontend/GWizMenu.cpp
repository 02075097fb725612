/*
 * Runs the front-end level: it loads the GUI pages, picks the screen to show, moves the GUI camera
 * between views read from a spline, and starts the chosen level. InitializePerm sets the lasting
 * state, LoadFrontend loads the page collection that FrontEnd_Enter shows pages from, and
 * FrontEnd_Update then works through timers and flag bits on each call. Requests such as a level
 * start or a box dive are only stored, and the update carries them out after their delay.
 * FrontEndFlags and FrontEndFlags2 carry the state these steps share, and FrontEnd_Unload drops
 * the page pointers with the collection.
 */
#include "game/frontend/GWizMenu.h"

#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/pc/qoplathelpers.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qosavegame.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/qosound/qomusicplayer.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/SaveService.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/progresshook.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/flow/GameViews.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FELevels.h"
#include "game/frontend/FrontEndMenus.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/frontend/GWizMenuHelper.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/LevelPaths.h"
#include "game/hud/LevelSplines.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit uint32_t FrontEndFlags = 0;
constinit uint32_t FrontEndFlags2 = 0;
constinit int32_t CurrentCollection = 0;
constinit int32_t FrontEnd_Clock = 0;
constinit int32_t AdventureRowCount = 1;
constinit int32_t AdventCharCount = 16;
constinit int32_t AdventVehicleCount = 9;

constinit GWizMenu theGWizMenu;

namespace {

constexpr const char* kGWizMenuPages[12] = {"NoScreen",
                                            "StartScreen",
                                            "MainMenuScreen",
                                            "LevelSelectScreenGS",
                                            "NetworkMenuScreen",
                                            "CreateNetworkGameScreen",
                                            "CharacterSelectionScreen",
                                            "SynchingScreen",
                                            "OpenCrateScreen",
                                            "LeaderboardPage",
                                            "SignInPrompt",
                                            "HostControl"};

// Per box 1 to 8: the delay of its "BoxDive" clip and of its camera move.
constexpr float kGWizMenuDiveTiming[kGWizBoxes][2] = {{1.5f, 1.65f}, {1.333f, 2.333f}, {3.0f, 4.1f},
                                                      {2.35f, 2.5f}, {1.17f, 1.37f},   {1.3f, 2.0f},
                                                      {2.33f, 4.0f}, {2.45f, 1.95f}};

// Half-lives of the move modes' smoothing factors (0: no factor).
constexpr float kGWizMenuModeHalfLife[kGWizMoveModes] = {0.0f, 1.0f, 8.0f, 0.5f, 1.0f,
                                                         1.0f, 3.0f, 1.0f, 0.2f};

// Indexed by variant and added to the eye of views above 0; view 0 keeps the eye point of the
// spline itself.
constexpr QoVec kGWizMenuEyeOffsets[7] = {
    {0.0f, -0.7f, 1.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f}, {-0.3f, 0.4f, 0.0f},
    {0.3f, 0.4f, 0.0f},  {-0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}};

// Logo distances along the view's forward, negated right and up axes.
constexpr float kGWizMenuLogoForward = 6.35f;
constexpr float kGWizMenuLogoRight = 1.85f;
constexpr float kGWizMenuLogoUp = 1.42f;

// Seconds between a dive request and its earliest start; at 60 updates a second 0.24 runs below
// zero on the 15th update.
constexpr float kGWizMenuDiveRequestDelay = 0.24f;
constexpr float kGWizMenuBlendAtRest = 1.19e-7f;
// Counted in updates, not seconds. FrontEnd_Update compares with it to fade the music and play the
// sting once per start.
constexpr int32_t kGWizMenuStartCountdown = 30;

constinit float g_gwizMenuModeFactors[kGWizMoveModes] = {};
constinit float g_gwizMenuFrameTime = 1.0f / 60.0f;

// The level buffer the paste copies through (kGWizLevelBufferSize bytes).
alignas(16) uint8_t g_gwizMenuLevelBuffer[kGWizLevelBufferSize];

GameGUIThing* GWizMenuGui() { return g_gameGUIThing; }

// The page played now on its layer; null when it is not loaded.
GUIPage* GWizMenuShow(const char* page) {
    GameGUIThing* gui = GWizMenuGui();
    return gui ? gui->engine.ShowPage(page, 0, 1, kGUIResetAll, 0) : nullptr;
}

// Turns half-lives into factors for this step, 1 - 2^(-t / half-life), so smoothing runs at the
// same speed whatever the frame rate. At t = 1/60 a half-life of 0.5 gives about 0.0228. The loop
// starts at 1 because mode 0 has a half-life of 0 and would divide by zero.
void GWizMenuUpdateFactors(float t) {
    g_gwizMenuFrameTime = t;
    for (int32_t m = 1; m < kGWizMoveModes; ++m)
        g_gwizMenuModeFactors[m] = 1.0f - std::exp2(-t / kGWizMenuModeHalfLife[m]);
}

QoVec GWizMenuAdd(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The level's spline of that name: its points (count into *count), or null.
// The level editor's splines first, then the splines of the level's main
// scene.
const QoVec* GWizMenuSplinePoints(const char* name, QoVec* store, int32_t capacity,
                                  int32_t* count) {
    *count = 0;
    // An editor spline of this name ends the search even when it yields no points: the result is
    // then null and the scene's spline is not tried.
    if (SplineObject* spline = g_splineHelper.FindSpline(name)) {
        const int32_t n = spline->GetPointCount();
        for (int32_t i = 0; i < n && i < capacity; ++i) {
            VuVec p;
            if (spline->GetPoint(i, &p))
                store[(*count)++] = {p.x, p.y, p.z};
        }
        return *count ? store : nullptr;
    }
    const EditorSpline* spline = Level_FindSplineByName(WorldInfo_Current, name);
    if (!spline || !spline->points)
        return nullptr;
    for (int32_t i = 0; i < spline->pointCount && i < capacity; ++i) {
        QoVec& p = store[(*count)++];
        p.x = spline->points[3 * i];
        p.y = spline->points[3 * i + 1];
        p.z = spline->points[3 * i + 2];
    }
    return *count ? store : nullptr;
}

// Unlocked means bit 0 of the level's storyFlags in the save. A null name, an unknown level or
// absent save data counts as locked, the opposite of IsBoxOpen's fallback for hub areas.
bool GWizMenuLevelUnlocked(const char* levelName) {
    if (!levelName || !g_saveGameData)
        return false;
    int32_t index = -1;
    if (!Levels_FindByName(levelName, &index) || index < 0)
        return false;
    const SaveLevelRecord* record = g_saveGameData->Level(index);
    return record && (record->storyFlags & 1u);
}

// The GUI object the player is on, as a draw object (null when none).
GUIDrawObject* GWizMenuFocus() {
    GUIObject* focus = GUI_GetInputFocus();
    return dynamic_cast<GUIDrawObject*>(focus);
}

bool GWizMenuPageHasFocus(const char* pageName) {
    GUIDrawObject* focus = GWizMenuFocus();
    GUIPage* page = focus ? focus->FindEnclosingPage() : nullptr;
    GameGUIThing* gui = GWizMenuGui();
    // The focused page must exist first: otherwise no focus and a page that is not loaded could
    // both be null and compare equal.
    return page && gui && page == gui->FindPage(pageName);
}

}  // namespace

// Returns a pointer into the table that GWizMenuUpdateFactors rewrites, not a copy. Mode 0 and
// modes out of range give null, which MoveCamera hands to SetTarget just as it does for a snap.
const float* GWizMenu_MoveFactor(int32_t mode) {
    return mode >= 1 && mode < kGWizMoveModes ? &g_gwizMenuModeFactors[mode] : nullptr;
}

const char* GWizMenu_PageName(int32_t index) {
    return index >= 0 && index < 12 ? kGWizMenuPages[index] : kGWizMenuPages[0];
}

void GWizMenu::InitializePerm() {
    // The front-end level's editor class hands out this wizard.
    g_gwizMenuHelper.wizard = this;
    // The GUI font "FONT": its 16 layer fonts and its base font draw their
    // letters 4 units closer.
    auto* font =
        g_guiFonts ? static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("FONT")) : nullptr;
    if (font) {
        for (QoQFnt* f : font->layerFonts)
            if (f)
                QoQFntSetSpacing(f, -4.0f);
        if (font->baseFont)
            QoQFntSetSpacing(font->baseFont, -4.0f);
    }
    FrontEnd_RegisterGUICallbacks();
    FrontEnd_PendingFreeplayLevel = -1;
    FELevels_Load();
    // FrontEnd_Update takes any value from 0 up as a waiting dive, so none has to be -1, here and
    // for creatorBox.
    diveBox = -1;
    creatorBox = -1;
    lightBlend = 0.0f;
    FrontEndFlags = (FrontEndFlags & 0x8002002u) | 0xC0880u;
    FrontEndFlags2 &= ~0x380u;
    AdventureRowCount = 1;
    AdventCharCount = 16;
    AdventVehicleCount = 9;
    stingSample = g_soundInterface ? g_soundInterface->FindSample("TaviSting") : -1;
    std::strcpy(playerName, "PLAYER1");
    lightFull = 2.0f;
    grabRequested = grabTaken = 0;
    levelBuffer = g_gwizMenuLevelBuffer;
}

// Loads the collection the front end's pages come from. If that fails collection is null, and
// FrontEnd_RequestExit and FrontEnd_Unload then do nothing.
void GWizMenu::LoadFrontend(WorldInfo*) {
    GameGUIThing* gui = GWizMenuGui();
    if (!gui)
        return;
    collection = gui->LoadPageCollections("gui\\frontend.gix", 0, nullptr);
    if (!collection)
        QO_WARNING("GWizMenu::LoadFrontend: gui\\frontend.gix did not load");
    TextEntry_SetUp();
}

void GWizMenu::SetCurrentBox(int32_t box) {
    currentBox = box;
    SaveBuffer_CurrentBox = uint8_t(box);
}

// Finds the camera and logo, fills the view table and snaps to view 0. Without a usable spline it
// returns false with camera null and ready not set, and MoveCamera then ignores its calls.
bool GWizMenu::LoadCameraSpline() {
    // The background page's own camera and logo (the start screen has a
    // logo of its own).
    GameGUIThing* gui = GWizMenuGui();
    GUIDrawObject* cam = backgroundPage ? backgroundPage->FindDescendant("ZuboBoxCam") : nullptr;
    if (!cam && gui)
        cam = gui->FindDrawObject("ZuboBoxCam");
    camera = cam && cam->IsType(kGUITypeCamera) ? static_cast<GUICamera*>(cam) : nullptr;
    logo = backgroundPage ? backgroundPage->FindDescendant("Logo") : nullptr;
    if (!logo && gui)
        logo = gui->FindDrawObject("Logo");

    QoVec store[kGWizViews * 3];
    int32_t count = 0;
    const QoVec* points = GWizMenuSplinePoints("CamSpline", store, kGWizViews * 3, &count);
    if (!points || count < 3) {
        QO_WARNING("GWizMenu: the level has no camera spline \"CamSpline\"");
        camera = nullptr;  // no view table: the camera is not moved
        return false;
    }
    // Three spline points make one view: two targets, then the eye. Ten points give 3 views and
    // the tenth is left out; views past the filled ones keep what they held.
    const int32_t filled = count / 3 < kGWizViews ? count / 3 : kGWizViews;
    for (int32_t v = 0; v < filled; ++v)
        views[v] = {{points[3 * v], points[3 * v + 1]}, points[3 * v + 2]};
    char line[96];
    std::snprintf(line, sizeof line, "front end camera: CamSpline, %d views\n", int(filled));
    QoDebugPrint(line);
    if (logo) {
        const QoVec at = GWizMenuAdd(views[0].target[0],
                                     {kGWizMenuLogoForward, kGWizMenuLogoRight, kGWizMenuLogoUp});
        logo->SetPosition(at.x, at.y, at.z, 1.0f);
    }
    MoveCamera(0, 0, 1, 0, 0, nullptr, 0.0f, nullptr);
    ready = 1;
    return true;
}

// Aims the camera at view v: the variant shifts the eye and picks the target, offset moves the
// target, and eyeOverride replaces the eye altogether. Ignored while kFE2NoCameraMoves is set or
// when there is no camera.
void GWizMenu::MoveCamera(int32_t v, int32_t var, int32_t snap, int32_t mode, int32_t value,
                          const QoVec* offset, float delay, const QoVec* eyeOverride) {
    if ((FrontEndFlags2 & kFE2NoCameraMoves) || !camera)
        return;
    v = v < 0 ? 0 : v >= kGWizViews ? kGWizViews - 1 : v;
    var = var < 0 ? 0 : var > 6 ? 6 : var;
    // Below 0.1 the move happens at once, which is how PlaceLogo, passing 0, replays a stored one.
    // There is a single slot, so a second delayed move replaces the first, while an immediate move
    // leaves it waiting. Offset and eye are copied because the caller's pointers may not live that
    // long.
    if (delay >= 0.1f) {
        pendingMove = {v,
                       var,
                       snap,
                       mode,
                       value,
                       uint8_t(offset ? 1 : 0),
                       uint8_t(eyeOverride ? 1 : 0),
                       offset ? *offset : QoVec{},
                       eyeOverride ? *eyeOverride : QoVec{},
                       delay};
        movePending = 1;
    } else {
        QoVec eye = views[v].eye;
        if (v > 0)
            eye = GWizMenuAdd(eye, kGWizMenuEyeOffsets[var]);
        if (eyeOverride)
            eye = *eyeOverride;
        // Only variant 1 aims at the second target; variants 2 to 6 use the first.
        QoVec target = views[v].target[var > 1 ? 0 : var];
        if (offset)
            target = GWizMenuAdd(target, *offset);
        // A view whose eye and target coincide has no direction: the
        // camera keeps its matrix.
        const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
        if (dx * dx + dy * dy + dz * dz < 1e-12f)
            return;
        QoMtx m;
        const QoVec up = {0.0f, 1.0f, 0.0f};
        QoMtxLookAtInv(&m, &eye, &target, &up);
        camera->SetTarget(&m, snap ? nullptr : GWizMenu_MoveFactor(mode), false);
        if (snap) {
            camera->current = m;
            camera->working.mtx = m;
        }
        // Recorded only when the camera gets its new target, so a move that is delayed or has no
        // direction leaves view and variant as they were.
        view = v;
        variant = var;
        FrontEnd_CameraEye = eye;
    }
    // Chosen from the requested view and variant, so a delayed move changes these as soon as it is
    // stored. View 3 with variant 0 gives rates 1.5 and 0.005; with variant 1 it gives 5 and
    // 0.005.
    if (v == 0 && var == 0)
        restOffset = {5.0f, 0.0f, 0.0f}, restRates[0] = 0.01f, restRates[1] = 0.005f;
    else if (var == 0)
        restOffset = {}, restRates[0] = 1.5f, restRates[1] = 0.005f;
    else
        restOffset = {}, restRates[0] = 5.0f, restRates[1] = 0.005f;
}

// Counts down a stored camera move, updates the camera and makes it current, then pins the logo to
// it. It takes its time step from g_gwizMenuFrameTime, which GWizMenuUpdateFactors sets.
void GWizMenu::PlaceLogo() {
    if (!ready)
        return;
    if (movePending) {
        pendingMove.delay -= g_gwizMenuFrameTime;
        if (pendingMove.delay <= 0.0f) {
            movePending = 0;
            const Move m = pendingMove;
            MoveCamera(m.view, m.variant, m.snap, m.mode, m.value,
                       m.hasOffset ? &m.offset : nullptr, 0.0f, m.hasEye ? &m.eye : nullptr);
        }
    }
    if (!camera)
        return;
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    camera->UpdateMotion(&identity);
    camera->MakeCurrent();
    if (logo && view == 0 && variant == 0) {
        // The matrix rows are right, up, forward and position. A camera at the origin with
        // unrotated axes puts the logo at (-1.85, 1.42, 6.35).
        const QoMtx& c = camera->current;
        const QoVec right = {c.m[0][0], c.m[0][1], c.m[0][2]};
        const QoVec up = {c.m[1][0], c.m[1][1], c.m[1][2]};
        const QoVec forward = {c.m[2][0], c.m[2][1], c.m[2][2]};
        const QoVec at = {c.m[3][0], c.m[3][1], c.m[3][2]};
        logo->SetPosition(at.x + kGWizMenuLogoForward * forward.x - kGWizMenuLogoRight * right.x +
                              kGWizMenuLogoUp * up.x,
                          at.y + kGWizMenuLogoForward * forward.y - kGWizMenuLogoRight * right.y +
                              kGWizMenuLogoUp * up.y,
                          at.z + kGWizMenuLogoForward * forward.z - kGWizMenuLogoRight * right.z +
                              kGWizMenuLogoUp * up.z,
                          1.0f);
        const float toDegrees = 57.29578f;
        // Pitch and yaw come from the forward axis and roll stays 0: forward (0, 0, 1) gives 0 and
        // 0, forward (1, 0, 0) gives a yaw of 90.
        logo->SetRotation(std::asin(-forward.y) * toDegrees,
                          std::atan2(forward.x, forward.z) * toDegrees, 0.0f, 1.0f);
    }
}

// The box is zero-based here, unlike currentBox. The dive is only queued: FrontEnd_Update waits
// for diveDelay and the title blends before it starts. divePlayed blocks a repeat until
// FrontEnd_Unload resets the boxes.
void GWizMenu::RequestBoxDive(int32_t box) {
    if (box < 0 || box >= kGWizBoxes || boxes[box].divePlayed)
        return;
    diveBox = box;
    diveDelay = kGWizMenuDiveRequestDelay;
    boxes[box].titleAnim[0] = boxes[box].titleAnim[1] = 102;
}

void GWizMenu::DiveIntoCurrentBox() { RequestBoxDive(currentBox - 1); }

void GWizMenu::RequestCreatorDive(int32_t box, int32_t quadrant, int32_t open) {
    creatorBox = box;
    creatorQuadrant = quadrant;
    creatorOpen = open;
    creatorDelay = kGWizMenuDiveRequestDelay;
}

// Takes a zero-based index. Index 3, the box numbered 4 that FrontEnd_Enter falls back to when
// none is saved, is open without a test, so there is a box to enter whatever the save holds.
bool GWizMenu::IsBoxOpen(int32_t box) const {
    if (box < 0 || box == 3)
        return true;
    if (box <= 5) {
        const char* area = FECollections_HubSearchName(box);
        int32_t index = -1;
        // A missing area or missing save data leaves the box open instead of locking it.
        if (!area || !Areas_FindByName(area, &index) || !g_saveGameData)
            return true;
        return g_saveGameData->IsCategoryUnlocked(index);
    }
    if (box == 6) {
        for (int32_t n = 0; n < FECollections_LevelCount(6); ++n)
            if (GWizMenuLevelUnlocked(FECollections_LevelName(6, n)))
                return true;
        return false;
    }
    if (box == 7)
        return GWizMenuLevelUnlocked(FECollections_LevelName(3, 0));
    return true;
}

// Gives a percentage from 0 to 100. It is 0 while kFELevelUnlockSeen is clear, and FrontEnd_Enter
// clears that flag on each entry.
float GWizMenu::GetBoxCompletion(int32_t box) const {
    if (!(FrontEndFlags & kFELevelUnlockSeen))
        return 0.0f;
    float done = 0.0f, total = 0.0f;
    if (box == 6) {
        for (int32_t n = 0; n < FECollections_LevelCount(6); ++n)
            if (GWizMenuLevelUnlocked(FECollections_LevelName(6, n))) {
                done += 1.0f;
                FrontEndFlags |= kFELevelUnlockSeen;
            }
        // Unlocked levels count against a fixed 6: three give 50, and the clamp at the end holds a
        // longer list at 100.
        total = 6.0f;
    } else {
        int32_t index = -1;
        const char* area = box == 7 ? nullptr : FECollections_HubSearchName(box);
        const SaveAreaRecord* record = area && Areas_FindByName(area, &index) && g_saveGameData
                                           ? g_saveGameData->Area(index)
                                           : nullptr;
        // Box 7 asks for area -1, the whole game. An area that is not found leaves both counts at
        // 0, and the test on total then avoids a division by zero.
        int32_t areaDone = 0, areaTotal = 0;
        if (record)
            SaveGame_AreaDoneCounts(index, &areaDone, &areaTotal);
        else if (box == 7)
            SaveGame_AreaDoneCounts(-1, &areaDone, &areaTotal);
        done = float(areaDone);
        total = float(areaTotal);
    }
    if (total <= 0.0f)
        return 0.0f;
    const float percent = done / total * 100.0f;
    return percent > 100.0f ? 100.0f : percent;
}

void GWizMenu::SetInfoText(const char* text, int32_t hide) {
    GameGUIThing* gui = GWizMenuGui();
    if (!gui)
        return;
    GUIDrawObject* holder = nullptr;
    // Walks up from the focused object to the nearest draw instance that holds an InfoText, so the
    // text lands where the player is; with no such parent the LevelSelectScreenGS page is used.
    for (GUIDrawObject* o = GWizMenuFocus(); o && !holder; o = o->GetLogicalParent())
        if (o->IsType(kGUITypeDrawInstance) && o->FindDescendant("InfoText"))
            holder = o;
    if (!holder)
        holder = gui->FindPage("LevelSelectScreenGS");
    if (!holder)
        return;
    GUIDrawObject* info = holder->FindDescendant("InfoText");
    GUIDrawObject* image = holder->FindDescendant("InfoTextImage");
    // Hiding leaves the old text in place, and a null text with hide at 0 shows that text again.
    if (info && text && !hide)
        GUI_SetText(info, text);
    if (info)
        info->visible = hide ? 0.0f : 1.0f;
    if (image)
        image->visible = hide ? 0.0f : 1.0f;
}

void GWizMenu::SetUpBoxes() {}

void GWizMenu::ResetLids() {
    for (ZuboBoxCutscene_Full& b : boxes)
        b.lidOpen = 0;
}

void GWizMenu::CloseAllCrates(int32_t openOpened) {
    // Bit i of the opened-boxes byte belongs to index i: 0x09 opens crates 0 and 3. With
    // openOpened at 0 they all close.
    for (int32_t i = 0; i < kGWizBoxes; ++i)
        boxes[i].crateOpen = openOpened && (SaveBuffer_OpenedBoxes >> i & 1u) ? 1 : 0;
}

// Gives the lowest zero-based index that is unlocked but has its opened bit clear, or -1.
// FrontEnd_Enter adds 1 to get the view. With bits 0x09 and the boxes unlocked the answer is 1.
int32_t GWizMenu::NextUnopenedBox() const {
    for (int32_t i = 0; i < kGWizBoxes; ++i)
        if (IsBoxOpen(i) && !(SaveBuffer_OpenedBoxes >> i & 1u))
            return i;
    return -1;
}

namespace {

// The file name of user-level file n in the save folder; false outside the
// user-level files.
bool GWizMenuUserLevelName(int32_t n, char (&name)[32]) {
    if (n < 0 || n >= kGWizUserLevelFiles)
        return false;
    std::snprintf(name, sizeof name, "UserLevel%02d.lvl", int(n));
    return true;
}

}  // namespace

// Copies a user level over at least three calls, one flag each: read into levelBuffer, write to
// the target's file, then request a save. Each step clears its own flag, and a failed read or
// write sets no further one, so the paste ends without a retry.
void GWizMenu::PasteStep() {
    if (!(FrontEndFlags & (kFEPasteRead | kFEPasteWrite | kFEPasteDone)))
        return;
    // Set ahead of the busy test, so the save icon stays requested while the paste waits for the
    // device.
    Hud_SaveIconRequest = 1;
    if (QoSaveStorage.deviceBusy)
        return;
    if (!levelBuffer)
        levelBuffer = g_gwizMenuLevelBuffer;
    // UserLevelCopySource is an index while UserLevel_IndexOf takes the number in the name, hence
    // the + 1 below. An unset source of -1 becomes 0, which leads to a null record, so nothing is
    // read.
    if (FrontEndFlags & kFEPasteRead) {
        // Both file numbers come from save data: both are checked before
        // any file is read.
        const UserLevelRecord* source =
            UserLevel_Record(UserLevel_IndexOf(UserLevelCopySource + 1));
        const UserLevelRecord* target = UserLevel_Record(UserLevel_IndexOfLevel(pendingLevel));
        char name[32], targetName[32];
        const int64_t got = source && target && GWizMenuUserLevelName(source->filePosition, name) &&
                                    GWizMenuUserLevelName(target->filePosition, targetName)
                                ? QoSaveReadNamed(name, levelBuffer, kGWizLevelBufferSize)
                                : -1;
        // Cleared whether or not the read worked, so another paste needs a newly marked source.
        UserLevelCopySource = -1;
        FrontEndFlags &= ~kFEPasteRead;
        // The file holds the level and its 4-byte trailer.
        if (got < 4 || got - 4 > int64_t(kGWizLevelBufferSize)) {
            QO_WARNING("front end: the level to copy could not be read; nothing is pasted");
            return;
        }
        FrontEndFlags |= kFEPasteWrite;
    } else if (FrontEndFlags & kFEPasteWrite) {
        // Only the buffer carries over from the read step, so the target is looked up again and
        // pendingLevel must still name it.
        const UserLevelRecord* target = UserLevel_Record(UserLevel_IndexOfLevel(pendingLevel));
        char name[32];
        FrontEndFlags &= ~kFEPasteWrite;
        if (!target || !GWizMenuUserLevelName(target->filePosition, name) ||
            !QoSaveWrite(name, levelBuffer, kGWizLevelBufferSize, 0)) {
            QO_WARNING("front end: the copied level could not be written");
            return;
        }
        FrontEndFlags |= kFEPasteDone;
    } else {
        FrontEndFlags &= ~kFEPasteDone;
        SaveGame_CalcCompletion();
        ProgressHook_Nop();
        SaveGame_Request();
    }
}

// Chooses the opening screen: MainMenuScreen alone for GameVariant 1, StartScreen while
// kFEStartPassed is clear, and after that OpenCrateScreen for a new story or an unopened box, else
// LevelSelectScreenGS.
void FrontEnd_Enter() {
    GWizMenu& w = theGWizMenu;
    ++w.enterCount;
    // A prompt device already chosen is kept. Otherwise pad slot 0 is taken, or slot 1 when only
    // that one is present, with 0 as the last resort.
    if (QoInputGetPromptDevice() < 0)
        QoInputSetPromptDevice(QoPadGetSlot(0) >= 0 ? 0 : QoPadGetSlot(1) >= 0 ? 1 : 0);
    PartySource_Party = 2;
    FrontEndFlags2 &= ~0x180u;
    FrontEndFlags &= ~(kFELevelUnlockSeen | kFELeanStart | kFEBoxesEntered);
    CurrentCollection = 0;
    w.lightBlend = 0.0f;
    if (GameVariant == 1) {
        GWizMenuShow("MainMenuScreen");
        return;
    }
    ScreenFade_Set(kScreenFadeToBlack, 1.5f, false);
    if (FrontEndFlags2 & kFE2SavePending)
        SaveGame_Request();
    FrontEndFlags2 &= ~kFE2SavePending;

    // Dropped first, so that PlaceLogo does nothing if the camera spline then fails to load.
    w.ready = 0;
    if (GUIPage* page = GWizMenuShow("NewBackgroundPage")) {
        w.backgroundPage = page;
        w.backgroundRate = page->frameRate;
    }
    w.LoadCameraSpline();
    w.light = nullptr;  // the editor object "LIGHT": none until level objects are found by name

    const char* shown;
    if (FrontEndFlags & kFEStartPassed) {
        FrontEndFlags = (FrontEndFlags | kFEBoxesEntered) & ~kFELeftBoxWall;
        Game_StartHubWork();
        const int32_t saved = SaveBuffer_CurrentBox;
        // A saved 0 becomes box 4, and a number above kGWizBoxes is cut down to it before it is
        // used to pick a view.
        w.SetCurrentBox(saved == 0 ? 4 : saved > kGWizBoxes ? kGWizBoxes : saved);
        const int32_t unopened = w.NextUnopenedBox();
        if (FrontEndFlags & kFENewStory) {
            w.MoveCamera(0, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
            shown = "OpenCrateScreen";
        } else if (unopened >= 0) {
            w.MoveCamera(unopened + 1, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
            shown = "OpenCrateScreen";
        } else {
            w.MoveCamera(w.currentBox, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
            shown = "LevelSelectScreenGS";
        }
    } else {
        w.MoveCamera(0, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
        w.SetCurrentBox(1);
        shown = "StartScreen";
    }
    GWizMenuShow(shown);

    // Cleared only after the moves above: FrontEnd_RequestExit sets it so that this entry's camera
    // moves are ignored.
    FrontEndFlags2 &= ~kFE2NoCameraMoves;
    w.PlaceLogo();
    w.SetUpBoxes();
    if (GameVariant == 2) {
        w.boxCount = kGWizBoxes;
        w.ResetLids();
        w.CloseAllCrates((FrontEndFlags & kFENewStory) ? 0 : 1);
    }
    // Used up here, since the screen choice and the crate reset above both still read it.
    FrontEndFlags &= ~kFENewStory;
    char line[160];
    std::snprintf(line, sizeof line, "front end enters: %s, view %d, eye %.2f %.2f %.2f\n", shown,
                  int(w.view), double(FrontEnd_CameraEye.x), double(FrontEnd_CameraEye.y),
                  double(FrontEnd_CameraEye.z));
    QoDebugPrint(line);
}

// The factors come first because the camera moves below use them. Closing the front end in step 2
// nulls the page pointers, so the later steps test theirs before use.
void FrontEnd_Update(float t) {
    GWizMenu& w = theGWizMenu;
    GWizMenuUpdateFactors(t);
    // 1: the sting stays resident.
    if (g_soundInterface && w.stingSample >= 0)
        g_soundInterface->IsSampleResident(w.stingSample);

    // 2: the level start's countdown.
    if (w.pendingStartCode > 0 && w.pendingLevel) {
        if (w.pendingStartCode == kGWizMenuStartCountdown) {
            if (QoMusicPlayerGlobal)
                QoMusicSetVolume(QoMusicPlayerGlobal, 0.0f, 0.5f);
            if (g_soundInterface && w.stingSample >= 0)
                g_soundInterface->PlaySampleNoHandle(w.stingSample, nullptr, 1.0f, 1.0f, 0, 0);
        }
        --w.pendingStartCode;
        if (!w.markerKnown) {
            w.markerStart = GUI_SelectionMarker.z;
            w.markerKnown = 1;
        }
        GUI_SelectionMarker.z += 0.3f * QoSmoothFrameFactor;
        if (w.pendingStartCode == 0) {
            // The count goes back to 1, so this test repeats on each update until a requested grab
            // has been taken and the fade level has reached 1.
            if ((w.grabRequested && !w.grabTaken) || Fade_GetLevel() < 1.0f) {
                w.pendingStartCode = 1;
            } else {
                const int32_t index = w.pendingLevel->index;
                FrontEnd_Close();
                w.markerKnown = 0;
                Levels_SetNext(index);
                // Until this is null FrontEnd_RequestExit refuses to run.
                w.pendingLevel = nullptr;
            }
        }
    }

    // 3 to 5: the load-game and new-game text menus.
    if ((FrontEndFlags & kFELoadGame) && !ApiMenu_IsOpen()) {
        FrontEndFlags = (FrontEndFlags & ~kFELoadGame) | kFETextMenuClosed;
        if (!ApiMenu_HoldFlag)
            GWizMenuShow("MainMenuScreen");
    }
    // Tested before the block below: a return from the menu clears kFENewGame, so the closed menu
    // is not taken as a confirmed new game.
    if (ApiMenu_ReturnFlag && (FrontEndFlags & kFENewGame)) {
        ApiMenu_ReturnFlag = 0;
        FrontEndFlags &= ~kFENewGame;
        GWizMenuShow("MainMenuScreen");
    }
    if ((FrontEndFlags & kFENewGame) && !ApiMenu_IsOpen()) {
        FrontEnd_HidePages();
        FrontEndFlags = (FrontEndFlags & ~kFENewGame) | kFETextMenuClosed;
        w.SetCurrentBox(4);
        SaveGame_Clear(1);
        // Has to be set before FrontEnd_Enter, which reads it to choose the crate screen and to
        // close the crates.
        FrontEndFlags |= kFENewStory;
        PartySource_Party = 2;
        HubCompleteState = 4;
        FrontEnd_Enter();
    }

    // 6: the user-level paste.
    w.PasteStep();

    // 7: the render triggers of the current box.
    if (GameViews_GameState == 10 || GameViews_GameState == 11) {
        char name[] = "Render0";
        name[6] = char('0' + (w.currentBox % 10));
        RenderTrigger_Fire(name);
    }

    // 8: the camera has reached the box wall.
    if (HubCompleteState != 0 && GWizMenuPageHasFocus("LevelSelectScreenGS") && w.camera) {
        const QoMtx& c = w.camera->current;
        const QoVec& t0 = w.views[w.view].target[0];
        const float dx = c.m[3][0] - t0.x, dy = c.m[3][1] - t0.y, dz = c.m[3][2] - t0.z;
        // The distance is compared as a square, so no root is needed: an offset of (0.5, 0.5, 0.5)
        // gives 0.75 and counts as arrived.
        if (dx * dx + dy * dy + dz * dz <= 1.0f)
            HubCompleteState = 0;
    }

    // 9: a box dive.
    if (w.diveBox >= 0) {
        w.diveDelay -= t;
        GWizMenu::ZuboBoxCutscene_Full& box = w.boxes[w.diveBox];
        const bool blending =
            box.titleBlend[0] > kGWizMenuBlendAtRest || box.titleBlend[1] > kGWizMenuBlendAtRest;
        // Both conditions must hold, so a title that is still blending keeps the dive waiting past
        // its delay. Index i then uses view i + 1 and the clip numbered i + 1.
        if (w.diveDelay < 0.0f && !blending) {
            const int32_t i = w.diveBox;
            box.lidOpen = 1;
            box.divePlayed = 1;
            w.SetCurrentBox(i + 1);
            char clip[16];
            std::snprintf(clip, sizeof clip, "BoxDive%d", int(i + 1));
            w.diveClip = w.backgroundPage ? w.backgroundPage->FindDescendant(clip) : nullptr;
            if (w.diveClip)
                w.diveClip->visible = 1.0f;
            w.diveClipDelay = kGWizMenuDiveTiming[i][0];
            // The camera delays in the table are all above 0.1, so the move is parked in
            // pendingMove and PlaceLogo starts it. For index 0 the clip plays after 1.5 and the
            // camera moves after 1.65.
            if (i < 7)
                w.MoveCamera(i + 1, 1, 0, 4, 0, nullptr, kGWizMenuDiveTiming[i][1], nullptr);
            w.diveBox = -1;
        }
    }
    if (w.diveClip) {
        w.diveClipDelay -= t;
        if (w.diveClipDelay <= 0.0f) {
            if (w.diveClip->IsClip()) {
                GUIClip* clip = static_cast<GUIClip*>(w.diveClip);
                clip->SetFrame(0.0f);
                clip->PlayForwardToFinish();
                clip->playState = kGUIClipPlaying;
            }
            w.diveClip = nullptr;
        }
    }

    // 10: a creator dive.
    if (w.creatorBox >= 0) {
        w.creatorDelay -= t;
        if (w.creatorDelay < 0.0f) {
            Creator_DiveIntoBox(w.creatorBox, w.creatorQuadrant, w.creatorOpen);
            w.creatorBox = -1;
        }
    }

    // 11: the title characters are shells with nothing to update yet.

    // 12: the camera leans towards the selected menu entry.
    if (w.variant == 1) {
        GUIDrawObject* focus = GWizMenuFocus();
        GUIMenu* menu = focus ? GUIMenu::From(focus) : nullptr;
        // A new selection restarts the tracking: the tracked flag goes to 0 and no lean is applied
        // until it is set again for this object, so the matrix of the previous entry is not used.
        if (menu && menu->selectedObject && menu->selectedObject != w.tracked) {
            w.tracked = menu->selectedObject;
            g_guiTracked.object = w.tracked;
            g_guiTracked.tracked = 0;
        }
        if (w.tracked && g_guiTracked.object == w.tracked && g_guiTracked.tracked) {
            // The target is pulled part of the way from the box's eye towards the entry. For an
            // entry 2 along x and 1 along y from the eye, boxes 1 to 7 give an offset of (1, 0.5,
            // 0) and box 8 gives (1.5, 0, 0.5).
            const int32_t b = w.currentBox < 1 ? 1 : w.currentBox > 8 ? 8 : w.currentBox;
            const QoVec& eye = w.views[b < kGWizViews ? b : 0].eye;
            const bool eight = b == 8;
            QoVec offset = {(g_guiTracked.matrix.m[3][0] - eye.x) * (eight ? 0.75f : 0.5f),
                            (g_guiTracked.matrix.m[3][1] - eye.y) * (eight ? 0.0f : 0.5f),
                            eight ? 0.5f : 0.0f};
            // With kFELeanStart set the two steps add 0.6 in all, either as 0.3 twice or as 0.6 at
            // once.
            if (FrontEndFlags & kFELeanMenu)
                offset.z += 0.3f;
            if (FrontEndFlags & kFELeanStart)
                offset.z += (FrontEndFlags & kFELeanMenu) ? 0.3f : 0.6f;
            if (!eight && !(FrontEndFlags & kFELeanStart) && !focus)
                offset = {};
            w.MoveCamera(w.view, 1, 0, 7, 0, &offset, 0.0f, nullptr);
        }
    }

    // 13: the scene light.
    if (w.view == 0) {
        if (w.lightIntensity < w.lightFull) {
            if (w.lightBlend < 1.0f) {
                w.lightIntensity = w.lightBlend * w.lightFull;
                w.lightBlend += 0.25f * t;
            } else {
                w.lightIntensity = w.lightFull;
            }
        }
    } else if (w.lightIntensity > 0.0f) {
        if (w.lightBlend < 1.0f) {
            w.lightIntensity = (1.0f - w.lightBlend) * w.lightFull;
            w.lightBlend += 0.25f * t;
        } else {
            w.lightIntensity = 0.0f;
        }
    }

    // 14: the clock.
    FrontEnd_Clock += int32_t(t * 32768.0f);

    // 15: the options menu's controller set-up overlay.
    if (FrontEndFlags2 & kFE2ControllerSetUp)
        FrontEndOptions_UpdateOverlay(Game_Pads ? Game_Pads[0] : QoPadEngine,
                                      Game_Pads ? Game_Pads[1] : nullptr, t);
    else if (Controls_IsOpen())
        Controls_Process(Game_Pads ? Game_Pads[0] : QoPadEngine, Game_Pads ? Game_Pads[1] : nullptr,
                         t);

    // 16: the box wall's fade-out.
    if ((FrontEndFlags2 & kFE2FadingOut) && Game_IsHubWorkDone() && ScreenFade_IsFinished()) {
        // Leaving enters the front end again; the flag is cleared afterwards, so this runs once
        // and FrontEnd_RequestExit is accepted again.
        FrontEnd_LeaveBoxWall();
        FrontEndFlags2 &= ~kFE2FadingOut;
    }
}

void FrontEnd_HidePages() {
    if (GameGUIThing* gui = GWizMenuGui())
        gui->engine.HideLayer(-1);
}

// Only starts the countdown; FrontEnd_Update closes the front end and sets the next level when it
// ends. A null level leaves the count idle, as the update needs both.
void FrontEnd_StartLevelFade(LevelData* level) {
    theGWizMenu.pendingLevel = level;
    theGWizMenu.pendingStartCode = kGWizMenuStartCountdown;
}

// Ignored unless the hub level is current with its pages loaded, and while a level start or a
// fade-out is under way, so an exit cannot be started twice.
void FrontEnd_RequestExit() {
    GWizMenu& w = theGWizMenu;
    const WorldInfo* world = WorldInfo_Current;
    if (!world || !world->level || world->level != Levels_HubLevel || !w.collection ||
        w.pendingLevel || (FrontEndFlags2 & kFE2FadingOut))
        return;
    w.SetInfoText("", 1);
    GUI_ClearInputFocus();
    FrontEndFlags |= kFELeftBoxWall;
    SaveBuffer_OpenedBoxes = 0;
    ApiMenu_Level = ApiMenu_GameLoaded = 0;
    FrontEndFlags &= ~0x302u;
    // With kFECrateShown clear the front end is entered again at once with its camera moves
    // blocked. Otherwise the wall fades out first and FrontEnd_Update calls FrontEnd_LeaveBoxWall
    // when the fade ends.
    if (!(FrontEndFlags & kFECrateShown)) {
        FrontEndFlags2 |= kFE2NoCameraMoves;
        FrontEnd_Enter();
    } else {
        FrontEndFlags2 |= kFE2FadingOut;
        ScreenFade_Set(kScreenFadeToBlack, 1.5f, true);
        if (QoMusicPlayerGlobal)
            QoMusicSetVolume(QoMusicPlayerGlobal, 0.0f, 1.5f);
    }
}

void FrontEnd_LeaveBoxWall() {
    GWizMenu& w = theGWizMenu;
    QoSeamCall("Music_RestartFrontEnd");
    w.MoveCamera(0, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
    FrontEnd_HidePages();
    FrontEnd_LevelSelectMark = 0;
    // With kFEStartPassed clear, the FrontEnd_Enter below takes its start-screen branch.
    FrontEndFlags = (FrontEndFlags & ~kFEStartPassed) | kFENewStory;
    FrontEnd_Enter();
    // FrontEnd_Enter returns before its own fade when GameVariant is 1, so the fade is set here as
    // well.
    ScreenFade_Set(kScreenFadeToBlack, 1.5f, false);
    FrontEndFlags &= ~0xC000000u;
    if (QoMusicPlayerGlobal)
        QoMusicSetVolume(QoMusicPlayerGlobal, 1.0f, 2.0f);
}

// Enters the front end again as a new story. The flag and the box number are set first because
// FrontEnd_Enter reads both, and the old pages are hidden before it shows new ones.
void FrontEnd_ResetForGame() {
    GWizMenu& w = theGWizMenu;
    FrontEndFlags |= kFENewStory;
    CurrentCollection = 0;
    const int32_t saved = SaveBuffer_CurrentBox;
    w.SetCurrentBox(saved == 0 ? 4 : saved > kGWizBoxes ? kGWizBoxes : saved);
    FrontEnd_HidePages();
    FrontEnd_Enter();
    QoSeamCall("FrontEnd_ApplySavedSettings");
}

void FrontEnd_Close() {
    FrontEnd_HidePages();
    FrontEnd_Unload();
}

// A second call does nothing, since the first leaves collection null. Input focus is cleared
// before the pages go, so it does not stay on an object of theirs.
void FrontEnd_Unload() {
    GWizMenu& w = theGWizMenu;
    GameGUIThing* gui = GWizMenuGui();
    if (!w.collection)
        return;
    GUI_ClearInputFocus();
    if (gui)
        gui->UnloadPageCollection(w.collection);
    FrontEndFlags &= ~0x202000u;
    w.collection = nullptr;
    w.backgroundPage = nullptr;
    for (GWizMenu::ZuboBoxCutscene_Full& b : w.boxes)
        b = {};
    for (GWizMenu::ZuboBoxCutscene_Lids& l : w.subBoxes)
        l = {};
    w.ready = 0;
    w.camera = nullptr;
    w.logo = nullptr;
    w.movePending = 0;
    w.view = w.variant = 0;
    w.tracked = nullptr;
    w.diveClip = nullptr;
    w.lightIntensity = w.lightFull;
    w.light = nullptr;
}

void GWizMenuResetForTests() {
    theGWizMenu = GWizMenu();
    FrontEndFlags = FrontEndFlags2 = 0;
    CurrentCollection = 0;
    FrontEnd_Clock = 0;
    AdventureRowCount = 1;
    AdventCharCount = 16;
    AdventVehicleCount = 9;
    // Fills the factors for a 1/60 step, so MoveCamera has usable ones before the first
    // FrontEnd_Update.
    GWizMenuUpdateFactors(1.0f / 60.0f);
}
