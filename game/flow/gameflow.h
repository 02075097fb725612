// The game's top-level values that the rest of the game reads every frame,
// the world-info record, and the hooks the game installs at start-up.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/interactions/LevelSfxSources.h"

#include <atomic>
#include <cstdint>

struct AISys;
struct BLOOM_ZONES;
class EdStream;
class ThingManager;
struct AreaData;
struct CharModelTable;
struct EquivalentGroup;
struct ExtrasShop;
struct GameObject;
struct GIZFLOW;
struct GizmoSet;
class GizmoManager;
struct ShadowRecord;
struct FlockSystem;
struct IceShellPool;
struct LevelNamedValues;
struct SpecialSfxEmitter;
struct SpecialSfxSlot;
class ZuboSetCollection;
struct LevelData;
struct LevelFader;
struct LevelPlatform;
struct PulseSet;
struct QoScene;
struct RTL_TABLE;
struct ResolvedIcon;
struct SurfaceType;

// Seconds of game time in the current frame: the framework's frame time times
// its time scale, copied at the start of each game update (a character with
// its own time scale replaces it during that character's update).
extern float GameFrameTime;
// Seconds of game time since the current level started playing: cleared at
// the level's play start, advanced by GameFrameTime by each level update.
extern float GameTime;
// Frames per second of the nominal frame step.
extern float GameFrameRate;
// The longest frame step the game's per-frame systems take (0.1 s).
extern float GameMaxFrameStep;
// The current value of the game's fader: below 1 while it runs. There is no
// fader yet, so it is always 1.
float GameFaderValue();
// How far below a point the reflection probe looks; set per level by the
// level start (5.0 by default).
extern float ReflectionProbeRange;

// Ground-probe switches. Non-zero: probes do not take the world's character
// list out of the physics world.
extern int32_t GroundProbeSkipCharList;
// Mask bits that leave a probe's collision mask for characters whose type
// tests 0 (-1: not set).
extern int32_t GroundProbeMaskBits;
// Non-zero (the start value): a character's probes pass its probe option.
extern int32_t GroundProbeUseCharOption;

// An entry of the world's character list.
struct WorldCharEntry {
    GameObject* character;
};

// The object that keeps a level's state between visits: it reads or writes
// that state in an editor stream.
class LevelStateObject {
public:
    virtual void Serialise(EdStream* stream) = 0;

protected:
    LevelStateObject() = default;
    ~LevelStateObject() = default;
};

// A level's intro record: while bit 0 of its flags is set the intro runs.
struct WorldIntro {
    uint32_t flags;
};

// An entry of the world's special table: a special of the level and whether
// it is there (a special the level lacks keeps its entry with present 0).
struct WorldSpecial {
    QoHSpecial handle;
    uint8_t present;
};

// The game's squared interaction reach outside vehicle areas.
constexpr float kWorldInteractReachSq = 5.76f;

// The world-info record of a level: the fields read so far, in the record's
// order.
struct WorldInfo {
    LevelData* level = nullptr;     // the level record
    QoScene* levelScene = nullptr;  // the level's main scene
    WorldCharEntry* charList = nullptr;
    int32_t charListCount = 0;
    LevelStateObject* stateObject = nullptr;  // the first serialisable object; null for none
    GizmoSet* gizmos = nullptr;               // the level's gizmo managers by kind
    WorldIntro* intro = nullptr;              // the level's intro record; null for none
    ThingManager* thingManager = nullptr;     // the level's thing manager
    void* specialPickups = nullptr;           // the special-pickup list; null for none
    GizmoManager* pickupManager = nullptr;    // the level's pickup manager; null for none
    void* levelEffectRecord = nullptr;        // null for none
    void* messageRecord = nullptr;            // the message shown over the HUD; null for none
    int32_t particleSlot = -1;                // the particle library's slot, -1 none
    int32_t partSet = -1;                     // the level's part definition set, -1 none
    uint8_t partFileWaits = 0;                // its part file is read when the level starts
    int32_t builderLevelIndex = -1;           // the level the builder data names, -1 none
    // The level's table of the objects that bolts report hits on by object
    // index (ZuboSpecial_GetHitIndex); null while the level has none.
    void* hitObjects = nullptr;
    // The level's platform records.
    LevelPlatform* platforms = nullptr;
    int32_t platformCount = 0;
    WorldSpecial* specials = nullptr;  // the special table, specialCount entries
    int32_t specialCount = 0;
    CharModelTable* charModels = nullptr;  // the character models by type; null for none
    // The level's camera: the default eye and target, and the eye and angle
    // lags (per second) the follow and default cameras start from.
    QoVec cameraEye = {0.0f, 2.0f, -5.0f};
    QoVec cameraTarget = {};
    float cameraEyeLag = 5.0f;
    float cameraAngleLag = 5.0f;
    uint8_t cameraCorridors = 0;  // the level has camera corridors
    // The follow camera's pull-back scale and banking rate (0: none).
    float cameraPullBackScale = 0.0f;
    float cameraBankRate = 0.0f;
    int32_t frameCounter = 0;     // the level's frames; 0 on its first frame
    uint8_t hideSwitch = 0;       // set: hidden characters (flag bit 18) leave the camera
    uint8_t conveyorOn = 0;       // set: characters drift at the level's conveyor speeds
    QoVec cutLookPoints[2] = {};  // the points a camera cut follows

