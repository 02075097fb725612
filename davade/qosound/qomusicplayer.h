// The music player: which tracks of the music configuration play on the two
// music streams, cross-fades between them, overlays on top of a main track,
// restarts at configured start points, ducking, and every stream's volume
// each frame.
//
// Tracks come from the music configuration ("audio\music.cfg") read into a
// caller's memory block: a bank header, the start-point list and the track
// records (each a sample record: its path first, so the table ends at a record
// whose first byte is 0). A track id is a kind value (1, 2, 4, 8, 16, 32); the
// bank keeps one current track per kind, the file's first of that kind.
//
// Slot k plays on music stream k and reaches it only through messages. All
// calls run on the main thread.
#pragma once

#include <cstdint>

struct QoFPar;

// Track kinds (bit values, also kind masks); a kind's index is its bit number.
enum : int32_t {
    kQoMusicQuiet = 1,
    kQoMusicAction = 2,
    kQoMusicSignature = 4,
    kQoMusicOverlay = 8,
    kQoMusicCutscene = 16,
    kQoMusicNoMusic = 32,
};
constexpr int32_t kQoMusicKinds = 6;

// Track flags.
enum : uint32_t {
    kQoMusicTrackNoDuck = 1,
    kQoMusicTrackLoop = 2,
};

// Slot states.
enum : int32_t {
    kQoMusicSlotStopping = 0,
    kQoMusicSlotFree = 1,
    kQoMusicSlotCued = 3,
    kQoMusicSlotCueing = 4,
    kQoMusicSlotCueSettling = 5,
    kQoMusicSlotStarting = 6,
    kQoMusicSlotPlaying = 7,
};

// Result codes of QoMusicPlay (1 on success).
enum : int32_t {
    kQoMusicNoPlayer = -1,  // no player, or sound off
    kQoMusicNoBank = -2,
    kQoMusicNoTrack = -3,   // no such track, or no sample for the variant
    kQoMusicNoEntry = -4,
    kQoMusicNoSlot = -5,
    kQoMusicRefused = -6,   // the stream play was refused
};

constexpr int32_t kQoMusicPathChars = 128;  // as an engine sample's name
constexpr int32_t kQoMusicNameChars = 64;
constexpr int32_t kQoMusicStartPointMax = 512;
constexpr int32_t kQoMusicAlbumMax = 16;
constexpr int32_t kQoMusicStopMax = 6;

// One track of the configuration; also the sample record the sound interface
// registers with the engine (path first).
struct QoMusicTrack {
    char path[kQoMusicPathChars];  // PATH prefix + file, "$lang" replaced
    int32_t word;
    char name[kQoMusicNameChars];  // the file name, or the IDENT word
    int32_t sample[2];             // engine sample per variant, -1 none
    int32_t kind;
    float* startPoints;            // into the player's start-point list
    int32_t startPointCount;
    int32_t startPos;              // current position in the list
    float startPoint;              // current start point, seconds
    int32_t startWord;             // non-zero plays at once, 0 only cues
    float duckLevel;
    float duckTime;                // seconds
    float attenuation;
    uint32_t flags;                // kQoMusicTrack...
};

struct QoMusicAlbum {
    char name[32];
    int32_t trackCount;
};

// The loaded configuration, at the start of the configuration memory.
struct QoMusicBank {
    QoMusicTrack* byKind[kQoMusicKinds];  // the current track of each kind
    QoMusicTrack* tracks;
    int32_t trackCount;
    int32_t trackCapacity;
    QoMusicAlbum albums[kQoMusicAlbumMax];
    int32_t albumCount;
};

struct QoMusicPlayer;

// Slot k uses music stream k.
struct QoMusicSlot {
    // Puts the track on the slot: 0 when it is already the current entry,
    // else 1 (the stream stopped, the slot free).
    int32_t Assign(QoMusicTrack* track, int32_t variant);
    // Starts or resumes the current entry: 1, -4 or -6.
    int32_t Start(QoMusicPlayer* player);
    // Cues the current entry paused at its start point: 1; -4 without an
    // entry or sample, -5 while cueing, starting or playing, -6 refused.
    int32_t Cue();
    // An overlay ended: the slot goes back to its main track, cued.
    void ReturnFromOverlay();
    QoMusicTrack* Current() const { return entries[currentEntry & 1]; }

    int32_t streamIndex = 0;
    QoMusicTrack* entries[2] = {};  // [0] the main track, [1] an overlay
    int32_t variants[2] = {};
    int32_t currentEntry = 0;
    int32_t state = kQoMusicSlotFree;
    float level = 1.0f;
    float volumeSent = 0.0f;
    float streamVolume = -1.0f;
    float fadeRate = 0.0f;  // per second
    float time = 0.0f;      // seconds in the state
    uint8_t stopAfterFade = 0;
    uint8_t further = 0;
    uint8_t groupPaused = 0;  // Music_PauseGroup stopped its stream; resume goes on
};

struct QoMusicPlayer {
    QoMusicPlayer();
    ~QoMusicPlayer();  // no longer the global player
    QoMusicPlayer(const QoMusicPlayer&) = delete;
    QoMusicPlayer& operator=(const QoMusicPlayer&) = delete;

