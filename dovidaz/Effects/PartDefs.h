// Part definitions: the templates of thrown parts (debris, splinters, coin
// showers, carriers of particle trails), read from part files (".par") into
// definition sets. Set 0 holds the permanent file "stuff\general.par", sets 1
// to 7 the levels' files. The table holds 128 records; a record is in use when
// its name is not empty, and one whose first instance index is -1 cannot be
// emitted. Scaled variants of a definition share its set and are purged a
// few seconds after their last use. Main thread only.
#pragma once

#include <cstdint>

struct QoScene;

constexpr int32_t kPartDefCapacity = 128;
constexpr int32_t kPartDefNameSize = 16;
constexpr int32_t kPartDefInstances = 8;
constexpr int32_t kPartDefSets = 8;
constexpr int32_t kPartSceneSlots = 32;
constexpr int32_t kPartFileVersionMin = 1;
constexpr int32_t kPartFileVersionMax = 20;

// Instance index markers.
constexpr int16_t kPartInstanceNone = -1;
constexpr int16_t kPartInstanceNotFound = 9998;
constexpr int16_t kPartInstanceNull = 9999;  // "NULL instance": a part with no model
// Instance sources.
constexpr uint8_t kPartSourceOwnSet = 0;
constexpr uint8_t kPartSourcePermanent = 1;
constexpr uint8_t kPartSourceNone = 255;

// Behaviour bit set on reading when instance 0 is the "NULL instance".
constexpr uint32_t kPartDefNoModel = 0x10;

struct PartDef {
    char name[kPartDefNameSize];
    char instanceNames[kPartDefInstances][kPartDefNameSize];
    int16_t instances[kPartDefInstances];   // kPartInstance... or a special's index
    uint8_t sources[kPartDefInstances];     // kPartSource...
    uint8_t sceneSlots[kPartDefInstances];  // where each instance was found
    uint8_t resolvedCount;                  // indices that are neither -1 nor 9999
    uint8_t instanceCounts[kPartDefInstances];
    uint8_t choiceMode;  // 0 random or weighted, 1 in turn, else instance 0
    uint8_t set;
    uint8_t loadFlag;
    float drawScale;
    float endEffectScale;
    float lifeBase, lifeRandom;
    float alphaFadeIn, alphaFadeOut, scaleGrowIn, scaleShrinkOut;
    float launchSpeed;   // upward, units per second
    float gravity;       // negative: down
    float emissionRate;  // parts per second
    float positionSpread[3];
    float bounce;
    float velocitySpread[3];
    float burstBase, burstRandom, gapBase, gapRandom;
    int32_t rotationBase[3];  // X, Y, Z in 16-bit angle units
    int32_t rotationRange[3];
    uint32_t flags;      // the flying part's behaviour bits
    uint32_t collision;  // the flying part's collision word
    int32_t trailTypeA, trailTypeB;
    float trailRateA, trailRateB;
    int32_t attachedType;
    int32_t bounceType;
    char bouncePartName[kPartDefNameSize];
    int32_t soundIds[4];
    int32_t bouncePart;
    int32_t deathType;
    uint8_t soundModes[4];  // 1 burst start, 2 burst end, 3 each part, 4 every frame
    float triggerDistance;
    float tint[3];
    float lastUse;        // the part clock at creation or last use
    float scale;          // 1 for a definition read from a file
    int32_t baseIndex;    // a scaled variant's base definition
    int32_t surfaceMode;  // 0 none, 1 absolute height, 2 relative to the spawner
    char surfacePartName[kPartDefNameSize];
    float surfaceHeight;
    int32_t surfaceType;
    int32_t surfacePart;
    float radius;
};

// The state beside the table: the sets, the scene slots, the counts and the
// part clock.
struct PartSceneSlot {
    QoScene* scene;
    int32_t set;  // -1 free
};

struct PartSystemState {
    int32_t recordCount;
    uint8_t setInUse[kPartDefSets];
    uint8_t permanentFileRead;
    PartSceneSlot sceneSlots[kPartSceneSlots];
    int32_t particleLibrary;  // the library named before the last read
    int32_t countingSwitch;
    float clock;  // the part clock, seconds
    uint32_t seed;
    int32_t purgeCounter;
    int32_t purgeCursor;
};

extern PartDef PartDefTable[kPartDefCapacity];
extern PartSystemState g_partSystem;

// The permanent load's step: clears the definitions (instance indices -1,
// sources 255), the spawner rows, the scene slots, the sets and the counts,
// empties the flying-part pool and keeps the counting switch.
void InitParts(int32_t count, uintptr_t* cursor, uintptr_t* end, int32_t countingSwitch);
void Parts_SetParticleLibrary(int32_t library);

// Reads a part file into a set: the set (0 to 7) or -1 for a bad version, a
// file that does not open or no free set (nothing changes then). A level
// file (levelFlag non-zero) takes the first free set 1 to 7, the permanent
// file set 0. The scenes are entered in free scene slots for the set's
// instance lookups.
int32_t Parts_ReadPartFile(const char* file, int32_t levelFlag, QoScene* const* scenes,
                           int32_t sceneCount);
int32_t Parts_ReadPartFileWithScene(const char* file, int32_t levelFlag, QoScene* scene);
// Reads one definition of a file of the version (the stream is open) into
// the record, for the set. False when the record ran past the file's end.
bool Parts_ReadDef(PartDef* record, int32_t version, int32_t set);

// The index of the first definition whose name equals name over at most 16
// characters; -1 for a null or empty name or none.
int32_t Parts_FindByName(const char* name);
// For a set 1 to 7 the first definition of that set with the name, else the
// first of set 0; -1 otherwise.
int32_t Parts_FindByNameInSet(const char* name, int32_t set);
// 9999 for "NULL instance"; else the index of the first named special of the
// scene whose name matches over 16 characters; -1 for none, an empty name or
// no scene.
int32_t Parts_FindInstance(const char* name, const QoScene* scene);
// The same in the level scene (the first scene registered for a level set).
int32_t Parts_FindInstanceInLevelScene(const char* name);
PartDef* Parts_GetDef(int32_t index);
int32_t Parts_DefCapacity();
float Parts_MaxBurstTime(int32_t index);
float Parts_MaxGapTime(int32_t index);

// A definition like the given one scaled by `scale` (an existing variant
// within reach, else a new one named "%s%03d"); -1 for an index outside the
// table or a record not in use.
int32_t Parts_GetScaledVariant(int32_t index, float scale);
void Parts_ScaleDef(int32_t index, float factor);
// Every 6th call looks at one record: a variant unused for 5 s goes.
void Parts_PurgeVariants();

void Parts_UnloadSet(int32_t set);
void Parts_UnloadAllSets();

// The part clock's random numbers: 0 to 65535, and [0, 1).
uint32_t Parts_Random16();
float Parts_RandomUnit();
void Parts_SetSeed(uint32_t seed);
uint32_t Parts_GetSeed();

// The definition of a name for a level's part library (null: the table
// above; a library is looked up through the same table until levels carry
// their own): Parts_FindByName. -1 for none.
int32_t Parts_FindForLevel(const void* partLibrary, const char* name);
// The name of a definition (at most 15 characters and a terminator, cut to
// the field); "" for -1, an index outside the table or an empty record.
const char* Parts_NameOf(int32_t index);

void PartDefsResetForTests();
