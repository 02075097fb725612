// Movie names, the subtitle files of movies, and the four movie slots whose
// players play straight from the movie layer, with their restart.
#include "davade/qovideo/qofmv.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopath.h"
#include "davade/qofile/qotimer.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>

// Resolves movie names, loads subtitles into a caller's memory block and runs movies through a
// small state machine. Opening a slot resolves the name, opens the movie paused, hands the decoder
// to the slot's player and unpauses it; from then on repeated calls to QoFmvSlotPlayerUpdate move
// it forward. A movie belongs to the slot's decoder field until QoFmvStartStream takes it over,
// and to the player afterwards. Stopping is only a request, which the next update carries out.
QoFmvSlot QoFmvSlots[kQoFmvSlotGroups * kQoFmvSlotsPerGroup] = {};

namespace {

constexpr int32_t kFmvSlotRestartPolls = 2000;  // 1 ms each: 2 s

// Finds the extension anywhere in the name, so "a.BIK.tmp" matches too. Setting bit 0x20 folds
// capitals to lower case, and since a terminator becomes a space and fails its test, the chain of
// tests stops before reading past the end.
bool FmvSlotHasBik(const char* name) {
    for (const char* p = name; *p; ++p)
        if (p[0] == '.' && (p[1] | 0x20) == 'b' && (p[2] | 0x20) == 'i' && (p[3] | 0x20) == 'k')
            return true;
    return false;
}

int32_t FmvSlotLanguage() {
    const int32_t language = QoGetLanguage();
    return language == AMERICAN ? ENGLISH : language;
}

}  // namespace

