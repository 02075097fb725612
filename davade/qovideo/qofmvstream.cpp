// The video stream logic: opening and closing through the stream's worker,
// the per-frame update (pause, focus, frame timing, end, looping and read
// errors), volume, position and length.
#include "davade/qovideo/qofmv.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qofile/qofiledevice.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>

namespace {

// A null movie or a negative track carries nothing; without the sign test, -1 would be compared as
// 4294967295.
bool FmvStreamCarriesTrack(const QoBinkVideo* movie, int32_t track) {
    if (!movie || track < 0)
        return false;
    for (uint32_t i = 0; i < movie->numTracks && i < plat::video::kMaxTracks; ++i)
        if (movie->trackIds[i] == uint32_t(track))
            return true;
    return false;
}

// Asks for n consecutive ids, capped at the size of ids: first 20 and n 3 give 20, 21 and 22.
void FmvStreamChooseTracks(int32_t first, int32_t n) {
    uint32_t ids[plat::video::kMaxChosenTracks] = {};
    const int32_t count = std::min<int32_t>(n, int32_t(plat::video::kMaxChosenTracks));
    for (int32_t i = 0; i < count; ++i)
        ids[i] = uint32_t(first + i);
    plat::video::setSoundTracks(uint32_t(count), ids);
}

}  // namespace

// The full path of a movie name: the device that claims it (the default one
// when none) maps it; a name that does not fit leaves the path empty, and
// the open then fails.
void QoFmvMakePath(const char* name, char* path) {
    path[0] = '\0';
    if (!name)
        return;
    QoFileDevice* device = QoFileFindDevice(name);
    if (!device)
        device = QoFileGetDefaultDevice();
    if (!device || !device->map || !device->map(device, path, name, int32_t(kQoFmvPathChars)))
        path[0] = '\0';
}

void BinkPause(QoBinkVideo* video, int32_t pause) { plat::video::pause(video, pause != 0); }

void BinkClose(QoBinkVideo* video) { plat::video::close(video); }

// ---------------------------------------------------------------------------
// The interface's base behaviour

bool QoFmvStream::Reopen(const char*, uint32_t) { return false; }
float QoFmvStream::GetPosition() { return -1.0f; }
float QoFmvStream::GetLength() { return -1.0f; }

// ---------------------------------------------------------------------------
// Opening and closing

void QoFmvStreamBinkBase::BeginOpen(const char* name, uint32_t flags, int32_t newState) {
    volume = 1.0f;
    soundOn = (flags & kQoFmvFlagNoSound) ? 0 : 1;
    state = newState;
    finished = 0;
    stopFrame = -1;
    unreadWord = 30;
    // The movie starts held: OpenOnThread pauses the new handle, and Update lets it run once Play
    // has cleared this.
    pauseRequested = 1;
    firstFrame = 1;
    freeLocked = 0;
    flag2 = (flags & kQoFmvFlagBit2) ? 1 : 0;
    asynchronous = (flags & kQoFmvFlagAsync) ? 1 : 0;
    loop = (flags & kQoFmvFlagLoop) ? 1 : 0;
    QoFmvMakePath(name, path);
}

// Runs on the caller's thread: it records the request under the lock and leaves the file work to
// the worker. Without the async flag it returns the worker's result; with it, true only means that
// the message was posted, and state tells the outcome later.
bool QoFmvStreamBinkBase::Open(const char* name, int32_t trackBase, QoFmvBuffer* memory,
                               QoMaterial* mtl, uint32_t flags) {
    QoCritSectEnter(lock);
    soundTrackBase = trackBase;
    buffer = memory;
    material = mtl;
    bink = nullptr;
    BeginOpen(name, flags, kQoFmvOpenRequested);
    // Bases lie ten ids apart: base 3 starts at track 30. OpenOnThread may move this to the
    // movie's own first track.
    soundTrack = soundOn ? soundTrackBase * 10 : -1;

    if (!PrepareOpen(name, trackBase, memory, mtl, flags)) {
        // Close waits for the worker, which needs this lock to finish, so the lock is left first.
        QoCritSectLeave(lock);
        Close();
        return false;
    }
    if (!threadStarted) {
        // Without a worker nothing would ever open the file.
        QoWarning("FMV: no worker thread for %s\n", path);
        state = kQoFmvOpenFailed;
        QoCritSectLeave(lock);
        return false;
    }
    const bool wait = !asynchronous;
    const bool ok = Post(loop ? kQoFmvMsgOpenLooping : kQoFmvMsgOpen, wait);
    if (wait && !ok) {
        Close();
        return false;
    }
    return ok;
}

// Keeps the buffer, material and track base of the last Open. One message makes the worker close
// the old movie and open the new one.
bool QoFmvStreamBinkBase::Reopen(const char* name, uint32_t flags) {
    QoCritSectEnter(lock);
    BeginOpen(name, flags, kQoFmvReopenRequested);
    if (!PrepareReopen(name, flags) || !threadStarted) {
        QoCritSectLeave(lock);
        return false;
    }
    return Post(loop ? kQoFmvMsgReopenLooping : kQoFmvMsgReopen, !asynchronous);
}