    // ---- The level load's fields (WorldInfo_Load fills them) ----
    char levelDir[128] = {};     // the level's folder below "levels\"
    char levelPath[128] = {};    // folder and file stem; level files add an ending
    uintptr_t arenaCursor = 0;   // next free byte of the level arena
    uintptr_t arenaEnd = 0;      // end of the level arena
    void* editorLink = nullptr;  // record whose world back-pointer the load sets
    int32_t levelTextLength = 0;
    int32_t loading = 0;
    int32_t loaded = 0;  // the load may run off the main thread: IsLoaded / SetLoaded
    int32_t levelIndex = -1;
    int32_t areaIndex = -1;
    AreaData* area = nullptr;
    QoScene* camScene = nullptr;
    QoScene* screenScene = nullptr;
    QoVec boundsMin = {};
    QoVec boundsMax = {};
    void* gameAnimSys = nullptr;
    int32_t sceneBytes = 0;
    int32_t terrainBytes = 0;
    QoScene* iconScene = nullptr;
    void* curios = nullptr;
    // The level's character scenes: one entry per character type (null for
    // none), charSceneCount of them; carved from the level arena by the load.
    QoScene** charScenes = nullptr;
    int32_t charSceneCount = 0;
    void* camSettings = nullptr;
    GameObject* gameObjects = nullptr;
    // The squared interaction reach the load chose for the level; the level
    // start makes it (and twice it) the game's.
    float interactReachSq = kWorldInteractReachSq;
    void* startSplines = nullptr;
    void* cutscenes = nullptr;
    RTL_TABLE* rtlTable = nullptr;      // the level's RTL light table (its editor scene's)
    BLOOM_ZONES* bloomZones = nullptr;  // the level's bloom-zone record
    int32_t keyLightSlot = -1;
    void* keyLight = nullptr;
    // The level's shadow settings (off unless the level sets them): the
    // shadow lights follow the view, centred where the view ray passes
    // nearest the anchor; lighting-flag bit 1 gives the shadow lights their
    // fine values.
    uint8_t shadowFollowsView = 0;
    QoVec shadowAnchor = {};
    uint32_t lightingFlags = 0;
    GIZFLOW* gizFlow = nullptr;  // the level flow graph; null none
    int32_t aiDisabled = 0;
    AISys* aiSys = nullptr;  // the level's AI system (dovidaz/ai/AISys.h); null none
    void* aiPathControl = nullptr;
    void* aiPathCnxHelpers = nullptr;
    void* aiTriggerSets = nullptr;
    void* climbHelpers = nullptr;
    void* levelSfx = nullptr;  // a LevelSfxSet (game/levels/LevelSoundSeams.h); null none
    void* antinodes = nullptr;
    void* critterPit = nullptr;
    void* sceneOwner = nullptr;
    void* dynamicLights = nullptr;
    void* font2 = nullptr;
    void* giz32 = nullptr;
    void* builderLevel = nullptr;
    uint8_t* builderSlotData = nullptr;
    // The builder-made terrain (null in other levels) and its centre point.
    void* builderTerrain = nullptr;
    QoVec builderTerrainCentre = {};
    void* ledList = nullptr;
    int32_t levelSceneSlot = -1;
    int32_t camSceneSlot = -1;
    int32_t ledId = -1;
    void* zuboSets = nullptr;
    ResolvedIcon* icons = nullptr;  // the level's resolved icons (game/levels/CharIcons.h)
    int32_t iconCount = 0;
    int32_t creditsHub = -1;  // the credits level's hub (0 to 5), -1 none
    // Effect switches: bit i set switches effect i off.
    uint32_t effectSwitches[4] = {};
    // The level's own surface and layer rows (game/levels/surfacetypes.h), in
    // its arena; null when the level changes none.
    SurfaceType* surfaceCopy = nullptr;
    SurfaceType* layerCopy = nullptr;

