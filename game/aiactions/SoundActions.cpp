/*
 * Plays a sound from a script line, sets the sound fields of characters, and registers sounds
 * ahead of play. The three actions gather their words and then either call the level sound code or
 * store a sample number in a character, with -1 for none. The registration walks the parsed
 * scripts and picks out the lines bound to AIAction_PlaySfx, so it must read the same "name=" key
 * as that action does.
 */
#include "game/aiactions/SoundActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/gameobject.h"
#include "game/interactions/GameSfx.h"

namespace {

// Marks a coordinate that no word has set. It is assigned and compared unchanged, so the exact
// float comparison is reliable.
constexpr float kSoundActUnset = 1000000000.0f;
constexpr int32_t kSoundActNameChars = 64;

}  // namespace

int32_t AIAction_PlaySfx(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    // Zero-filled, so an empty first character later means that no name was given.
    char name[kSoundActNameChars] = {};
    float playCount = 1.0f, repeatDelay = 0.0f, startDelay = 0.0f;
    QoVec at = {kSoundActUnset, kSoundActUnset, kSoundActUnset};
    // The starting position is replaced by the words in their order. "character=" followed by "y="
    // takes the character's centre and changes its height, while the reverse order loses the "y="
    // value.
    if (GameObject* own = AIActionArgs_Own(creature))
        at = own->centre;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "name=")))
            AIActionArgs_CopyName(name, kSoundActNameChars, v);
        else if ((v = LevelScriptArgs_Value(w, "playcount=")))
            playCount = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "repdelay=")))
            repeatDelay = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "startdelay=")))
            startDelay = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "x=")))
            at.x = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "y=")))
            at.y = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "z=")))
            at.z = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "character="))) {
            if (GameObject* c = AIActionArgs_Character(sys, v))
                at = c->centre;
        } else if ((v = LevelScriptArgs_Value(w, "locator="))) {
            if (const AILOCATOR* l = sys && *v ? AISys_GetLocatorPos(sys, v) : nullptr)
                at = l->position;
        }
    }
    // One unset axis is enough to drop the sound, which is how a level script that gives just "x="
    // and "y=" ends up silent.
    if (!name[0] || at.x == kSoundActUnset || at.y == kSoundActUnset || at.z == kSoundActUnset)
        return 1;
    // Counts beyond a 16-bit number are taken as that many.
    const float plays = playCount < 65535.0f ? playCount : 65535.0f;
    // The sound call takes the repeats after the first play, so a play count of 3 becomes 2. A
    // fraction such as 0.5 truncates to 0 and gives -1, which the next line raises to 0.
    const int32_t repeats = plays > 0.0f ? int32_t(plays) - 1 : 0;
    LevelSfx_PlayNamed(name, -1, startDelay, repeats > 0 ? repeats : 0, repeatDelay, &at);
    return 1;
}

int32_t AIAction_SetLoopingSfx(AISys*, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = AIActionArgs_Find(words, count, "name=");
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    const int32_t id = name && g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    // The field is 16 bits wide. A number such as 40000 would wrap to a negative value in the
    // cast, so anything outside 0 to 32767 is stored as -1.
    own->loopSfx = int16_t(id >= 0 && id < 32768 ? id : -1);
    return 1;
}

int32_t AIAction_SetPunchSfxOverride(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                     int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Stays -1 when there is no "name=", so the action then removes the target's override. The
    // name is looked up among the game sounds, not through the sound interface that the looping
    // sound uses.
    int32_t id = -1;
    GameObject* target = AIActionArgs_Own(creature);
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "name="))
            id = Sfx_FindByName(v);
        else if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
    }
    if (target)
        target->punchSfxOverride = int16_t(id);
    return 1;
}

// Follows three nested linked lists, from scripts to states to action lines; a null head at any
// level simply ends that loop.
void LevelSfx_RegisterScriptSounds(WorldInfo* world, const AIScript* scripts) {
    for (const AIScript* script = scripts; script; script = script->next)
        for (const AIScriptState* state = script->states.head; state; state = state->next)
            for (const AIScriptAction* line = state->actions.head; line; line = line->next) {
                // Lines are recognised by their function pointer, not by the action's name, so a
                // sound action bound to another function is not registered here.
                if (!line->def || line->def->fn != AIAction_PlaySfx || !line->words)
                    continue;
                for (int32_t i = 0; i < line->count; ++i)
                    if (const char* v = LevelScriptArgs_Value(line->words[i], "name="))
                        LevelSfx_Register(world, nullptr, v, -1);
            }
}
