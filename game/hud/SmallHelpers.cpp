/*
 * Runs four independent helpers, each on its own global state. The drift alternates between
 * waiting and easing its channels, which are packed into two colours. The letterbox amount is
 * eased and handed to Game_RenderState, empty frames run with update and render switched off, and
 * the ball scene is loaded, animated and freed around hub levels.
 */
#include "game/hud/SmallHelpers.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Framework/GameFramework.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/CamShots.h"
#include "game/flow/ScreenOverlays.h"
#include "game/maths/gamemaths.h"

#include <cstring>

namespace {

constexpr float kDriftRate = 10.0f;
// Serves as both the shortest wait and the width of the random range added to it.
constexpr float kDriftWaitMin = 2.5f;
constexpr float kDriftResetWait = 0.0001f;
constexpr float kLetterboxRate = 2.0f;
constexpr const char* kBallNames[4] = {"ball1", "ball2", "ball3", "ball4"};

constexpr RandomDriftState kDriftStart = {
    {0, 0, 0, 0, 0, kDriftSixthStart}, {0, 0, 0, 0, 0, kDriftSixthStart}, 0.0f, 0};

constinit int32_t g_emptyFramesRunning = 0;

bool SmallHelpersFrameworkFrame() { return g_gameFramework && g_gameFramework->Frame(); }

uint32_t DriftPack(const float* c) {
    uint32_t word = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // Clamping comes before the cast because converting an out-of-range float to an integer is
        // undefined. The sixth channel's starting 24 lands in the second colour's third byte,
        // giving 0x180000.
        const float v = c[i] < 0.0f ? 0.0f : c[i] > 255.0f ? 255.0f : c[i];
        word |= uint32_t(v) << (8 * i);
    }
    return word;
}

}  // namespace

constinit RandomDriftState RandomDrift = kDriftStart;
constinit LetterboxState Letterbox = {0.0f, 0, -1, -1, 0};
constinit int32_t EmptyFramesEnabled = 1;
constinit EmptyFrameFn EmptyFrames_Frame = SmallHelpersFrameworkFrame;
constinit BallSceneState BallScene = {};

void RandomDrift_Reset() {
    for (int32_t i = 0; i < kDriftChannels; ++i)
        RandomDrift.channels[i] = RandomDrift.targets[i] = 0.0f;
    RandomDrift.wait = kDriftResetWait;
}

void RandomDrift_ClearTargets() {
    for (float& t : RandomDrift.targets)
        t = 0.0f;
}

void RandomDrift_Update(float frameTime) {
    RandomDriftState& d = RandomDrift;
    if (d.freeze) {
        for (float& c : d.channels)
            c = 0.0f;
        return;
    }
    if (d.wait > 0.0f) {
        d.wait -= frameTime;
        // When the wait runs out, control carries on below, so easing starts in this same update.
        // From the start state the sixth channel then takes 2.4 s to fall from 24 to 0.
        if (d.wait <= 0.0f)
            RandomDrift_ClearTargets();
    }
    if (d.wait > 0.0f)
        return;
    bool settled = true;
    for (int32_t i = 0; i < kDriftChannels; ++i)
        settled = settled && d.channels[i] == d.targets[i];
    if (settled) {
        // A Rand16 of 0 gives 2.5 s and 65535 gives 5 s.
        d.wait = kDriftWaitMin + kDriftWaitMin * float(Rand16()) / 65535.0f;
        return;
    }
    for (int32_t i = 0; i < kDriftChannels; ++i)
        d.channels[i] = SeekValue(d.channels[i], d.targets[i], kDriftRate * frameTime);
}

void RandomDrift_Colours(uint32_t* first, uint32_t* second) {
    if (first)
        *first = DriftPack(RandomDrift.channels);
    if (second)
        *second = DriftPack(RandomDrift.channels + 3);
}

void Letterbox_Update(float frameTime) {
    LetterboxState& l = Letterbox;
    if (l.reset) {
        l.amount = 0.0f;
        l.reset = 0;
    } else {
        const int32_t mode = GameCam_Mode();
        // The -1 tests keep an unset mode from matching a camera mode that is itself -1.
        const bool bars = Cutscene_IsPlaying(nullptr) ||
                          (l.cameraMode1 != -1 && mode == l.cameraMode1) ||
                          (l.cameraMode2 != -1 && mode == l.cameraMode2 && l.mode2Switch);
        l.amount = SeekValue(l.amount, bars ? 1.0f : 0.0f, kLetterboxRate * frameTime);
    }
    Game_RenderState.letterboxProgress = l.amount;
}

void Framework_RunEmptyFrames(int32_t n) {
    // The running flag stops a frame's own code from starting another run, which would switch
    // update and render back on too early.
    if (!EmptyFramesEnabled || g_emptyFramesRunning || !EmptyFrames_Frame)
        return;
    g_emptyFramesRunning = 1;
    FrameworkFrameState* state = g_gameFramework ? &g_gameFramework->frameState : nullptr;
    if (state)
        state->updateEnable = state->renderEnable = 0;
    int32_t i = 0;
    // The body runs before the test, so an n of 0 or less still gives one frame.
    do
        EmptyFrames_Frame();
    while (++i < n);
    if (state)
        state->updateEnable = state->renderEnable = 1;
    g_emptyFramesRunning = 0;
}

int32_t BallScene_Load(const char* sceneName, const QoAllocator* desc) {
    for (QoHSpecial& ball : BallScene.balls)
        ball = {};
    // A loaded scene makes sceneName irrelevant, but its balls are still looked up again because
    // the handles were just cleared.
    if (!BallScene.scene && sceneName)
        BallScene.scene = QoSceneLoadNamed(sceneName, desc);
    if (!BallScene.scene)
        return 0;
    for (int32_t i = 0; i < 4; ++i)
        QoSpecialFind(BallScene.scene, &BallScene.balls[i], kBallNames[i]);
    return 1;
}

void BallScene_Animate(float frameTime) {
    if (BallScene.scene)
        QoSceneUpdateAnims(BallScene.scene, frameTime * 60.0f);
}

void BallScene_Free() {
    QoSceneFree(BallScene.scene);
    // Clearing the scene pointer is what lets the next BallScene_Load load again.
    BallScene = {};
}

void BallScene_LevelStart(int32_t hubLevel) {
    // Going from one hub level to another keeps the loaded scene.
    if (!hubLevel)
        BallScene_Free();
    else if (!BallScene.scene && QoFileExists(kBallSceneFile))
        BallScene_Load(kBallSceneFile, &g_qoDefaultAllocator);
}

void SmallHelpersResetForTests() {
    RandomDrift = kDriftStart;
    Letterbox = {0.0f, 0, -1, -1, 0};
    EmptyFramesEnabled = 1;
    EmptyFrames_Frame = SmallHelpersFrameworkFrame;
    g_emptyFramesRunning = 0;
    BallScene_Free();
}
