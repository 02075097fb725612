/*
 * Keeps a compact animation record, CharAnimPlayer, in step with the CharInst that really plays
 * the animations, and answers questions about a model's animations. Other code changes the record
 * through CharAnimPlayer_SetAnim, requestedAnim or a frame value. CharAnimPlayer_Update then
 * pushes those frames into the instance, starts the requested animation, advances time, reads the
 * result back and derives the flags and key-frame bits. The model accessors go through
 * CharModel_GetAnimEntry and answer null, false or 0 when a model, entry or animation is absent.
 */
#include "game/characters/CharAnimPlayer.h"

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharModels.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Added to the owner's ground height for the instance.
constexpr float kCharAnimGroundLift = 0.005f;

int16_t CharAnimPlayer_actionOf(const CharAnimState* state) {
    // An empty state gives -1, the same value as a request for no animation, so Update sees the
    // two as matching and starts nothing.
    return state && state->entry ? state->entry->actionId : int16_t(-1);
}

// A state's frame set from the player: frame, previous frame and both
// progress values follow it; only when it differs, and never on a state
// without an entry.
void CharAnimPlayer_pushFrame(CharAnimState* state, float frame) {
    // Update copies the instance's frames back each time, so a difference here means that other
    // code moved the frame in between. An unchanged frame keeps the state's own previous values.
    if (!state || !state->entry || state->frame == frame)
        return;
    state->frame = frame;
    // The previous values move along as well, so the state does not see the jump as frames played
    // through.
    state->previousFrame = frame;
    const float progress = state->entry->GetProgress(frame);
    state->progress = progress;
    state->previousProgress = progress;
}

// The loop count a state had before the advance, found by its serial among
// the states noted then (0 for a state that was not there).
struct CharAnimPlayer_Loops {
    int32_t serial[2];
    int32_t count[2];
    int32_t Before(const CharAnimState* state) const {
        // Both slots may hold the same state when nothing blends; their counts are then equal, so
        // the first match is enough.
        for (int32_t i = 0; i < 2; ++i)
            if (state->serial == serial[i])
                return count[i];
        return 0;
    }
};

void CharAnimPlayer_markKeyFrames(const CharModel* model, CharAnimPlayer* p) {
    int32_t anim = p->currentAnim;
    float frame = p->frame;
    // During a blend the target's keys count, or the source's if the target has no animation. With
    // neither there is nothing to mark.
    if (p->blending) {
        anim = p->targetAnim;
        frame = p->targetFrame;
        if (!CharModel_HasAnim(model, anim)) {
            anim = p->sourceAnim;
            frame = p->sourceFrame;
            if (!CharModel_HasAnim(model, anim))
                return;
        }
    }
    float keys[kGameAnimKeyFrames];
    CharAnim_GetKeyFrames(model, anim, keys);
    const float previous = p->previousFrame;
    const bool wrapped = (p->flags & kCharAnimPlayerCycled) && frame < previous;
    for (int32_t i = 0; i < kGameAnimKeyFrames; ++i) {
        const float k = keys[i];
        if (k == 0.0f)
            continue;
        // A key counts when it lies from the previous frame up to, but not including, the present
        // one. Going from 4 to 6 marks keys 4 and 5 and leaves 6 for the next update. A cycle that
        // wraps from 28 to 3 marks 29 and 2, but not 10.
        const bool crossed = k < frame ? (k >= previous || wrapped) : (wrapped && k >= previous);
        if (crossed)
            p->keyFrameBits |= uint8_t(1u << i);
    }
}

// The entry's game data; only objects of the game's own class are read as
// game data.
GAMEANIMDATA* CharAnim_entryData(const CharAnimEntry* entry) {
    const GAMEANIMDATAHelper* helper = GAMEANIMDATAHelper::Instance();
    // The class comparison has to come before the cast, as the entry can hold data of another
    // class whose fields would be misread.
    if (!entry || !helper || !entry->gameData.object ||
        entry->gameData.classInfo != helper->classInfo)
        return nullptr;
    return static_cast<GAMEANIMDATA*>(static_cast<CharAnimAppData*>(entry->gameData.object));
}

// The game data of an entry that has its animation.
const GAMEANIMDATA* CharAnim_dataWithAnim(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    // Stricter than CharAnim_GetGameData: an entry with data but no animation gives null. Speeds
    // and the stop frame then read as 0, while key frames are still found.
    return entry && entry->GetAnim() ? CharAnim_entryData(entry) : nullptr;
}

}  // namespace

int32_t CharAnimCtrl_Reset(CharAnimCtrl* block, int32_t state) {
    if (!block)
        return 0;
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    block->state = int16_t(state);
    block->none = 255;
    return 1;
}

