/*
 * Plays level music on two engine streams by driving one shared record, g_levelMusic, as a small
 * state machine. A requested track is normally cued at volume 0 on the inactive stream, and a
 * later switch or swap makes that stream the active one. LevelMusic_Update advances what the state
 * calls for: the frame count that releases a postponed change, a cross-fade, or an overlay that
 * later gives way to the level track. Starts go through LevelMusic_StartOnStream, which zeroes
 * that frame count. The lookups at the end turn a configured kind and name into a track number.
 */
#include "dovidaz/Sound/LevelMusic.h"

#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostr.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"

LevelMusicRecord g_levelMusic;

namespace {

// The engine word that switches the pause entry points off and sends every
// track switch through its direct branch.
constexpr int32_t kLevelMusicSwitchWord = -1;
constexpr int16_t kLevelMusicChangeFrames = 64;
// The cap must stay above kLevelMusicChangeFrames: a pending change needs frames to reach 65,
// which a cap of 64 would never allow.
constexpr int16_t kLevelMusicMaxFrames = 128;
constexpr int16_t kLevelMusicOverlayFrames = 64;
constexpr int16_t kLevelMusicOverlayEnd = 8;
constexpr uint8_t kLevelMusicCountdown = 6;
constexpr uint32_t kLevelMusicOwnerBusy = 0x2;
// A fade this close to 1 has arrived: steps of dt x rate summed in floats
// fall just short of 1 after the last whole step.
constexpr float kLevelMusicFadeSnap = 1e-4f;

LevelMusicRecord& LevelMusic_r() { return g_levelMusic; }

// Gives 1 for 0 and 0 for 1, so it holds only while active is one of those two.
int16_t LevelMusic_other() { return int16_t(1 - LevelMusic_r().active); }

int32_t LevelMusic_trackCount() {
    const SoundInterface* si = g_soundInterface;
    return si ? si->musicTrackCount : 0;
}

bool LevelMusic_isTrack(int32_t track) { return track >= 0 && track < LevelMusic_trackCount(); }

bool LevelMusic_isOverlay(int32_t state) {
    return state == kLevelMusicOverlay || state == kLevelMusicOverlayFromIdle ||
           state == kLevelMusicOverlayHeld;
}

// The engine's stream status query as the controller sees it: the stub that
// always answers 0, so no stream is ever busy.
int32_t LevelMusic_status(int32_t) { return 0; }
bool LevelMusic_busy(int32_t stream) { return LevelMusic_status(stream) == 2; }

// The volume word of the track's sound-file record, 0 for no track.
float LevelMusic_base(int32_t track) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    const QoSoundSample* file = track >= 0 && m ? m->Sample(track) : nullptr;
    return file ? float(file->volume) : 0.0f;
}

// Base, scale and fade are multiplied as floats and can leave the stream's range, so the result is
// clamped: a base of 16383 with a scale of 1.5 comes to 24574.5 and is sent as 16383.
int32_t LevelMusic_level(float value) {
    const int32_t v = SoundTrunc(value);
    return v < 0 ? 0 : v > 16383 ? 16383 : v;
}

void LevelMusic_setVolume(int32_t stream, float value) {
    QoSoundSetStreamVolumeScaled(stream, LevelMusic_level(value));
}

void LevelMusic_pause(int32_t stream) {
    if (QoSoundEventManager* m = QoSoundEventManager::Get())
        m->PauseStream(stream);
}

void LevelMusic_resume(int32_t stream) {
    if (QoSoundEventManager* m = QoSoundEventManager::Get())
        m->ResumeStream(stream);
}

void LevelMusic_stop(int32_t stream) {
    if (QoSoundEventManager* m = QoSoundEventManager::Get())
        m->StopStream(stream, 1);
}

// A start with the record's start offset.
void LevelMusic_start(int32_t stream, int32_t track, float volume) {
    LevelMusic_StartOnStream(0, stream, track, LevelMusic_level(volume),
                             LevelMusic_r().startOffset);
}

// Frames since the last start count up, and a change left pending starts
// once more than 64 have passed.
void LevelMusic_count() {
    LevelMusicRecord& r = LevelMusic_r();
    if (LevelMusic_busy(r.lastStarted))
        return;
    if (r.frames < kLevelMusicMaxFrames)
        ++r.frames;
    // LevelMusic_PlayTrack gets the track it already holds as nextTrack, but goes on because
    // pending is still set. It then clears pending, and the start zeroes frames.
    if (r.frames > kLevelMusicChangeFrames && r.pending)
        LevelMusic_PlayTrack(r.nextTrack);
    if (r.frames > 24 && r.pauseRequest)
        LevelMusic_Pause();
}

