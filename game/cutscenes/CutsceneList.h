// The level's cutscene list: one CutsceneRecord per cutscene that can play
// in the level, with its settings (read from "cut\<name>.txt", see
// CutsceneFile_Parse), its loaded animation data and the instance that plays
// it; the start-up table that names the cutscenes of every level when it is
// not empty; the lookups the rest of the game makes; the played bits kept in
// the level's progress record; and the play state the playback fills.
//
// Everything is carved from the level arena through the cursor the level
// load passes in and goes with the arena: nothing is freed one by one.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstddef>
#include <cstdint>

struct CutsceneData;
struct CutsceneInst;
class GizmoBase;
struct LevelProgressBlock;
struct QoScene;
struct WorldInfo;
class ZuboSpecial;

constexpr int32_t kCutsceneListMax = 50;
constexpr int32_t kCutsceneNameSize = 64;
constexpr int32_t kCutsceneDoorSize = 16;
constexpr int32_t kCutsceneSoundSlots = 6;
constexpr int32_t kCutsceneTexAnims = 4;
constexpr int32_t kCutsceneFades = 2;
constexpr int32_t kCutsceneActorObjectsMax = 32;
constexpr int32_t kCutsceneHiddenMax = 64;
constexpr int32_t kCutsceneQueueMax = 8;

// The record's flags word.
struct CutsceneFlag {
    enum : uint32_t {
        TakesOver = 1u << 0,
        DrawWorld = 1u << 1,
        NoFog = 1u << 2,
        DebugPageLevel = 1u << 3,
        SnapOut = 1u << 4,
        CameraOnly = 1u << 5,
        ReplacePlayers = 1u << 6,
        BurnoutSet = 1u << 7,
        WipeOut = 1u << 8,
        Looping = 1u << 9,
        NewMode = 1u << 10,
        InGame = 1u << 11,
        LevelIntro = 1u << 12,
        StartCam = 1u << 13,
        SuperWidescreen = 1u << 14,
        DrawGizmoSystem = 1u << 15,
        AlwaysLoad = 1u << 16,
        UpdateGizmoFlow = 1u << 17,
        Unskippable = 1u << 18,
        ReplaceSuit = 1u << 19,
        ReplaceSuitNoOffsets = 1u << 20,
        LevelIntroIfInSequence = 1u << 21,
        Story = 1u << 22,
        GotoCredits = 1u << 24,
        BlurExposureSet = 1u << 25,
        PartOfSequence = 1u << 26,
    };
};
// The record's second flags byte.
struct CutsceneFlag2 {
    enum : uint8_t {
        PlayOnce = 1u << 0,
        NextInPlayableLevel = 1u << 1,
        DebrisStopped = 1u << 2,
        HideAllGizmos = 1u << 3,
    };
};
// The flags a record starts with while the game's cutscene-gizmo switch is
// on (the game's configuration turns it on).
constexpr uint32_t kCutsceneDefaultFlags = CutsceneFlag::TakesOver | CutsceneFlag::DrawWorld |
                                           CutsceneFlag::DrawGizmoSystem |
                                           CutsceneFlag::UpdateGizmoFlow;
static_assert(kCutsceneDefaultFlags == 0x28003);

// A start-up table entry's flags.
enum : uint32_t {
    kCutsceneEntryNotInLevel = 1u << 0,  // starting it runs its ending at once
    kCutsceneEntryCredits = 1u << 1,     // it leads to the credits
    kCutsceneEntryAlwaysLoad = 1u << 2,
};

struct CutsceneConfigEntry {
    const char* folder;  // below "cut\"
    const char* name;    // the file base name, also the record's name
    int16_t level;       // the level record's index
    int8_t specialScene;
    uint16_t seenBit;
    int16_t gotoLevel;   // -1 none
    uint32_t flags;      // kCutsceneEntry*
    const char* door;    // "" none
    int32_t musicTrack;  // -1 none
};

struct CutsceneSound {
    int16_t id;     // engine sound id, -1 free
    uint8_t flags;  // bit 0 positioned
    float frame;
    float x, y, z;
};
struct CutsceneTexAnim {
    float frame;
    int32_t id;  // -1 none
};

struct CutsceneSubtitle {
    int16_t textId;
    const char* text;
    uint8_t r, g, b, a;
    uint8_t align;  // bit 0 top, bit 1 left, bit 2 bottom, bit 3 right
    float start, end;
    float x, y;
    float xScale, yScale;
    float fitWidth;
    float fadeTime;
};
struct CutsceneMapOverlay {
    float start, end;
    int32_t startLocation, endLocation;
    float fadeTime;
    float maxAlpha;
};
static_assert(sizeof(CutsceneMapOverlay) == 24);

