/*
 * Serves other parts of the game with helpers that share little beyond a few file-level settings.
 * The two bubble entry points meet in one routine that posts messages, and the draw callbacks
 * later read the icon back out of the message they are given. The silhouette materials must be
 * made before the silhouette draw does anything, and that draw borrows the renderer's global state
 * and hands it back. The effect calls resolve a table slot to a particle type first and report 0
 * when there is none. Most entry points turn null arguments into a quiet no-op or a default.
 */
#include "game/characters/CharHelpers.h"

#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CustomiserPool.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharIcons.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

int32_t RandomEventCount(float ratePerSecond, float timeStep) {
    const float expected = ratePerSecond * timeStep;
    // 16.16 fixed point, clamped to what the word holds.
    uint32_t fixed;
    // The negated test also catches a NaN, which would fail every ordinary comparison and then
    // reach a float-to-integer conversion that is undefined for it.
    if (!(expected > 0.0f))
        fixed = 0;
    else if (expected >= 65536.0f)
        fixed = 0xFFFFFFFFu;
    else
        fixed = uint32_t(expected * 65536.0f);
    // With a rate of 3 and a step of 0.5 the expected count is 1.5, or 0x18000: one event is
    // certain and the fraction 0x8000 adds a second about half the time.
    int32_t count = int32_t(fixed >> 16);
    // The random number is drawn even when the expected count is 0, so each call advances the
    // generator once. The strict comparison means a fraction of 0 adds nothing.
    if ((QoRand() >> 16) < (fixed & 0xFFFFu))
        ++count;
    return count;
}

int32_t RandomEventCountPerFrame(float ratePerFrame, float timeStep) {
    // 0.1 events per 1/60 s become 6 per second, so a step of 0.5 s expects 3.
    return RandomEventCount(ratePerFrame * 60.0f, timeStep);
}

// ---- Meter bubble -----------------------------------------------------------

namespace {
// With these values every icon is -1, so no second message is posted until secondIcon or
// altSecondIcon is set.
constexpr MeterBubbleSettings kMeterBubbleDefaults = {{-1, -1}, -1, {-1, -1}, -1,  0,
                                                      -1,       -1, 1.0f,     1.0f};
}  // namespace

constinit MeterBubbleSettings Game_MeterBubble = kMeterBubbleDefaults;
// Zeroed entries mean that no kind turns the bubble green until the table is filled.
constinit InteractionKindInfo Game_InteractionKinds[kInteractionKindCount] = {};
constinit const char kMeterBubbleText[] = "[    ]";

