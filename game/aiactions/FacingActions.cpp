/*
 * Turns the own character towards a point for a time, and also runs lines that cast lightning,
 * engage a locator or draw a hint icon. The timed actions read their words on the first call into
 * fields of the script instance, and later calls work from those fields, so the first call has to
 * come first and the fields must stay untouched while the line runs. The point to face is handed
 * over as a pointer, hence computed points are built in the instance's scratch words and not on
 * the stack. Timed actions end through Facing_timed, which returns 1 to finish the line and 0 to
 * be called again.
 */
#include "game/aiactions/FacingActions.h"

#include "davade/qo3d/qolightning.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondPlacesKit.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameClocks.h"
#include "game/levels/GameCamExtras.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kFacingLookPriority = 8;
// Marks a cast point as absent. It is compared for equality, so the same constant has to be stored
// and tested.
constexpr float kFacingUnsetHeight = 1000000000.0f;
constexpr float kFacingEngageRange = 1.5f;
constexpr float kFacingEngageInterval = 1.5f;
constexpr float kFacingTagScale = 0.7f;
constexpr float kFacingTagBlend = 0.7f;
constexpr int32_t kFacingTagHold = 2;

// The line's point in its scratch words (zeroed with the line).
QoVec* Facing_point(AIScriptInst* instance) {
    // The scratch words outlast the call, so a pointer to them can be kept after the action
    // returns. The size check guards the cast against a change of the work array.
    static_assert(sizeof(instance->work) >= sizeof(QoVec));
    return reinterpret_cast<QoVec*>(instance->work);
}

float Facing_eval(AIScriptInst* instance, AICreature* creature, const char* text) {
    return AIActionArgs_Number(instance, creature, text);
}

// The timed finish: without time left the line keeps running; otherwise the
// call on which the time runs out finishes it.
int32_t Facing_timed(AIScriptInst* instance, float dt) {
    if (!(instance->actionTimer > 0.0f))
        return 0;
    instance->actionTimer -= dt;
    // With a time of 0.05 and a dt of 0.03 the first call leaves 0.02 and returns 0; the second
    // goes below 0, sets the timer to 0 and finishes.
    if (instance->actionTimer > 0.0f)
        return 0;
    instance->actionTimer = 0.0f;
    return 1;
}

// The creature keeps the address and not a copy, so the point must outlive the action. Callers
// therefore pass the camera's eye, the position of a character or locator, or the scratch words,
// but no local.
void Facing_face(AICreature* creature, const QoVec* point) {
    if (creature)
        creature->faceTarget = const_cast<QoVec*>(point);
}

void Facing_look(GameObject* own, const QoVec* point) {
    Char_SetLookTarget(own, point, kFacingLookPriority, 1.0f, 0.0f, 0.0f);
}

// A random time between the two, when the minimum is below the maximum.
float Facing_randomTime(float low, float high) { return low + QoRandFloat() * (high - low); }

// Gives the point one unit from the start in the direction of the angle, where 65536 is a full
// turn and 0 looks along +z. The height stays that of the start.
QoVec Facing_ahead(int32_t angle, const QoVec& from) {
    const QoVec one = {0.0f, 0.0f, 1.0f};
    QoVec v;
    QoVecRotateY(&v, &one, angle);
    return {v.x + from.x, v.y + from.y, v.z + from.z};
}

const AILOCATOR* Facing_locator(AISys* sys, const char* name) {
    return sys && name && *name ? AISys_GetLocatorPos(sys, name) : nullptr;
}

// "FaceLocator" and "FaceLocatorDir" read the same words.
void Facing_locatorWords(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count) {
    // The instance's locator is the default. A "locator" word that finds nothing replaces it with
    // null, and the action then waits out its time without turning.
    instance->scratchLocator = instance->locator;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = AIActionArgs_ValueAfterKey(w, "locator"))
            instance->scratchLocator = const_cast<AILOCATOR*>(Facing_locator(sys, v));
        else if ((v = AIActionArgs_ValueAfterKey(w, "time")))
            instance->actionTimer = Facing_eval(instance, creature, v);
    }
}

}  // namespace

