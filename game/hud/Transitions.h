// The seven screen transitions, one static object of each kind, and the
// still image they keep of the last frame: a black fade, a black wipe, two
// wipes and a hold of the still image, a spinning still image, a cross-fade
// through it and an eased black fade. The overlay system updates and draws
// the active one once a frame; the transition manager (ScreenFade.h) selects
// and begins them.
//
// Geometry is in pixels of the 2-D layer's 640 x 224 virtual screen, drawn
// in 1/16 pixel; colours are engine colours (128 full, alpha 128 opaque).
#pragma once

#include "dovidaz/Framework/FadeBase.h"

#include <cstdint>

struct QoMaterial;

// Mode bits of a run (FadeBase::mode): reveal (clear the screen), hold (keep
// the still image on screen after the cover).
constexpr uint8_t kFadeModeReveal = 0x1;
constexpr uint8_t kFadeModeHold = 0x2;
// Rates (progress per second): a cover takes 0.5 s, a reveal 0.75 s.
constexpr float kFadeCoverRate = 2.0f;
constexpr float kFadeRevealRate = -1.3333334f;
constexpr float kSpinRevealRate = -2.0f;
// The spin: its copies, their lag in progress, its turn and its run time.
constexpr int32_t kSpinCopies = 20;
constexpr float kSpinLag = 0.005f;
constexpr float kSpinDegrees = 720.0f;
constexpr float kSpinRunTime = 1.0f;
// Frames a still-image kind waits after asking for a grab before it draws.
constexpr int32_t kFadeGrabWaitFrames = 2;

// The kinds. Each Start first clears the still-shown flag.
class Fade : public FadeBase {
public:
    void Start() override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 0; }
};
class BlackWipe : public FadeBase {
public:
    void Start() override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 1; }
};
class StillScreenWipe : public FadeBase {
public:
    void Start() override;
    void Update(ThingUpdateData* data) override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 2; }
};
class StillScreen : public FadeBase {
public:
    void Start() override;
    void Update(ThingUpdateData* data) override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 3; }
};
class SpinWipe : public FadeBase {
public:
    void Start() override;
    void Update(ThingUpdateData* data) override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 4; }
};
class CrossFade : public FadeBase {
public:
    void Start() override;
    void Update(ThingUpdateData* data) override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 5; }
};
class BlackCrossFade : public FadeBase {
public:
    void Start() override;
    void Update(ThingUpdateData* data) override;
    void Draw(FrameworkEventData*) override;
    int32_t GetKind() const override { return 6; }
};

// One transition of each kind, in memory order one kind after the other.
struct TransitionsAll {
    Fade fade;
    BlackWipe blackWipe;
    StillScreenWipe stillScreenWipe;
    StillScreen stillScreen;
    SpinWipe spinWipe;
    CrossFade crossFade;
    BlackCrossFade blackCrossFade;

    // The member of a kind 0 to 6; null for other kinds.
    FadeBase* ByKind(int32_t kind);
};

// The transition of a kind 0 to 6; null for other kinds and before the
// start-up step has run.
FadeBase* Transitions_Get(int32_t kind);

// Start-up step: builds the seven in kind order (slot -1, inactive) and
// registers their exit action.
void Transitions_Build();

// The class name of a kind ("Fade" ... "BlackCrossFade"); null for other
// kinds.
const char* Transitions_Name(int32_t kind);
// The kind of a transition class name, -1 for any other name.
int32_t Transitions_KindByName(const char* name);

// ---- The still image and the grab ------------------------------------------
// Still shown: while set, the frame keeps showing the still image while no
// transition is current. Every Start clears it.
extern int32_t Transition_StillShown;
// Frames the still-image kinds still wait before drawing (set to 2 by a
// grab); nothing of the still image is drawn while it is above 0.
extern int32_t Transition_GrabCountdown;
// The grab request (the frame renderer's grab-pending byte): while set the
// frame renderer copies its finished frame into the still texture and clears
// the request after its set number of frames. The setter stores flag != 0
// and answers it.
int32_t SetScreenGrabPending(int32_t flag);
int32_t IsScreenGrabPending();

// Start-up step: clears the still-shown flag, makes the still texture
// (QoStillTexCreate with the same region) and the two still materials, and
// hands the texture and the first material to the frame renderer.
void InitStillRender(uintptr_t* cursor, uintptr_t* end);
// Start-up step: makes the four transition materials (first: a flash,
// second: opaque black bars, edge: the wipes' soft edges, black: the fades).
void Transition_InitMaterials();
enum : int32_t {
    kTransitionMtlFirst = 0,
    kTransitionMtlSecond,
    kTransitionMtlEdge,
    kTransitionMtlBlack,
    kTransitionMtls,
};
// A transition material (null before Transition_InitMaterials, or without
// room) and the two still materials (first: the whole still image, second:
// the wipes, cross-fades and the spin).
QoMaterial* Transition_Material(int32_t which);
QoMaterial* StillImage_Material();
QoMaterial* StillImage_SecondMaterial();

// The still image over the still rectangle, texture 0 to 1, grey 128 with
// alpha 128 (first still material); with `clear` the view is blacked first.
void StillImage_Draw(int32_t clear);
// The still image over the still rectangle, texture 0 to 1, grey 128 with
// alpha trunc(128 f) (second still material).
void StillImage_DrawAlpha(float f);
// A black quad over the whole screen with alpha trunc(128 (1 - x)) in the
// black material; with `clear` the view is blacked first.
void FadeBlack_Draw(int32_t clear, float x);
// The still image cut at p along the direction bit (1, 2: from the left or
// the right; 4, 8: from the top or the bottom): the part covered so far.
void StillImage_DrawWipe(float p, uint32_t direction);
// The black wipe at progress p in the direction of the parameter word; the
// rate tells which side the black is anchored to.
void BlackWipe_DrawAt(float p, float rate, uint32_t direction);
// The spin at progress p: black over the whole screen, then the copies from
// the most lagging (faintest) to the newest.
void SpinWipe_DrawSpin(int32_t clear, float p);

// What the transitions drew, for the tests: each shape in order (cleared by
// the reset).
enum : int32_t {
    kTransitionShapeRect = 1,   // a one-colour rectangle
    kTransitionShapeEdge = 2,   // a soft edge (four corner colours)
    kTransitionShapeImage = 3,  // the still image (or a cut of it)
    kTransitionShapeSpin = 4,   // one turned copy of the spin
    kTransitionShapeClear = 5,  // the view cleared to black
};
struct TransitionShape {
    int32_t shape;
    int32_t x, y, width, height;  // pixels (the spin: its first corner and 0, 0)
    uint32_t colour;              // the first corner's colour
    const QoMaterial* material;
};
constexpr int32_t kTransitionShapesKept = 32;
struct TransitionDrawLog {
    int32_t count;
    TransitionShape shapes[kTransitionShapesKept];
};
extern TransitionDrawLog Transition_Drawn;

// No still image, no grab, no materials, nothing drawn.
void TransitionsResetForTests();