// Entered and left with the lock held, but lets go of it around the slow close and open so that
// other threads can call Update meanwhile. bink is null during that time.
bool QoFmvStreamBinkBase::OpenHandle(const char* file, uint32_t flags) {
    QoBinkVideo* old = bink;
    bink = nullptr;
    QoCritSectLeave(lock);
    if (old)
        plat::video::close(old);
    QoBinkVideo* movie = plat::video::open(file, flags);
    QoCritSectEnter(lock);
    bink = movie;
    if (!bink)
        QoWarning("FMV: cannot open %s (%s)\n", file, plat::video::lastError());
    return bink != nullptr;
}

bool QoFmvStreamBinkBase::OpenOnThread() {
    QoCritSectEnter(lock);
    const int32_t n = std::min(GetSoundTrackCount(), 12);
    const uint32_t flags = uint32_t(GetOpenFlags()) | plat::video::kOpenSoundTracks;
    char file[kQoFmvPathChars];
    // A copy of the name, because OpenHandle uses it while the lock is free.
    std::memcpy(file, path, sizeof file);

    bool ok = true;
    if (soundOn) {
        if (soundTrack >= 0) {
            soundTrack = soundTrackBase * 10;
            FmvStreamChooseTracks(soundTrack, n);
        } else {
            plat::video::setSoundTracks(0, nullptr);  // no earlier choice carries over
        }
        if (!OpenHandle(file, flags))
            OnOpenFailed();
        ok = bink != nullptr;
        if (ok) {
            soundOn = FmvStreamCarriesTrack(bink, soundTrack) ? 1 : 0;
            // The wanted track is missing but the movie has others. Tracks are chosen before an
            // open, so the file is opened again. A movie with no tracks skips this and goes on to
            // the silent open.
            if (!soundOn && bink->numTracks > 0) {
                // The movie's own first track (and those after it) instead.
                soundTrack = int32_t(bink->firstTrackId);
                FmvStreamChooseTracks(soundTrack, n);
                ok = OpenHandle(file, flags);
                soundOn = 1;
            }
        }
    }
    uint8_t layout = 0;
    if (ok && soundOn) {
        // With soundTrack 20, ids 20 to 23 give 4, ids 20 to 24 give 5, and 20 with 21 alone gives
        // 1.
        layout = 1;
        if (FmvStreamCarriesTrack(bink, soundTrack + 1) &&
            FmvStreamCarriesTrack(bink, soundTrack + 2) &&
            FmvStreamCarriesTrack(bink, soundTrack + 3))
            layout = FmvStreamCarriesTrack(bink, soundTrack + 4) ? 5 : 4;
    }
    speakerLayout = layout;
    SetSpeakerLayout(layout);
    if (ok && !soundOn) {
        // Silent: opened (again, when a first handle was had) with no tracks.
        plat::video::setSoundTracks(0, nullptr);
        ok = OpenHandle(file, flags);
    }
    if (ok && OnOpened() && bink) {
        plat::video::pause(bink, true);
        paused = 1;
        firstFrame = 1;
        QoCritSectLeave(lock);
        return true;
    }
    QoBinkVideo* old = bink;
    bink = nullptr;
    QoCritSectLeave(lock);
    plat::video::close(old);
    return false;
}

// Waits for earlier messages, then has the worker close the movie. It must not run on the worker
// or with the lock held, since only the worker can finish the messages it waits for.
void QoFmvStreamBinkBase::Close() {
    DrainMessages();
    QoCritSectEnter(lock);
    if (threadStarted)
        Post(kQoFmvMsgClose, true);
    else
        QoCritSectLeave(lock);
    // Post does not wait on an asynchronous stream, so the state is polled until the worker has
    // closed.
    while (threadStarted && state != kQoFmvClosed)
        plat::os::sleepMs(1);
    if (!threadStarted)
        state = kQoFmvClosed;
    OnClosed();
}

void QoFmvStreamBinkBase::CloseOnThread() {
    QoCritSectEnter(lock);
    if (bink) {
        ReleaseFrame();
        QoBinkVideo* old = bink;
        // Cleared under the lock, so that Update finds null and not a handle that is being closed.
        bink = nullptr;
        QoCritSectLeave(lock);
        plat::video::close(old);
        return;
    }
    QoCritSectLeave(lock);
}

void QoFmvStreamBinkBase::GetFileName(char* out) {
    QoCritSectEnter(lock);
    std::memcpy(out, path, kQoFmvPathChars);
    QoCritSectLeave(lock);
}

// ---------------------------------------------------------------------------
// Playing

void QoFmvStreamBinkBase::Play() {
    QoCritSectEnter(lock);
    pauseRequested = 0;
    QoCritSectLeave(lock);
}

