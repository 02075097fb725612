// The level's lightning: strikes of three to five quick flashes, each
// showing one of the level's bolt specials for a tenth of a second while the
// whole screen flashes, the sky darkened between flashes and, optionally,
// faded in before and out after a strike. Strikes start by themselves every
// 5 to 15 seconds when the level asks for it; cut-scenes fire single flashes
// at given frames. The "lightning" section of the level text declares it;
// the controller lives in the level buffer. The section is read by the level
// load (on its thread); everything else, the making of the two materials by
// the first draw among it, runs on the main thread.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoprim.h"

#include <cstdint>

struct QoFPar;
struct QoScene;
struct WorldInfo;

// Controller flags.
enum : uint8_t {
    kLightningFirstFlash = 0x01,  // the next flash is the strike's first
    kLightningFadeOutDue = 0x02,  // a fade-out follows the current flash
    kLightningFadingOut = 0x04,
    kLightningFadingIn = 0x08,
    kLightningAutomatic = 0x10,      // strikes start by themselves
    kLightningFadeAtEnd = 0x20,      // fade out when the strike ends
    kLightningMaterialsMade = 0x40,  // the first draw made the two materials
};

constexpr int32_t kLightningSpecials = 16;
constexpr int32_t kLightningCutsceneStrikes = 32;
constexpr float kLightningFlashSeconds = 0.1f;
// A cut-scene flash's length, just under its timer. Which flash shows a
// random bolt is told by its first-frame mark (firstFrame), not by these.
constexpr float kLightningCutsceneFlashLength = 0.0999f;

// What the first frame of the flash about to run does; none once it ran.
enum : uint8_t {
    kLightningFirstFrameNone = 0,
    kLightningFirstFrameLevel = 1,     // a flash of a strike: a random bolt shows
    kLightningFirstFrameCutscene = 2,  // a cue's flash: its bolt already shows
};

struct LightningStrikeCue {
    uint8_t done;
    int32_t frame;
    QoHSpecial special;  // empty: the flash shows no bolt
};

struct LightningController {
    int8_t flashesLeft;
    uint8_t flags;
    int8_t specialCount;  // 0 to 16
    int8_t cueCount;      // 0 to 32
    uint8_t firstFrame;   // kLightningFirstFrame...: the flash's first frame is due
    QoHSpecial current;   // the bolt shown now; empty for none
    QoHSpecial specials[kLightningSpecials];
    LightningStrikeCue cues[kLightningCutsceneStrikes];
    float flashTimer, flashLength;
    float fadeTimer, fadeLength;  // fade-in, the pause before a flash, fade-out
    float waitTimer;              // to the next automatic strike
    QoPrimMtlHandle flashMtl;     // additive
    QoPrimMtlHandle darkenMtl;    // subtractive
};

// Reads the "lightning" section of the level text (world->levelTextLength
// bytes at most) when the world has no controller yet: "lightning_start"
// makes the controller in the level buffer (none when it does not fit),
// "lightning_end" ends the reading; the keywords between act on it.
void Lightning_Load(WorldInfo* world, const char* levelText);
// The section's keywords, on the controller being loaded. "add_special"
// takes the scene special of that name (the slot stays empty for a name not
// found), hides it and counts it, while fewer than 16 are held.
void Lightning_SetAutomate(LightningController* c);
void Lightning_AddSpecial(LightningController* c, QoScene* scene, const char* name);
// The rest of the reader's line: a word "frame" + one character + integer
// gives the frame, a word "special" + one character + name the bolt. Without
// a frame nothing is added; beyond 32 cues nothing either.
void Lightning_AddCutsceneStrike(LightningController* c, QoScene* scene, QoFPar* reader);

void Lightning_StartStrike(LightningController* c, bool fadeIn, bool fadeOutAtEnd);
void Lightning_Reset(LightningController* c);
// One frame of the game's frame time (GameFrameTime). The first frame of a
// flash advances it by at most half its length, so that every flash is drawn
// at its brightest with its bolt shown however long the frames are.
void Lightning_Update(LightningController* c);
void Lightning_Draw(LightningController* c);
// Gives both materials back (the level's unload).
void Lightning_Release(LightningController* c);

// The screen rectangle of the overlay, in 1/16-pixel units.
constexpr int32_t kLightningRect[4] = {-32, -12, 10260, 3592};