void CharAnimPlayer_SetAnim(CharAnimPlayer* player, int32_t anim, bool loop) {
    player->frame = 1.0f;
    player->previousFrame = 1.0f;
    player->targetFrame = 1.0f;
    player->currentAnim = int16_t(anim);
    player->startAnim = int16_t(anim);
    player->requestedAnim = int16_t(anim);
    player->blending = 0;
    // The flags are replaced as a whole, which also lifts a freeze. Frames count from 1, so 1.0 is
    // the start.
    player->flags = kCharAnimPlayerStarted;
    // Without an instance the record alone holds the request. Once one is attached, Update finds
    // that its base state differs from requestedAnim and starts it.
    if (!player->instance)
        return;
    if (anim == -1)
        player->instance->ClearAnimStates();
    else
        player->instance->PlayAnimById(
            anim, kCharPlayReplace | kCharPlayRestart | (loop ? kCharPlayLoop : 0u), -1);
}

void CharAnimPlayer_CopyFrom(CharAnimPlayer* player, const CharAnimPlayer* other) {
    if (player == other)
        return;
    CharInst* instance = player->instance;
    *player = *other;
    // The assignment above copied the other player's instance pointer too. Restoring our own keeps
    // two records from driving one instance.
    player->instance = instance;
    // An instance copying its own states would clear them first.
    if (instance && other->instance && instance != other->instance) {
        instance->CopyAnimStates(other->instance);
        instance->ComputePose();
    }
}

float* CharAnimPlayer_GetFramePtr(CharAnimPlayer* player, int32_t anim, int32_t wantTarget,
                                  int32_t wantSource) {
    if (anim == -1)
        return nullptr;
    // A caller may write through the returned pointer, and the next Update carries the value into
    // the instance. Fetch it anew after an update: when a blend begins or ends, a different field
    // holds the frame.
    if (!player->blending)
        return anim == player->currentAnim ? &player->frame : nullptr;
    if (wantTarget && anim == player->targetAnim)
        return &player->targetFrame;
    if (wantSource && anim == player->sourceAnim)
        return &player->sourceFrame;
    return nullptr;
}

int32_t CharAnimPlayer_GetAnim(const CharAnimPlayer* player) {
    return player->blending ? player->targetAnim : player->currentAnim;
}

void CharAnimPlayer_Update(const CharModel* model, CharAnimPlayer* p, float step, float speed) {
    const bool frozen = p->flags & kCharAnimPlayerFrozen;
    const bool wasBlending = p->blending;
    // Apart from the freeze, the flags describe a single update, so the last round's start, cycle
    // and end marks are dropped here.
    p->flags &= kCharAnimPlayerFrozen;
    p->keyFrameBits = 0;
    // Taken before anything advances, and from the same animation that markKeyFrames will look at,
    // so that both ends of the key interval match.
    p->previousFrame = wasBlending ? p->targetFrame : p->frame;

    if (CharInst* inst = p->instance) {
        if (inst->IsBlending()) {
            CharAnimPlayer_pushFrame(inst->GetBaseAnimState(), p->sourceFrame);
            CharAnimPlayer_pushFrame(inst->GetNewestAnimState(), p->targetFrame);
        } else {
            CharAnimPlayer_pushFrame(inst->GetBaseAnimState(), p->frame);
        }

        // During a blend the base is still the source, so this stays true until the blend ends.
        // The IsBlending test below keeps the same request from starting again each update.
        if (CharAnimPlayer_actionOf(inst->GetBaseAnimState()) != p->requestedAnim) {
            const CharAnimEntry* wanted =
                inst->definition ? inst->definition->FindAnim(p->requestedAnim, nullptr, nullptr)
                                 : nullptr;
            // An animation with no blend-in time may cut into a running blend and replace it.
            // Others wait for the blend to finish.
            const bool instant = wanted && QoHalfToFloat(wanted->blendIn) == 0.0f;
            if ((!inst->IsBlending() || instant) &&
                inst->PlayAnimById(p->requestedAnim, instant ? kCharPlayReplace : 0u, -1))
                p->flags |= kCharAnimPlayerStarted;
        }

        CharAnimPlayer_Loops loops;
        // Noted after a possible start and before the advance, so a state that was just started is
        // compared with its own count.
        const CharAnimState* before[2] = {inst->GetNewestAnimState(), inst->GetBaseAnimState()};
        for (int32_t i = 0; i < 2; ++i) {
            loops.serial[i] = before[i]->serial;
            loops.count[i] = before[i]->loopCount;
        }
        // One step is a thirtieth of a second, so a step of 2 advances 0.067 seconds. A frozen
        // player advances by zero but still has its state read back.
        inst->AdvanceAnims(frozen ? 0.0f : step / 30.0f, std::fabs(speed));
        const auto* owner = static_cast<const GameObject*>(inst->owner);
        inst->groundHeight = owner && owner->groundY != kGameObjectNoGround
                                 ? owner->groundY + kCharAnimGroundLift
                                 : kCharAnimGroundLift;

        CharAnimState* base = inst->GetBaseAnimState();
        CharAnimState* newest = inst->GetNewestAnimState();
        p->currentAnim = CharAnimPlayer_actionOf(inst->GetOldestAnimState());
        p->blending = inst->IsBlending() ? 1 : 0;
        // While blending, p->frame keeps its old value; the source and target frames are the valid
        // ones.
        if (p->blending) {
            p->sourceAnim = CharAnimPlayer_actionOf(base);
            p->sourceFrame = base->frame;
            p->targetAnim = CharAnimPlayer_actionOf(newest);
            p->targetFrame = newest->frame;
        } else {
            p->frame = base->frame;
        }
        // Chosen by the blend state before the advance, as previousFrame was, so the marks belong
        // to the animation that was shown until now.
        const CharAnimState* shown = wasBlending ? newest : base;
        // A cycle completed when the count of wraps grew in this update.
        if (shown->loopCount > 0 && shown->loopCount > loops.Before(shown))
            p->flags |= kCharAnimPlayerCycled;
        if (shown->entry && shown->frame >= QoHalfToFloat(shown->entry->exitFrame))
            p->flags |= kCharAnimPlayerAtEnd;
    }

    // Comes last because it needs the new frames and the cycle flag. It also runs without an
    // instance, on the frames in the record.
    CharAnimPlayer_markKeyFrames(model, p);
}

