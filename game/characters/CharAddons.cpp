/*
 * Draws the extra models that sit on a character's locators and keeps its anim-trigger effects
 * running. A typical draw looks up the type's data, fetches a posed matrix through
 * CharAddons_locator, scales or turns a copy of it and hands that to CharAddons_draw, which adds
 * the mirrored copy and the counts. Held models and the rider go through CharInst_Draw and
 * Char_DrawAttached instead. Locator matrices are read as they stand, so the character must be
 * posed first. Trigger instances form a list on the character: Char_UpdateTriggerEffects unlinks
 * finished ones, Char_DrawTriggerEffects only reads it.
 */
#include "game/characters/CharAddons.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/charsys/SkinCalls.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharShow.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemtx.h"
#include "game/maths/numberedmodels.h"

#include <cmath>

namespace {
constexpr CharTypeDrawTable CharAddons_emptyTable() {
    CharTypeDrawTable table{};
    // The locators have to be set to -1 by hand: a zeroed entry would name locator 0, which is a
    // valid one.
    for (CharTypeDrawData& d : table.entries)
        d = {0, 0.0f, -1, -1};
    return table;
}
}  // namespace

// constinit needs the constexpr builder above; the table is filled before any dynamic initialiser
// runs, so other start-up code can already write entries.
constinit CharTypeDrawTable CharType_DrawTable = CharAddons_emptyTable();
constinit CharAddonsSettings CharAddons_Settings = {0, -1, 0, 0.0f, {}, -1};
constinit CharAddonsCounters CharAddons_Counters = {};
constinit CharAnimGrowRangeFn CharAnim_GrowRange = nullptr;