struct CutsceneActorObject {
    QoHSpecial handle;
    uint8_t flags;  // bit 0 on, bit 1 off, bit 2 move to the end of its animation
};

struct CutsceneRecord {
    CutsceneData* data;
    CutsceneInst* inst;
    char name[kCutsceneNameSize];
    CutsceneActorObject* actorObjects;
    GizmoBase** hiddenGizmos;
    ZuboSpecial** hiddenSpecials;
    uint8_t actorObjectCount;
    uint8_t hiddenGizmoCount;
    uint8_t hiddenSpecialCount;
    uint8_t flags2;  // CutsceneFlag2
    uint32_t flags;  // CutsceneFlag
    float lastFrame;
    float elapsed;
    float playTime;
    float fpsec;
    float burnoutThreshold;
    float burnoutIntensity;
    float burnoutFlare;
    float nearClip;
    CutsceneSound sounds[kCutsceneSoundSlots];
    int16_t farClip;
    uint16_t mapOverlayCount;
    CutsceneMapOverlay* mapOverlays;
    int16_t gotoLevel;
    int16_t skipToLevel;
    char skipToLevelDoor[kCutsceneDoorSize];
    int16_t suitCharacter;
    uint8_t holdAudio;
    uint8_t blobShadowAlpha;
    uint8_t blobShadowFadeNear;
    uint8_t blobShadowFadeFar;
    uint8_t reflectRange;
    uint8_t renderGroup;
    char door[kCutsceneDoorSize];
    char nextCutScene[kCutsceneNameSize];
    CutsceneTexAnim texAnims[kCutsceneTexAnims];
    float fades[kCutsceneFades][4];
    uint8_t fadeKinds[kCutsceneFades];  // 0 screen, 1 fog
    uint16_t subtitleCount;
    CutsceneSubtitle* subtitles;
    int32_t musicTrack;
    float stopDebrisFrame;
    float skipHold;
    float fadeInAtStart;
    float fadeOutAtEnd;
    float lsvScale;
    const CutsceneConfigEntry* configEntry;
    float cameraBlurExposure;
    float characterBlurExposure;
    // How many tex_anim triggers and fades were accepted.
    uint8_t texAnimCount;
    uint8_t fadeCount;
};

struct CutsceneList {
    CutsceneRecord** records;
    int32_t count;
    uint32_t* charactersUsed;  // one bit per character type, whole words
    uint32_t playedBits;
    uint32_t listFlags;  // bit 0: a taking-over cutscene of the list runs
    int32_t attachmentPoolSize;
    uint8_t attachmentsUsed;
    void* attachmentPool;
};

// ---- Loading ---------------------------------------------------------------------

// The level's list from the start-up table (when it holds an entry) or the
// level text's "cutscenes" section; null, with the cursor where it was, when
// there is no text, no section or no cutscene that loads. areaIndex is the
// level key handed to the rename hook; the spare word is not used.
CutsceneList* CutScenes_Load(char* levelText, QoScene* scene, QoScene* extraScene, void* spare,
                             uintptr_t* cursor, uintptr_t* end, int32_t areaIndex,
                             int32_t levelIndex, WorldInfo* world);
CutsceneList* CutScenes_LoadConfigured(char* levelText, QoScene* scene, QoScene* extraScene,
                                       void* spare, uintptr_t* cursor, uintptr_t* end,
                                       int32_t areaIndex, int32_t levelIndex, WorldInfo* world);
// The things scene the last load was given.
extern QoScene* CutScenes_LastThingsScene;
// The hook that may rewrite a section line's cutscene name (buffer of
// kCutsceneNameSize bytes) for the level key and index; none by default.
extern void (*CutScenes_RenameHook)(char* name, int32_t levelKey, int32_t levelIndex);

// Initialises the record (the entry's door, destination and credits flag
// when an entry is given) and reads its text file; the actor-object, gizmo
// and special lists, subtitles and map overlays are carved from the arena.
// The world gives the level's scene, specials and gizmos (null: none found).
void CutsceneFile_Parse(CutsceneRecord* record, uintptr_t* cursor, uintptr_t* end,
                        const char* fileName, const CutsceneConfigEntry* entry, WorldInfo* world);
// The record's defaults (what the parse starts from).
void CutsceneRecord_Init(CutsceneRecord* record, const CutsceneConfigEntry* entry);