void QoFmvStreamBinkBase::Stop() {
    QoCritSectEnter(lock);
    // Only a mark: the next Update answers 4 once no open or close is under way, and the handle
    // stays open until Close.
    finished = 1;
    QoCritSectLeave(lock);
}

void QoFmvStreamBinkBase::SetVolume(float value) {
    QoCritSectEnter(lock);
    volume = value;
    // Five tracks is the largest layout. Volume 1.0 becomes 32768 and 0.5 becomes 16384; while no
    // movie is open only the field changes.
    if (state == kQoFmvOpen && bink)
        for (int32_t i = 0; i < 5; ++i)
            plat::video::setVolume(bink, uint32_t(soundTrack + i), int32_t(volume * 32768.0f));
    QoCritSectLeave(lock);
}

float QoFmvStreamBinkBase::GetPosition() {
    QoCritSectEnter(lock);
    float seconds = -1.0f;
    plat::video::Realtime rt{};
    // A zero rate would divide by zero, so it leaves -1. Frame 300 at 30000 over 1001 gives 300 /
    // 30000 * 1001, or 10.01 seconds.
    if (bink && state == kQoFmvOpen && !bink->readError && plat::video::realtime(bink, &rt) &&
        rt.frameRate != 0)
        seconds = float(rt.frameNum) / float(rt.frameRate) * float(rt.frameRateDiv);
    QoCritSectLeave(lock);
    return seconds;
}

float QoFmvStreamBinkBase::GetLength() {
    QoCritSectEnter(lock);
    float seconds = 0.0f;
    plat::video::Summary s{};
    if ((state == kQoFmvOpen || bink) && plat::video::summary(bink, &s) && s.frameRate != 0)
        seconds = float(s.totalFrames) / float(s.frameRate) * float(s.frameRateDiv);
    QoCritSectLeave(lock);
    return seconds;
}

// One step per call: 1 to go on, whether or not a new frame was due, 2 for the first frame, 3
// while the worker is busy or after a read error, 4 at the end. When CheckFocus refuses, its own
// code is returned. Each path must give up the lock exactly once, and a call to Post counts as
// giving it up.
int32_t QoFmvStreamBinkBase::Update() {
    QoCritSectEnter(lock);
    const int32_t st = state;
    if (st >= kQoFmvOpenRequested && st <= kQoFmvReopenClosing) {
        QoCritSectLeave(lock);
        return 3;
    }
    if (st == kQoFmvOpenFailed || finished || !bink) {
        QoCritSectLeave(lock);
        return 4;
    }
    // Set by a read error. Each call posts the idle message again unless the worker is handling
    // one, which state kQoFmvIdle shows.
    if (stopFrame != -1) {
        if (state != kQoFmvIdle) {
            state = kQoFmvStopped;
            Post(kQoFmvMsgIdle, false);
        } else {
            QoCritSectLeave(lock);
        }
        return 3;
    }
    if (pauseRequested != paused) {
        plat::video::pause(bink, pauseRequested != 0);
        paused = pauseRequested;
    }
    int32_t focus = 0;
    if (!CheckFocus(&focus)) {
        QoCritSectLeave(lock);
        return focus;
    }
    LockFrame();
    // Moves to the next frame: 0 to go on; 4 at the end without looping (the
    // lock left), 3 on a read error (the idle message posted).
    auto advance = [this]() -> int32_t {
        // The end is the last frame having been shown: moving on from it
        // ends the movie or starts it again.
        if (bink->frameNum >= bink->frames) {
            if (!loop) {
                UnlockFrame();
                finished = 1;
                QoCritSectLeave(lock);
                return 4;
            }
            plat::video::gotoFrame(bink, 1);
        } else {
            plat::video::nextFrame(bink);
        }
        if (bink->readError) {
            stopFrame = int32_t(bink->frameNum);
            state = kQoFmvStopped;
            UnlockFrame();
            Post(kQoFmvMsgIdle, false);
            return 3;
        }
        return 0;
    };
    // A newly opened movie already stands on its first frame, so there is nothing to wait for or
    // move past.
    if (!firstFrame) {
        if (plat::video::wait(bink)) {
            UnlockFrame();
            QoCritSectLeave(lock);
            return 1;
        }
        if (const int32_t r = advance())
            return r;
    }
    BeginFrame();
    plat::video::doFrame(bink);
    // When decoding is late, frames are decoded and passed over until one need not be skipped, and
    // only that one is presented. The end or a read error can also come up inside this loop.
    while (plat::video::shouldSkip(bink)) {
        if (const int32_t r = advance())
            return r;
        plat::video::doFrame(bink);
    }
    UnlockFrame();
    PresentFrame();
    const bool wasFirst = firstFrame != 0;
    firstFrame = 0;
    QoCritSectLeave(lock);
    return wasFirst ? 2 : 1;
}