int32_t AIAction_FaceCamera(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall) {
        float low = 0.0f, high = 0.0f;
        // A word without a key is taken as the time itself, so "2.5" alone is enough; of several
        // the last counts.
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (AIActionArgs_Is(w, "look_at_camera"))
                instance->scratchCounters[0] = 1;
            else if (const char* v = AIActionArgs_ValueAfterKey(w, "mintime"))
                low = Facing_eval(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "maxtime")))
                high = Facing_eval(instance, creature, v);
            else
                instance->actionTimer = Facing_eval(instance, creature, w);
        }
        // A fixed time wins over the range. With a minimum of 2, a maximum of 4 and a random value
        // of 0.5 the time is 3; an empty or reversed range leaves 0, and the line runs on.
        if (instance->actionTimer == 0.0f && low < high)
            instance->actionTimer = Facing_randomTime(low, high);
    }
    Facing_face(creature, &GameCam_Main.eye);
    if (instance->scratchCounters[0])
        Facing_look(own, &GameCam_Main.eye);
    return Facing_timed(instance, dt);
}

int32_t AIAction_FaceCharacter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt) {
    if (!instance)
        return 1;
    if (firstCall) {
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (const char* v = LevelScriptArgs_Value(w, "character="))
                instance->scratchLocator = AIActionArgs_Character(sys, v);
            else
                instance->actionTimer = Facing_eval(instance, creature, w);
        }
    }
    // scratchLocator holds a character here but a locator in the locator actions, so the cast has
    // to match the action that filled it.
    const auto* target = static_cast<const GameObject*>(instance->scratchLocator);
    if (target && AIActionArgs_Own(creature))
        Facing_face(creature, &target->pos);
    return Facing_timed(instance, dt);
}

// Spins the character by moving the point it faces: each call steps a stored heading and puts the
// point one unit ahead in that direction.
int32_t AIAction_SpinOnSpot(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall) {
        float low = 0.0f, high = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (const char* v = LevelScriptArgs_Value(w, "mintime="))
                low = Facing_eval(instance, creature, v);
            else if ((v = LevelScriptArgs_Value(w, "maxtime=")))
                high = Facing_eval(instance, creature, v);
            else if ((v = LevelScriptArgs_Value(w, "time=")))
                instance->actionTimer = Facing_eval(instance, creature, v);
            else if ((v = LevelScriptArgs_Value(w, "rot_rate="))) {
                // The rate is given in degrees: 90 becomes 90 * 65536 / 360 = 16384 angle units, a
                // quarter turn.
                const float rate = Facing_eval(instance, creature, v) * (65536.0f / 360.0f);
                instance->scratchFloat = std::fabs(rate) < 1e9f ? std::trunc(rate) : 0.0f;
            }
        }
        // Unlike in "FaceCamera" the range replaces a fixed time, and it is drawn whenever its
        // ends differ; without range words both are 0 and the fixed time stays.
        if (low != high)
            instance->actionTimer = Facing_randomTime(low, high);
        instance->scratchWord = own->heading;
    }
    const float step = instance->scratchFloat * dt;
    // Converting a float beyond the range of int32_t is undefined, so a huge or NaN step counts as
    // 0. A rate of 16384 and a dt of 0.05 give 819.2, a turn of 819.
    const int32_t turn = std::fabs(step) < 1e9f ? int32_t(step) : 0;
    // Unsigned sums wrap, and the low 16 bits keep the heading inside one turn: 65000 + 819 gives
    // 283, and 100 - 819 gives 64817.
    instance->scratchWord = uint16_t(uint32_t(instance->scratchWord) + uint32_t(turn));
    QoVec* point = Facing_point(instance);
    *point = Facing_ahead(instance->scratchWord, own->centre);
    Facing_face(creature, point);
    return Facing_timed(instance, dt);
}

int32_t AIAction_FaceLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall)
        Facing_locatorWords(sys, instance, creature, words, count);
    if (const auto* l = static_cast<const AILOCATOR*>(instance->scratchLocator)) {
        Facing_face(creature, &l->position);
        Facing_look(own, &l->position);
    }
    return Facing_timed(instance, dt);
}

