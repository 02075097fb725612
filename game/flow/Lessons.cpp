/*
 * Awards a lesson's medal once and then plays it as a timed animation. The award, the phase
 * changes and the frame update all write the one Medal_State; Lessons_DrawMedal only reads it, so
 * it shows the size and opacity the last update left. Lessons_FillMissingTexts has to run before a
 * lesson's text is asked for, because the table starts with null texts. Starting or ending the
 * display leaves the earned bits as they are.
 */
#include "game/flow/Lessons.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/HudProgressSeams.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"

#include <algorithm>

const char kLessonDefaultText[] = "Default Lesson Text";
const char kMedalStarEffect[] = "LessonStar";

// Several lessons share a medal; bits follow the rows.
LessonRow Lesson_Table[kLessonCount] = {
    {"LESSON_JUMP", nullptr, "medal_bronze", 0},   {"LESSON_CLIMB", nullptr, "medal_bronze", 1},
    {"LESSON_SWIM", nullptr, "medal_bronze", 2},   {"LESSON_PUSH", nullptr, "medal_bronze", 3},
    {"LESSON_CARRY", nullptr, "medal_bronze", 4},  {"LESSON_THROW", nullptr, "medal_bronze", 5},
    {"LESSON_MIX", nullptr, "medal_silver", 6},    {"LESSON_DRINK", nullptr, "medal_silver", 7},
    {"LESSON_SPELL", nullptr, "medal_silver", 8},  {"LESSON_BOLT", nullptr, "medal_silver", 9},
    {"LESSON_FLOAT", nullptr, "medal_silver", 10}, {"LESSON_HIDE", nullptr, "medal_silver", 11},
    {"LESSON_BUILD", nullptr, "medal_gold", 12},   {"LESSON_DIG", nullptr, "medal_gold", 13},
    {"LESSON_GLIDE", nullptr, "medal_gold", 14},   {"LESSON_SIGNAL", nullptr, "medal_gold", 15},
    {"LESSON_SNEAK", nullptr, "medal_gold", 16},   {"LESSON_TEACH", nullptr, "medal_star", 17},
};

constinit MedalState Medal_State;
constinit int32_t Medal_PageId = -1;
constinit int32_t Level_UnlockedAbility = -1;

namespace {

bool Lessons_isRow(int32_t row) { return row >= 0 && row < kLessonCount; }

// A 16-bit angle from degrees.
int32_t Lessons_angle(float degrees) { return int32_t(degrees * 65536.0f / 360.0f); }

}  // namespace

int32_t Lesson_FindByName(const char* name) {
    if (!name)
        return -1;
    for (int32_t row = 0; row < kLessonCount; ++row) {
        if (QoStrCmp(Lesson_Table[row].name, name) == 0)
            return row;
    }
    return -1;
}

// Stores the text pointer, not a copy, so the game text has to stay in memory as long as the table
// is used.
void Lessons_FillMissingTexts() {
    for (LessonRow& lesson : Lesson_Table) {
        const void* text = QoTextTableFind(lesson.name);
        lesson.text =
            g_zuboapiText.IsMissingText(text) ? kLessonDefaultText : static_cast<const char*>(text);
    }
}

void Lesson_AwardMedal(WorldInfo*, int32_t row) {
    if (GameVariant != kGameVariantFenn || !Lessons_isRow(row))
        return;
    MedalState& m = Medal_State;
    // Set before the earned test: a lesson awarded again still changes the current text, but its
    // display does not restart.
    m.row = row;
    const uint32_t bit = Lesson_Table[row].bit & 0xFFu;
    // The mask has two 32-bit words, so a bit of 64 or more would index past them. Bit 17 gives
    // word 0 and mask 0x20000; bit 40 would give word 1 and mask 0x100.
    if (bit >= 64)
        return;
    uint32_t& word = m.earned[bit >> 5];
    const uint32_t mask = 1u << (bit & 31u);
    if (word & mask)
        return;
    // Set ahead of the HUD refresh, so Lessons_IsBitSet already answers true for this lesson
    // there.
    word |= mask;
    Hud_RefreshProgress();
    MedalDisplay_Start();
    if (Medal_PageId >= 0)
        ApiMenu_PushPage(Medal_PageId, -1);
}

void MedalDisplay_Start() {
    MedalState& m = Medal_State;
    if (!Lessons_isRow(m.row))
        return;
    m.time = 0.0f;
    m.size = 0.0f;
    m.opacity = 0.0f;
    m.phase = kMedalPhaseAppear;
    m.starEmitter = -1;
    QoSpecialFind(ThingsScene, &m.special, Lesson_Table[m.row].medal);
}