namespace {

// The bubble's scale: a pulse every half second, grown over the first 0.2 s
// of the character's state.
float MeterBubble_scale(const GameObject* character) {
    const float time = GlobalClock_Get();
    // The fractional part of the time counted in half seconds: at 1.3 s that is 2.6, giving a
    // phase of 0.6.
    float phase = time / 0.5f - std::floor(time / 0.5f);
    // A clock that is infinite or NaN fails this range test and falls back to 0, which keeps the
    // integer conversion below defined.
    if (!(phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;
    // The sine swings the scale between 0.7 and 1.0. A phase of 0.25 becomes angle 0x4000, a
    // quarter turn, where the scale peaks at 1.0.
    float s = 0.85f + 0.15f * QoSinAng(int(phase * 65536.0f));
    const float stateTime = character->stateTime;
    // At a state time of 0.1 s the pulse is halved. A time of 0 or below gives scale 0, so the
    // bubble grows from nothing.
    if (stateTime < 0.2f)
        s *= stateTime > 0.0f ? stateTime / 0.2f : 0.0f;
    return s;
}

bool MeterBubble_green(const GameObject* character) {
    const int32_t kind = character->interactionKind;
    // The kind is range-checked before it indexes the table, and a kind left over without an
    // interaction target does not count.
    return character->interaction && kind >= 0 && kind < kInteractionKindCount &&
           Game_InteractionKinds[kind].greenBubble;
}

// The icon is in the level's icon table (with or without a special).
bool MeterBubble_hasIcon(int32_t icon) {
    return Icons_FindResolved(WorldInfo_Current, icon) != nullptr;
}

// The bubble's two icons by the character's player and state.
void MeterBubble_icons(const GameObject* character, int32_t* first, int32_t* second) {
    const MeterBubbleSettings& g = Game_MeterBubble;
    *first = *second = -1;
    // Players other than 0 and 1 have no entry in playerIcons, so they leave with both icons at -1
    // before the array is indexed.
    if (character->playerIndex != 0 && character->playerIndex != 1)
        return;
    *first = g.playerIcons[character->playerIndex];
    const int32_t state = character->stateBlock.state;
    if (state == kMeterIconState)
        *first = g.stateIcon;
    else if (state == kMeterAltIconState)
        *first = g.altSwitch ? g.altSwitchIcon
                             : (*first == g.playerIcons[0] ? g.altIcons[0] : g.altIcons[1]);
    *second = g.secondIcon;
    // The mark changes the second icon in these four states alone; in other states a set byte has
    // no effect.
    const bool iconState = state == kMeterIconState || state == kMeterAltIconState ||
                           state == kMeterAltSecondStateA || state == kMeterAltSecondStateB;
    // The byte just before the state index marks the alternative.
    if (iconState && character->stateBlock.scratch[sizeof character->stateBlock.scratch - 1])
        *second = g.altSecondIcon;
}

// The bubble's messages: the inside icon rides in the first user word and
// the meter value in the owner value.
GameMessage* MeterBubble_add(GameMessageRequest& request, int32_t icon, float value) {
    // An icon of -1 is stored as 0xFFFFFFFF and turns back into -1 when MeterBubble_drawIcon casts
    // the word to a signed number.
    request.userWord1 = uint32_t(icon);
    GameMessage* message = GameMessages_Add(&request);
    if (message)
        message->ownerValue = value;
    return message;
}

GameMessage* MeterBubble_show(GameObject* character, const QoVec* target, bool pulse) {
    if (!character)
        return nullptr;
    const float s = MeterBubble_scale(character);
    int32_t first, second;
    MeterBubble_icons(character, &first, &second);

    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = kMeterBubbleText;
    QoVec position = character->pos;
    // Raises the point by the collision height, so the bubble sits at the top of the character
    // instead of at its position.
    position.y += character->collisionHeight;
    request.position = &position;
    if (MeterBubble_green(character)) {
        request.red = kMeterBubbleGreen[0];
        request.green = kMeterBubbleGreen[1];
        request.blue = kMeterBubbleGreen[2];
    } else {
        request.red = request.green = request.blue = 255;
    }
    request.scale = s;
    float value = 0.0f;
    if (pulse) {
        request.onDraw = MeterBubble_DrawPulse;
        value = 0.1f;
    } else {
        request.onDraw = MeterBubble_DrawPlain;
    }
    // Applied to the pulsing mode's 0.1 this gives 0.04. In the plain mode the value is 0 and
    // stays 0.
    if (MeterBubble_hasIcon(first))
        value *= 0.4f;
    request.player = uint8_t(character->playerIndex);
    GameMessage* message = MeterBubble_add(request, first, value);

    // The pulsing entry point passes no target, so this second message belongs to the plain mode
    // alone.
    if (target && second != -1) {
        // The copy keeps the text, colours, draw callback and player of the first message;
        // position, scale, icon and value are replaced below.
        GameMessageRequest follow = request;
        follow.position = target;
        const float half = Game_MeterBubble.meterTime * 0.5f;
        float grown = s;
        // The second message grows over the first half of the meter time. With meterTime 1.0 and
        // stateTimer 0.25, half is 0.5 and the scale is half of s. A half of 0 or less gives 0
        // rather than a division by zero.
        if (character->stateTimer < half)
            grown = half > 0.0f ? character->stateTimer / half * s : 0.0f;
        follow.scale = grown;
        // A second icon that is set but not in the level's table still shows its brackets, with -1
        // so that nothing is drawn inside them.
        MeterBubble_add(follow, MeterBubble_hasIcon(second) ? second : -1,
                        Game_MeterBubble.meterValue);
    }
    return message;
}

// The inside icon: the icon's special turning one turn every 3 s at the
// message's point, scaled by its size and faded by its alpha.
void MeterBubble_drawIcon(const GameMessage* message) {
    if (!message)
        return;
    const ResolvedIcon* r = Icons_FindResolved(WorldInfo_Current, int32_t(message->userWord1));
    // Without a resolved, existing special the brackets stay empty, which is how an icon of -1
    // ends.
    if (!r || !r->exists || !QoSpecialExists(&r->special))
        return;
    const float turns = GlobalClock_Get() / 3.0f;
    // At 4 s the icon has made 1.333 turns; the phase 0.333 gives an angle of about 21845 out of
    // 65536.
    float phase = turns - std::floor(turns);
    if (!(phase >= 0.0f && phase < 1.0f))  // a clock that is not finite
        phase = 0.0f;
    QoMtx m;
    QoMtxSetRotY(&m, int(phase * 65536.0f));
    QoMtxScale3x3(&m, message->currentScale);
    // Row 3 holds the translation. It is written after the scaling so that the message's point
    // itself is not scaled.
    const QoVec& at = message->currentPosition;
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    QoRndrDrawInstanceFaded(&r->special, &m, ByteToAlpha128(message->currentAlpha));
}

}  // namespace

GameMessage* Char_ShowMeterBubble(GameObject* character, const QoVec* target) {
    return MeterBubble_show(character, target, false);
}

GameMessage* Char_ShowMeterBubblePulse(GameObject* character) {
    return MeterBubble_show(character, nullptr, true);
}

void MeterBubble_DrawPlain(const QoCamera*, GameMessage* message, const QoVec*, float) {
    MeterBubble_drawIcon(message);
}
// Both callbacks draw the same icon; what sets the pulsing mode apart is the callback chosen and
// the value stored when the message is made.
void MeterBubble_DrawPulse(const QoCamera*, GameMessage* message, const QoVec*, float) {
    MeterBubble_drawIcon(message);
}

// ---- Cursor -----------------------------------------------------------------

void Char_SteerCursor(GameObject* character, float point[2], float velocity[2]) {
    if (!character || !point || !velocity)
        return;
    const PadInput* pad = static_cast<const PadInput*>(character->control);
    // Without a pad the wanted velocity is 0, so the cursor eases to a stop instead of freezing at
    // its last speed.
    float wanted[2] = {pad ? pad->stickX * 1.25f : 0.0f, pad ? pad->stickY * 1.25f : 0.0f};
    // Taken before the start-up ramp below, so a pushed stick counts as steering even at state
    // time 0, when the ramp makes the wanted velocity 0.
    const bool steering = wanted[0] != 0.0f || wanted[1] != 0.0f;
    character->cursorSteering = steering ? 1 : 0;
    // At a state time of 0.125 s the factor is 0.5, so a full stick asks for 0.625 instead of
    // 1.25.
    if (character->stateTime < 0.25f) {
        const float k = character->stateTime > 0.0f ? character->stateTime * 4.0f : 0.0f;
        wanted[0] *= k;
        wanted[1] *= k;
    }
    // The frame-rate scaled easing, with a frame time below 0 (or not a
    // number) taken as 0.
    const float dt = GameFrameTime > 0.0f ? GameFrameTime : 0.0f;
    float k = dt * (steering ? 10.0f : 20.0f);
    // A frame longer than 0.1 s while steering, or 0.05 s while not, would give a fraction above 1
    // and throw the velocity past its goal.
    k = k < 1.0f ? k : 1.0f;
    for (int32_t i = 0; i < 2; ++i) {
        // The velocity is eased first and the point then moves by the new value, so a push shows
        // in the same frame. The point is not limited to a range here.
        velocity[i] += (wanted[i] - velocity[i]) * k;
        point[i] += velocity[i] * dt;
    }
}

// ---- Silhouettes --------------------------------------------------------------

constinit QoMaterial* CharSilhouette_Materials[2] = {};
constinit int32_t CharSilhouette_Mode = 0;

void CharSilhouette_Init() {
    for (int32_t i = 0; i < 2; ++i) {
        QoMaterial* m = QoMtlCreate(-1, kQoMtlCreateUnlit);
        CharSilhouette_Materials[i] = m;
        // A failed creation leaves a null slot and the loop goes on; CharSilhouette_Draw returns 0
        // while the first slot is null.
        if (!m)
            continue;
        m->r = m->g = m->b = 0.0f;
        m->alpha = 1.0f;
        m->opacityBits = 1;
        QoMtlSetBlendMode(m, 0);
        QoMtlSetCullMode(m, 0);
        // The two differ in the low bit of the depth mode only.
        QoMtlSetDepthMode(m, 2 + i);
        // Runs last, once the colour and the three modes are set, so that it finishes the material
        // with their final values.
        QoMtlUpdate(m);
    }
}

namespace {
// The draw goes through this pointer so that tests can watch or replace it.
CharSilhouetteDrawFn g_silhouetteDraw = QoDrawSkinnedModel;
}  // namespace

void CharSilhouetteSetDrawForTests(CharSilhouetteDrawFn draw) {
    g_silhouetteDraw = draw ? draw : QoDrawSkinnedModel;
}

int32_t CharSilhouette_Draw(const CharSilhouetteDrawArgs* args, int32_t partCount,
                            const int16_t* parts, const uint8_t* partKinds) {
    QoMaterial* material = CharSilhouette_Materials[0];
    if (CharSilhouette_Mode == 1 || !material || !args || !args->scene)
        return 0;
    // The upper bound protects the fixed-size arrays below. A count of 0 is accepted with null
    // lists, and the draw is then still called, with no parts.
    if (partCount < 0 || partCount > kCharSilhouetteMaxParts ||
        (partCount > 0 && (!parts || !partKinds)))
        return 0;

    // Leave out the parts of kinds 0 and 6, each replaced by the last entry
    // (which is tested in its turn); the caller's list is left as it is.
    int16_t drawn[kCharSilhouetteMaxParts];
    uint8_t kinds[kCharSilhouetteMaxParts];
    if (partCount > 0) {
        std::memcpy(drawn, parts, sizeof(int16_t) * size_t(partCount));
        std::memcpy(kinds, partKinds, size_t(partCount));
    }
    // The blend-shape weights go with their parts.
    const float* weights[kCharSilhouetteMaxParts] = {};
    if (args->weights && partCount > 0)
        std::memcpy(weights, args->weights, sizeof(const float*) * size_t(partCount));
    int32_t count = partCount;
    // Parts 10, 11, 12 of kinds 0, 2, 6: entry 0 takes part 12, is tested again and takes part 11,
    // whose kind stays, leaving one part. The index waits after each replacement because the moved
    // entry is untested. The order of the parts is not kept.
    for (int32_t i = 0; i < count;) {
        if (kinds[i] == 0 || kinds[i] == 6) {
            --count;
            drawn[i] = drawn[count];
            kinds[i] = kinds[count];
            weights[i] = weights[count];
        } else {
            ++i;
        }
    }

    // The renderer's state is shared with everything else that draws, so it is read here before
    // the first change and put back after the draw.
    QoMaterial* const previousOverride = QoRndrMaterialOverride;
    const bool tintWasOn = (QoRndrSwitches.tintFlags & kQoRndrTintActive) != 0;
    const float tintFactor = QoRndrSwitches.tintFactor;
    const uint8_t flag = args->modelFlag ? *args->modelFlag : 0;

    QoRndrSetMaterialOverride(material);
    QoRndrEnableTint(1, 0.0f);
    if (args->modelFlag)
        *args->modelFlag = 1;
    const int32_t result =
        g_silhouetteDraw(args->scene, args->world, count, drawn, args->joints,
                         args->weights && partCount > 0 ? weights : args->weights, 0,
                         args->previousWorld, args->previousJoints);
    if (args->modelFlag)
        *args->modelFlag = flag;
    QoRndrEnableTint(tintWasOn ? 1 : 0, tintFactor);
    // The factor is also written directly, so it ends at the saved value whatever the enable call
    // did with it.
    QoRndrSwitches.tintFactor = tintFactor;
    QoRndrSetMaterialOverride(previousOverride);
    return result;
}

// ---- Locators -----------------------------------------------------------------

void CharModel_GetLocatorMatrices(const QoScene* scene, const CharInst* context,
                                  const GameObject* character, QoMtx out[kCharLocatorMatrices]) {
    if (!out)
        return;
    // A given context wins over the character's own instance, and a null character is allowed.
    const CharInst* inst = context ? context : (character ? character->charInst : nullptr);
    for (int32_t i = 0; i < kCharLocatorMatrices; ++i) {
        const bool present = scene && QoSceneFindLocator(scene, uint8_t(i));
        // Every entry of out is written: the tests run left to right, and the first that fails,
        // including the matrix fetch itself, leads to the identity.
        if (!present || !inst || !inst->GetJointMatrix(i, &out[i]))
            QoMtxSetIdentity(&out[i]);
    }
}

// ---- Character effect tables ----------------------------------------------------

namespace {

// The slot's particle type, -1 for a null table, a slot outside it or an
// empty one.
int32_t CharFx_type(const CharFxTable* table, int32_t slot) {
    if (!table || !table->types || slot < 0 || slot >= table->count)
        return -1;
    const int32_t type = table->types[slot];
    // Folds every negative entry into -1, so callers need a single test for "no particles".
    return type < 0 ? -1 : type;
}

int32_t CharFx_emitType(const CharFxTable* table, int32_t slot, float duration) {
    // A NaN duration fails the comparison too and is treated like an empty slot.
    return duration > 0.0f ? CharFx_type(table, slot) : -1;
}

}  // namespace

int32_t CharFx_Start(const CharFxTable* table, int32_t slot, const QoVec* position) {
    const int32_t type = CharFx_type(table, slot);
    if (type < 0)
        return 0;
    // A null position starts the effect at the origin instead of failing.
    const VuVec at(position ? *position : QoVec{});
    Particles_StartEffect(nullptr, type, &at);
    return 1;
}

int32_t CharFx_StartDir(const CharFxTable* table, int32_t slot, const QoVec* position,
                        const QoVec* directionA, const QoVec* directionB) {
    const int32_t type = CharFx_type(table, slot);
    if (type < 0)
        return 0;
    Particles_StartEffect(nullptr, type, position, directionA, directionB);
    return 1;
}

int32_t CharFx_StartAtXYZ(const CharFxTable* table, int32_t slot, float x, float y, float z) {
    const QoVec position = {x, y, z};
    return CharFx_Start(table, slot, &position);
}

namespace {
// The type's particles at its own rate for the duration, placed by the
// matrix.
void CharFx_emitFor(int32_t type, const QoVec* target, const QoMtx* m, float duration) {
    const VuVec at = target ? VuVec(*target) : VuVec(QoVec{});
    VuMtx frame;
    // Assigns through the base class, since the emitter wants a VuMtx while the callers build a
    // plain QoMtx.
    static_cast<QoMtx&>(frame) = *m;
    Particles_EmitAt(type, &at, nullptr, -1, duration, &frame, nullptr);
}
}  // namespace

int32_t CharFx_Emit(const CharFxTable* table, int32_t slot, const QoVec* target, float duration,
                    const QoVec* offset) {
    const int32_t type = CharFx_emitType(table, slot, duration);
    if (type < 0)
        return 0;
    // The offset travels as the translation of the placing matrix, apart from the target, which is
    // passed as its own point.
    QoMtx m;
    if (offset)
        QoMtxSetTrans(&m, offset);
    else
        QoMtxSetIdentity(&m);
    CharFx_emitFor(type, target, &m, duration);
    return 1;
}

int32_t CharFx_EmitRotated(const CharFxTable* table, int32_t slot, const QoVec* target,
                           float duration, uint16_t angleZ, uint16_t angleY) {
    const int32_t type = CharFx_emitType(table, slot, duration);
    if (type < 0)
        return 0;
    // Turned about Z, then about Y.
    QoMtx aboutZ, aboutY, m;
    QoMtxSetRotZ(&aboutZ, angleZ);
    QoMtxSetRotY(&aboutY, angleY);
    QoMtxMul(&m, &aboutZ, &aboutY);
    CharFx_emitFor(type, target, &m, duration);
    return 1;
}

int32_t CharFx_EmitWithMatrix(const CharFxTable* table, int32_t slot, const QoVec* target,
                              float duration, const QoMtx* matrix) {
    const int32_t type = CharFx_emitType(table, slot, duration);
    if (type < 0)
        return 0;
    QoMtx quarter, m;
    // 0x4000 is a quarter of the 0x10000 units in a full turn. The turn stands first in the
    // product, so it is applied before the caller's matrix.
    QoMtxSetRotX(&quarter, 0x4000);
    if (matrix)
        QoMtxMul(&m, &quarter, matrix);
    else
        m = quarter;
    CharFx_emitFor(type, target, &m, duration);
    return 1;
}

// ---- Lists and memory -------------------------------------------------------------

int32_t NameList_Find(const NameList* list, const char* name) {
    if (!list || !list->records || !name || list->start < 0)
        return -1;
    // A start at or past the end skips the loop and falls through to -1.
    for (int32_t i = list->start; i < list->end; ++i) {
        // One byte longer than the field, so a name that uses all 16 characters still gets a
        // terminator before it is compared as a string.
        char recordName[sizeof list->records[i].name + 1];
        std::memcpy(recordName, list->records[i].name, sizeof list->records[i].name);
        recordName[sizeof recordName - 1] = '\0';
        if (QoStrICmp(recordName, name) == 0)
            return i;
    }
    return -1;
}

void* ZeroedBump_Alloc(uintptr_t* cursor, uintptr_t end, uint32_t size) {
    // Refuses a cursor so close to the top of the address range that adding 31 would wrap round to
    // a small address.
    if (!cursor || *cursor > UINTPTR_MAX - 31)
        return nullptr;
    // A cursor of 100 rounds up to 128; one already on a multiple of 32 stays where it is.
    const uintptr_t aligned = (*cursor + 31) & ~uintptr_t(31);
    // Comparing the size with the room left avoids an overflow in aligned + size. A block ending
    // exactly at end is refused: from 128 with end 160, a size of 31 fits and 32 does not.
    if (aligned >= end || size >= end - aligned)
        return nullptr;
    void* block = reinterpret_cast<void*>(aligned);
    std::memset(block, 0, size);
    *cursor = aligned + size;
    return block;
}

void Char_FreeCustomiserBlock(GameObject* character) {
    if (!character || !character->customiser)
        return;
    // The pointer is kept locally so that freeing does not depend on the character still holding
    // it after the detach, which has to come while the block is still owned.
    CharCustomiserBlock* block = character->customiser;
    CustomiserBlock_Detach(block, character);
    CustomiserPool_Free(block);
}

void CharHelpersResetForTests() {
    Game_MeterBubble = kMeterBubbleDefaults;
    for (InteractionKindInfo& k : Game_InteractionKinds)
        k = {};
    // After this CharSilhouette_Draw returns 0 until CharSilhouette_Init has run again.
    CharSilhouette_Materials[0] = CharSilhouette_Materials[1] = nullptr;
    CharSilhouette_Mode = 0;
    g_silhouetteDraw = QoDrawSkinnedModel;
}
