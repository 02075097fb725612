/*
 * Reads a keyword configuration into a table of music tracks and plays them on two stream slots,
 * with cross-fades, ducking, overlays and cutscene priority. InitFromReader carves the caller's
 * memory and runs the keyword handlers, which share g_musicPlayerLoad for the length of one load.
 * QoMusicPlay then finds the track selected for a kind, picks a slot and starts it. QoMusicUpdate
 * must run regularly: it moves the slots from state to state by their stream's status, runs the
 * fades and sends the volumes. A track cannot play while its sample is -1.
 */
#include "davade/qosound/qomusicplayer.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopath.h"
#include "davade/qomath/qofastlog.h"
#include "davade/qosound/qosound.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Set by the latest InitFromReader and cleared by that player's destructor. QoMusicPlay refuses
// while it is null, whichever player it is given.
constinit QoMusicPlayer* QoMusicPlayerGlobal = nullptr;
// 1 means no override. Another value replaces the player's duckLevel at the end of an update,
// after the slot volumes have been worked out.
constinit float QoMusicDuckOverride = 1.0f;

namespace {

// The reading state of one configuration load (main thread only).
struct MusicPlayerLoad {
    // Null outside a load, which the handlers test before they touch a player.
    QoMusicPlayer* player = nullptr;
    uintptr_t cursor = 0;  // the next track record
    uintptr_t end = 0;
    // True while a track's keyword tables are pushed; it pairs each push with one pop.
    bool blockOpen = false;
    // A flag of its own, so that a null hook can be saved and put back as well.
    bool hookSaved = false;
    QoFParHandler savedHook = nullptr;  // the unknown-keyword hook before the load
    QoFParHandler blockHook = nullptr;  // the one a STRICT block replaced
};
constinit MusicPlayerLoad g_musicPlayerLoad = {};

// Turns a kind with one bit set into its index: 1 gives 0. Zero or several bits, such as 3, give
// -1, which callers must test before indexing.
int32_t MusicPlayerKindIndex(int32_t kind) {
    for (int32_t i = 0; i < kQoMusicKinds; ++i)
        if (kind == (1 << i))
            return i;
    return -1;
}

// A NaN passes through, as both comparisons fail.
float MusicPlayerClamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// A volume on the 0-16383 scale; a file's huge or undefined factors are held
// to what the scale's int takes.
int32_t MusicPlayerScaled(float volume, float round) {
    // round is 0 for a volume to send and 0.5 for one read back. A volume of 0.5 gives 8191; the
    // stream's 8191 / 16383 can land just below 8191, and the added half brings it back to the
    // same number.
    const float v = volume * 16383.0f + round;
    // Written as a negated test, so that NaN gives 0 too.
    if (!(v > 0.0f))
        return 0;
    // The cap also catches infinity, whose cast to int would be undefined.
    return v < 1.0e9f ? int32_t(v) : 1000000000;
}

// The update takes 0 as ended and 1 as running, while 2 holds a cue in its settling state.
int32_t MusicPlayerStatus(int32_t stream) { return QoSoundStreamStatus(stream); }

// Without a manager this does nothing; callers change the slot's state all the same.
void MusicPlayerStopStream(int32_t stream) {
    if (QoSoundEventManager* m = QoSoundEventManager::Get())
        m->StopStream(stream, 1);
}

// Moves the track on to its next start point (0 without a list).
void MusicPlayerAdvance(QoMusicTrack* t) {
    if (t->startPoints && t->startPointCount > 0) {
        // Wraps round: with three points, position 2 goes back to 0.
        t->startPos = (t->startPos + 1) % t->startPointCount;
        t->startPoint = t->startPoints[t->startPos];
    } else {
        // A start point set by QoMusicSetStartPoint therefore serves for one start.
        t->startPoint = 0.0f;
    }
}

// Posts the track to the slot's stream (play now from the track's start word
// or cue), volume 0, at its current start point; advances the start point.
bool MusicPlayerPost(QoMusicSlot& slot, QoMusicTrack* t, int32_t variant, int32_t playNow) {
    // The arguments run as number and value pairs with a lone 1 at the end. variant is masked to
    // index one of two samples.
    const int32_t ok =
        QoMusicStreamPlayTags(2, slot.streamIndex, 3, t->sample[variant & 1], 9, playNow, 6, 0, 10,
                              double(t->startPoint), 13, t->kind, 1);
    // A refused post leaves the start point alone, so the next try begins at the same place.
    if (!ok)
        return false;
    MusicPlayerAdvance(t);
    return true;
}

// Restarts the slot's clock with each change of state; the cue timeout in QoMusicUpdate measures
// from here.
void MusicPlayerSetState(QoMusicSlot& slot, int32_t state) {
    slot.state = state;
    slot.time = 0.0f;
}

// Looks at the current entry alone: a main track lying under an overlay in the same slot is not
// found.
QoMusicSlot* MusicPlayerHolding(QoMusicPlayer* p, const QoMusicTrack* t) {
    for (QoMusicSlot& s : p->slots)
        if (s.Current() == t)
            return &s;
    return nullptr;
}

// A cutscene track that is cued or stopping does not count, so it holds back no other music.
bool MusicPlayerCutsceneOn(const QoMusicPlayer* p) {
    for (const QoMusicSlot& s : p->slots) {
        const QoMusicTrack* t = s.Current();
        if (t && t->kind == kQoMusicCutscene &&
            (s.state == kQoMusicSlotStarting || s.state == kQoMusicSlotPlaying))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The configuration reader

extern const QoFParCommand kMusicPlayerConfigKeywords[];
// Declared ahead, because the handlers push these tables and the tables name the handlers.
extern const QoFParCommand kMusicPlayerTrackKeywords[];

// Stands in as the unknown-keyword hook under STRICT and drops the word without a message.
void MusicPlayerIgnoreWord(QoFPar*) {}

// A track block has no closing keyword. Each configuration keyword calls this first, as does the
// end of the load, and with no block open it does nothing.
void MusicPlayerEndBlock(QoFPar* r) {
    MusicPlayerLoad& L = g_musicPlayerLoad;
    if (!L.blockOpen)
        return;
    QoFParPopCommands(r);
    // STRICT closes the open block before it sets the flag, so this test agrees with the one made
    // when the block was opened.
    if (L.player && L.player->strict)
        QoFParSetUnknownHook(L.blockHook);
    L.blockOpen = false;
    if (L.player)
        L.player->readTrack = nullptr;
}

// Builds the prefix + word with every "$lang" replaced; false when it does
// not fit the record or could leave the data folder.
bool MusicPlayerBuildPath(char* out, const char* prefix, const char* word, const char* language) {
    char joined[kQoMusicPathChars * 2];
    const int n = std::snprintf(joined, sizeof joined, "%s%s", prefix, word);
    // A joined text that was cut short is refused, not used in part.
    if (n < 0 || size_t(n) >= sizeof joined)
        return false;
    size_t o = 0;
    const size_t codeLength = std::strlen(language);
    for (const char* s = joined; *s;) {
        // A plain match of five characters, wherever they stand: with "en", "music/$lang/a.ogg"
        // becomes "music/en/a.ogg". An empty language takes the marker out.
        const bool lang = std::strncmp(s, "$lang", 5) == 0;
        const size_t take = lang ? codeLength : 1;
        // >= keeps one character for the end mark.
        if (o + take >= size_t(kQoMusicPathChars))
            return false;
        std::memcpy(out + o, lang ? language : s, take);
        o += take;
        s += lang ? 5 : 1;
    }
    out[o] = 0;
    // Tested after the replacement, since the language text becomes part of the path too.
    return QoPathIsUserSafe(out);
}

// A kind keyword: the track record for the file word, and its block.
void MusicPlayerOpenTrack(QoFPar* r, int32_t kind) {
    MusicPlayerLoad& L = g_musicPlayerLoad;
    QoMusicPlayer* p = L.player;
    // Closes the previous track's block even when no player is loading.
    MusicPlayerEndBlock(r);
    if (!p)
        return;
    QoMusicBank* bank = p->bank;
    QoMusicTrack* t = nullptr;
    char path[kQoMusicPathChars];
    // Each refusal warns and leaves t null. The block is opened all the same, so the keywords
    // after a dropped track are read and have no effect.
    if (!QoFParGetWord(r)) {
        QO_WARNING("%s: a track without a file name", r->name);
    } else if (!MusicPlayerBuildPath(path, p->pathPrefix, r->word, p->language)) {
        QO_WARNING("%s: track path %s%s dropped (too long or leaves the data folder)", r->name,
                   p->pathPrefix, r->word);
    } else if (!bank || bank->trackCount >= bank->trackCapacity) {
        QO_WARNING("%s: the music memory is full, track %s dropped", r->name, path);
    } else {
        // Capacity leaves out the end record, so the record after this one exists as well.
        t = &bank->tracks[bank->trackCount];
        *t = QoMusicTrack{};
        std::memcpy(t->path, path, sizeof path);
        char file[kQoMusicPathChars];
        QoPathFileName(file, t->path);
        QoStrNCpy(t->name, file, int(sizeof t->name));  // a longer name is cut
        // No sample yet: QoMusicPlay, Start and Cue refuse the track while this stands.
        t->sample[0] = t->sample[1] = -1;
        t->kind = kind;
        // Points at the unused tail of the shared list. Only the open track adds points, so each
        // track's points lie together from here.
        t->startPoints = p->startPoints + p->startPointCount;
        t->startWord = p->startWord;
        t->duckLevel = t->duckTime = t->attenuation = 1.0f;
        // These three kinds loop unless the block says NOLOOP; the others play once unless it says
        // LOOP.
        if (kind == kQoMusicQuiet || kind == kQoMusicAction || kind == kQoMusicNoMusic)
            t->flags |= kQoMusicTrackLoop;
        ++bank->trackCount;
        p->trackCount = bank->trackCount;
        bank->tracks[bank->trackCount].path[0] = 0;  // the table's end
        if (p->album)
            ++p->album->trackCount;
        const int32_t k = MusicPlayerKindIndex(kind);
        // The first track of a kind becomes the one played for it, until another is selected.
        if (k >= 0 && !bank->byKind[k])
            bank->byKind[k] = t;
    }
    p->readTrack = t;
    // The two tables go on as one push, which MusicPlayerEndBlock undoes with one pop. On failure
    // blockOpen stays false, so nothing is popped that was not pushed.
    if (QoFParPushCommands2(r, kMusicPlayerTrackKeywords, kMusicPlayerConfigKeywords) < 0) {
        QO_WARNING("%s: keyword tables too deep, the track block is not read", r->name);
        p->readTrack = nullptr;
        return;
    }
    L.blockOpen = true;
    // Keeps the hook found here, for MusicPlayerEndBlock to put back.
    if (p->strict)
        L.blockHook = QoFParSetUnknownHook(MusicPlayerIgnoreWord);
}

// A handler receives just the reader, so each kind gets its own instance that carries the kind.
template <int32_t Kind>
void MusicPlayerKindKeyword(QoFPar* r) {
    MusicPlayerOpenTrack(r, Kind);
}

// "NOMUSIC" inside a block: with a file word it opens a NOMUSIC track; alone
// it is taken and changes nothing.
void MusicPlayerBlockNoMusic(QoFPar* r) {
    if (QoFParGetWord(r)) {
        // Puts the word back, because MusicPlayerOpenTrack reads the file name itself.
        QoFParUngetWord(r);
        MusicPlayerOpenTrack(r, kQoMusicNoMusic);
    }
}

void MusicPlayerAlbum(QoFPar* r) {
    MusicPlayerEndBlock(r);
    QoMusicPlayer* p = g_musicPlayerLoad.player;
    if (!p || !p->bank)
        return;
    QoMusicBank* bank = p->bank;
    if (bank->albumCount >= kQoMusicAlbumMax) {
        QO_WARNING("%s: more than %d albums", r->name, kQoMusicAlbumMax);
        // Tracks that follow still enter the table but are counted for no album.
        p->album = nullptr;
        return;
    }
    p->album = &bank->albums[bank->albumCount++];
    *p->album = QoMusicAlbum{};
    if (QoFParGetWord(r))
        std::snprintf(p->album->name, sizeof p->album->name, "%s", r->word);
}

// The prefix is joined straight to the file word, so it has to bring its own separator: "music/"
// and "a.ogg". PATH alone clears it, and one that is too long leaves the earlier prefix in force.
void MusicPlayerPath(QoFPar* r) {
    MusicPlayerEndBlock(r);
    QoMusicPlayer* p = g_musicPlayerLoad.player;
    if (!p)
        return;
    if (!QoFParGetWord(r)) {
        p->pathPrefix[0] = 0;
    } else if (std::strlen(r->word) >= sizeof p->pathPrefix) {
        QO_WARNING("%s: PATH %s is too long", r->name, r->word);
    } else {
        std::snprintf(p->pathPrefix, sizeof p->pathPrefix, "%s", r->word);
    }
}

void MusicPlayerStrict(QoFPar* r) {
    MusicPlayerEndBlock(r);
    MusicPlayerLoad& L = g_musicPlayerLoad;
    if (!L.player)
        return;
    L.player->strict = 1;
    QoFParHandler previous = QoFParSetUnknownHook(MusicPlayerIgnoreWord);
    // Saved once per load. At a second STRICT the previous hook is MusicPlayerIgnoreWord itself,
    // and saving that would leave it installed after the load.
    if (!L.hookSaved) {
        L.savedHook = previous;
        L.hookSaved = true;
    }
}

void MusicPlayerGlobalAttenuation(QoFPar* r) {
    MusicPlayerEndBlock(r);
    // The value is read before the player is tested, so the reader moves past it either way.
    const float level = QoMusicLevel(QoFParGetExpr(r));
    if (g_musicPlayerLoad.player)
        g_musicPlayerLoad.player->globalAttenuation = level;
}

// Null outside a block and in the block of a dropped track; handlers then consume their words and
// change nothing.
QoMusicTrack* MusicPlayerReadTrack() {
    return g_musicPlayerLoad.player ? g_musicPlayerLoad.player->readTrack : nullptr;
}

// Replaces the name taken from the file, the one QoMusicFindSlotTrackByName compares. A longer
// name is cut.
void MusicPlayerIdent(QoFPar* r) {
    QoMusicTrack* t = MusicPlayerReadTrack();
    if (t && QoFParGetWord(r))
        std::snprintf(t->name, sizeof t->name, "%s", r->word);
}

void MusicPlayerStartPoint(QoFPar* r) {
    const float seconds = QoFParGetExpr(r);
    QoMusicPlayer* p = g_musicPlayerLoad.player;
    QoMusicTrack* t = MusicPlayerReadTrack();
    if (!t || !p->startPoints)
        return;
    if (p->startPointCount >= kQoMusicStartPointMax) {
        QO_WARNING("%s: more than %d start points", r->name, kQoMusicStartPointMax);
        return;
    }
    p->startPoints[p->startPointCount++] = seconds;
    // The first point also becomes the current one, so the first start uses it and
    // MusicPlayerAdvance goes on from there.
    if (t->startPointCount++ == 0) {
        t->startPos = 0;
        t->startPoint = seconds;
    }
}

// Sets bits first, then clears: LOOP is <Loop, 0> and NOLOOP is <0, Loop>. One template serves all
// the flag keywords.
template <uint32_t Set, uint32_t Clear>
void MusicPlayerTrackFlag(QoFPar*) {
    if (QoMusicTrack* t = MusicPlayerReadTrack())
        t->flags = (t->flags | Set) & ~Clear;
}

void MusicPlayerDuck(QoFPar* r) {
    // Level, then time in seconds. Both are read before the track is tested, so that neither is
    // left on the line as a stray word.
    const float level = QoMusicLevel(QoFParGetExpr(r));
    const float time = QoFParGetExpr(r);
    if (QoMusicTrack* t = MusicPlayerReadTrack()) {
        t->duckLevel = level;
        t->duckTime = time;
    }
}

void MusicPlayerAttenuation(QoFPar* r) {
    const float level = QoMusicLevel(QoFParGetExpr(r));
    if (QoMusicTrack* t = MusicPlayerReadTrack())
        t->attenuation = level;
}

constinit const QoFParCommand kMusicPlayerConfigKeywords[] = {
    {"ALBUM", MusicPlayerAlbum},
    {"ACTION", MusicPlayerKindKeyword<kQoMusicAction>},
    {"QUIET", MusicPlayerKindKeyword<kQoMusicQuiet>},
    {"OVERLAY", MusicPlayerKindKeyword<kQoMusicOverlay>},
    {"SIGNATURE", MusicPlayerKindKeyword<kQoMusicSignature>},
    {"CUTSCENE", MusicPlayerKindKeyword<kQoMusicCutscene>},
    {"NOMUSIC", MusicPlayerKindKeyword<kQoMusicNoMusic>},
    {"GLOBALATTENUATION", MusicPlayerGlobalAttenuation},
    {"PATH", MusicPlayerPath},
    {"STRICT", MusicPlayerStrict},
    {nullptr, nullptr},
};

constinit const QoFParCommand kMusicPlayerTrackKeywords[] = {
    {"IDENT", MusicPlayerIdent},
    {"ID", MusicPlayerIdent},
    {"INDEX", MusicPlayerStartPoint},
    {"IX", MusicPlayerStartPoint},
    {"STARTPOINT", MusicPlayerStartPoint},
    {"NOMUSIC", MusicPlayerBlockNoMusic},
    {"NODUCK", MusicPlayerTrackFlag<kQoMusicTrackNoDuck, 0>},
    {"DUCK", MusicPlayerDuck},
    {"LOOPING", MusicPlayerTrackFlag<kQoMusicTrackLoop, 0>},
    {"LOOP", MusicPlayerTrackFlag<kQoMusicTrackLoop, 0>},
    {"NONLOOPING", MusicPlayerTrackFlag<0, kQoMusicTrackLoop>},
    {"NOLOOP", MusicPlayerTrackFlag<0, kQoMusicTrackLoop>},
    {"ATTENUATION", MusicPlayerAttenuation},
    {nullptr, nullptr},
};

// Rounds up to a multiple of a, which must be a power of two: 13 with 8 gives 20 & ~7 = 16.
uintptr_t MusicPlayerAlign(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

// Carves the bank, the start-point list and the track table; false when the
// memory cannot hold the bank and one end record.
bool MusicPlayerCarve(QoMusicPlayer* p, uintptr_t* cursor, uintptr_t end) {
    if (!cursor || !*cursor || end <= *cursor)
        return false;
    // The layout is bank, start-point list, track table, each starting on a multiple of 8.
    uintptr_t at = MusicPlayerAlign(*cursor, 8);
    const uintptr_t points = MusicPlayerAlign(at + sizeof(QoMusicBank), 8);
    const uintptr_t table = MusicPlayerAlign(points + kQoMusicStartPointMax * sizeof(float), 8);
    // The first test must come first: with table past end the subtraction would wrap to a huge
    // size.
    if (table >= end || (end - table) / sizeof(QoMusicTrack) < 1)
        return false;
    auto* bank = reinterpret_cast<QoMusicBank*>(at);
    *bank = QoMusicBank{};
    bank->tracks = reinterpret_cast<QoMusicTrack*>(table);
    // The table takes all the remaining whole records: room for 10 gives a capacity of 9. Room for
    // one gives 0, and every track is then dropped with a warning. The cursor ends up less than
    // one record short of the end.
    bank->trackCapacity = int32_t((end - table) / sizeof(QoMusicTrack)) - 1;  // one end record
    bank->tracks[0].path[0] = 0;
    p->bank = bank;
    p->tracks = bank->tracks;
    p->startPoints = reinterpret_cast<float*>(points);
    *cursor = table + (size_t(bank->trackCapacity) + 1) * sizeof(QoMusicTrack);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The player

QoMusicPlayer::QoMusicPlayer() = default;

// A later player may have taken the global over; then it is left alone.
QoMusicPlayer::~QoMusicPlayer() {
    if (QoMusicPlayerGlobal == this)
        QoMusicPlayerGlobal = nullptr;
}

// Returns 1 even when the file cannot be opened. The player is then reset but has no bank, and
// QoMusicPlay answers kQoMusicNoBank.
int32_t QoMusicPlayer::Init(const char* configName, const char* languageCode, uintptr_t* cursor,
                            uintptr_t end) {
    QoFPar* r = configName ? QoFParOpen(configName) : nullptr;
    if (!r)
        QO_WARNING("Cannot open the music configuration %s", configName ? configName : "(none)");
    InitFromReader(r, languageCode, cursor, end);
    if (r)
        QoFParClose(r);
    return 1;
}

int32_t QoMusicPlayer::InitFromReader(QoFPar* r, const char* languageCode, uintptr_t* cursor,
                                      uintptr_t end) {
    QoMusicPlayerGlobal = this;
    // Copied into each track as its record is made, so it must be set before the load.
    startWord = 4096;
    flag = 0;
    strict = 0;
    for (int32_t k = 0; k < 2; ++k) {
        slots[k] = QoMusicSlot{};
        // Slot k plays on stream k for the player's whole life.
        slots[k].streamIndex = k;
    }
    std::snprintf(language, sizeof language, "%s", languageCode ? languageCode : "");
    pathPrefix[0] = 0;
    bank = nullptr;
    tracks = nullptr;
    trackCount = 0;
    startPoints = nullptr;
    startPointCount = 0;
    album = nullptr;
    readTrack = nullptr;
    pending = nullptr;
    // Before the load, so that the file's GLOBALATTENUATION stands.
    globalAttenuation = 1.0f;

    if (r && MusicPlayerCarve(this, cursor, end)) {
        MusicPlayerLoad& L = g_musicPlayerLoad;
        L = MusicPlayerLoad{};
        L.player = this;
        const int32_t base = QoFParPushCommands(r, kMusicPlayerConfigKeywords);
        if (base >= 0) {
            while (QoFParGetLine(r))
                if (QoFParGetWord(r))
                    QoFParInterpretWord(r);
            // The last track's block is still open at the end of the file. It lies on top of the
            // configuration table, so it must be popped first.
            MusicPlayerEndBlock(r);
            QoFParPopCommands(r);
        }
        // Done once the blocks are closed, so that the hook from before the load is the one left
        // standing.
        if (L.hookSaved)
            QoFParSetUnknownHook(L.savedHook);
        L = MusicPlayerLoad{};
        album = nullptr;
        readTrack = nullptr;
    } else if (r) {
        QO_WARNING("No memory for the music configuration %s", r->name);
    }

    masterVolume = 1.0f;
    musicVolume = musicTarget = 1.0f;
    musicFadeRate = 0.0f;
    duckBase = duckLevel = 1.0f;
    duckSpeed = 0.5f;
    return 1;
}

// Takes one kind bit and gives the track now selected for it, or null without a bank, a valid kind
// or a selection.
QoMusicTrack* QoMusicPlayer::FindTrack(int32_t id) const {
    const int32_t k = MusicPlayerKindIndex(id);
    return bank && k >= 0 ? bank->byKind[k] : nullptr;
}

// ---------------------------------------------------------------------------
// Slots

int32_t QoMusicSlot::Assign(QoMusicTrack* track, int32_t variant) {
    // Returns 0 when the slot already shows this track, and leaves its stream running.
    if (Current() == track)
        return 0;
    MusicPlayerStopStream(streamIndex);
    // An overlay goes into entry 1 and leaves entry 0 alone, so ReturnFromOverlay can find the
    // main track there.
    currentEntry = track && track->kind == kQoMusicOverlay ? 1 : 0;
    entries[currentEntry] = track;
    variants[currentEntry] = variant;
    further = 0;
    if (state != kQoMusicSlotFree)
        MusicPlayerSetState(*this, kQoMusicSlotFree);
    return 1;
}

int32_t QoMusicSlot::Start(QoMusicPlayer* player) {
    QoMusicTrack* t = Current();
    const int32_t v = variants[currentEntry & 1];
    if (!t || t->sample[v & 1] == -1)
        return kQoMusicNoEntry;
    // Cancels a fade-out that is under way, including its stop.
    fadeRate = 0.0f;
    stopAfterFade = 0;
    QoMusicSlot& other = player->slots[this == &player->slots[0] ? 1 : 0];
    const QoMusicTrack* otherTrack = other.Current();
    // With an overlay on either side nothing cross-fades: this slot starts at full level and the
    // other keeps its own.
    if (t->kind == kQoMusicOverlay || (otherTrack && otherTrack->kind == kQoMusicOverlay)) {
        level = 1.0f;
    } else if (other.state == kQoMusicSlotPlaying) {
        // Rates are level per second, so a full cross-fade takes one second. With stopAfterFade 0
        // the other slot is cued or paused at the end of its fade, not released.
        other.fadeRate = -1.0f;
        other.stopAfterFade = 0;
        fadeRate = 1.0f;
    } else if (t->startPoint != 0.0f) {
        // A start inside the track fades in from 0, but a slot already sounding rises from the
        // level it has.
        if (state != kQoMusicSlotStarting && state != kQoMusicSlotPlaying)
            level = 0.0f;
        fadeRate = 1.0f;
    } else {
        level = 1.0f;
    }
    // The cue is gone, as its stream has ended. Counting the slot as free makes the code below
    // post the track afresh instead of resuming nothing.
    if (state == kQoMusicSlotCued && MusicPlayerStatus(streamIndex) == 0)
        state = kQoMusicSlotFree;
    if (state == kQoMusicSlotCued) {
        if (QoSoundEventManager* m = QoSoundEventManager::Get())
            m->ResumeStream(streamIndex);
    } else if (state == kQoMusicSlotStarting || state == kQoMusicSlotPlaying) {
        // Already sounding: the new fade set above is the whole effect.
        return 1;
    } else if (!MusicPlayerPost(*this, t, v, t->startWord)) {
        return kQoMusicRefused;
    }
    if (state != kQoMusicSlotStarting)
        MusicPlayerSetState(*this, kQoMusicSlotStarting);
    return 1;
}

int32_t QoMusicSlot::Cue() {
    QoMusicTrack* t = Current();
    const int32_t v = variants[currentEntry & 1];
    if (!t || t->sample[v & 1] == -1)
        return kQoMusicNoEntry;
    // A range test that relies on the order of the states: from cueing to playing the slot is
    // busy.
    if (state >= kQoMusicSlotCueing && state <= kQoMusicSlotPlaying)
        return kQoMusicNoSlot;
    volumeSent = 0.0f;
    // Posts with play-now 0, so the stream is prepared but not started. A later Start resumes it.
    if (!MusicPlayerPost(*this, t, v, 0))
        return kQoMusicRefused;
    MusicPlayerSetState(*this, kQoMusicSlotCueing);
    return 1;
}

// Called when an overlay has ended by itself. The main track is cued anew at its next start point,
// silent and not started: it takes another QoMusicPlay to be heard.
void QoMusicSlot::ReturnFromOverlay() {
    const QoMusicTrack* t = Current();
    if (currentEntry == 0 || !t || t->kind != kQoMusicOverlay)
        return;
    currentEntry = 0;
    QoMusicTrack* main = entries[0];
    // Nothing lies underneath, so the update clears the slot as after any stop.
    if (!main) {
        MusicPlayerSetState(*this, kQoMusicSlotStopping);
        return;
    }
    level = 0.0f;
    MusicPlayerStopStream(streamIndex);
    MusicPlayerPost(*this, main, variants[0], 0);
    MusicPlayerSetState(*this, kQoMusicSlotCueing);
}

// ---------------------------------------------------------------------------
// Operations

void QoMusicSetVariant(QoMusicPlayer* player, int32_t flag) {
    // Counts for later plays; a slot keeps the variant it was assigned with.
    if (player)
        player->variant = flag ? 1 : 0;
}

int32_t QoMusicPlay(QoMusicPlayer* p, int32_t id, int32_t) {
    if (!p || !QoMusicPlayerGlobal || QoSoundIsOff())
        return kQoMusicNoPlayer;
    if (!p->bank)
        return kQoMusicNoBank;
    QoMusicTrack* t = p->FindTrack(id);
    if (!t || t->sample[p->variant & 1] == -1)
        return kQoMusicNoTrack;
    // A single place to wait: a newer request replaces an older one. The answer is 1 although
    // nothing sounds yet.
    if (t->kind != kQoMusicCutscene && MusicPlayerCutsceneOn(p)) {
        p->pending = t;  // played once the cutscene track is over
        return 1;
    }
    // The track is already current in a slot, so Start resumes it or turns its fade round. No
    // second slot is taken.
    if (QoMusicSlot* held = MusicPlayerHolding(p, t))
        return held->Start(p);
    QoMusicSlot* slot = nullptr;
    bool found = false;
    if (t->kind == kQoMusicOverlay) {
        // An overlay goes on top of the playing main track: the other slot.
        for (int32_t k = 0; k < 2 && !found; ++k) {
            const QoMusicSlot& s = p->slots[k];
            const QoMusicTrack* c = s.Current();
            if (c && c->kind != kQoMusicOverlay &&
                (s.state == kQoMusicSlotStarting || s.state == kQoMusicSlotPlaying)) {
                // k ^ 1 swaps 0 and 1.
                slot = &p->slots[k ^ 1];
                found = true;
            }
        }
        // The slot beside the main track must be free or just cued; an overlay does not push out a
        // sounding track.
        if (found && slot->state != kQoMusicSlotFree && slot->state != kQoMusicSlotCued)
            return kQoMusicNoSlot;
    }
    if (!found) {
        if (t->kind == kQoMusicCutscene) {
            QoSoundTrace("Cutscene audio being reqeusted!");
            // Also drops the waiting request, and frees sounding slots at once, so that the search
            // below can take one of them.
            QoMusicStopAll(p);
        }
        // A free slot is preferred in either position; a cued one is given up when none is free.
        for (int32_t want : {kQoMusicSlotFree, kQoMusicSlotCued})
            for (QoMusicSlot& s : p->slots)
                if (!slot && s.state == want)
                    slot = &s;
        if (!slot)
            return kQoMusicNoSlot;
    }
    if (!slot->Assign(t, p->variant))
        return kQoMusicNoSlot;
    QoSoundTrace("Playing %s (%d) on Stream %d", t->name, t->kind, slot->streamIndex);
    return slot->Start(p);
}

int32_t QoAudioStreamPlay(int32_t id) { return QoMusicPlay(QoMusicPlayerGlobal, id, 0); }

int32_t QoMusicStopAll(QoMusicPlayer* p) {
    if (!p)
        return 1;
    p->pending = nullptr;
    for (QoMusicSlot& s : p->slots) {
        // A stopping slot has had its stream stopped already, and the update frees it.
        if (s.state == kQoMusicSlotStopping || s.state == kQoMusicSlotFree)
            continue;
        MusicPlayerStopStream(s.streamIndex);
        // Goes straight to free without waiting for the stream, as QoMusicPlay needs a slot in the
        // same call.
        s.state = kQoMusicSlotFree;
        s.time = 0.0f;
        s.currentEntry = 0;
        s.entries[0] = s.entries[1] = nullptr;
        s.fadeRate = 0.0f;
        s.level = 0.0f;
    }
    return 1;
}

// id is a mask of kinds. The tracks looked for are those selected for these kinds now: one still
// sounding after its kind was given another track is not found.
bool QoMusicStop(QoMusicPlayer* p, int32_t id, uint32_t flags) {
    if (!p || !p->bank)
        return false;
    QoMusicTrack* found[kQoMusicStopMax];
    int32_t count = 0;
    for (int32_t k = 0; k < kQoMusicKinds && count < kQoMusicStopMax; ++k)
        if ((id & (1 << k)) && p->bank->byKind[k])
            found[count++] = p->bank->byKind[k];
    bool affected = false;
    for (int32_t i = 0; i < count; ++i) {
        QoMusicSlot* s = MusicPlayerHolding(p, found[i]);
        if (!s)
            continue;
        const bool cued = s->state == 2 || s->state == kQoMusicSlotCued;
        const bool playing = s->state == kQoMusicSlotStarting || s->state == kQoMusicSlotPlaying;
        // Bit 0 asks for a fade of one second from full level. Fades run in the playing state, so
        // a slot still starting begins its fade once it plays.
        if (playing && (flags & 1)) {
            s->stopAfterFade = 1;
            s->fadeRate = -1.0f;
            affected = true;
        } else if (cued || playing) {
            // Stops without a fade. The slot stays in the stopping state until the update sees its
            // stream ended.
            MusicPlayerStopStream(s->streamIndex);
            MusicPlayerSetState(*s, kQoMusicSlotStopping);
            affected = true;
        }
    }
    return affected;
}

void QoMusicSetVolume(QoMusicPlayer* p, float volume, float time) {
    if (!p)
        return;
    if (time <= 0.0f) {
        p->musicVolume = p->musicTarget = volume;
        p->musicFadeRate = 0.0f;
    } else {
        p->musicTarget = volume;
        // The rate is for the full range of 1, so smaller changes end sooner: from 1 to 0.5 with a
        // time of 2 takes one second.
        p->musicFadeRate = 1.0f / time;
    }
}

void QoMusicSetMasterVolume(QoMusicPlayer* p, float volume) {
    if (p)
        p->masterVolume = MusicPlayerClamp01(volume);
}

// track is a sample number, not a table index. A negative or unknown one leaves the kind with no
// track.
void QoMusicSetSlotTrack(QoMusicPlayer* p, int32_t slot, int32_t track) {
    const int32_t k = MusicPlayerKindIndex(slot);
    if (!p || !p->bank || k < 0)
        return;
    QoMusicTrack* found = nullptr;
    for (int32_t i = 0; track >= 0 && p->tracks && i < p->trackCount && !found; ++i) {
        if (!p->tracks[i].path[0])
            break;  // the table ends at its first empty record
        if (p->tracks[i].sample[0] == track)
            found = &p->tracks[i];
    }
    p->bank->byKind[k] = found;
}

int32_t QoMusicGetSlotTrack(const QoMusicPlayer* p, int32_t slot, int32_t) {
    const QoMusicTrack* t = p ? p->FindTrack(slot) : nullptr;
    return t && t->sample[0] >= 0 ? t->sample[0] : -1;
}

// Returns a table index, which fits QoMusicSelectSlotTrack but not QoMusicSetSlotTrack.
int32_t QoMusicFindSlotTrackByName(const QoMusicPlayer* p, int32_t slot, const char* name) {
    if (!p || !p->bank || !name || MusicPlayerKindIndex(slot) < 0)
        return -1;
    for (int32_t i = 0; p->tracks && i < p->trackCount; ++i) {
        const QoMusicTrack& t = p->tracks[i];
        if (!t.path[0])
            break;  // the table ends at its first empty record
        if (t.kind == slot && QoStrICmp(t.name, name) == 0)
            return i;
    }
    return -1;
}

// An index outside the table, or one of a track of another kind, keeps the old selection. A slot
// already playing is not changed.
void QoMusicSelectSlotTrack(QoMusicPlayer* p, int32_t slot, int32_t index) {
    const int32_t k = MusicPlayerKindIndex(slot);
    if (!p || !p->bank || k < 0 || !p->tracks || index < 0 || index >= p->trackCount ||
        p->tracks[index].kind != slot)
        return;
    p->bank->byKind[k] = &p->tracks[index];
}

int32_t QoMusicReadyNotify(int32_t) { return 0; }

void QoMusicSetKindVolumes(QoMusicPlayer* p, int32_t mask, float volume) {
    if (!p)
        return;
    const float v = MusicPlayerClamp01(volume);
    for (int32_t k = 0; k < kQoMusicKinds; ++k)
        if (mask & (1 << k))
            p->kindVolumes[k] = v;
}

float QoMusicGetDuckLevel() { return QoMusicPlayerGlobal ? QoMusicPlayerGlobal->duckLevel : 1.0f; }

// Holds for the next start: posting the track moves on to its list's next point, or to 0. Negative
// times become 0.
int32_t QoMusicSetStartPoint(QoMusicPlayer* p, int32_t id, float seconds) {
    QoMusicTrack* t = p ? p->FindTrack(id) : nullptr;
    if (!t)
        return 0;
    t->startPoint = seconds < 0.0f ? 0.0f : seconds;
    return 1;
}

// Codes are bits, joined over both slots: 4 playing, 2 cued, 1 for the states between, 0 free. One
// track playing while another starts gives 4 | 1 = 5.
int32_t QoMusicGetStatus(QoMusicPlayer* p, int32_t mask, int32_t* perKind) {
    if (perKind)
        for (int32_t k = 0; k < kQoMusicKinds; ++k)
            perKind[k] = 0;
    int32_t status = 0;
    for (int32_t i = 0; p && i < 2; ++i) {
        const QoMusicSlot& s = p->slots[i];
        const QoMusicTrack* t = s.Current();
        if (!t || !(t->kind & mask))
            continue;
        const int32_t code = s.state == kQoMusicSlotFree      ? 0
                             : s.state == kQoMusicSlotCued    ? 2
                             : s.state == kQoMusicSlotPlaying ? 4
                             : s.state <= 7                   ? 1
                                                              : 0;
        status |= code;
        const int32_t k = MusicPlayerKindIndex(t->kind);
        if (perKind && k >= 0)
            perKind[k] |= code;
    }
    return status;
}

// The order matters: the music and duck levels are moved first, so that the slot volumes use this
// update's values.
void QoMusicUpdate(QoMusicPlayer* p, float dt) {
    if (!p)
        return;
    // 1. The music volume fade.
    if (p->musicVolume != p->musicTarget) {
        const float step = dt * p->musicFadeRate;
        const bool up = p->musicVolume < p->musicTarget;
        p->musicVolume += up ? step : -step;
        if (up ? p->musicVolume >= p->musicTarget : p->musicVolume <= p->musicTarget) {
            // Set exactly to the target, so an overshoot such as 0.9 + 0.2 is undone and the test
            // above ends the fade.
            p->musicVolume = p->musicTarget;
            p->musicFadeRate = 0.0f;
        }
    }
    // 2. Ducking: the lowest duck level of the playing tracks, at the
    // fastest of their speeds (never below 1 per second).
    float target = 1.0f;
    float speed = 1.0f;
    bool snap = false;
    for (const QoMusicSlot& s : p->slots) {
        const QoMusicTrack* t = s.Current();
        if (s.state != kQoMusicSlotPlaying || !t)
            continue;
        const float level = t->duckLevel < 1.0f ? t->duckLevel : 1.0f;
        target = level < target ? level : target;
        if (t->duckTime > 0.0f) {
            const float v = 1.0f / t->duckTime;
            speed = v > speed ? v : speed;
        } else {
            snap = true;
        }
    }
    p->duckSpeed = speed;
    // For a duck to 0.25 in 0.5 s the speed is 2. With dt 0.1 the level goes 1, 0.8, 0.6, 0.4 and
    // then straight to 0.25, as the gap left is under one step. With no ducking track it climbs
    // back to 1.
    const float move = dt * speed;
    const float gap = target - p->duckLevel;
    if (snap || !(std::fabs(gap) > move))  // also an infinite speed's 0 x inf
        p->duckLevel = target;
    else
        p->duckLevel += gap > 0.0f ? move : -move;

    // 3. Each slot.
    QoSoundEventManager* m = QoSoundEventManager::Get();
    for (QoMusicSlot& s : p->slots) {
        // Read once, before the slot changes. A stream stopped below is seen as ended in a later
        // update at the earliest, if it was still running here.
        const int32_t status = MusicPlayerStatus(s.streamIndex);
        if (s.state == kQoMusicSlotPlaying && s.fadeRate != 0.0f) {
            s.level = MusicPlayerClamp01(s.level + dt * s.fadeRate);
            if (s.level <= 0.0f) {
                s.fadeRate = 0.0f;
                QoMusicTrack* t = s.Current();
                // A finished fade-out ends in one of three ways: the stream is stopped, the track
                // is cued at its next start point, or it is paused where it stands and kept cued.
                if (s.stopAfterFade) {
                    MusicPlayerStopStream(s.streamIndex);
                    MusicPlayerSetState(s, kQoMusicSlotStopping);
                    s.stopAfterFade = 0;
                } else if (t && t->startPointCount > 0 &&
                           t->sample[s.variants[s.currentEntry & 1] & 1] != -1) {
                    MusicPlayerPost(s, t, s.variants[s.currentEntry & 1], 0);
                    MusicPlayerSetState(s, kQoMusicSlotCueing);
                } else {
                    if (m)
                        m->PauseStream(s.streamIndex);
                    MusicPlayerSetState(s, kQoMusicSlotCued);
                }
            } else if (s.level >= 1.0f) {
                s.fadeRate = 0.0f;
            }
        }
        switch (s.state) {
            case kQoMusicSlotStopping:
                // The slot becomes free once its stream reports the end, not when the stop was
                // asked for.
                if (status == 0) {
                    MusicPlayerSetState(s, kQoMusicSlotFree);
                    s.fadeRate = 0.0f;
                    s.currentEntry = 0;
                    s.level = 0.0f;
                    s.entries[0] = nullptr;
                    s.streamVolume = 0.0f;
                }
                break;
            // A stream that still reports 0 after a quarter of a second settles as well, so a
            // failed cue does not hold the slot. Start then finds no stream and posts the track
            // again.
            case kQoMusicSlotCueing:
                // A cue the stream finished between two updates (paused
                // already) settles too.
                if (status == 2 || status == 1 || (status == 0 && s.time > 0.25f))
                    MusicPlayerSetState(s, kQoMusicSlotCueSettling);
                break;
            case kQoMusicSlotCueSettling:
                if (status != 2)
                    MusicPlayerSetState(s, kQoMusicSlotCued);
                break;
            case kQoMusicSlotStarting:
                if (status == 1)
                    MusicPlayerSetState(s, kQoMusicSlotPlaying);
                break;
            case kQoMusicSlotPlaying:
                if (status == 0) {
                    // Taken before the state changes. For an overlay, ReturnFromOverlay replaces
                    // the stopping state set here with a cue of the main track; the stop comes
                    // first so that it cannot hit the new cue.
                    const QoMusicTrack* ended = s.Current();
                    MusicPlayerSetState(s, kQoMusicSlotStopping);
                    MusicPlayerStopStream(s.streamIndex);
                    if (ended && ended->kind == kQoMusicOverlay)
                        s.ReturnFromOverlay();
                }
                break;
            default:
                break;
        }
        if (const QoMusicTrack* t = s.Current()) {
            // A track that ducks others, or is marked NODUCK, is not lowered by the duck level
            // itself.
            const bool ownDuck = (t->flags & kQoMusicTrackNoDuck) || t->duckLevel != 1.0f;
            const int32_t k = MusicPlayerKindIndex(t->kind);
            // A plain product: a master volume of 0.5 and a duck level of 0.5, the rest at 1, give
            // 0.25.
            const float volume = p->masterVolume * (ownDuck ? 1.0f : p->duckLevel) * s.level *
                                 (k >= 0 ? p->kindVolumes[k] : 1.0f) * p->musicVolume *
                                 t->attenuation * p->globalAttenuation;
            s.volumeSent = volume;
            QoMusicStream* stream = m ? m->Stream(s.streamIndex) : nullptr;
            if (stream) {
                s.streamVolume = stream->GetVolume();
                // The stream holds a level / 16383: rounded back to it.
                const int32_t want = MusicPlayerScaled(volume, 0.0f);
                // Sends a level that differs, to a running stream, while music is on and no
                // earlier volume message waits. Without the last test each update would queue
                // another one.
                if (want != MusicPlayerScaled(s.streamVolume, 0.5f) && status == 1 &&
                    !QoMusicOff.load() && !stream->MessagePending(kQoMusicMessageVolume))
                    QoSoundSetStreamVolumeScaled(s.streamIndex, want);
            }
        }
        s.time += dt;
    }
    // 4. The override.
    if (QoMusicDuckOverride != 1.0f)
        p->duckLevel = QoMusicDuckOverride;

    // A request made during a cutscene track plays once it is over.
    if (p->pending && !MusicPlayerCutsceneOn(p)) {
        QoMusicTrack* t = p->pending;
        // Cleared before the call, which may store a new request. It plays whatever track is
        // selected for the kind by then, which may differ from the one that asked.
        p->pending = nullptr;
        QoMusicPlay(p, t->kind, 0);
    }
}

// Zero and above is a linear level as it stands; below zero it is decibels: -20 gives 10^-1 = 0.1,
// and -100 or less gives 0.
float QoMusicLevel(float value) {
    if (value >= 0.0f)
        return value;
    return value <= -100.0f ? 0.0f : QoPow10Fast(value / 20.0f);
}

// Marks the slots it pauses, so that resuming leaves alone those that were cued and paused
// already. A second pause is ignored, which keeps the marks.
void Music_PauseGroup(QoMusicPlayer* p, uint32_t groupMask) {
    if (!p || !(groupMask & kQoMusicGroup) || (p->pausedGroups & kQoMusicGroup))
        return;
    p->pausedGroups |= kQoMusicGroup;
    QoSoundEventManager* m = QoSoundEventManager::Get();
    for (QoMusicSlot& s : p->slots) {
        s.groupPaused = 0;
        if (s.state != kQoMusicSlotStarting && s.state != kQoMusicSlotPlaying)
            continue;
        if (m)
            m->PauseStream(s.streamIndex);
        s.groupPaused = 1;
    }
}

void Music_ResumeGroup(QoMusicPlayer* p, uint32_t groupMask) {
    if (!p || !(groupMask & kQoMusicGroup) || !(p->pausedGroups & kQoMusicGroup))
        return;
    p->pausedGroups &= ~kQoMusicGroup;
    QoSoundEventManager* m = QoSoundEventManager::Get();
    for (QoMusicSlot& s : p->slots) {
        // A slot that was stopped or cued during the pause is no longer held, so its stream is not
        // resumed; its mark is dropped.
        const bool held = s.state == kQoMusicSlotStarting || s.state == kQoMusicSlotPlaying;
        if (s.groupPaused && held && m)
            m->ResumeStream(s.streamIndex);
        s.groupPaused = 0;
    }
}

void QoMusicPlayerResetForTests() {
    QoMusicPlayerGlobal = nullptr;
    QoMusicDuckOverride = 1.0f;
    g_musicPlayerLoad = MusicPlayerLoad{};
}