void CharAnimPlayer_RandomFrame(const CharModel* model, CharAnimPlayer* player) {
    if (!CharModel_HasAnim(model, player->requestedAnim))
        return;
    const float frames = CharModel_GetAnimFrames(model, player->requestedAnim);
    // With 31 frames a random value of 0.5 gives frame 16. The next Update passes it on to the
    // instance if no blend is running.
    player->frame = 1.0f + QoRandFloat() * (frames - 1.0f);
}

float CharAnimPlayer_CrossedKeyFrame(const CharAnimPlayer* player, const CharModel* model,
                                     int32_t anim, int32_t key) {
    if (player->blending || !CharModel_HasAnim(model, anim))
        return 0.0f;
    const float k = CharAnim_GetKeyFrame(model, anim, key);
    // The interval is the same as for the key-frame bits, but a wrapped cycle gives 0 here. The
    // anim argument selects the key and is not compared with the animation that is playing.
    return player->previousFrame <= k && k < player->frame ? k : 0.0f;
}

// ---------------------------------------------------------------------------
// Model accessors

CharAnimEntry* CharModel_GetAnimEntry(const CharModel* model, int32_t anim) {
    if (!model || !model->definition)
        return nullptr;
    return model->definition->FindAnim(anim, nullptr, nullptr);
}

void* CharModel_GetAnim(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry ? entry->GetAnim() : nullptr;
}

void* CharModel_GetAnim2(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry ? entry->GetBlendShapeAnim() : nullptr;
}

bool CharModel_HasAnim(const CharModel* model, int32_t anim) {
    return CharModel_GetAnim(model, anim) != nullptr;
}

bool CharModel_HasAnim2(const CharModel* model, int32_t anim) {
    return CharModel_GetAnim2(model, anim) != nullptr;
}

float CharModel_GetAnimFrames(const CharModel* model, int32_t anim) {
    const void* data = CharModel_GetAnim(model, anim);
    return data ? QoAnimGetFrameSpan(data) : 0.0f;
}

bool CharModel_AnimTest(const CharModel* model, int32_t anim) {
    const void* data = CharModel_GetAnim(model, anim);
    // True for an animation that is present but does not move: a single frame or no positive rate.
    // A missing animation gives false.
    return data && (QoAnimGetFrameSpan(data) <= 1.0f || CharAnim_GetRate(model, anim) <= 0.0f);
}

float CharAnim_GetRate(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry ? QoHalfToFloat(entry->frameRate) : 0.0f;
}

float CharAnim_GetBlendInTime(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry ? QoHalfToFloat(entry->blendIn) : 0.0f;
}

float CharAnim_GetBlendTime(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry ? QoHalfToFloat(entry->blendOut) : 0.0f;
}

float CharAnim_GetTransitionTime(const CharModel* model, int32_t from, int32_t to) {
    // The shorter side decides: a blend-out of 0.3 into a blend-in of 0.1 takes 0.1 seconds. If
    // either entry is missing the result is 0, an immediate change.
    return std::min(CharAnim_GetBlendTime(model, from), CharAnim_GetBlendInTime(model, to));
}