// The out buffer must hold kQoFmvPathChars characters. A name that already carries the extension
// is used as it stands if it fits with its terminator and passes the existence test; otherwise it
// goes through the platform mapping like any other.
bool QoFmvMovieFileName(const char* name, char* out, bool mustExist) {
    out[0] = '\0';
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    if (FmvSlotHasBik(name) && n < kQoFmvPathChars && (!mustExist || QoFileExists(name))) {
        std::memcpy(out, name, n + 1);
        return true;
    }
    if (!QoFileMapPlatformName(0, name, out, nullptr, int32_t(kQoFmvPathChars)))
        return false;
    if (mustExist && !QoFileExists(out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Subtitles

int32_t QoFmvLoadSubtitles(const char* name, uintptr_t* bump, uintptr_t blockEnd, int32_t option) {
    // The old list is dropped first, so after an early return there are no subtitles. On success
    // the texts and entries lie in the caller's block, which must live as long as the list is
    // used.
    QoFmvSubtitles = {};
    QoFmvSubtitles.option = option;
    if (!name || !bump || *bump >= blockEnd)
        return 0;
    QoFPar* reader = QoFParOpen(name);
    if (!reader)
        return 0;
    // Texts grow up from the bump pointer, entries down from the block end.
    uintptr_t textTop = *bump;
    // Rounded down to the entry's alignment; subtracting whole entries then keeps every later
    // address aligned.
    uintptr_t entryBottom = blockEnd & ~uintptr_t(alignof(QoFmvSubtitle) - 1);
    int32_t count = 0;
    bool fromStrings = false;
    char word[kQoFParKeywordChars + 1];
    bool haveLine = QoFParGetLine(reader) != 0;
    if (haveLine)
        QoFParGetWord(reader);
    if (haveLine &&
        QoStrICmp(QoFParWordText(reader, word, int32_t(sizeof word)), "FROMSTRINGS") == 0) {
        fromStrings = true;
        haveLine = QoFParGetLine(reader) != 0;
    } else if (haveLine) {
        // The first line is a subtitle line: it is read again from its start.
        QoFParUngetWord(reader);
    }
    for (; haveLine; haveLine = QoFParGetLine(reader) != 0) {
        const float time = QoFParGetExpr(reader);
        const int32_t length = QoFParGetWord(reader);
        const void* text = nullptr;
        uintptr_t nextTop = textTop;
        if (fromStrings) {
            // The text is not copied in this mode: the entry points at what the table returned, so
            // only entries use up the block.
            text = QoTextTableFind(QoFParWordText(reader, word, int32_t(sizeof word)));
        } else {
            const size_t unit = reader->utf16 ? 2 : 1;
            // Room for the terminator is included: five UTF-16 characters take (5 + 1) * 2 = 12
            // bytes. The start is rounded up to the unit first, so 0x1001 becomes 0x1002.
            const size_t bytes = (size_t(length) + 1) * unit;
            textTop = (textTop + unit - 1) & ~uintptr_t(unit - 1);
            nextTop = textTop + bytes;
            text = reinterpret_cast<const void*>(textTop);
        }
        // The first test keeps the subtraction in the second from wrapping below zero. Together
        // they make sure the text and its entry both fit before anything is written; when they
        // don't, the subtitles gathered so far are still used.
        if (entryBottom < sizeof(QoFmvSubtitle) ||
            nextTop > entryBottom - sizeof(QoFmvSubtitle)) {
            QoWarning("%s: no room for more subtitles\n", name);
            break;
        }
        if (!fromStrings) {
            const size_t unit = reader->utf16 ? 2 : 1;
            std::memcpy(reinterpret_cast<void*>(textTop), reader->word, size_t(length) * unit);
            std::memset(reinterpret_cast<void*>(textTop + size_t(length) * unit), 0, unit);
            textTop = nextTop;
        }
        entryBottom -= sizeof(QoFmvSubtitle);
        QoFmvSubtitle* entry = reinterpret_cast<QoFmvSubtitle*>(entryBottom);
        entry->start = time;
        entry->text = text;
        ++count;
    }
    QoFParClose(reader);
    if (count == 0) {
        *bump = textTop;
        return 0;
    }
    // The entries were gathered last first: turned round where they are,
    // then moved (the two ranges may overlap) to the bump pointer.
    QoFmvSubtitle* gathered = reinterpret_cast<QoFmvSubtitle*>(entryBottom);
    // Restores file order. The move that follows goes downwards and stays clear of the texts,
    // because the check above kept textTop at or below entryBottom.
    std::reverse(gathered, gathered + count);
    const uintptr_t at =
        (textTop + alignof(QoFmvSubtitle) - 1) & ~uintptr_t(alignof(QoFmvSubtitle) - 1);
    QoFmvSubtitle* stored = reinterpret_cast<QoFmvSubtitle*>(at);
    std::memmove(static_cast<void*>(stored), gathered, size_t(count) * sizeof(QoFmvSubtitle));
    *bump = at + size_t(count) * sizeof(QoFmvSubtitle);
    QoFmvSubtitles.entries = stored;
    QoFmvSubtitles.count = count;
    return count;
}

// ---------------------------------------------------------------------------
// Slots and their players

bool QoFmvOpenFile(const char* name, QoFmvSlot* slot) {
    if (!name || !slot)
        return false;
    char path[kQoFmvPathChars];
    QoFmvMakePath(name, path);
    QoBinkVideo* video = plat::video::open(path, 0);
    if (!video) {
        QoWarning("FMV: cannot open %s (%s)\n", name, plat::video::lastError());
        return false;
    }
    // Opened paused so that no playing time passes before QoFmvStartStream lets it run.
    plat::video::pause(video, true);
    slot->decoder = video;
    return true;
}

void QoFmvSlotPlayerInit(QoFmvSlotPlayer* player, int32_t a, int32_t b) {
    player->args[0] = a;
    player->args[1] = b;
    player->state = kQoFmvPlayerIdle;
    player->stopRequested = 0;
}

bool QoFmvStartStream(const char* name, int32_t language, QoBinkVideo* decoder,
                      QoFmvSlotPlayer* player, int32_t format) {
    // A decoder passed in is used as it is, and the name is opened only without one. The function
    // takes ownership either way: on failure the decoder is closed here, so the caller must not
    // close it again.
    if (!decoder && name) {
        char path[kQoFmvPathChars];
        QoFmvMakePath(name, path);
        decoder = plat::video::open(path, 0);
    }
    if (!decoder || !player || (format != 16 && format != 24)) {
        plat::video::close(decoder);
        return false;
    }
    // Closes a movie left over from before, but not when the same one is started again.
    if (player->video && player->video != decoder)
        plat::video::close(player->video);
    player->video = decoder;
    player->language = language;
    player->format = format;
    player->stopRequested = 0;
    player->state = kQoFmvPlayerPlaying;
    plat::video::pause(decoder, false);
    return true;
}

// Swaps the movie of a player that is playing. The new file is opened before the old one is
// closed, so a failed open leaves the current movie running.
bool QoFmvSlotPlayerOpen(QoFmvSlotPlayer* player, const char* file, int32_t format) {
    if (!player || player->state != kQoFmvPlayerPlaying)
        return false;
    char path[kQoFmvPathChars];
    QoFmvMakePath(file, path);
    QoBinkVideo* video = plat::video::open(path, 0);
    if (!video)
        return false;
    plat::video::close(player->video);
    player->video = video;
    player->format = format;
    return true;
}

void QoFmvSlotPlayerStop(QoFmvSlotPlayer* player) {
    if (player)
        player->stopRequested = 1;
}

int32_t QoFmvSlotPlayerUpdate(QoFmvSlotPlayer* player) {
    if (!player)
        return kQoFmvPlayerIdle;
    const int32_t state = player->state;
    if (state != kQoFmvPlayerPlaying)
        return state;
    QoBinkVideo* video = player->video;
    // A requested stop closes the movie at once, whereas the end of the movie and a failure below
    // leave it open until QoFmvSlotPlayerRelease.
    if (player->stopRequested || !video) {
        plat::video::close(video);
        player->video = nullptr;
        player->state = kQoFmvPlayerStopped;
        return kQoFmvPlayerStopped;
    }
    // The next frame is not due yet, so the caller should simply call again later.
    if (plat::video::wait(video))
        return kQoFmvPlayerPlaying;
    if (!plat::video::doFrame(video) || video->readError) {
        player->state = kQoFmvPlayerFailed;
        return kQoFmvPlayerFailed;
    }
    // The last frame ends the movie without advancing: with 300 frames, playback stops once
    // frameNum reaches 300.
    if (video->frameNum >= video->frames) {
        player->state = kQoFmvPlayerStopped;
        return kQoFmvPlayerStopped;
    }
    plat::video::nextFrame(video);
    return kQoFmvPlayerPlaying;
}

void QoFmvSlotPlayerRelease(QoFmvSlotPlayer* player) {
    if (!player)
        return;
    plat::video::close(player->video);
    player->video = nullptr;
    player->stopRequested = 0;
    player->state = kQoFmvPlayerIdle;
}

QoFmvSlot* QoFmvOpenSlot(const char* name, int32_t a, int32_t b, int32_t secondGroup,
                         int32_t format24) {
    char file[kQoFmvPathChars];
    if (!QoFmvMovieFileName(name, file, true))
        return nullptr;
    QoFmvSlot* group = &QoFmvSlots[secondGroup ? kQoFmvSlotsPerGroup : 0];
    // Takes the first free one of the group's two slots; the second group starts
    // kQoFmvSlotsPerGroup further on.
    QoFmvSlot* slot = !group[0].inUse ? &group[0] : !group[1].inUse ? &group[1] : nullptr;
    if (!slot) {
        // Opening over a slot that is playing would lose its movie.
        QoWarning("FMV: both movie slots of group %d are in use; %s not opened\n",
                  secondGroup ? 1 : 0, file);
        return nullptr;
    }
    slot->player.scale[0] = 1.0f;
    slot->player.scale[1] = 1.0f;
    slot->inUse = 1;
    if (!QoFmvOpenFile(file, slot)) {
        slot->inUse = 0;
        return nullptr;
    }
    QoFmvSlotPlayerInit(&slot->player, a, b);
    QoBinkVideo* decoder = slot->decoder;
    // Ownership passes to the player through QoFmvStartStream. Were the pointer left here,
    // QoFmvSlotClose would close the same movie twice.
    slot->decoder = nullptr;
    if (!QoFmvStartStream(file, FmvSlotLanguage(), decoder, &slot->player, format24 ? 24 : 16)) {
        QoFmvSlotPlayerRelease(&slot->player);
        slot->inUse = 0;
        return nullptr;
    }
    return slot;
}

void QoFmvSlotClose(QoFmvSlot* slot) {
    if (!slot)
        return;
    QoFmvSlotPlayerRelease(&slot->player);
    plat::video::close(slot->decoder);
    slot->decoder = nullptr;
    slot->inUse = 0;
}

// Tries the cheap way first, swapping the file of a playing player. Failing that, it stops the
// player, waits for it to end, releases it and starts the file anew. It blocks while waiting and
// returns 1 only if the movie runs.
int32_t QoFmvRestart(QoFmvSlotPlayer* player, const char* name, int32_t format24) {
    if (!player)
        return 0;
    char file[kQoFmvPathChars];
    if (!QoFmvMovieFileName(name, file, false))
        return 0;
    const int32_t format = format24 ? 24 : 16;
    if (QoFmvSlotPlayerOpen(player, file, format))
        return 1;
    QoFmvSlotPlayerStop(player);
    // A player that fails never reaches 4, and one whose open is under way
    // elsewhere may never finish: the wait ends on failure too, and after 2 s.
    int32_t polls = 0;
    for (;; ++polls) {
        // The wait has to drive the player itself, as the stop request takes effect only inside an
        // update.
        const int32_t state = QoFmvSlotPlayerUpdate(player);
        if (state == kQoFmvPlayerStopped || state == kQoFmvPlayerFailed ||
            state == kQoFmvPlayerIdle)
            break;
        if (polls >= kFmvSlotRestartPolls) {
            QoWarning("FMV: the player of %s did not stop within 2 s\n", file);
            break;
        }
        QoFrameSleepMs(1);
    }
    QoFmvSlotPlayerRelease(player);
    return QoFmvStartStream(file, FmvSlotLanguage(), nullptr, player, format) ? 1 : 0;
}

void QoFmvSlotsResetForTests() {
    for (QoFmvSlot& slot : QoFmvSlots) {
        QoFmvSlotClose(&slot);
        // Closing a slot leaves these fields alone, so they are zeroed here to bring the slot back
        // to its initial state.
        slot.player.scale[0] = slot.player.scale[1] = 0.0f;
        slot.player.args[0] = slot.player.args[1] = 0;
        slot.player.language = 0;
        slot.player.format = 0;
    }
}