namespace {

constexpr uint32_t kCharAddonsTypeHeadFlagged = 0x80000;  // flag word 1
constexpr uint32_t kCharAddonsState2Carrying = 0x10;
constexpr int32_t kCharAddonsFlickerKind = 108;
constexpr float kCharAddonsFlickerPeriods[3] = {0.1f, 0.5f, 1.0f};
constexpr float kCharAddonsBalloonPeriod = 0.4f;
constexpr float kCharAddonsBalloonSlowPeriod = 3.0f;
constexpr float kCharAddonsBodyLift = 0.08f;
constexpr float kCharAddonsRiderReach = 1.75f;
constexpr float kCharAddonsRiderHeight = 0.6f;

bool CharAddons_in(const GameObject* ch, int32_t id) {
    return Char_InContext(ch->ctx.contextId, id);
}

// The posed world matrix of the locator when the character's model has it.
const QoMtx* CharAddons_locator(const GameObject* ch, int32_t locator) {
    // The range test comes first, so an index of -1 or one past the array never reaches the model
    // query or the array. Callers rely on this and pass unset locators straight in.
    if (locator < 0 || locator >= kGameObjectLocators || !CharModel_HasLocator(ch->model, locator))
        return nullptr;
    return &ch->locators[locator];
}

float CharAddons_rowLength(const QoMtx& m, int r) {
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

void CharAddons_normaliseRows(QoMtx* m) {
    for (int r = 0; r < 3; ++r) {
        const float len = CharAddons_rowLength(*m, r);
        // A row of zero length stays as it is instead of being divided by zero. Row 3, the
        // position, is not touched.
        if (len > 0.0f)
            for (int c = 0; c < 3; ++c)
                m->m[r][c] /= len;
    }
}

// Draws level model `id` at the matrix and, with mirror and a visible
// reflection, its mirrored copy inside a reflection pass.
void CharAddons_draw(const GameObject* ch, int32_t mirror, int32_t id, const QoMtx& m) {
    if (!LevelModel_Has(id))
        return;
    LevelModel_Draw(0, id, &m);
    CharAddonsCounters& n = CharAddons_Counters;
    ++n.models;
    n.lastModel = id;
    // Records the length of the first axis only, which stands for the whole scale as long as the
    // matrix is scaled evenly.
    n.lastScale = CharAddons_rowLength(m, 0);
    if (!mirror || !ch->reflectVisible)
        return;
    QoMtx copy;
    // The copy is filled by the mirror call, so a failed call ends here before the reflection pass
    // is opened; begin and end stay paired. A mirrored draw raises the model count by 2 in all.
    if (!MtxMirrorAxis(&m, ch->reflectPlaneId, ch->reflectHeight, ch->reflectHeight, &copy))
        return;
    GameDraw.beginReflection(0);
    LevelModel_Draw(0, id, &copy);
    GameDraw.endReflection();
    ++n.models;
}

const CharTypeDrawData* CharAddons_typeData(const GameObject* ch) {
    return CharType_GetDrawData(ch->typeIndex);
}

}  // namespace

CharTypeDrawData* CharType_GetDrawData(int32_t typeId) {
    return typeId >= 0 && typeId < kCharTypeDrawDataCount ? &CharType_DrawTable.entries[typeId]
                                                          : nullptr;
}

void Char_DrawLocatorBlob(GameObject* ch, int32_t mirror) {
    if (!ch)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    const bool timed = ch->effectTimer > 0.0f;
    float value;
    // With no effect byte, a type that has shield hit points shows the blob at full size while the
    // timer runs. Otherwise effectValues[0] is the size, and the 0x2 draw flag is not looked at.
    if (ch->effectByte == 0 && data && data->shieldHitPoints && timed) {
        if (CharAddons_Settings.drawFlags & 0x2)
            return;
        value = 1.0f;
    } else {
        value = ch->effectValues[0];
        // Written as a negated test so that a NaN size is turned away along with zero and negative
        // ones.
        if (!(value > 0.0f))
            return;
    }
    const CharTypeDrawData* draw = CharAddons_typeData(ch);
    const QoMtx* at = draw ? CharAddons_locator(ch, draw->effectLocator) : nullptr;
    QoMtx m;
    if (at) {
        m = *at;
    } else {
        // Without an effect locator the blob keeps the character's orientation and scale but sits
        // at its centre, not at the world matrix's own position.
        m = ch->world;
        m.m[3][0] = ch->centre.x;
        m.m[3][1] = ch->centre.y;
        m.m[3][2] = ch->centre.z;
    }
    QoMtxScale3x3(&m, value);
    // The model follows the timer alone, so a blob sized by effectValues[0] also uses the timed
    // model while the timer runs.
    CharAddons_draw(ch, mirror, timed ? kCharModelBlobTimed : kCharModelBlob, m);
}

void Char_DrawLocatorParts(GameObject* ch, int32_t mirror) {
    const CharTypeDrawData* draw = ch ? CharAddons_typeData(ch) : nullptr;
    if (!draw || !draw->partsMask)
        return;
    const float base = ch->partsValue;
    int32_t part = 0;
    for (int32_t locator = 0; locator < 64; ++locator) {
        // The 64-bit one matters: shifting a plain int by 32 or more would be undefined for the
        // upper locators.
        if (!(draw->partsMask & (uint64_t(1) << locator)))
            continue;
        const uint8_t byte = ch->randomBytes[part & 3];
        const int32_t model = (part & 1) ? kCharModelPartB : kCharModelPartA;
        // Counted before the locator check, so a part whose locator the model lacks still uses up
        // its turn. With bits 3, 7 and 12 set, the models go A, B, A with random bytes 0, 1, 2,
        // and a missing locator 7 leaves the third part unchanged.
        ++part;
        const QoMtx* at = CharAddons_locator(ch, locator);
        if (!at)
            continue;
        QoMtx m = *at;
        // The random byte varies the size by a quarter either way: byte 0 gives 0.75 of base and
        // byte 255 gives 1.25. With partSize 2 and base 1 the scale runs from 1.5 to 2.5.
        QoMtxScale3x3(&m, draw->partSize * (base + (float(byte) / 255.0f - 0.5f) * 0.5f * base));
        CharAddons_draw(ch, mirror, model, m);
    }
}

void Char_DrawHeadModel(GameObject* ch, int32_t mirror) {
    if (!ch)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return;
    int32_t locator = data->singleLocators[kCharLocHead];
    // The type's top locator stands in for a missing head locator only on characters with a custom
    // record.
    if (locator == -1 && ch->custom) {
        const CharTypeDrawData* draw = CharAddons_typeData(ch);
        locator = draw ? draw->topLocator : -1;
    }
    const QoMtx* at = CharAddons_locator(ch, locator);
    if (!at)
        return;
    // The first match wins: the type flag, then the context, then the suit's list index. With none
    // of them the model stays -1 and nothing is drawn.
    int32_t model = -1;
    if (data->flagWords[0] & kCharAddonsTypeHeadFlagged) {
        model = kCharModelHeadFlagged;
    } else if (CharAddons_in(ch, CharAddons_Settings.headContextId)) {
        model = kCharModelHeadContext;
    } else if (const auto* suit = static_cast<const SuitRecord*>(ch->custom)) {
        if (suit->listIndex == 3)
            model = kCharModelHeadSuit3;
        else if (suit->listIndex == 4)
            model = kCharModelHeadSuit4;
        else if (suit->listIndex == 9)
            model = kCharModelHeadSuit9;
    }
    if (model < 0)
        return;
    QoMtx m = *at;
    float s = ch->headModelSize;
    // A size of exactly 1 means unit size whatever the locator's scale: a locator scaled by 2
    // gives s = 0.5. Other sizes multiply the locator's own scale.
    if (s == 1.0f) {
        const float own = CharAddons_rowLength(m, 0);
        s = own > 0.0f ? 1.0f / own : 1.0f;
    }
    QoMtxScale3x3(&m, s);
    if (ch->headAngle)
        QoMtxPreRotateY(&m, ch->headAngle);
    CharAddons_draw(ch, mirror, model, m);
}

namespace {

void CharAddons_grownPart(GameObject* ch, int32_t mirror, int32_t locator, int32_t modelId,
                          uint32_t flags, const QoVec* offset) {
    if (!ch)
        return;
    const QoMtx* at = CharAddons_locator(ch, locator);
    float fraction;
    // The locator test short-circuits, and the fraction is read only after a non-zero return,
    // which is when it has been written.
    if (!at || !CharAnim_GrowFraction(ch->ctx.ctxAnim, ch, &fraction))
        return;
    QoMtx m = *at;
    if (flags & kGrownPartNormalise)
        CharAddons_normaliseRows(&m);
    QoMtxScale3x3(&m, (flags & kGrownPartShrink) ? fraction : 1.0f - fraction);
    // The offset runs along the axes of the untouched locator matrix, not the scaled copy, so the
    // part keeps its distance while it grows or shrinks.
    if (offset)
        for (int c = 0; c < 3; ++c)
            m.m[3][c] +=
                offset->x * at->m[0][c] + offset->y * at->m[1][c] + offset->z * at->m[2][c];
    CharAddons_draw(ch, mirror, modelId, m);
}

}  // namespace

void Char_DrawAnimGrownPart(GameObject* ch, int32_t mirror, int32_t locator, int32_t modelId,
                            uint32_t flags) {
    CharAddons_grownPart(ch, mirror, locator, modelId, flags, nullptr);
}

void Char_DrawAnimGrownPart(GameObject* ch, int32_t mirror, int32_t locator, int32_t modelId,
                            uint32_t flags, int32_t offsetIndex) {
    // An index outside 0 to 3 drops the offset; the part is still drawn, at the locator itself.
    const QoVec* offset = offsetIndex >= 0 && offsetIndex < 4
                              ? &CharAddons_Settings.partOffsets[offsetIndex]
                              : nullptr;
    CharAddons_grownPart(ch, mirror, locator, modelId, flags, offset);
}

int32_t CharAnim_GrowFractionOf(float f, int32_t s, int32_t e, int32_t length, float* out) {
    // The order of the limits matters: s is raised to 1 before it is capped, so a length of 0
    // gives s = 0 and e at most 0, and the test below rejects it. For s = 0, e = 50, length 21 the
    // range becomes 1 to 21, and f = 6 gives 1 - 5/20 = 0.75.
    if (s < 1)
        s = 1;
    if (s > length)
        s = length;
    if (e > length)
        e = length;
    // Also keeps the division below from having a zero divisor. *out is left unwritten on this
    // path.
    if (s >= e)
        return 0;
    float fraction;
    if (f < float(s))
        fraction = 1.0f;
    else if (f > float(e))
        fraction = 0.0f;
    else
        fraction = 1.0f - (f - float(s)) / float(e - s);
    if (out)
        *out = fraction;
    return 1;
}

int32_t CharAnim_GrowFraction(int32_t anim, GameObject* ch, float* out) {
    if (!ch || anim < 0 || !CharAnim_GrowRange)
        return 0;
    const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
    int32_t s = 0, e = 0, length = 0;
    if (!frame || !CharAnim_GrowRange(ch, anim, &s, &e, &length))
        return 0;
    return CharAnim_GrowFractionOf(*frame, s, e, length, out);
}

void Char_DrawBalloon(GameObject* ch, int32_t mirror) {
    if (!ch || !CharAddons_in(ch, CharContextId_Ballooning) || ch->actionBalloon < 0)
        return;
    const CharTypeDrawData* draw = CharAddons_typeData(ch);
    const QoMtx* at = draw ? CharAddons_locator(ch, draw->topLocator) : nullptr;
    if (!at)
        return;
    const float period =
        CharAddons_Settings.slowPulse ? kCharAddonsBalloonSlowPeriod : kCharAddonsBalloonPeriod;
    // The share of the current period that has passed, 0 up to 1; 65536 angle units make a full
    // turn. In the slow pulse a clock of 4.5 s gives 1.5 / 3 = 0.5, which is 32768 or half a turn.
    const float turns = std::fmod(CharAddons_Settings.gameClock, period) / period;
    QoMtx m = *at;
    QoMtxScale3x3(&m, ch->ctx.ctxDuration);  // the balloon's size
    QoMtxPreRotateY(&m, int(turns * 65536.0f) & 0xFFFF);
    CharAddons_draw(ch, mirror, ch->actionBalloon, m);
}

void Char_DrawHeldModels(GameObject* ch, int32_t mirror) {
    if (!ch)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return;
    const QoMtx* hand = CharAddons_locator(ch, data->handLocators[0]);
    if (!hand)
        return;
    QoMtx reflected;
    // reflected is filled only when the whole condition holds, so it may be passed on only under
    // withMirror.
    const bool withMirror =
        mirror && ch->reflectVisible &&
        MtxMirrorAxis(hand, ch->reflectPlaneId, ch->reflectHeight, ch->reflectHeight, &reflected);
    // The held model (the whip) and the worn model follow the hand.
    for (int32_t i = 0; i < 2; ++i)
        CharInst_Draw(ch->extraInsts[i].instance, hand, withMirror ? &reflected : nullptr);
    if (CharAddons_in(ch, CharContextId_Parachuting) && ch->extraInsts[2].instance) {
        // The canopy points from the hand to the point above the character.
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoVec up = {ch->pos.x - hand->m[3][0], ch->pos.y + ch->height - hand->m[3][1],
                    ch->pos.z - hand->m[3][2]};
        const float len = QoVecMag(&up);
        // When the hand lies exactly at the point above the character there is no direction, and
        // the canopy keeps the identity axes.
        if (len > 0.0f) {
            up = {up.x / len, up.y / len, up.z / len};
            // A right-handed frame about the new up axis.
            QoVec side = {up.y, -up.x, 0.0f};
            float sl = std::sqrt(side.x * side.x + side.y * side.y);
            // When up points along z the side vector vanishes, so the x axis is used in its place,
            // which is still at right angles to up.
            if (sl < 1e-4f) {
                side = {1.0f, 0.0f, 0.0f};
                sl = 1.0f;
            }
            side = {side.x / sl, side.y / sl, 0.0f};
            const QoVec fwd = {side.y * up.z - side.z * up.y, side.z * up.x - side.x * up.z,
                               side.x * up.y - side.y * up.x};
            m.m[0][0] = side.x, m.m[0][1] = side.y, m.m[0][2] = side.z;
            m.m[1][0] = up.x, m.m[1][1] = up.y, m.m[1][2] = up.z;
            m.m[2][0] = fwd.x, m.m[2][1] = fwd.y, m.m[2][2] = fwd.z;
        }
        m.m[3][0] = hand->m[3][0];
        m.m[3][1] = hand->m[3][1];
        m.m[3][2] = hand->m[3][2];
        CharInst_Draw(ch->extraInsts[2].instance, &m, nullptr);
    }
}

void Char_DrawRider(GameObject* ch, int32_t) {
    if (!ch)
        return;
    GameObject* carried = nullptr;
    GameObject* rider = ch->rider;
    // A rider that has been taken over or is in the hold context is passed over, but the context
    // target can still be drawn if the carrying flag is set.
    if (rider && !CharAddons_in(rider, CharContextId_BeenTakenOver) &&
        !CharAddons_in(rider, CharContextId_Hold))
        carried = rider;
    else if ((ch->stateFlags2 & kCharAddonsState2Carrying) && ch->ctx.ctxTarget)
        carried = ch->ctx.ctxTarget;
    // A character that targets itself must stop here, or the code below would overwrite its own
    // world matrix.
    if (!carried || carried == ch)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    const QoMtx* seat = data ? CharAddons_locator(ch, data->singleLocators[kCharLocRide]) : nullptr;
    QoMtx m;
    if (seat) {
        m = *seat;
    } else {
        m = ch->world;
        // With no ride locator the carried character goes ahead along the heading, by its own
        // radius, and up by the carrier's height. At heading 0 a radius of 0.4 puts it 0.7 along
        // +z.
        const float reach = kCharAddonsRiderReach * carried->radius;
        const float s = QoSinAng(ch->heading), c = QoCosAng(ch->heading);
        m.m[3][0] = ch->pos.x + s * reach;
        m.m[3][1] = ch->pos.y + kCharAddonsRiderHeight * ch->height;
        m.m[3][2] = ch->pos.z + c * reach;
    }
    // This is a lasting write to the other character: its world matrix is replaced, while its pos
    // stays as it was.
    carried->world = m;
    Char_DrawAttached(carried->model, &carried->anim, &carried->world, carried->locators, carried,
                      carried->layerMask);
}

void CharTrigger_End(CharTriggerInst* trigger) {
    if (!trigger)
        return;
    if (trigger->handle >= 0)
        if (VfxThing* vfx = VfxThing::Current())
            vfx->Stop(trigger->handle);
    // Clearing the handle keeps a second call from stopping an effect again; state 4 makes the
    // update unlink the instance if it is still in a list.
    trigger->handle = -1;
    trigger->state = 4;
    ++CharAddons_Counters.triggersEnded;
}

int32_t CharTrigger_LocatorFor(const GameObject* ch, int32_t index) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    if (!data || index < 0 || index >= int32_t(sizeof(data->locatorTable)))
        return -1;
    const uint8_t locator = data->locatorTable[index];
    // A table byte of 255 marks no locator. As -1 it is refused by CharAddons_locator, so the
    // trigger falls back to the character's world matrix.
    return locator == 255 ? -1 : locator;
}