void LevelMusic_crossFade(float dt) {
    LevelMusicRecord& r = LevelMusic_r();
    const bool fast = r.state == kLevelMusicFastFadePause || r.state == kLevelMusicFastFadeStop;
    const bool pauseOld =
        r.state == kLevelMusicSlowFadePause || r.state == kLevelMusicFastFadePause;
    // The fade runs from 0 to 1 over 0.5 units of dt when fast and 5 units when slow.
    r.fade += dt * (fast ? 2.0f : 0.2f);
    if (r.fade >= 1.0f - kLevelMusicFadeSnap) {
        r.fade = 1.0f;
        if (pauseOld)
            LevelMusic_pause(LevelMusic_other());
        else
            LevelMusic_stop(LevelMusic_other());
        r.state = kLevelMusicPlaying;
        r.frames = 0;
    }
    // With both bases at 8000, musicVolume 1 and fade 0.25, the active stream gets 2000 and the
    // other 6000. On the finishing update fade is already 1, so these calls leave the active
    // stream at its full level and the other at 0.
    if (r.current != -1)
        LevelMusic_setVolume(r.active, LevelMusic_base(r.current) * r.fade * r.musicVolume);
    if (r.previous != -1)
        LevelMusic_setVolume(LevelMusic_other(),
                             LevelMusic_base(r.previous) * (1.0f - r.fade) * r.musicVolume);
}

void LevelMusic_overlay() {
    LevelMusicRecord& r = LevelMusic_r();
    // A busy owner holds the count at 0, so the overlay ends on the ninth update after the flag
    // clears at the earliest.
    if ((r.owner && (r.owner->flags & kLevelMusicOwnerBusy)) || LevelMusic_busy(LevelMusic_other()))
        r.overlayFrames = 0;
    else if (r.overlayFrames < kLevelMusicOverlayFrames)
        ++r.overlayFrames;
    // A change left pending by LevelMusic_overlayChange blocks the return: current then names a
    // track not yet started on the active stream, and resuming would bring back the old one.
    if (r.overlayFrames > kLevelMusicOverlayEnd && r.current != -1 &&
        r.state != kLevelMusicOverlayHeld && !LevelMusic_busy(r.active) && !r.pending) {
        if (r.state == kLevelMusicOverlayFromIdle) {
            LevelMusic_stop(0);
            LevelMusic_stop(1);
            r.state = kLevelMusicIdle;
        } else {
            LevelMusic_stop(LevelMusic_other());
            LevelMusic_resume(r.active);
            r.state = kLevelMusicPlaying;
        }
        r.fade = 1.0f;
        LevelMusic_setVolume(r.active, LevelMusic_base(r.current) * r.musicVolume);
        r.frames = 0;
        r.nextTrack = -1;
    }
    LevelMusic_count();
}

// A level track asked for during an overlay replaces current and starts on
// the active stream once 64 frames have passed since the last start. A
// change left pending keeps its track as current and starts when the update
// asks again.
void LevelMusic_overlayChange(int32_t track, int32_t volume, float offset) {
    LevelMusicRecord& r = LevelMusic_r();
    if (track == r.current && !r.pending)
        return;
    r.current = int16_t(track);
    // An overlay begun from idle, or a held one, becomes a plain overlay here, since there is now
    // a level track to return to.
    r.state = kLevelMusicOverlay;
    if (r.frames < kLevelMusicChangeFrames) {
        r.nextTrack = int16_t(track);
        r.pending = 1;
        return;
    }
    r.pending = 0;
    LevelMusic_StartOnStream(0, r.active, track, volume, offset);
}

}  // namespace

void LevelMusic_Update(float dt) {
    LevelMusicRecord& r = LevelMusic_r();
    // A dt of 0 skips the whole update, so the frame counts stand still along with the fade.
    if (r.locked || dt == 0.0f)
        return;
    switch (r.state) {
        case kLevelMusicPlaying:
            LevelMusic_count();
            return;
        case kLevelMusicSlowFadePause:
        case kLevelMusicFastFadePause:
        case kLevelMusicSlowFadeStop:
        case kLevelMusicFastFadeStop:
            LevelMusic_crossFade(dt);
            return;
        case kLevelMusicWaitSlow:
        case kLevelMusicWaitFast:
            if (!LevelMusic_busy(r.active))
                r.state = kLevelMusicSlowFadeStop;
            return;
        case kLevelMusicOverlay:
        case kLevelMusicOverlayFromIdle:
        case kLevelMusicOverlayHeld:
            LevelMusic_overlay();
            return;
        default:
            return;
    }
}

