// QoPlayMovie and QoFmvCloseAll.
#include "davade/qovideo/qoplaymovie.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qobufferlockmode.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qotimer.h"
#include "davade/qosound/qosoundrumble.h"
#include "davade/qovideo/qofmv.h"

#include <algorithm>
#include <cstring>

namespace {

// Values that no tag sets keep these defaults; aspect 1 means no scaling. volume stays a pointer
// because the loop reads it again each frame.
struct PlayMovieOptions {
    const char* name = nullptr;
    uint32_t aspect = 1;
    const char* subtitles = nullptr;
    int32_t subOption = 0;
    QoMovieFrameCheck frameCheck = nullptr;
    void* memory = nullptr;
    uintptr_t memorySize = 0;
    const float* volume = nullptr;
    QoMovieNewFrame newFrame = nullptr;
};

PlayMovieOptions PlayMovieRead(const uintptr_t* o) {
    PlayMovieOptions r;
    // A branch stops on its tag's last value, so that the loop's step reaches the next tag. With
    // name, p, aspect, 2, end, the words p and 2 are never tested as tags. A repeated tag keeps
    // its last value.
    for (; *o != kQoMovieEnd; ++o) {
        switch (*o) {
            case kQoMovieName:
                r.name = reinterpret_cast<const char*>(*++o);
                break;
            case kQoMovieAspect:
                r.aspect = uint32_t(*++o);
                break;
            case kQoMovieSubtitles:
                r.subtitles = reinterpret_cast<const char*>(*++o);
                break;
            case kQoMovieSubOption:
                r.subOption = int32_t(*++o);
                break;
            case kQoMovieFrameCheck:
                r.frameCheck = reinterpret_cast<QoMovieFrameCheck>(*++o);
                break;
            case kQoMovieMemory:
                r.memory = reinterpret_cast<void*>(o[1]);
                r.memorySize = o[2];
                o += 2;
                break;
            case kQoMovieVolume:
                r.volume = reinterpret_cast<const float*>(*++o);
                break;
            case kQoMovieNewFrame:
                r.newFrame = reinterpret_cast<QoMovieNewFrame>(*++o);
                break;
            case kQoMovieIgnoredTag:
            case 11:
            case 12:
            case 17:
                ++o;  // one value, not used
                break;
            case kQoMovieNoValueTag:
            // An unknown tag is taken to have no value, so the word after it is read as a tag.
            default:
                break;
        }
    }
    return r;
}

// Scale factors of the aspect mode; false for the refused modes 4 to 6.
bool PlayMovieScale(uint32_t mode, float* x, float* y) {
    const int32_t screen = QoAspectClassEffective;  // 0 4:3, 1 16:9
    *x = 1.0f;
    *y = 1.0f;
    // 0.75 is 4:3 divided by 16:9. Mode 0 narrows the picture by it on a 16:9 screen, mode 2
    // lowers it on a 4:3 screen. Mode 1 and unknown modes stay at 1.0.
    switch (mode) {
        case 0:
            if (screen == 1)
                *x = 0.75f;
            return true;
        case 2:
            if (screen == 0)
                *y = 0.75f;
            return true;
        case 3:
            if (screen == 0)
                *x = *y = 1.3333334f;
            return true;
        case 4:
        case 5:
        case 6:
            return false;
        default:
            return true;
    }
}

// The subtitle file name: the movie's subtitle name with the part from its
// last '.' (in its last path component) replaced by ".sub".
bool PlayMovieSubName(const char* name, char* out) {
    const size_t n = std::strlen(name);
    // A name without an extension just gets .sub added. The scan stops at a separator: a.b/intro
    // becomes a.b/intro.sub, not a.sub.
    size_t stem = n;
    for (size_t i = n; i > 0; --i) {
        const char c = name[i - 1];
        if (c == '\\' || c == '/')
            break;
        if (c == '.') {
            stem = i - 1;
            break;
        }
    }
    // Five is .sub with its closing zero.
    if (stem + 5 > kQoFmvPathChars)
        return false;
    std::memcpy(out, name, stem);
    std::memcpy(out + stem, ".sub", 5);
    return true;
}

void PlayMoviePostTiming() {
    if (void (*step)() = QoGetFrameSteps().postTiming)
        step();
}

// A stream failed on its own (a bad open, a read error) never answers 4.
bool PlayMovieStreamFailed(const QoFmvStreamBink* stream) {
    const int32_t s = stream->state;
    return s == kQoFmvOpenFailed || s == kQoFmvStopped || s == kQoFmvIdle || s == kQoFmvClosed;
}

int32_t PlayMovieFail() {
    // Undoes the lock mode that QoPlayMovie sets near its start, so refusals after that point
    // return through here.
    QoSetBufferLockMode(-1, 0);
    return 0;
}

}  // namespace

