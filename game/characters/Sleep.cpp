/*
 * Puts a character to sleep by swapping its AI script for a sleeping one, and swaps the old one
 * back when the time is up. playerImmuneTime is the clock, above 0 during sleep: Sleep_Apply sets
 * it, Sleep_Update counts it down and calls Sleep_Wake once it runs out. sleepSaved says that
 * sleepScript and sleepTargetBits hold what waking puts back; Sleep_Drop throws that away instead.
 */
#include "game/characters/Sleep.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <algorithm>

int32_t Sleep_ParticleTypes[2] = {-1, -1};

namespace {

constexpr uint32_t kSleepHitMaskLands = 0x4000000;
constexpr uint32_t kSleepTypeNever = kCharTypeKindVehicle | kCharTypeKindBeast;
constexpr uint8_t kSleepNoPlacement = 255;

AISys* Sleep_aiSys() { return WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr; }

// Clears the script words a new root script needs: the root script and the
// reference depth.
void Sleep_clearScriptWords(GameObject* ch) {
    ch->ai.script.rootScript = nullptr;
    ch->ai.script.refCount = 0;
}

bool Sleep_refused(const GameObject* ch) {
    if ((ch->statusFlags & kCharStatusCannotDie) || ch->protectTime > 0.0f)
        return true;
    if ((ch->statusFlags & kCharStatusImmuneByMask) && !(ch->hitMask & kSleepHitMaskLands))
        return true;
    if (CharType_KindFlags(ch->type) & kSleepTypeNever)
        return true;
    const CharTypeData* data = CharType_Data(ch->type);
    // A character in a player slot is refused whatever its type allows.
    return (data && data->noSleep) || ch->playerIndex >= 0;
}

void Sleep_fallAsleep(GameObject* ch) {
    // The old script and target bits are saved before the lines below clear them.
    ch->sleepScript = ch->ai.script.rootScript;
    ch->sleepTargetBits = ch->modeFlags & kModeFlagTargetBits;
    ch->sleepSaved = 1;
    ch->scheduleFlags &= ~kCharScheduleAttackQueue;
    Sleep_clearScriptWords(ch);
    ch->modeFlags &= ~kModeFlagTargetBits;
    ch->ai.target = nullptr;
    AISys* sys = Sleep_aiSys();
    AIScript* script = AIScript_Find(sys, kSleepScript, false, true, true);
    // When the sleep script is not found, the fallback is started by its name with a null script.
    const char* name = script ? kSleepScript : kSleepScriptFallback;
    AIScriptInst_Start(sys, &ch->ai, &ch->ai.script, nullptr, name, nullptr, false, script,
                       nullptr);
}

}  // namespace

void Sleep_Apply(GameObject* ch, GameObject* attacker) {
    if (!ch || !attacker || ch == attacker || Sleep_refused(ch))
        return;
    // A sleeper counts as a target through the bits it saved: its own were
    // cleared when it fell asleep, and a second bottle restarts its time.
    const uint32_t targetBits = ch->modeFlags | (ch->sleepSaved ? ch->sleepTargetBits : 0u);
    if (!(targetBits & kModeFlagTargetBits))
        return;
    if (attacker->modeFlags & kModeFlagBaddie) {
        // A baddie's hit heals instead of putting to sleep, but does not revive a character at 0.
        // The sum is capped before it is cut to a byte: 250 and a heal of 10 could otherwise wrap
        // to 4.
        if (ch->health > 0)
            ch->health = uint8_t(std::min<int32_t>(ch->health + kSleepFriendlyHeal, ch->maxHealth));
        return;
    }
    // A sleeper only gets a new time: a second save would store the sleeping script as the old
    // one, along with emptied target bits.
    if (!(ch->playerImmuneTime > 0.0f))
        Sleep_fallAsleep(ch);
    Sfx_Play(kSleepSoundFallAsleep, &ch->centre, 0);
    // A draw of 0 gives kSleepTime, a draw of 65535 adds the whole of kSleepTimeRandom.
    ch->playerImmuneTime = kSleepTime + kSleepTimeRandom * (float(Rand16()) / 65535.0f);
}

void Sleep_Update(GameObject* ch) {
    if (!ch || !(ch->playerImmuneTime > 0.0f))
        return;
    ch->playerImmuneTime -= GameFrameTime;
    if (ch->playerImmuneTime <= 0.0f) {
        Sfx_Play(kSleepSoundWake, &ch->centre, 0);
        Sleep_Wake(ch);
        return;
    }
    const VuVec at(ch->centre);
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t count = RandomEventCount(kSleepParticleRates[i], GameFrameTime);
        // A type of -1 emits nothing.
        if (Sleep_ParticleTypes[i] >= 0 && count > 0)
            Particles_EmitRotated(Sleep_ParticleTypes[i], &at, count, 0.0f, 0, 0, nullptr);
    }
}

void Sleep_Wake(GameObject* ch) {
    if (!ch)
        return;
    ch->playerImmuneTime = 0.0f;
    if (!ch->sleepSaved)
        return;
    // The target bits come back even when the sleeper had no script to
    // save; otherwise a scriptless character would stay no target for good.
    ch->modeFlags = (ch->modeFlags & ~kModeFlagTargetBits) | ch->sleepTargetBits;
    // Cleared along with the saved values, so a second call restores nothing.
    ch->sleepSaved = 0;
    ch->sleepTargetBits = 0;
    AIScript* script = ch->sleepScript;
    ch->sleepScript = nullptr;
    // The sleeping script stops even when there is no old one to restart.
    Sleep_clearScriptWords(ch);
    if (!script)
        return;
    AISys* sys = Sleep_aiSys();
    // The placement gives the restarted script its spawn record; index 255 means there is none.
    const AICREATURE* spawn = ch->ai.placementIndex == kSleepNoPlacement
                                  ? nullptr
                                  : AISys_GetLocatorByIndex(sys, ch->ai.placementIndex);
    AIScriptInst_Start(sys, &ch->ai, &ch->ai.script, spawn, nullptr, nullptr, false, script,
                       nullptr);
}

// Leaves the running script and the mode flags as they are; a later Sleep_Wake then finds nothing
// to put back.
void Sleep_Drop(GameObject* ch) {
    if (!ch)
        return;
    ch->playerImmuneTime = 0.0f;
    ch->sleepSaved = 0;
    ch->sleepTargetBits = 0;
    ch->sleepScript = nullptr;
}

void SleepResetForTests() { Sleep_ParticleTypes[0] = Sleep_ParticleTypes[1] = -1; }
