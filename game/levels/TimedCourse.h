// Gate races: timed courses through rows of gates built from obstacle
// gizmos. The player starts a race by touching its start trigger and must
// pass each gate before the gate's timer runs out; passing the last gate wins.
// A level declares up to four races in the "gateraces" section of its level
// text:
//     gaterace_start
//       <keyword lines>
//       gate_start
//         gateup <name>  fastflash <name>  gategreendown <name>  gatereddown <name>
//       gate_end
//     gaterace_end
// Gates after the first are found by renumbering the first gate's object
// names (gateup_1 gives gateup_3 for gate 2). Main thread only.
#pragma once

#include <cstdint>

class ZuboSpecial;
struct GameObject;
struct CourseObstacle;
struct GIZMO;
struct SfxIdList;
struct WorldInfo;
struct ZUBOMessage;

constexpr int32_t kGateRacesMax = 4;
constexpr int32_t kGateRaceGates = 16;
constexpr int32_t kGateRaceNameChars = 64;  // names are shorter
constexpr int32_t kGateRacePropellersMax = 128;
constexpr int32_t kGateRaceSpinnersMax = 7;
constexpr int32_t kGateRaceFinishMax = 4;

// Race flag bits.
enum : uint32_t {
    kGateRaceRunning = 0x1,
    kGateRaceInvalid = 0x2,   // an object was not found: never runs, draws or resets
    kGateRaceCountShift = 2,  // bits 2 to 6: the gate count
    kGateRaceCountMask = 0x1Fu << kGateRaceCountShift,
    kGateRaceRacersKnown = 0x80,
    kGateRaceTypeShift = 8,  // bits 8 and 9: 1 air, 2 sea, 0 plain
    kGateRaceTypeMask = 0x3u << kGateRaceTypeShift,
    kGateRacePropellerShift = 10,  // bits 10 to 17
    kGateRacePropellerMask = 0xFFu << kGateRacePropellerShift,
    kGateRaceSpinnerShift = 18,  // bits 18 to 20
    kGateRaceSpinnerMask = 0x7u << kGateRaceSpinnerShift,
    kGateRaceStartShown = 1u << 21,
};
enum : int32_t {
    kGateRacePlain = 0,
    kGateRaceAir = 1,
    kGateRaceSea = 2,
};
// The list's flag: a race runs (one at a time).
constexpr uint32_t kGateRacesRunning = 0x1;

// Gate states (bits 0 and 1 of a gate's word).
enum : uint8_t {
    kGateIdle = 0,
    kGateOpen = 1,
    kGatePassed = 2,
    kGateDone = 3,
};
// A gate's objects (bits 2 to 4 of its word: the one shown).
enum : int32_t {
    kGateUp = 0,
    kGateFastFlash = 1,
    kGateGreenDown = 2,
    kGateRedDown = 3,
};

struct GateRaceGate {
    uint8_t word;  // bits 0-1 state, 2-4 the object shown, 5-7 the object count
    CourseObstacle* objects[4];
    CourseObstacle* prox;
    GIZMO* blowup;
    GIZMO* blowupFail;
    GIZMO* blowupComplete;
};

// The race's own objects.
struct GateRaceObjects {
    CourseObstacle* icon;
    CourseObstacle* start;
    CourseObstacle* firstGate;
    CourseObstacle* prox;
    CourseObstacle* trigger;
    GIZMO* blowup;
    GIZMO* blowupFail;
    GIZMO* blowupComplete;
    ZuboSpecial** propellers;  // in the level arena
    ZuboSpecial** spinners;
};

struct GateRace {
    int8_t currentGate;  // -1 while not running
    uint32_t flags;      // kGateRace*
    int32_t icon;        // character type shown beside the start; 0 unset, -1 not a character
    int32_t spinAngle;   // 16-bit
    float gateTimer;
    float flashTime;
    float fastFlashTime;
    float iconFade;   // 0 to 0.5
    float iconPulse;  // 0 to 1
    float pulseDirection;
    GateRaceGate gates[kGateRaceGates];
    GateRaceObjects objects;
    GIZMO* cointrail;
    ZUBOMessage* triggerMessage;
    uint16_t tickHandles[2];
    ZuboSpecial* finish[kGateRaceFinishMax];
    ZUBOMessage* aiMessage;
    char racerNames[2][kGateRaceNameChars];
    GameObject* racers[2];
};

struct GateRaceList {
    GateRace* races[kGateRacesMax];
    int32_t count;
    uint32_t flags;  // kGateRacesRunning
};

// Game sounds of the races.
enum : int32_t {
    kGateRaceSfxTick = 269,
    kGateRaceSfxFastTick = 270,
    kGateRaceSfxStart = 271,
    kGateRaceSfxWin = 272,
    kGateRaceSfxFail = 273,
    kGateRaceSfxPass = 274,
};

// Reads the "gateraces" section into the level buffer (world->gateRaces;
// null without the section or room). 1 when the section was read, else 0.
int32_t GateRaces_Load(WorldInfo* world, const char* levelText);
void GateRaces_Update(WorldInfo* world);
// Every race stopped and its objects set as at level start.
void GateRaces_Reset(WorldInfo* world);
// The finish specials placed at each race's last gate, then GateRaces_Reset.
void GateRaces_Prepare(WorldInfo* world);
// The running race's timer and icon (levels with the gate-race flag only).
void GateRaces_Draw(WorldInfo* world, int32_t viewport);
// Shows the finish specials of every running race on its last gate.
void GateRaces_ShowFinals(WorldInfo* world);
// The engine sample of each race sound added to the list once.
void GateRaces_CollectSounds(SfxIdList* list);
// The race's next gate opened, or the race won past the last.
void GateRace_Advance(WorldInfo* world, GateRace* race);

// The number after the last separator of name (0 when there is none or no
// digits follow); *suffix points after the separator (at the end without
// one), *prefixLength counts the characters up to and including it (the
// whole name without one: the number is then appended).
int32_t GateRace_NameWithNumber(const char* name, const char** suffix, int32_t* prefixLength,
                                char separator);
// name with its trailing number raised by add into out (size bytes): the
// prefix, then the new number unless it is 0. False when it does not fit.
bool GateRace_Renumber(const char* name, int32_t add, char* out, int32_t size);