// Plays a whole movie in its own frame loop and returns only when it is over. 0 means that it
// never started; 1 means that it did, even if a read error cut it short.
int32_t QoPlayMovie(const uintptr_t* options) {
    const PlayMovieOptions opt = options ? PlayMovieRead(options) : PlayMovieOptions{};
    if (!opt.name)
        return 0;
    QoFlushBlackFrames();
    QoSetBufferLockMode(-1, 1);

    char file[kQoFmvPathChars];
    if (!QoFmvMovieFileName(opt.name, file, false))
        return PlayMovieFail();
    float scaleX = 1.0f, scaleY = 1.0f;
    if (!PlayMovieScale(opt.aspect, &scaleX, &scaleY))
        return PlayMovieFail();
    if (QoStrICmp(file, "FMVLEGAL.BIK") == 0 && !QoFileExists(file))
        return PlayMovieFail();

    g_qoSettingsWords.frameRate = g_qoSettingsWords.frameRateMode == 3 ? 30.0f : 60.0f;
    QoFrameBackgroundMode = 1;

    // The stream and its memory: the first slot whose two are free.
    int32_t index = -1;
    for (int32_t i = 0; i < kQoFmvStreamSlots && index < 0; ++i)
        if (QoFmvStreams[i] && !QoFmvStreams[i]->inUse && !QoFmvBuffers[i].inUse)
            index = i;
    if (index < 0) {
        QoFrameBackgroundMode = 0;
        return PlayMovieFail();
    }
    QoFmvStreamBink* stream = QoFmvStreams[index];
    QoFmvBuffer* memory = &QoFmvBuffers[index];
    stream->inUse = 1;
    memory->inUse = 1;
    // With no memory option this range is empty: the buffer gets no heap, subtitles find no
    // memory, and the movie layer uses the C heap.
    uint8_t* memStart = static_cast<uint8_t*>(opt.memory);
    if (!memory->Init(memStart, memStart + opt.memorySize)) {
        stream->inUse = 0;
        memory->inUse = 0;
        QoFrameBackgroundMode = 0;
        return PlayMovieFail();
    }

    void* subtitleBlock = nullptr;
    char subName[kQoFmvPathChars];
    if (opt.subtitles && PlayMovieSubName(opt.subtitles, subName)) {
        subtitleBlock = memory->Alloc(kQoMovieSubtitleBytes, 16);
        if (subtitleBlock) {
            // bump is a copy for the loader to move, so subtitleBlock still holds the address to
            // free.
            uintptr_t bump = uintptr_t(subtitleBlock);
            QoFmvLoadSubtitles(subName, &bump, bump + kQoMovieSubtitleBytes, opt.subOption);
        } else {
            QoWarning("FMV: no memory for the subtitles of %s\n", file);
        }
    }

    QoMaterial* material = QoFmvMaterials[0];
    if (material) {
        material->setup.filterLevel = 1.0f;
        material->setup.filterLevel2 = 1.0f;
    }
    // AMERICAN takes the number of ENGLISH, from which Open derives the sound track.
    const int32_t language = QoGetLanguage() == AMERICAN ? ENGLISH : QoGetLanguage();
    // The subtitle block goes back before Release drops its heap, and the subtitle state is
    // cleared with it. The stream's inUse comes last, so the slot is offered again only when all
    // is released.
    auto releaseAll = [&]() {
        if (subtitleBlock)
            memory->Free(subtitleBlock);
        QoFmvSubtitles = {};
        QoFrameBackgroundMode = 0;
        memory->Release();
        memory->inUse = 0;
        stream->inUse = 0;
    };
    if (!stream->Open(file, language, memory, material, 6)) {
        releaseAll();
        return PlayMovieFail();
    }

    float fade = 1.0f;
    bool skipArmed = false;
    bool stopped = false;
    stream->Play();
    stream->SaveSystemVolume();
    QoPadStopAllRumble();
    PlayMoviePostTiming();
    // The clock starts after the open, so loading time does not count towards the first subtitle
    // step.
    uint64_t last = 0;
    QoTimerGetTicks(&last);
    bool lastBeginZero = false;
    for (;;) {
        const int32_t code = opt.frameCheck ? opt.frameCheck() : 0;
        // Code 2 starts a fade that goes on whatever later codes say; at a thirtieth a pass it
        // takes about 30 passes. Code 1 stops at once.
        if (!skipArmed && code == 2)
            skipArmed = true;
        if (skipArmed && fade > 0.0f) {
            fade -= 1.0f / 30.0f;
            if (fade <= 0.0f) {
                stream->Stop();
                fade = 0.0f;
            }
        }
        if (!stopped && (code == 1 || fade == 0.0f)) {
            stream->Stop();
            stopped = true;
        }
        // Halfway through a fade, a caller's volume of 0.8 gives 0.4.
        stream->SetVolume(opt.volume ? fade * *opt.volume : fade);
        lastBeginZero = QoFrameBegin() == 0;
        const int32_t status = stream->Draw(material, scaleX, scaleY, fade);
        uint64_t now = 0;
        QoTimerGetTicks(&now);
        // The cap keeps subtitles from jumping: a stall of 0.5 s moves their clock by only a
        // thirtieth of a second.
        const float elapsed = std::min(QoTimerTicksToSeconds(now - last), 1.0f / 30.0f);
        last = now;
        if (status == 1 || status == 2) {
            QoVideoFrameBytes = QoVideoFrameByteSet{255, {255, 255, 255}};
            if (opt.newFrame)
                opt.newFrame();
            if (QoFmvSubtitles.count > 0)
                QoFmvSubtitleTick(elapsed);
            QoRndrPassAppend();
        }
        QoFrameEnd();
        // After a read error Update keeps answering 3, so the state is tested too, or the loop
        // would not end.
        if (status == 4 || PlayMovieStreamFailed(stream))
            break;
    }

    stream->RestoreSystemVolume();
    // The movie gives blocks back while it closes, so this comes before releaseAll drops the heap.
    stream->Close();
    releaseAll();
    g_qoSettingsWords.frameRate = 60.0f;

    // Mode 1 applies only while the black frames are flushed; the earlier mode is put back below.
    const int32_t savedMode = QoFrameRateSetMode(1);
    QoFlushBlackFrames();
    if (lastBeginZero)
        QoFrameBegin();
    QoFrameRateSetMode(savedMode);
    QoSetBufferLockMode(-1, 0);
    PlayMoviePostTiming();
    return 1;
}

void QoFmvCloseAll() {
    for (QoFmvStreamBink* stream : QoFmvStreams) {
        if (stream && stream->bink) {
            BinkPause(stream->bink, 1);
            BinkClose(stream->bink);
            // With bink null, an open stream's next Update answers 4, as at the end of a movie.
            stream->bink = nullptr;
        }
    }
}
