/*
 * Runs a level's lightning from one controller that holds flags, two lists of bolts and three
 * countdowns. Loading the level text fills the lists; each update then moves the countdowns and
 * shows or hides bolts, and the draw turns the same countdowns into a single tinted rectangle. The
 * fade countdown goes first: while it is above zero the flash countdown stands still, which is how
 * a pause or a fade-in comes before its flash. Starting a strike only sets flags and a number of
 * flashes, which later updates use up one at a time.
 */
#include "game/levels/SkyFlash.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelText.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kSkyFlashMtlSettings[3] = {0.25f, 0.25f, 0.25f};
constexpr int32_t kSkyFlashBlendAdd = 2;
constexpr int32_t kSkyFlashBlendSubtract = 3;

// Engine colour: red in the low byte.
uint32_t SkyFlash_colour(int32_t r, int32_t g, int32_t b, int32_t a) {
    // Each channel is cut to a byte so that it cannot spill into its neighbour: (40, 40, 40, 20)
    // gives 0x14282828.
    return uint32_t(a & 0xFF) << 24 | uint32_t(b & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 |
           uint32_t(r & 0xFF);
}

// The existence test lets callers pass emptied handles, such as a bolt that was not found or a
// controller with no bolt showing.
void SkyFlash_hide(const QoHSpecial* h) {
    if (QoSpecialExists(h))
        QoSpecialSetVisible(h, 0, 0);
}

// The level load reads the section on its own thread; the two materials
// are the material system's, which the main thread alone changes, so they
// are made by the first draw (once, also when the system has no room).
void SkyFlash_init(LightningController* c) {
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    // Lasts until the first strike starts, which sets this flag afresh from its own argument.
    c->flags = kLightningFadeAtEnd;
}

void SkyFlash_makeMaterials(LightningController* c) {
    if (c->flags & kLightningMaterialsMade)
        return;
    c->flags |= kLightningMaterialsMade;
    QoPrimMtlCreate(nullptr, &c->flashMtl, 0, kSkyFlashBlendAdd, kSkyFlashMtlSettings);
    QoPrimMtlCreate(nullptr, &c->darkenMtl, 0, kSkyFlashBlendSubtract, kSkyFlashMtlSettings);
}

// The first playing cut-scene's frame; false when none plays.
bool SkyFlash_cutsceneFrame(float* frame) {
    // A cue stores no cut-scene of its own, so its frame number is compared with whichever playing
    // cut-scene comes first in the list.
    for (const LevelCutscene* c = CutsceneList_First(WorldInfo_Current); c;
         c = CutsceneList_Next(WorldInfo_Current, c))
        if (c->playing) {
            *frame = c->frame;
            return true;
        }
    return false;
}

}  // namespace

void Lightning_SetAutomate(LightningController* c) {
    if (c)
        c->flags |= kLightningAutomatic;
}

void Lightning_AddSpecial(LightningController* c, QoScene* scene, const char* name) {
    if (!c || c->specialCount >= kLightningSpecials)
        return;
    QoHSpecial& slot = c->specials[c->specialCount];
    QoSpecialClear(&slot);
    if (scene && name && QoSpecialFind(scene, &slot, name) && QoSpecialExists(&slot))
        SkyFlash_hide(&slot);
    else
        QoSpecialClear(&slot);
    // Counted even when the name was not found: the empty slot keeps its share of the random pick
    // and gives a flash without a bolt.
    ++c->specialCount;
}

void Lightning_AddCutsceneStrike(LightningController* c, QoScene* scene, QoFPar* reader) {
    if (!c || !reader)
        return;
    bool haveFrame = false;
    int32_t frame = 0;
    char name[64] = {};
    char word[128];
    char v[128];
    while (QoFParCopyWord(reader, word, sizeof word)) {
        if (LevelText_KeyedValue(word, "frame", v, sizeof v)) {
            frame = QoAToI(v);
            haveFrame = true;
        } else if (LevelText_KeyedValue(word, "special", v, sizeof v)) {
            // The buffer starts zeroed and its last byte is never written, so a name cut to 63
            // characters still ends in a zero.
            std::strncpy(name, v, sizeof name - 1);
        }
    }
    if (!haveFrame || c->cueCount >= kLightningCutsceneStrikes)
        return;
    LightningStrikeCue& cue = c->cues[c->cueCount];
    cue.done = 0;
    cue.frame = frame;
    QoSpecialClear(&cue.special);
    if (name[0] && scene && QoSpecialFind(scene, &cue.special, name) &&
        QoSpecialExists(&cue.special))
        SkyFlash_hide(&cue.special);
    else
        QoSpecialClear(&cue.special);
    ++c->cueCount;
}