// Reads the start-up table from the two files (a missing file adds
// nothing) into the region [*cursor, *end): one "cutscene" block per entry,
// see CutsceneConfig.cpp.
void CutScenes_ConfigureList(const char* fileName, const char* gizmoFileName, uintptr_t* cursor,
                             uintptr_t* end);
// The start-up table.
extern CutsceneConfigEntry* CutsceneConfig_Entries;
extern int32_t CutsceneConfig_Count;

// ---- Actors -----------------------------------------------------------------------------

// Binds every actor slot of freshly bound data (the actor-slot hook of the
// instances): the slot's name is the name of the node its entry names; a
// name ending in "_i0" or "_i1" loses those three characters; the model the
// level's character model table has for it is bound (data->actorModels) and
// its type's bit is set in the character-use bits of the list being loaded.
// Each bound slot is marked as played by a model, and a slot that carries an
// object of the data's object block keeps its index in linkIndex (255 none;
// an index outside the block is none).
void Cutscene_BindActorSlots(CutsceneData* data);
void Cutscene_BindActorSlot(CutsceneList* list, CutsceneData* data, int32_t slot);
// With modelFlag set, the level's loaded character model whose type has
// that name (its CharModel, or null); with it clear, the first active player
// character (slot order) whose type has that name (its GameObject, or null).
// The type id goes into *typeOut (-1 none).
void* Cutscene_FindActorModel(const char* name, int32_t modelFlag, int32_t* typeOut);
// The level's loaded character model of the type, null for -1 or none.
struct CharModel;
CharModel* CharModels_FindById(int32_t typeId);

// ---- Lookups --------------------------------------------------------------------------

CutsceneRecord* Cutscene_FindByName(const CutsceneList* list, const char* name);
// 1 when the record has no next cutscene and is not part of a sequence.
int32_t Cutscene_EndsSequence(const CutsceneRecord* record);
// The first table entry of the level record's index (levelIndex), null none.
const CutsceneConfigEntry* CutsceneConfig_FindByLevel(int32_t levelIndex);
// The level index of the table's cutscene of that name, -1 none.
int32_t CutsceneConfig_FindByName(const char* name);
int32_t Cutscene_GetDestinationLevel(const CutsceneRecord* record);
int32_t Cutscene_GetMusicTrack(const CutsceneRecord* record);
// Stores the index of the level named by the reader's next word into *field
// (unchanged when the word is missing or names no level).
struct QoFPar;
void Cutscene_SetLevelByName(QoFPar* reader, int16_t* field);

// ---- Playing, played and seen --------------------------------------------------------

// The current cutscene and those queued to start; filled by the playback,
// all clear until then.
struct CutscenePlayState {
    const CutsceneRecord* current;
    const CutsceneRecord* queued[kCutsceneQueueMax];
    int32_t queuedCount;
};
extern CutscenePlayState Cutscene_PlayState;
// Set while a cutscene runs (the playback raises it).
extern int32_t Cutscene_Running;
// With a record: it is current or queued. With null: any cutscene is
// current, queued or running.
bool Cutscene_IsPlaying(const CutsceneRecord* record);

// 0 without a list or progress record; 1 for a play-once record already
// played; else marks it played and answers 0.
int32_t Cutscene_CheckPlayOnce(WorldInfo* world, const CutsceneRecord* record);
// The list's played bits into the progress record (the level is left).
void CutsceneList_SavePlayed(WorldInfo* world, LevelProgressBlock* progress);
// The progress record's played bits into the list (the level starts).
void CutsceneList_RestorePlayed(WorldInfo* world);
bool Cutscene_WasPlayed(const CutsceneRecord* record);

// The save's seen-cutscene bits; while none are attached Set does nothing
// and Get answers true.
extern uint32_t* CutsceneSeen_Bits;
extern int32_t CutsceneSeen_BitCount;
void CutsceneSeen_Set(int32_t bit);
bool CutsceneSeen_Get(int32_t bit);
bool CutsceneSeen_Test(const CutsceneConfigEntry* entry);

// n zeroed bytes at the cursor's next align boundary (a power of two),
// moving the cursor past them; null, the cursor unchanged, when they would
// pass the end. Everything of the cutscene lists is carved with it.
void* CutsceneList_Carve(uintptr_t* cursor, uintptr_t end, size_t n, uintptr_t align);

// The list's record i, null outside it.
CutsceneRecord* CutsceneList_At(const CutsceneList* list, int32_t index);

void CutsceneRecordsResetForTests();