void LevelMusic_Reset() {
    LevelMusicRecord& r = LevelMusic_r();
    LevelMusic_stop(0);
    LevelMusic_stop(1);
    r.state = kLevelMusicIdle;
    r.active = 0;
    r.fade = 0.0f;
    r.frames = 0;
    r.pending = 0;
    r.overlayFrames = 0;
    r.pauseRequest = 0;
    r.requests[0] = r.requests[1] = 0;
    r.nextTrack = r.current = r.previous = r.queuedTrack = -1;
}

int32_t LevelMusic_StartCountdownDone() {
    LevelMusicRecord& r = LevelMusic_r();
    // The mask keeps the index inside the two-entry array. LevelMusic_PlayOverlay loads 6, so the
    // next six calls answer 0 and the seventh looks at the other stream.
    uint8_t& countdown = r.startCountdown[r.active & 1];
    if (countdown == 0)
        return LevelMusic_busy(LevelMusic_other()) ? 0 : 1;
    --countdown;
    return 0;
}

void LevelMusic_StopAll() {
    LevelMusic_Reset();
    QoSoundStopEffectsAndMusic();
}

void LevelMusic_StartOnStream(int32_t flag, int32_t stream, int32_t track, int32_t volume,
                              float offset) {
    LevelMusicRecord& r = LevelMusic_r();
    LevelMusic_stop(stream);
    if (flag)
        QoMusicStreamPlayTags(2, stream, 3, track, 6, volume, 10, double(offset), 12, 1);
    else
        QoMusicStreamPlayTags(2, stream, 3, track, 6, volume, 10, double(offset), 1);
    QoSoundEventsUpdate();
    // Later steps rely on these fields: LevelMusic_count checks the stream in lastStarted, frames
    // restarts the wait before another change, and the stored offset is spent so that it applies
    // to one start only.
    r.lastStarted = int16_t(stream);
    r.frames = 0;
    r.startOffset = 0.0f;
}

void LevelMusic_StartOnStreamNoOffset(int32_t stream, int32_t track, int32_t volume, int32_t flag) {
    LevelMusic_StartOnStream(flag, stream, track, volume, 0.0f);
}

// Cues the track at volume 0 on the other stream and leaves state and current alone, so the active
// stream plays on until LevelMusic_SwitchTrack takes over the cued one. Requests made during a
// cross-fade or a wait state are dropped.
void LevelMusic_PlayTrack(int32_t track) {
    LevelMusicRecord& r = LevelMusic_r();
    if (!LevelMusic_isTrack(track))
        return;
    if (r.state == kLevelMusicIdle || r.state == kLevelMusicPlaying) {
        if (track == r.nextTrack && !r.pending)
            return;
        r.queuedTrack = r.previous = r.nextTrack = int16_t(track);
        // With frames at 20 the change is put off, and LevelMusic_count starts it 45 counted
        // updates later, at 65. A newer request overwrites nextTrack, so the last one wins.
        if (r.state == kLevelMusicPlaying && r.frames < kLevelMusicChangeFrames) {
            r.pending = 1;
            return;
        }
        r.pending = 0;
        LevelMusic_start(LevelMusic_other(), track, 0.0f);
    } else if (LevelMusic_isOverlay(r.state)) {
        LevelMusic_overlayChange(track, 0, r.startOffset);
    }
}

void LevelMusic_CrossTo(int32_t track) {
    LevelMusicRecord& r = LevelMusic_r();
    LevelMusic_start(LevelMusic_other(), track, 0.0f);
    r.previous = r.nextTrack = int16_t(track);
}

void LevelMusic_FadeTo(int32_t track, float offset) {
    LevelMusicRecord& r = LevelMusic_r();
    if (offset < 0.0f)
        offset = r.startOffset;
    const int32_t volume = LevelMusic_level(LevelMusic_base(track) * r.musicVolume);
    if (LevelMusic_isOverlay(r.state)) {
        LevelMusic_overlayChange(track, volume, offset);
        return;
    }
    r.current = r.previous = r.nextTrack = int16_t(track);
    // The active stream restarts with the new track at full volume, so what played there is cut,
    // not cross-faded.
    LevelMusic_StartOnStream(0, r.active, track, volume, offset);
    r.state = kLevelMusicPlaying;
}