namespace {

// The matrix a trigger's effect runs at: its locator (else the character's
// world matrix), turned by its rotation and moved by its offset.
QoMtx CharAddons_triggerMtx(const GameObject* ch, const CharTriggerInst* t) {
    const QoMtx* at = CharAddons_locator(ch, CharTrigger_LocatorFor(ch, t->locatorIndex));
    QoMtx m = at ? *at : ch->world;
    for (int c = 0; c < 3; ++c)
        m.m[3][c] += t->offset.x * m.m[0][c] + t->offset.y * m.m[1][c] + t->offset.z * m.m[2][c];
    // The offset is applied along the axes before they are turned, and the position is put back
    // afterwards, so the rotation turns the effect in place.
    const QoVec keep = {m.m[3][0], m.m[3][1], m.m[3][2]};
    MtxRotateEuler16(&m, 0, t->rotation[0], t->rotation[1], t->rotation[2]);
    m.m[3][0] = keep.x;
    m.m[3][1] = keep.y;
    m.m[3][2] = keep.z;
    return m;
}

}  // namespace

void Char_UpdateTriggerEffects(GameObject* ch, int32_t) {
    if (!ch)
        return;
    // Walks by the address of the link that points at the current instance, so the first and later
    // ones are unlinked alike. After an unlink that link already holds the next instance, hence
    // the continue without a step.
    auto** link = reinterpret_cast<CharTriggerInst**>(&ch->animTriggers);
    while (CharTriggerInst* t = *link) {
        // Flag 0x8 ends the instance unless 0x40 or 0x80 holds it: 0x08 is removed, 0x48 stays.
        const bool ended = (t->flags & 0x8) && !(t->flags & 0xC0);
        if (t->state == 4 || t->effect < 0 || ended) {
            *link = t->next;
            t->next = nullptr;
            CharTrigger_End(t);
            continue;
        }
        const QoMtx m = CharAddons_triggerMtx(ch, t);
        VuMtx vm;
        static_cast<QoMtx&>(vm) = m;
        if (VfxThing* vfx = VfxThing::Current())
            vfx->StartOrUpdate(&t->handle, t->effect, &vm);
        ++CharAddons_Counters.triggerEffects;
        if (t->kind == kCharAddonsFlickerKind ||
            ((t->flags & 0x1) && (t->kind == 1 || t->kind == 2))) {
            const float period = kCharAddonsFlickerPeriods[t->period < 3 ? t->period : 0];
            const float phase = std::fmod(CharAddons_Settings.gameClock, period) / period;
            // A cosine wave between 0 and 1: 1 at the start of a period, 0 halfway through. With
            // several flickering triggers the last one in the list sets both values, and the
            // trigger point below follows the same rule.
            ch->flickerValues[0] = 0.5f + 0.5f * QoCosAng(int(phase * 65536.0f) & 0xFFFF);
            ch->flickerValues[1] = period;
        }
        if (t->state == 3)
            ch->triggerPoint = t->position;
        link = &t->next;
    }
}