    // Becomes the global player, resets the slots and volumes and reads the
    // configuration file into the memory from *cursor to end (the cursor
    // advanced). Without the file or the memory there is no bank. Returns 1.
    int32_t Init(const char* configName, const char* language, uintptr_t* cursor, uintptr_t end);
    // The same from an open reader (the caller closes it).
    int32_t InitFromReader(QoFPar* reader, const char* language, uintptr_t* cursor, uintptr_t end);
    // The current track of the kind value, null for none.
    QoMusicTrack* FindTrack(int32_t id) const;

    char pathPrefix[kQoMusicPathChars] = {};
    QoMusicTrack* tracks = nullptr;
    int32_t trackCount = 0;
    float* startPoints = nullptr;
    int32_t startPointCount = 0;
    int32_t startWord = 0;
    QoMusicAlbum* album = nullptr;
    QoMusicTrack* readTrack = nullptr;  // the track whose block is being read
    uint8_t flag = 0;
    uint8_t strict = 0;
    QoMusicSlot slots[2];
    float masterVolume = 1.0f;
    float musicVolume = 1.0f;
    float musicTarget = 1.0f;
    float musicFadeRate = 0.0f;
    float duckBase = 1.0f;
    float duckLevel = 1.0f;
    float duckSpeed = 0.5f;
    float kindVolumes[kQoMusicKinds] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float globalAttenuation = 1.0f;
    int32_t variant = 0;
    char language[8] = {};
    QoMusicBank* bank = nullptr;
    // A request made while a cutscene track plays, played once it is over.
    QoMusicTrack* pending = nullptr;
    uint32_t pausedGroups = 0;  // the sound groups Music_PauseGroup holds
};

// The player Init made global (null: none).
extern QoMusicPlayer* QoMusicPlayerGlobal;
// When not 1 it replaces the duck level at the end of every update.
extern float QoMusicDuckOverride;

void QoMusicSetVariant(QoMusicPlayer* player, int32_t flag);
// Plays the current track of kind `id`: 1 or a negative code (kQoMusic...).
int32_t QoMusicPlay(QoMusicPlayer* player, int32_t id, int32_t unused);
// QoMusicPlay on the global player.
int32_t QoAudioStreamPlay(int32_t id);
// Stops both busy slots' streams and frees the slots. Returns 1.
int32_t QoMusicStopAll(QoMusicPlayer* player);
// Stops (or with bit 0 of flags fades out) the slots holding the tracks of
// the kind mask; true when a slot was affected.
bool QoMusicStop(QoMusicPlayer* player, int32_t id, uint32_t flags);
// Time 0 (or less) sets the music volume at once, else fades over `time`
// seconds.
void QoMusicSetVolume(QoMusicPlayer* player, float volume, float time);
void QoMusicSetMasterVolume(QoMusicPlayer* player, float volume);
void QoMusicSetKindVolumes(QoMusicPlayer* player, int32_t kindMask, float volume);
// Music slots: a kind value (1, 2, 4, 8, 16, 32) whose current track the game
// redirects. The setter makes the configured track whose first sample is
// `track` the slot's current track (-1, or a sample no track has: none); the
// query answers the slot's track sample, -1 when it has none (or without a
// bank). QoMusicPlay (player, slot) then plays it.
void QoMusicSetSlotTrack(QoMusicPlayer* player, int32_t slot, int32_t track);
int32_t QoMusicGetSlotTrack(const QoMusicPlayer* player, int32_t slot, int32_t unused);
// A slot's tracks by name: the index in the configuration's track table of
// the first track of the slot's kind whose name is `name` (without regard to
// case), -1 when none is (or without a bank, a name or a valid slot). The
// selector makes that track the slot's current track; an index outside the
// table, or of a track of another kind, changes nothing.
int32_t QoMusicFindSlotTrackByName(const QoMusicPlayer* player, int32_t slot, const char* name);
void QoMusicSelectSlotTrack(QoMusicPlayer* player, int32_t slot, int32_t index);
// Told whether the game's music is ready; nothing listens (answers 0).
int32_t QoMusicReadyNotify(int32_t ready);
// The global player's duck level, 1 without one.
float QoMusicGetDuckLevel();
// 1, or 0 without a bank or such a track; negative seconds give 0.
int32_t QoMusicSetStartPoint(QoMusicPlayer* player, int32_t id, float seconds);
// The OR over the slots whose track kind is in the mask of 0 free, 2 cued,
// 4 playing, 1 any other state; perKind (6 ints, or null) by kind index.
int32_t QoMusicGetStatus(QoMusicPlayer* player, int32_t kindMask, int32_t* perKind);
// The per-frame update.
void QoMusicUpdate(QoMusicPlayer* player, float frameTime);

// The sound group the music streams belong to.
constexpr uint32_t kQoMusicGroup = 0x10;
// With the music's group in the mask: stops the streams of the slots that
// start or play a track where they are (a paused stream keeps its place),
// once until the group is resumed. Other groups and a null player: nothing.
void Music_PauseGroup(QoMusicPlayer* player, uint32_t groupMask);
// Goes on with the streams the pause stopped, from where they stopped, when
// their slots still hold the track; cued slots stay cued.
void Music_ResumeGroup(QoMusicPlayer* player, uint32_t groupMask);

// A configuration level: linear, or decibels when negative (-100 or less: 0).
float QoMusicLevel(float value);

void QoMusicPlayerResetForTests();