void Lightning_Load(WorldInfo* world, const char* levelText) {
    if (!world || world->lightning || !levelText)
        return;
    // A known text length can only lower the section limit; zero or a negative length falls back
    // to the limit itself.
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("lightning", levelText, length);
    if (!r)
        return;
    LightningController* c = nullptr;
    char word[128];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, sizeof word))
            continue;
        if (!QoStrICmp(word, "lightning_start")) {
            // One controller a level: a second start line keeps the first.
            if (!c) {
                c = static_cast<LightningController*>(
                    ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, sizeof *c));
                if (c) {
                    SkyFlash_init(c);
                    world->lightning = c;
                }
            }
        } else if (!QoStrICmp(word, "lightning_end")) {
            // Tested before the case of a missing controller, so the end line stops the reading
            // even when none could be made.
            break;
        } else if (!c) {
            // Skips keywords ahead of the start line, and those after one whose allocation failed;
            // a later start line then tries again.
            continue;
        } else if (!QoStrICmp(word, "set_automate")) {
            Lightning_SetAutomate(c);
        } else if (!QoStrICmp(word, "add_special")) {
            char name[64];
            if (QoFParCopyWord(r, name, sizeof name))
                Lightning_AddSpecial(c, world->levelScene, name);
        } else if (!QoStrICmp(word, "add_cutscene_strike")) {
            Lightning_AddCutsceneStrike(c, world->levelScene, r);
        }
    }
    QoFParClose(r);
}

void Lightning_StartStrike(LightningController* c, bool fadeIn, bool fadeOutAtEnd) {
    if (!c)
        return;
    c->flags |= kLightningFirstFlash;
    // The product is cut to a whole number: a random 0.5 gives 3 + 1 = 4 flashes.
    c->flashesLeft = int8_t(3 + int32_t(3.0f * QoRandFloat()));
    if (fadeIn) {
        c->flags |= kLightningFadingIn;
        // A running fade holds back the first flash, so the strike begins 1.5 seconds or more
        // later. Without a fade-in the timer is left as it is.
        c->fadeTimer = c->fadeLength = QoRandFloat() + 1.5f;
    }
    c->flags &= uint8_t(~(kLightningFadingOut | kLightningFadeAtEnd));
    if (fadeOutAtEnd)
        c->flags |= kLightningFadeAtEnd;
}

void Lightning_Reset(LightningController* c) {
    if (!c)
        return;
    // The automatic and materials-made flags survive, so strikes go on by themselves and the
    // materials are not made twice. The current bolt is a copy of a handle in one of the two
    // lists, so hiding both lists covers it.
    c->flags &= uint8_t(~(kLightningFirstFlash | kLightningFadeOutDue));
    c->fadeTimer = 0.0f;
    c->flashesLeft = 0;
    for (int32_t i = 0; i < c->specialCount; ++i)
        SkyFlash_hide(&c->specials[i]);
    for (int32_t i = 0; i < c->cueCount; ++i) {
        // Clearing the mark lets the cue fire again when its cut-scene is replayed.
        c->cues[i].done = 0;
        SkyFlash_hide(&c->cues[i].special);
    }
}