// The record keeps the owner pointer and reads its flags on each overlay update, so the owner must
// stay alive until it is replaced or dropped with LevelMusic_ClearOwner.
int32_t LevelMusic_PlayOverlay(int32_t track, int32_t kind, const LevelMusicOwner* owner) {
    LevelMusicRecord& r = LevelMusic_r();
    const float volume = LevelMusic_base(track) * r.overlayVolume;
    LevelMusic_pause(r.active);
    LevelMusic_setVolume(r.active, volume);
    int32_t started = 0;
    // A track already cued on the other stream is only resumed, and the answer is 0. The test
    // against -1 is needed because nextTrack is -1 when nothing is cued.
    if (track == r.nextTrack && track != -1) {
        LevelMusic_resume(LevelMusic_other());
        LevelMusic_setVolume(LevelMusic_other(), volume);
    } else {
        LevelMusic_start(LevelMusic_other(), track, volume);
        started = 1;
    }
    r.startCountdown[r.active & 1] = kLevelMusicCountdown;
    r.fade = 1.0f;
    r.nextTrack = -1;
    r.owner = owner;
    // Other kinds leave the choice to the state before this call, which decides whether the
    // overlay returns to idle or to playing.
    if (kind == kLevelMusicOverlayFromIdle || kind == kLevelMusicOverlayHeld)
        r.state = int16_t(kind);
    else
        r.state = r.state == kLevelMusicIdle ? kLevelMusicOverlayFromIdle : kLevelMusicOverlay;
    return started;
}

void LevelMusic_SwitchTrack(int32_t track, int32_t) {
    static_assert(kLevelMusicSwitchWord == -1, "only the direct branch is built");
    // The direct branch: the new track becomes the active one at its full
    // volume. The old stream is paused and silenced so the two tracks do
    // not play over each other.
    LevelMusicRecord& r = LevelMusic_r();
    const int16_t old = r.active;
    r.active = LevelMusic_other();
    r.previous = r.current;
    if (LevelMusic_isTrack(track)) {
        const float volume = LevelMusic_base(track) * r.musicVolume;
        // This comparison has to come before nextTrack is cleared below. A match means the stream
        // already holds the track, cued at volume 0, so it is resumed and raised instead of
        // restarted.
        if (track == r.nextTrack) {
            LevelMusic_resume(r.active);
            LevelMusic_setVolume(r.active, volume);
        } else {
            LevelMusic_start(r.active, track, volume);
        }
        r.current = int16_t(track);
    }
    LevelMusic_pause(old);
    LevelMusic_setVolume(old, 0.0f);
    r.nextTrack = -1;
    r.pending = 0;
    r.fade = 1.0f;
    r.state = kLevelMusicPlaying;
}

void LevelMusic_SwapStreams(int32_t mode) {
    LevelMusicRecord& r = LevelMusic_r();
    r.active = LevelMusic_other();
    const int16_t track = r.current;
    r.current = r.previous;
    r.previous = track;
    LevelMusic_resume(r.active);
    if (mode == 1) {
        LevelMusic_setVolume(r.active, LevelMusic_base(r.current) * r.musicVolume);
        LevelMusic_pause(LevelMusic_other());
        LevelMusic_setVolume(LevelMusic_other(), 0.0f);
        r.fade = 1.0f;
        r.state = kLevelMusicPlaying;
        return;
    }
    // Swapping back in mid-fade keeps the position: at fade 0.3 the returning stream stood at 0.7
    // of its level, so the new fade begins at 0.7. Otherwise it begins at 0.
    const bool running = r.state == kLevelMusicSlowFadePause || r.state == kLevelMusicFastFadePause;
    r.fade = running ? 1.0f - r.fade : 0.0f;
    LevelMusic_setVolume(r.active, LevelMusic_base(r.current) * r.fade);
    // Both states end by pausing the old stream, not stopping it, so another swap can resume it.
    r.state = mode == 3 ? kLevelMusicFastFadePause : kLevelMusicSlowFadePause;
}