    // ---- Counts and slots the level's sound list reads ----
    int32_t paddleCount = 0;  // the level's paddles
    int32_t soundCount2 = 0;  // the second sound switch (a count)
    int32_t soundCount3 = 0;  // the third sound switch (a count)
    // The sample ids of the kWorldProjectileSlots projectile slots (-1
    // empty); null: none.
    const int32_t* projectileSamples = nullptr;

    // ---- The extras shop ----
    ExtrasShop* extrasShop = nullptr;  // the level's shop (game/flow/ExtrasShop.h); null none
    QoHSpecial shopPlaceholder = {};   // the model shown for extras not yet bought

    // ---- Level streaming ----
    // ---- The main thread's part of the load (WorldInfo_Link) ----
    // The load may run on the background runner: what enters the level in
    // the framework (the thing manager's listing, the editor's scene slots
    // and their events, the physics bodies' announcements, event 0x4001) is
    // done by WorldInfo_Link on the main thread when the record is taken.
    uint8_t linked = 0;           // WorldInfo_Link has entered the level
    uint8_t linkNullScene = 0;    // the level scene's entry names the null scene
    uint8_t linkBigIcons = 0;     // the icon scene is entered as "BigIconScene"
    char linkBaseName[128] = {};  // the scene base name event 0x4001 carries
    // ---- Level start and release ----
    int32_t inUse = 0;                  // the record holds a level; the release clears it
    int32_t ready = 0;                  // set by the level start once the level is in place
    int32_t running = 0;                // cleared by the level start
    void* playerStart = nullptr;        // the player-start record (its character array); null none
    uint8_t readyByte = 0;              // 1 once the ready buffer is reset
    uint8_t readyBuffer[256] = {};      // one byte per special of the level scene
    uint8_t* readyBufferPtr = nullptr;  // points at readyBuffer once reset
    int32_t particleSet = -1;           // the level's particle set, -1 none
    int32_t effectSet = -1;             // the level's effect set, -1 none
    int32_t particleSet2 = -1;          // the level's second particle set, -1 none
    void* collectionSet = nullptr;      // the level's collection set; null none
    uint32_t editorDataFlags = 0;       // bit 0 set by the level start
    int32_t animSetIndex = -1;          // the level's anim set ("%s.anm"), -1 until loaded
    int32_t scatterSlot = -1;           // the level's scatter slot ("%s.sct"), -1 none
    EquivalentGroup* equivalents = nullptr;  // the equivalent groups; null none
    int32_t equivalentCount = 0;
    LevelFader* faders = nullptr;  // the level's faders; null none
    int32_t faderCount = 0;
    void* specialList = nullptr;  // the level's list of run-time specials; null none
    void* userObjects[2] = {};    // the level's two user objects; null none
    void* smallRecords[2] = {};   // two small level records (LevelSmallList); null none
    // ---- Level options ----
    // ---- Level sets, particle library and positional sounds ----
    SpecialSfxSlot* sfxSlot = nullptr;           // the level's own paged sound list; null none
    SpecialSfxEmitter* sfxEmitters = nullptr;    // the emitters of its sound groups
    void* debrisSet = nullptr;                   // the game debris set-up's result; null none
    LevelNamedValues* namedValues = nullptr;     // the named value table; null none
    const void** startPoints = nullptr;          // StartPoints_Resolve's paths, one per entry
    uint8_t setLoader = 0;                       // 1: a temporary record loading a level set
    ZuboSetCollection* setCollection = nullptr;  // the collection a set loader fills
    // ---- Anim sets ----
    // ---- Camera effects and socks ----
    struct SockSet* sockSet = nullptr;  // the level's camera socks; null none
    // ---- Camera scripts, blasts and pulses ----
    PulseSet* pulses = nullptr;  // the level's pulse set (game/levels/PulseHazards.h); null none
    void* partList = nullptr;    // the level's debris part list (the part file's); null none
    IceShellPool* iceShells = nullptr;  // the level's ice shells (game/characters/IceShells.h)
    // ---- Gate races, faders and ripples ----
    struct RippleEffectType* rippleTypes = nullptr;  // game/levels/WaterRings.h; null none
    int32_t rippleTypeCount = 0;
    int32_t rippleWaterIndex = -1;             // the type playing "watereffect", -1 none
    int32_t rippleForceFieldIndex = -1;        // the type playing "forcefield", -1 none
    struct GateRaceList* gateRaces = nullptr;  // game/levels/TimedCourse.h; null none
    // ---- Lightning, backdrop and rails ----
    struct LightningController* lightning = nullptr;  // game/levels/SkyFlash.h; null none
    struct BackdropRecord* backdrop = nullptr;        // game/levels/ScrollStrips.h; null none
    struct RailsRecord* rails = nullptr;              // game/levels/TrackRide.h; null none
    // ---- Level sound sources (game/interactions/GameSfx.h) ----
    LevelSfxSources sfxSources = {};
    // ---- Decals, spell-it and push blocks ----
    GizmoManager* plugManager = nullptr;  // the plug kind's manager (game/gizmos/GizmoPlug.h)
    // ---- Gizmo core ----
    WorldInfo* parentWorld = nullptr;  // a sub-world's parent world; null none
    uint8_t worldFlagByte = 0;         // bit 2 (0x4): a sub-world of parentWorld
    // ---- Gizmo kinds of the flow graph ----
    GizmoManager* specialManager = nullptr;  // the special kind's manager; null none
    ShadowRecord* shadowRecord = nullptr;    // the level's shadow settings; null none
    FlockSystem* flockSystem = nullptr;      // the level's flocks; null none
    uint8_t groupRelink = 0;                 // set: the gizmo groups link their members again
    // ---- Gizmo set and dispatch ----
    uint8_t kindContexts = 0;  // set: the gizmo kinds make their kind contexts without an arena
    uint8_t levelLayer = 0;    // the level definition's layer byte (Gizmos_SetLayer)
    // ---- Gizmo lookups and outputs ----
    // ---- Gizmo file ----
    // ---- Gizmo progress ----
    // ---- Level progress (game/progress/AreaProgress.h) ----
    class LevelProgress* localProgress = nullptr;        // the local slot's record
    struct LevelProgressBlock* progressBlock = nullptr;  // the current record's block; null none
    // ---- Character platforms (game/gameplay/CharPlatforms.h) ----
    struct CharPlatforms* charPlatforms = nullptr;  // null none
    // ---- Editor splines (game/hud/LevelSplines.h) ----
    struct LevelSplineEntry* editorSplines = nullptr;  // in the level arena; null none
    int32_t editorSplineCount = 0;
    // Set to 1 by the ant bosses (game/bosses/BossAntman.h) while one runs.
    uint8_t antBossFlag = 0;