GAMEANIMDATA* CharAnim_GetGameData(const CharModel* model, int32_t anim) {
    return CharAnim_entryData(CharModel_GetAnimEntry(model, anim));
}

float CharAnim_GetXSpeed(const CharModel* model, int32_t anim) {
    const GAMEANIMDATA* data = CharAnim_dataWithAnim(model, anim);
    return data ? data->xSpeed : 0.0f;
}

float CharAnim_GetZSpeed(const CharModel* model, int32_t anim) {
    const GAMEANIMDATA* data = CharAnim_dataWithAnim(model, anim);
    return data ? data->zSpeed : 0.0f;
}

int32_t CharAnim_GetStopFrame(const CharModel* model, int32_t anim) {
    const GAMEANIMDATA* data = CharAnim_dataWithAnim(model, anim);
    return data ? data->stopFrame : 0;
}

int32_t CharAnim_GetSpeeds(const CharModel* model, int32_t anim, float* x, float* z) {
    const float sx = CharAnim_GetXSpeed(model, anim);
    const float sz = CharAnim_GetZSpeed(model, anim);
    const bool moving = sx != 0.0f || sz != 0.0f;
    // Both outputs are written even when there is no movement, and either pointer may be null.
    if (x)
        *x = moving ? sx : 0.0f;
    if (z)
        *z = moving ? sz : 0.0f;
    return moving ? 1 : 0;
}

float CharAnim_GetKeyFrame(const CharModel* model, int32_t anim, int32_t index) {
    if (index < 0 || index >= kGameAnimKeyFrames)
        return 0.0f;
    const GAMEANIMDATA* data = CharAnim_GetGameData(model, anim);
    return data ? float(data->keyFrames[index]) : 0.0f;
}

void CharAnim_GetKeyFrames(const CharModel* model, int32_t anim, float* out) {
    const GAMEANIMDATA* data = CharAnim_GetGameData(model, anim);
    // All slots are written, with 0 for missing data, so out must have room for kGameAnimKeyFrames
    // values and needs no clearing first.
    for (int32_t i = 0; i < kGameAnimKeyFrames; ++i)
        out[i] = data ? float(data->keyFrames[i]) : 0.0f;
}

float CharAnim_GetDuration(int32_t typeId, int32_t anim, float startFrame, float endFrame,
                           int32_t subtractBlend) {
    const CharModelTable* global = CharModels_GetGlobal();
    if (!global || typeId < 0 || typeId >= global->typeCount || anim < 0 ||
        anim >= global->animIdCount)
        return 0.0f;
    // The ids are checked against the global table, but the model comes from the current world's
    // table when it has one.
    const CharModelTable* table =
        WorldInfo_Current && WorldInfo_Current->charModels ? WorldInfo_Current->charModels : global;
    const CharModel* model = CharModels_Get(table, typeId);
    if (!CharModel_HasAnim(model, anim))
        return 0.0f;
    const float rate = CharAnim_GetRate(model, anim);
    if (!(rate > 0.0f))
        return 0.0f;  // no playback speed: no duration either
    const float frames = CharModel_GetAnimFrames(model, anim);
    // Limits outside the animation fall back to its first and last frame. With 31 frames at rate
    // 30, limits 0 and 0 give 1 second, and 11 to 21 gives a third. An end before the start is
    // ignored, so 21 to 11 runs to the end.
    const bool endInside = endFrame >= 1.0f && endFrame < frames;
    float span;
    if (startFrame >= 1.0f && startFrame < frames)
        span = endInside && startFrame < endFrame ? endFrame - startFrame : frames - startFrame;
    else
        span = endInside && startFrame < endFrame ? endFrame - 1.0f : frames - 1.0f;
    float seconds = span / rate;
    if (subtractBlend)
        seconds -= CharAnim_GetBlendTime(model, anim);
    return seconds;
}

QoScene* CharModel_GetScene(const CharModel* model) {
    return model && model->definition ? model->definition->model.GetCharacterModel() : nullptr;
}

int32_t CharModel_ListLocators(const CharModel* model, int32_t* out, uint32_t mask) {
    const QoScene* scene = CharModel_GetScene(model);
    if (!scene || !out)
        return 0;
    // The mask has 32 bits and a wider shift would be undefined, so later locators cannot be
    // listed. With three locators, mask 0b1011 writes 0 and 1 and returns 2.
    const int32_t limit = std::min(scene->locatorCount, 32);
    int32_t n = 0;
    for (int32_t i = 0; i < limit; ++i)
        if (mask & (1u << i))
            out[n++] = i;
    return n;
}