// Plays a track at full music volume on the other stream and freezes LevelMusic_Update until
// LevelMusic_Unlock. The active stream is not touched.
void LevelMusic_Resume(int32_t track) {
    LevelMusicRecord& r = LevelMusic_r();
    r.locked = 1;
    const float volume = LevelMusic_base(track) * r.musicVolume;
    // A match with previous is not enough while a change is pending: LevelMusic_PlayTrack records
    // previous at once but has not yet started that track on the stream.
    if (track != r.previous || r.pending) {
        LevelMusic_start(LevelMusic_other(), track, volume);
        r.previous = int16_t(track);
        r.pending = 0;
    } else {
        LevelMusic_resume(LevelMusic_other());
        LevelMusic_setVolume(LevelMusic_other(), volume);
    }
}

void LevelMusic_Unlock() {
    LevelMusicRecord& r = LevelMusic_r();
    LevelMusic_pause(LevelMusic_other());
    // With nextTrack cleared, LevelMusic_PlayTrack does not take the queued track for one already
    // cued and return early.
    r.previous = r.nextTrack = -1;
    r.locked = 0;
    if (r.queuedTrack != -1)
        LevelMusic_PlayTrack(r.queuedTrack);
}

void LevelMusic_SetOwner(const LevelMusicOwner* owner, int32_t kind) {
    LevelMusicRecord& r = LevelMusic_r();
    r.owner = owner;
    // Going from held to another kind lets the overlay end by itself again.
    if (LevelMusic_isOverlay(r.state))
        r.state = kind == kLevelMusicOverlayHeld ? kLevelMusicOverlayHeld : kLevelMusicOverlay;
}

void LevelMusic_ClearOwner(const LevelMusicOwner* owner) {
    LevelMusicRecord& r = LevelMusic_r();
    // Passing its own pointer, a caller cannot clear an owner set after it; null clears whichever
    // is set.
    if (!owner || owner == r.owner)
        r.owner = nullptr;
}

void LevelMusic_SetMusicVolume(float v) {
    LevelMusicRecord& r = LevelMusic_r();
    r.musicVolume = v;
    // Other states need no volume sent here: a cross-fade reads the scale on each update, and an
    // overlay applies it when it ends.
    if (r.state == kLevelMusicPlaying && r.current != -1)
        LevelMusic_setVolume(r.active, LevelMusic_base(r.current) * v);
}

void LevelMusic_SetOverlayVolume(float v) { LevelMusic_r().overlayVolume = v; }
void LevelMusic_SetStartOffset(float v) { LevelMusic_r().startOffset = v; }
int32_t LevelMusic_GetState() { return LevelMusic_r().state; }
int32_t LevelMusic_GetCurrent() { return LevelMusic_r().current; }
int32_t LevelMusic_GetPrevious() { return LevelMusic_r().previous; }
int32_t LevelMusic_GetNextTrack() { return LevelMusic_r().nextTrack; }

void LevelMusic_ClearPending() {
    LevelMusicRecord& r = LevelMusic_r();
    r.startOffset = 0.0f;
    // During a plain overlay, current is the track to return to. LevelMusic_overlay does not end
    // the overlay while it is -1.
    if (r.state == kLevelMusicOverlay) {
        r.current = -1;
    } else {
        r.previous = r.nextTrack = -1;
        r.pending = 0;
    }
}

void LevelMusic_StopOneShots() { QoSoundStopOneShots(); }

void LevelMusic_Pause() { LevelMusic_r().pauseRequest = 0; }
void LevelMusic_RequestPause() {}
void LevelMusic_PauseOverlay(int32_t) {}
int32_t LevelMusic_IsOverlayPaused() { return 0; }

void LevelMusicResetForTests() { g_levelMusic = LevelMusicRecord{}; }

int32_t Music_FindTrackIn(const QoMusicPlayer* player, int32_t kind, const char* name) {
    if (!player || !player->tracks || !name || !name[0])
        return -1;
    for (int32_t i = 0; i < player->trackCount; ++i) {
        const QoMusicTrack& track = player->tracks[i];
        if (!track.path[0])
            break;  // the table ends at its first empty record
        // The first match decides: if its sample is negative the answer is -1, and later tracks of
        // the same name are not tried.
        if (track.kind == kind && QoStrICmp(track.name, name) == 0)
            return track.sample[0] >= 0 ? track.sample[0] : -1;
    }
    return -1;
}

int32_t Music_FindTrack(int32_t kind, const char* name) {
    return Music_FindTrackIn(g_soundInterface ? &g_soundInterface->musicPlayer : nullptr, kind,
                             name);
}