    // The loaded word with release stores and acquire loads: the level load
    // writes it on its background thread while the main thread reads it.
    bool IsLoaded() const {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(loaded))
                   .load(std::memory_order_acquire) != 0;
    }
    void SetLoaded(int32_t value) {
        std::atomic_ref<int32_t>(loaded).store(value, std::memory_order_release);
    }
};
constexpr int32_t kWorldProjectileSlots = 32;

// Entry `index` of the world's special table when it is there; null for a
// null world, an index outside the table or an absent entry.
const QoHSpecial* WorldInfo_GetSpecial(const WorldInfo* world, int32_t index);

// The world being played, or null.
extern WorldInfo* WorldInfo_Current;

// Installs the game's hooks at start-up: the mirror height hook, which
// always answers 1; the entry's game routine (the framework's GameMain); the
// texts' button tokens (the HUD's); the framework's pause and resume of the
// game around imposed popups; the level editor's cutscene update; the
// physics contact callbacks (Game_CollisionCallBack). The lower layers
// reach the game only through such hooks.
void GameInstallHooks();

// Applies the cutscene flag mask to the game; returns the mask applied.
uint32_t CutsceneFlagApply(uint32_t mask);
// The mask CutsceneFlagApply applied last.
extern uint32_t CutsceneFlagsApplied;

// Puts every value here back to its start value and removes the hooks.
void GameFlowResetForTests();

// The permanent-data load's step for the texture-animation scripts: loads the
// scripts listed in "stuff\ats\ats.txt" into the window when that file
// exists. Returns the loader's last result, 0 when nothing was loaded.
int32_t LoadPermData_TextureAnimScripts(uintptr_t* cursor, uintptr_t end);
