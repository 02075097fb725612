// The lessons of game variant 1 and their medals: the lesson table, the
// award of a lesson's medal (a bit of a 64-bit mask) and the medal's
// three-phase on-screen display (appear, pulse, vanish), which the game
// panel runs once a frame. A level script's lesson action awards a medal;
// the HUD and GUI draw the medal special with the display's size and
// opacity.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct WorldInfo;

constexpr int32_t kLessonCount = 18;
constexpr int32_t kLessonNameSize = 16;
constexpr int32_t kLessonMedalNameSize = 24;

struct LessonRow {
    char name[kLessonNameSize];        // "LESSON_" and a word
    const char* text;                  // its game text, filled at start-up
    char medal[kLessonMedalNameSize];  // the medal special in the things scene
    uint32_t bit;                      // its bit of the earned mask (low byte used)
};
extern LessonRow Lesson_Table[kLessonCount];

// The text a lesson whose name has no game text shows.
extern const char kLessonDefaultText[];

// The row whose name equals the given one exactly (letter case counts); -1
// for a null name or none.
int32_t Lesson_FindByName(const char* name);
// Start-up: each lesson's text becomes the game text of its name, or
// kLessonDefaultText when the texts have none.
void Lessons_FillMissingTexts();

// Game variant 1 only, and only for a row of the table (0 to 17; any other
// row changes nothing): the row becomes the current medal; when its bit is
// not yet earned, the bit is set, the HUD's progress state is refreshed, the
// display starts and the medal page (Medal_PageId, when named) is pushed.
void Lesson_AwardMedal(WorldInfo* world, int32_t row);

// Display phases.
enum : int32_t {
    kMedalPhaseIdle = 0,
    kMedalPhaseAppear = 1,
    kMedalPhasePulse = 2,
    kMedalPhaseVanish = 3,
};

constexpr float kMedalAppearSize = 0.8f;
constexpr float kMedalAppearOpacity = 0.8f;
constexpr float kMedalPulseTime = 1.3f;
constexpr float kMedalPulsePeriod = 0.15f;
constexpr float kMedalPulseHigh = 1.0f;
constexpr float kMedalPulseLow = 0.75f;
constexpr float kMedalPulseDecay = 4.0f;
constexpr float kMedalVanishSize = 0.2f;
constexpr float kMedalVanishOpacity = 0.1f;
// The star effect of the vanish phase and where it plays.
extern const char kMedalStarEffect[];  // "LessonStar"
constexpr float kMedalStarX = 0.0f;
constexpr float kMedalStarY = 0.27f;
constexpr float kMedalStarZ = 2.0f;

struct MedalState {
    int32_t row = -1;         // the current medal's lesson row; -1 none
    uint32_t earned[2] = {};  // bit n of the 64: lesson bit n earned
    int32_t phase = kMedalPhaseIdle;
    float time = 0.0f;  // seconds in the phase
    float size = 0.0f;
    float opacity = 0.0f;
    float pulse = 0.0f;        // the pulse amount
    float spin = 0.0f;         // 0 to 1 of a turn
    QoHSpecial special = {};   // the medal special
    float screenX = 0.0f;      // where the HUD draws it across the screen
    int32_t starEmitter = -1;  // the star effect's handle; -1 none
};
extern MedalState Medal_State;
// The medal page's id (-1 until the GUI names it).
extern int32_t Medal_PageId;

// With a current medal: time, size and opacity 0, phase 1, no star emitter,
// and the medal special found by the row's medal name in the things scene.
void MedalDisplay_Start();
// Time 0 and the phase; entering the vanish phase sets the pulse amount to
// 0.5 and the spin to 0 and starts the star effect.
void MedalDisplay_SetPhase(int32_t phase);
// Once a frame: the phase's size and opacity, the next phase when the
// phase's time is up, and the time grown by the frame time.
void MedalDisplay_Update();

// The current lesson's text; null when there is no current lesson.
const char* Lessons_GetCurrentText();
// Every row's bit into the earned set (bit indices of 64 and above are
// passed by).
void Lessons_BuildBits();
// In game variant 1 whether the bit is in the earned set (false for a bit
// outside 0..63); in every other variant true.
bool Lessons_IsBitSet(int32_t bit);
// The medal special, when one is set and exists, drawn on the screen at its
// screen x, height 0.35 and depth 1, scaled by its size on all three axes,
// unturned and faded by its opacity.
void Lessons_DrawMedal();

// The level's unlocked ability: a lesson index, -1 none.
extern int32_t Level_UnlockedAbility;

void LessonsResetForTests();