int32_t AIAction_FaceLocatorDir(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall)
        Facing_locatorWords(sys, instance, creature, words, count);
    // Uses the locator's direction and not its place: the point lies one unit from the character
    // along the locator's yaw, and is rebuilt on each call so that it moves with the character.
    if (const auto* l = static_cast<const AILOCATOR*>(instance->scratchLocator)) {
        QoVec* point = Facing_point(instance);
        *point = Facing_ahead(l->yaw, own->pos);
        Facing_face(creature, point);
    }
    return Facing_timed(instance, dt);
}

// Returns 0 on each call, so once a locator is found the bolt is added anew for as long as the
// script stays on this line.
int32_t AIAction_MagicLightning(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 0;
    QoVec* target = Facing_point(instance);
    if (firstCall) {
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (const char* v = LevelScriptArgs_Value(w, "locator=")) {
                if (const AILOCATOR* l = Facing_locator(sys, v)) {
                    *target = l->position;
                    // Records that a target was found, since a zeroed point could not be told from
                    // a real one at the origin.
                    instance->scratchCounters[0] = 1;
                }
            } else if ((v = LevelScriptArgs_Value(w, "randxz="))) {
                instance->scratchFloat = Facing_eval(instance, creature, v);
            }
        }
    }
    if (!instance->scratchCounters[0])
        return 0;
    // The cast points: the character's hand; a second one is absent.
    QoVec cast[2];
    Char_GetHandPoint(own, &cast[0]);
    cast[1] = {0.0f, kFacingUnsetHeight, 0.0f};
    // Only this copy is scattered; the facing and the sound keep to the target itself.
    QoVec aim = *target;
    const float s = instance->scratchFloat;
    if (s > 0.0f) {
        // For a random value r from 0 to 1 the shift runs from +s to -s: with s = 2 and r = 0.25
        // it is 2 - 1 = +1. Each axis has its own draw, so the bolts spread over a square, and the
        // height is left alone.
        aim.x += s - 2.0f * s * QoRandFloat();
        aim.z += s - 2.0f * s * QoRandFloat();
    }
    for (const QoVec& from : cast) {
        if (from.y == kFacingUnsetHeight)
            continue;
        const QoVec offset = {aim.x - from.x, aim.y - from.y, aim.z - from.z};
        const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        QoLightningAdd(CharFx_Types.lightningKind, 0.02f, 0.1f, 0.01f, &from, &offset, 0xFF808040u,
                       0.1f, d);
        const float at[3] = {target->x, target->y, target->z};
        SoundObj_PlayNamedAt("ForceLightningLp", at);
    }
    Facing_face(creature, target);
    return 0;
}

int32_t AIAction_EngageLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance || !firstCall)
        return 1;
    creature->goalRadius = kFacingEngageRange;
    float interval = kFacingEngageInterval;
    bool predictive = false;
    const AILOCATOR* l = instance->locator;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = AIActionArgs_ValueAfterKey(w, "name"))
            l = Facing_locator(sys, v);
        else if ((v = AIActionArgs_ValueAfterKey(w, "fireinterval")))
            interval = Facing_eval(instance, creature, v);
        else if (QoStrIStr(w, "predictive"))
            predictive = true;
    }
    float timer = QoRandFloat() * interval;
    // Ends without a target before the character's flags and aim are touched; the goal radius has
    // already been set by then.
    if (!l)
        return 1;
    QoVec* target = Facing_point(instance);
    *target = l->position;
    own->behaviourA |= kFacingEngaging;
    own->shootTimer = QoRandFloat() * interval;
    Facing_face(creature, target);
    timer -= dt;
    own->aimPoint = *target;
    own->behaviourA |= kFacingAimAt | kFacingAiming;
    if (timer <= 0.0f) {
        // Clears the bit as well as setting it, so that a line without "predictive" undoes what an
        // earlier one set.
        own->behaviourA =
            predictive ? own->behaviourA | kFacingPredictive : own->behaviourA & ~kFacingPredictive;
        timer = QoRandFloat() * interval + 0.5f * interval;
        if (own->input) {
            own->input->held |= kFacingActionButton;
            own->input->pressed |= kFacingActionButton;
        }
    }
    instance->scratchFloat = timer;
    return 1;
}