void Char_DrawTriggerEffects(GameObject* ch, int32_t mirror) {
    if (!ch)
        return;
    // The matrix is worked out afresh from the current locators, so the drawn model does not
    // depend on what the update computed.
    for (auto* t = static_cast<CharTriggerInst*>(ch->animTriggers); t; t = t->next)
        if (t->drawn && t->state != 4 && t->effect >= 0)
            CharAddons_draw(ch, mirror, t->effect, CharAddons_triggerMtx(ch, t));
}

void Char_UpdateAttachedVfx(GameObject* ch, int32_t* handle) {
    // A negative handle means there is nothing to keep running, so this call does not start a
    // first effect.
    if (!ch || !handle || *handle < 0)
        return;
    VuMtx m;
    static_cast<QoMtx&>(m) = ch->world;
    m.m[3][0] = ch->centre.x;
    m.m[3][1] = ch->centre.y + kCharAddonsBodyLift;
    m.m[3][2] = ch->centre.z;
    if (VfxThing* vfx = VfxThing::Current())
        vfx->StartOrUpdate(handle, -1, &m);
    ++CharAddons_Counters.vfxUpdates;
}

void Char_LocatorStub(GameObject*, int32_t, float) {}

void CharAddonsResetForTests() {
    // These values repeat the initialisers at the top of the file; a changed default has to be
    // changed in both places.
    CharType_DrawTable = CharAddons_emptyTable();
    CharAddons_Settings = {0, -1, 0, 0.0f, {}, -1};
    CharAddons_Counters = {};
    CharAnim_GrowRange = nullptr;
}