void MedalDisplay_SetPhase(int32_t phase) {
    MedalState& m = Medal_State;
    m.time = 0.0f;
    m.phase = phase;
    if (phase != kMedalPhaseVanish)
        return;
    m.pulse = 0.5f;
    m.spin = 0.0f;
    VuVec at;
    at.Set(kMedalStarX, kMedalStarY, kMedalStarZ, 1.0f);
    Particles_StartEffect(&m.starEmitter, Particles_FindType(kMedalStarEffect), &at, nullptr,
                          nullptr, 1);
    // A negative handle means no emitter to place.
    if (m.starEmitter < 0)
        return;
    VuMtx matrix;
    // A quarter turn about X (0x4000 of 65536); the star's position then goes into the translation
    // row.
    QoMtxSetRotX(&matrix, 0x4000);
    matrix.m[3][0] = kMedalStarX;
    matrix.m[3][1] = kMedalStarY;
    matrix.m[3][2] = kMedalStarZ;
    Particles_SetEmitterMtx(&m.starEmitter, &matrix);
}

void MedalDisplay_Update() {
    MedalState& m = Medal_State;
    const float dt = GameFrameTime;
    int32_t next = m.phase;
    switch (m.phase) {
        case kMedalPhaseAppear: {
            const float a = QoSafeDiv(m.time, kMedalAppearSize);
            const float b = QoSafeDiv(m.time, kMedalAppearOpacity);
            m.opacity = std::min(b, 1.0f);
            if (a >= 1.0f)
                next = kMedalPhasePulse;
            // Starts slowly and ends fast: size 0 at time 0, about 0.29 at 0.4 s and 1 at 0.8 s.
            m.size = 1.0f - QoSinAng(Lessons_angle((1.0f - std::min(a, 1.0f)) * 90.0f));
            break;
        }
        case kMedalPhasePulse: {
            const float a = QoSafeDiv(m.time, kMedalPulseTime);
            m.opacity = 1.0f;
            // The spin runs backwards, faster as the pulse amount falls: a turn takes 0.6 s at
            // amount 1 and 0.15 s at 0.
            m.spin -= ((1.0f - m.pulse) * 0.75f + 0.25f) * dt / kMedalPulsePeriod;
            // Wraps into 0 to 1: -0.1 becomes 0.9. A tiny negative spin can round up to exactly 1,
            // which the next test turns to 0.
            m.spin -= VuFloor(m.spin);
            if (m.spin >= 1.0f)
                m.spin = 0.0f;
            // Swings around 1 by a quarter of the pulse amount: 0.875 to 1.125 at amount 0.5.
            m.size = QoSinAng(Lessons_angle(m.spin * 360.0f)) * (kMedalPulseHigh - kMedalPulseLow) *
                         m.pulse +
                     1.0f;
            m.pulse = LerpFrameScaled(m.pulse, 0.0f, kMedalPulseDecay);
            if (a >= 1.0f)
                next = kMedalPhaseVanish;
            break;
        }
        case kMedalPhaseVanish: {
            const float a = QoSafeDiv(m.time, kMedalVanishSize);
            const float b = QoSafeDiv(m.time, kMedalVanishOpacity);
            m.opacity = 1.0f - b;
            if (a >= 1.0f)
                next = kMedalPhaseIdle;
            // The reverse of the appear curve's ends: 1 at time 0, about 0.71 at 0.1 s, 0 at 0.2
            // s.
            m.size = QoSinAng(Lessons_angle((1.0f - std::min(a, 1.0f)) * 90.0f));
            break;
        }
        default:
            break;
    }
    // Changed only after the switch, so this frame keeps the old phase's last size and opacity.
    // The time restarts at 0 and the frame time is added below, unless the new phase is idle.
    if (next != m.phase)
        MedalDisplay_SetPhase(next);
    if (m.phase != kMedalPhaseIdle)
        m.time += dt;
}

const char* Lessons_GetCurrentText() {
    return Lessons_isRow(Medal_State.row) ? Lesson_Table[Medal_State.row].text : nullptr;
}

// Only adds bits, with no display or HUD refresh; the table's bits 0 to 17 make the first word
// 0x3FFFF.
void Lessons_BuildBits() {
    for (const LessonRow& lesson : Lesson_Table) {
        const uint32_t bit = lesson.bit & 0xFFu;
        if (bit < 64)
            Medal_State.earned[bit >> 5] |= 1u << (bit & 31u);
    }
}

bool Lessons_IsBitSet(int32_t bit) {
    if (GameVariant != kGameVariantFenn)
        return true;
    if (bit < 0 || bit >= 64)
        return false;
    return (Medal_State.earned[bit >> 5] >> (bit & 31)) & 1u;
}

// Does not test the phase: a finished vanish leaves size 0 and the special still set.
void Lessons_DrawMedal() {
    const MedalState& m = Medal_State;
    if (!m.special.entry || !QoSpecialExists(&m.special))
        return;
    DrawModelScreenFaded(m.screenX, 0.35f, 1.0f, m.size, m.size, m.size, 0, 0, 0, &m.special, 0,
                         m.opacity);
}

// Clears the texts too, so Lessons_FillMissingTexts must run again before they are read.
void LessonsResetForTests() {
    Medal_State = MedalState{};
    Medal_PageId = -1;
    Level_UnlockedAbility = -1;
    for (LessonRow& lesson : Lesson_Table)
        lesson.text = nullptr;
}