int32_t AIAction_TagHint(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 0;
    float* brightness = &instance->scratchFloat;
    float* scale = &instance->faceOffset;
    if (firstCall) {
        *brightness = 1.0f;
        *scale = kFacingTagScale;
    }
    const bool free = freePlay != 0;
    if (!free) {
        GameCam_BlendRequest = kFacingTagHold;
        GameCam_BlendFromCurrent(nullptr, kFacingTagBlend, 0.0f, 1);
    }
    bool twoPlayer = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "tagto=")) {
            const GameObject* c = free ? nullptr : AIActionArgs_Character(sys, v);
            // Stored counting from 1, so player index 0 becomes 1; a character with a negative
            // index changes nothing.
            if (c && c->playerIndex >= 0)
                own->tagForcedSlot = int8_t(c->playerIndex + 1);
        } else if ((v = LevelScriptArgs_Value(w, "area="))) {
            AIAREA* area = free || !sys || !*v ? nullptr : AISys_FindTriggerArea(sys, v);
            const int32_t index = area ? AISys_GetTriggerAreaIndex(sys, area) : -1;
            // An index of -1, for no area, keeps the loop from running. Otherwise the first
            // character in the area that no player controls is taken, and the search stops there.
            for (int32_t p = 0; index >= 0 && p < kPlayerSlots; ++p) {
                const GameObject* c = PlayerCharacters[p];
                if (c && !(c->charFlags & kCharFlagPlayerControlled) &&
                    aicondplaces::InAreaIndex(c, index)) {
                    if (c->playerIndex >= 0)
                        own->tagForcedSlot = int8_t(c->playerIndex + 1);
                    break;
                }
            }
        } else if (QoStrIStr(w, "use_in_two_player")) {
            twoPlayer = true;
        } else if (QoStrIStr(w, "dont_use_two_player_cam")) {
            GameCam_BlendRequest = 0;
        }
    }
    // With two players the icon is left out unless "use_in_two_player" is given; the camera
    // request and the forced slot have been dealt with by then.
    if (CurrentPlayerChar[0] && CurrentPlayerChar[1] && !twoPlayer)
        return 0;

    // The icon bobs slowly over the character's top.
    const float k = 0.05f * own->height;
    const float t = GameClock_Game.time;
    // Sets neighbouring indices an eighth of a turn apart, so that their icons do not bob in step:
    // index 3 starts at 24576, which is 135 degrees. Indices 8 apart share a phase.
    const int32_t phase = (own->index & 7) * 0x2000;
    const auto wave = [&](float period) {
        // fmod keeps the turn below 65536 however long the clock has run: at time 2.25 with a
        // period of 1.5 the rest is 0.75, half a turn or 32768.
        const float turn = 65536.0f * std::fmod(t, period) / period;
        return QoSinAng(int32_t(uint16_t(uint32_t(phase + int32_t(turn)))));
    };
    QoVec at = own->topPoint;
    // The three periods differ, so the path is no plain circle. A height of 2 gives k = 0.1, a
    // sway of up to 0.1 sideways and 0.075 up and down.
    at.x += k * wave(1.5f);
    at.y += 0.75f * k * wave(1.174f);
    at.z += k * wave(1.259f);
    const float t2 = GameClock_Level.time;
    // Beats twice per unit of clock time: at 0.125 the angle is 65536 * 2 * 0.125 = 16384, the
    // peak of the sine, where a brightness of 1 gives an alpha of 24 + 104 = 128.
    const float pulse =
        QoSinAng(int32_t(uint16_t(uint32_t(int32_t(65536.0f * 2.0f * std::fmod(t2, 0.5f))))));
    const float alpha = (24.0f * pulse + 104.0f) * *brightness;

    GameMessageRequest m = GameMessageDefaultRequest;
    m.text = kTagHintGlyph;
    m.position = &at;
    m.scale = *scale;
    m.flags = kTagHintMessageKind;
    m.justification = kTagHintMessageLast;
    // Clamped before the cast, because converting a float beyond the range of uint8_t is
    // undefined.
    m.alpha = alpha > 0.0f ? (alpha < 255.0f ? uint8_t(alpha) : uint8_t(255)) : uint8_t(0);
    GameMessages_Add(&m);
    return 0;
}