void Lightning_Update(LightningController* c) {
    if (!c)
        return;
    const float dt = GameFrameTime;
    // 1: automatic strikes.
    if ((c->flags & kLightningAutomatic) && c->flashesLeft <= 0 && c->flashTimer <= 0.0f &&
        c->fadeTimer <= 0.0f) {
        if (c->waitTimer <= 0.0f) {
            // The wait is drawn only while no flash or fade runs, so it counts from the end of the
            // last strike. It starts to run down in the next update.
            c->waitTimer = 5.0f + 10.0f * QoRandFloat();
        } else {
            c->waitTimer -= dt;
            if (c->waitTimer <= 0.0f)
                Lightning_StartStrike(c, false, false);
        }
    }
    // 2: cut-scene flashes.
    float frame = 0.0f;
    if (c->cueCount > 0 && SkyFlash_cutsceneFrame(&frame)) {
        // Every cue whose frame has been reached fires once. With cues at 10 and 12 and the
        // cut-scene already at 15, both fire in this update and share one flash, showing the later
        // cue's bolt if it has one.
        for (int32_t i = 0; i < c->cueCount; ++i) {
            LightningStrikeCue& cue = c->cues[i];
            if (cue.done || float(cue.frame) > frame)
                continue;
            cue.done = 1;
            if (QoSpecialExists(&cue.special)) {
                SkyFlash_hide(&c->current);  // the bolt of a flash running now
                c->current = cue.special;
            }
            // A cue without a bolt of its own lights the one still current, if there is one.
            if (QoSpecialExists(&c->current))
                QoSpecialSetVisible(&c->current, 1, 0);
            c->flashTimer = kLightningFlashSeconds;
            c->flashLength = kLightningCutsceneFlashLength;
            c->firstFrame = kLightningFirstFrameCutscene;
        }
    }
    // 3: the fade-out after the strike's last flash.
    if ((c->flags & kLightningFadeOutDue) && c->flashTimer <= 0.0f) {
        // The mark was set together with the last flash, whose timer had to run out first. The
        // fade started here also keeps the next step from starting a flash.
        c->flags &= uint8_t(~kLightningFadeOutDue);
        c->flags |= kLightningFadingOut;
        c->fadeTimer = c->fadeLength = 2.0f + QoRandFloat();
    }
    // 4: a new flash.
    if (c->flashesLeft > 0 && c->flashTimer <= 0.0f && c->fadeTimer <= 0.0f) {
        SkyFlash_hide(&c->current);
        QoSpecialClear(&c->current);
        if (c->flags & kLightningFirstFlash) {
            // The first flash gets no pause, since any fade-in has just run out.
            c->flags &= uint8_t(~(kLightningFirstFlash | kLightningFadingOut));
        } else {
            c->flags &= uint8_t(~kLightningFadingIn);
            // Later flashes wait up to 0.4 seconds: a random 0.5 gives 0.2. With the fade-in flag
            // gone, the draw keeps this pause at an even darkness.
            c->fadeTimer = c->fadeLength = QoRandFloat() / 2.5f;
        }
        --c->flashesLeft;
        c->flashTimer = c->flashLength = kLightningFlashSeconds;
        c->firstFrame = kLightningFirstFrameLevel;
        if (c->flashesLeft == 0 && (c->flags & kLightningFadeAtEnd))
            c->flags |= kLightningFadeOutDue;
        // Both timers keep their full length until the next update, so this frame's time is not
        // taken off them.
        return;
    }
    // 5: the running fade, pause or flash.
    if (c->fadeTimer > 0.0f) {
        c->fadeTimer -= dt;
    } else if (c->flashTimer > 0.0f) {
        float step = dt;
        if (c->firstFrame == kLightningFirstFrameLevel) {
            // Emptying the handle is enough here, as the bolt it held was hidden when this flash
            // was set up.
            QoSpecialClear(&c->current);
            if (c->specialCount > 0) {
                // The cap keeps the index in the list should the random value reach 1. With 3
                // slots, 0.7 gives 2.1 and so slot 2.
                const int32_t i =
                    std::min(int32_t(QoRandFloat() * float(c->specialCount)), c->specialCount - 1);
                if (QoSpecialExists(&c->specials[i])) {
                    c->current = c->specials[i];
                    QoSpecialSetVisible(&c->current, 1, 0);
                }
            }
        }
        if (c->firstFrame != kLightningFirstFrameNone) {
            // A frame as long as the flash would end it in the frame that
            // shows it, unseen: its first frame (a strike's or a cue's)
            // takes at most half of it, so that it is drawn at its
            // brightest with its bolt whatever the frame time.
            c->firstFrame = kLightningFirstFrameNone;
            // For a flash of 0.1 seconds and a frame of 0.25, the step is 0.05: the draw sees the
            // flash half run, and the next update ends it.
            step = std::min(dt, c->flashLength * 0.5f);
        }
        c->flashTimer -= step;
    }
    // Reached in the same update that ends the flash, so the bolt goes out together with the
    // light.
    if (c->fadeTimer <= 0.0f && c->flashTimer <= 0.0f) {
        SkyFlash_hide(&c->current);
        QoSpecialClear(&c->current);
    }
}

void Lightning_Draw(LightningController* c) {
    if (!c)
        return;
    SkyFlash_makeMaterials(c);
    uint32_t colour = 0;
    QoMaterial* material = nullptr;
    if (c->flashTimer > 0.0f && c->fadeTimer <= 0.0f) {
        const float part = c->flashLength > 0.0f ? c->flashTimer / c->flashLength : 0.0f;
        // The part runs from 1 down to 0, taking the angle from half a turn to zero, so the light
        // swells and dies away. At one half the sine is 1 and the alpha 124.
        const float a = QoSinAng(int32_t(part * float(0x8000)));
        colour = SkyFlash_colour(35, 40, 40, int32_t(124.0f * a));
        material = QoPrimGetDefaultMtl(&c->flashMtl);
    } else if (c->fadeTimer > 0.0f) {
        int32_t alpha = 20;
        const float part = c->fadeLength > 0.0f ? c->fadeTimer / c->fadeLength : 0.0f;
        if (c->flags & kLightningFadingIn) {
            // The angle goes from a quarter turn to three quarters, so the sine falls from 1 to -1
            // and the alpha climbs smoothly from 0 to 20, with 10 at the midpoint.
            const float s = QoSinAng(0x4000 - int32_t((1.0f - part) * float(-0x8000)));
            alpha = int32_t((1.0f - (s + 1.0f) / 2.0f) * 20.0f);
        } else if (c->flags & kLightningFadingOut) {
            // The same curve run backwards: alpha 20 when the fade starts, 0 when it ends.
            const float s = QoSinAng(0x4000 - int32_t(part * float(-0x8000)));
            alpha = int32_t((1.0f - (s + 1.0f) / 2.0f) * 20.0f);
        }
        colour = SkyFlash_colour(40, 40, 40, alpha);
        material = QoPrimGetDefaultMtl(&c->darkenMtl);
    } else {
        return;
    }
    GameDraw.texRect(kLightningRect[0], kLightningRect[1], kLightningRect[2], kLightningRect[3],
                     colour, material);
}

void Lightning_Release(LightningController* c) {
    if (!c)
        return;
    // The materials-made flag stays set, so a draw after this would not make them again; release
    // only once drawing is over.
    QoPrimMtlRelease(&c->flashMtl);
    QoPrimMtlRelease(&c->darkenMtl);
}
