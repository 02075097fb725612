/*
 * Decides each frame whether a character is frightened, by the layer it is in or by a nearby
 * source, and moves it into or out of "Phobia". Phobia_ResetFrame has to refill the source and
 * zone lists in Phobia_Frame before Phobia_Update reads them. Phobia_Update sets the state and the
 * anim, and Phobia_Control then derives the movement speed from that anim. Fear can also be held
 * back by a bit in tetherFlags, in which case the character is followed like a frightened one
 * without entering the state.
 */
#include "game/characters/Phobia.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/DynLightSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameRules.h"
#include "game/gizmokinds/hats/HatMachine.h"
#include "game/gizmos/WareTote.h"
#include "game/levels/surfacetypes.h"

constinit uint8_t Phobia_GameBits = 0;
constinit uint8_t Phobia_HeldBackKey = 0;
constinit PhobiaFrame Phobia_Frame = {};
constinit PhobiaCollectFn Phobia_CollectHook = nullptr;

namespace {

constexpr PhobiaType kPhobiaVariant2List[] = {
    {"snakes", "snake", 13}, {"bugs", "spider", 14}, {"rats", "rat", 15},
    {"ants", "ant", 12},     {nullptr, nullptr, -1},
};
// Holds just the terminator, so a walk over it ends at once and no null test is needed.
constexpr PhobiaType kPhobiaEmptyList[] = {{nullptr, nullptr, -1}};

// The state row flag of states fear never interrupts.
constexpr uint32_t kPhobiaRowUninterrupted = 0x8000;

constexpr const char* kPhobiaAnimIdle = "phobia_idle";
constexpr const char* kPhobiaAnimWalk = "phobia_walk";
constexpr const char* kPhobiaAnimIdle2 = "phobia_idle2";
constexpr const char* kPhobiaAnimWalk2 = "phobia_walk2";

constinit const PhobiaType* g_phobiaList = nullptr;

// The layer row the character is in; null for none.
const SurfaceType* Phobia_layerRow(const GameObject* ch) {
    return ch->layerKind < kLayerTypeCount ? &LayerTypeTable[ch->layerKind] : nullptr;
}

// A player's character here is one the players control (the flag the rest
// of the characters code uses), and the immunity extra is asked by its
// name in the extras table.
bool Phobia_immune(const GameObject* ch) {
    return leap::IsPlayer(ch) && Cheats_IsActiveByName(kPhobiaImmunityExtra);
}

// Joins the fears of the type with the character's own and lets the hat machine alter the result
// through the pointer. Without type data the mask is 0, even if the character has fears of its
// own. Char_FearsSurface does not use this mask; it reads the type's fears alone.
uint8_t Phobia_fearMask(const GameObject* ch) {
    const CharTypeData* d = leap::Data(ch);
    if (!d)
        return 0;
    int32_t mask = d->phobias | ch->phobiaMask;
    HatMachine_MuffsPhobiaMask(ch, &mask);
    return uint8_t(mask);
}

// Guards only the way into fear: Phobia_Update deals with characters already afraid or held back
// before it asks this.
bool Phobia_inUnscaredState(const GameObject* ch) {
    if (leap::RowFlags(ch) & kPhobiaRowUninterrupted)
        return true;
    for (int32_t id : {CharContextId_Cloaking, CharContextId_Doomed, CharContextId_Teleport,
                       CharContextId_BigJump, CharContextId_Slide, CharContextId_Float})
        if (leap::In(ch, id))
            return true;
    return false;
}

// The first source of a kind the mask fears that reaches the character (its
// scaring bit set); sources of other kinds lose their scaring bit on the way.
const PhobiaSource* Phobia_scaringSource(const GameObject* ch, uint8_t mask) {
    for (int32_t i = 0; i < Phobia_Frame.sourceCount; ++i) {
        const PhobiaSource& s = Phobia_Frame.sources[i];
        if (!(s.kinds & mask)) {
            s.character->objectFlags &= ~kCharObjectScaring;
            continue;
        }
        const float dx = ch->centre.x - s.point.x;
        const float dy = ch->centre.y - s.point.y;
        const float dz = ch->centre.z - s.point.z;
        // Squares are compared, and the edge is outside: at radius 3 an offset of (1, 2, 2) gives
        // 9 < 9, which does not scare.
        if (dx * dx + dy * dy + dz * dz < s.radiusSqr &&
            s.point.y - ch->topPoint.y < kPhobiaSourceHeight) {
            s.character->objectFlags |= kCharObjectScaring;
            return &s;
        }
    }
    return nullptr;
}

// Leaves the fear: only a character really in "Phobia" is reset (one only
// held back keeps its state), and the held-back bit is cleared in every
// case, also when a protecting item ends the fear; left set, the
// character would be reset again every frame.
void Phobia_leave(GameObject* ch) {
    if (leap::In(ch, CharContextId_Phobia))
        leap::Leave(ch);
    ch->tetherFlags &= ~kCharTetherFearHeld;
}

}  // namespace

const PhobiaType* Phobia_VariantList(int32_t variant) {
    return variant == 2 ? kPhobiaVariant2List : kPhobiaEmptyList;
}

void Phobia_SetList(const PhobiaType* list) {
    g_phobiaList = list;
    Phobia_HeldBackKey = 0;
}

uint8_t Phobia_KeyForName(const char* name) {
    if (!g_phobiaList || !name)
        return 0;
    for (const PhobiaType* t = g_phobiaList; t->name; ++t) {
        if (QoStrICmp(t->name, name) != 0)
            continue;
        // The first matching name decides. The row is checked against the table before it is used
        // as an index, so the -1 of a type without a row yields 0.
        return t->surface >= 0 && t->surface < kLayerTypeCount
                   ? LayerTypeTable[t->surface].phobiaKeys
                   : 0;
    }
    return 0;
}

// Only the counts are reset, and old entries stay behind them unread. The hook must run after
// that, or whatever it adds would be dropped.
void Phobia_ResetFrame() {
    Phobia_Frame.sourceCount = 0;
    Phobia_Frame.zoneCount = 0;
    if (Phobia_CollectHook)
        Phobia_CollectHook();
}

void Phobia_AddSource(const QoVec* point, float radius, GameObject* source) {
    if (!point || !source || Phobia_Frame.sourceCount >= kPhobiaMaxSources)
        return;
    const CharTypeData* d = leap::Data(source);
    // A source without type data gets kind mask 0, which meets no fear mask, so it never scares.
    // The character pointer is kept and written through during the scan, so it must stay valid
    // until the lists are emptied.
    Phobia_Frame.sources[Phobia_Frame.sourceCount++] = {*point, radius, radius * radius,
                                                        d ? d->phobiaAreas : uint8_t(0), source};
}

void Phobia_AddSafeZone(const QoVec* point, float radius, int32_t bright) {
    if (!point || Phobia_Frame.zoneCount >= kPhobiaMaxSafeZones)
        return;
    // The zone keeps only the squared radius for its distance test, while the fear light is given
    // the plain one.
    Phobia_Frame.zones[Phobia_Frame.zoneCount++] = {*point, radius * radius};
    FearLight_AddZone(FearLight_Level, point, radius, kPhobiaZoneLight, bright ? 0.0f : -1.0f);
}

int32_t Char_FearsSurface(const GameObject* ch) {
    // The aim-target bit also means "never afraid of the ground": the game
    // reads the one bit both ways.
    if (!ch || Builder_ModeWord() == 1 || (ch->controlFlags2 & kCharControl2Aim) ||
        Phobia_immune(ch))
        return 0;
    const SurfaceType* row = Phobia_layerRow(ch);
    const CharTypeData* d = leap::Data(ch);
    const uint8_t key = row ? row->phobiaKeys : 0;
    // One shared bit with the kind mask rules out the whole layer: keys 0x06 with kind mask 0x04
    // give 0, even if the character fears 0x02.
    if (!key || !d || (d->phobiaAreas & key))
        return 0;
    return (d->phobias & key) ? 1 : 0;
}

int32_t Phobia_InSafeZone(const QoVec* point, const GameObject* ch) {
    if (ch && Phobia_immune(ch))
        return 1;
    if (!point)
        return 0;
    for (int32_t i = 0; i < Phobia_Frame.zoneCount; ++i) {
        const PhobiaSafeZone& z = Phobia_Frame.zones[i];
        const float dx = point->x - z.point.x;
        const float dz = point->z - z.point.z;
        // Height is ignored and the edge counts as outside.
        if (dx * dx + dz * dz >= z.radiusSqr)
            continue;
        const SurfaceType* row = ch ? Phobia_layerRow(ch) : nullptr;
        if (row && (row->flags & kSurfaceFlagPhobiaKill) && Char_FearsSurface(ch))
            Hint_Show(HintId_Phobia);
        return 1;
    }
    return 0;
}

void Phobia_ChooseAnim(GameObject* ch) {
    if (!ch)
        return;
    int32_t anim = kAnimFall;
    // In the air the fall anim set above stays.
    if (ch->onGround) {
        const bool walk = leap::StickPushed(ch);
        const bool second = GameRule_PhobiaSwitch == 0 && ch->layerKind == kPhobiaSecondPairLayer;
        if (second)
            anim = leap::Anim(walk ? kPhobiaAnimWalk2 : kPhobiaAnimIdle2);
        else
            anim = leap::Anim(walk ? kPhobiaAnimWalk : kPhobiaAnimIdle);
    }
    ch->ctx.ctxAnim = int16_t(anim);
}

// Characters already afraid or held back are handled first, then come the tests that can prevent a
// new fear, and last the entry itself. A null character returns -1.
int32_t Phobia_Update(GameObject* ch) {
    if (!ch || CharContextId_Phobia < 0)
        return ch ? ch->ctx.contextId : -1;
    const uint8_t mask = Phobia_fearMask(ch);
    const bool surface = Char_FearsSurface(ch) != 0;
    // Sources are searched only when the layer does not frighten already, so source is null
    // whenever surface is true.
    const PhobiaSource* source = surface ? nullptr : Phobia_scaringSource(ch, mask);
    const bool afraid = surface || source;

    // Protection is tested first and ends the fear even with the cause still present. A held-back
    // character that stays afraid also gets the frightened anim here, though it is not in the
    // state.
    if (leap::In(ch, CharContextId_Phobia) || (ch->tetherFlags & kCharTetherFearHeld)) {
        if (Char_GetCapabilityMask(ch) & kCapFearProtection)
            Phobia_leave(ch);
        else if (afraid && !Phobia_InSafeZone(&ch->pos, ch))
            Phobia_ChooseAnim(ch);
        else
            Phobia_leave(ch);
        return ch->ctx.contextId;
    }
    if (!afraid || Phobia_inUnscaredState(ch))
        return ch->ctx.contextId;
    // A character able to protect itself equips the item and does not enter the state.
    if (Char_GetCapabilityMask(ch) & kCapFearProtection) {
        Char_EquipBestItem(ch, uint32_t(kCapFearProtection), 0, 0, 0, 2, 1);
        return ch->ctx.contextId;
    }
    if (Phobia_InSafeZone(&ch->pos, ch))
        return ch->ctx.contextId;
    // The source's whole kind mask must equal the key; sharing a bit is not enough. A key of 0 can
    // never match, since a source is returned only if it shares a bit with the fear mask. Fear of
    // the layer is not held back, as source is null then.
    if (GameRule_PhobiaSwitch == 0 && source && source->kinds == Phobia_HeldBackKey) {
        ch->tetherFlags |= kCharTetherFearHeld;
        return ch->ctx.contextId;
    }
    Char_ReleaseFromGizmos(ch, 0);
    leap::Enter(ch, CharContextId_Phobia);
    // Chosen at entry because the branch for frightened characters does not run until the next
    // update, and Phobia_Control needs the anim before that.
    Phobia_ChooseAnim(ch);
    const CharTypeData* d = leap::Data(ch);
    // Played once, on entry; -1 means the type has no such sound.
    if (d && d->sounds[kCharSoundPhobia] != -1)
        SoundObj_PlayAt(d->sounds[kCharSoundPhobia], &ch->centre.x);
    return ch->ctx.contextId;
}

int32_t Phobia_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    const int32_t anim = ch->ctx.ctxAnim;
    float speed = 0.0f;
    if (leap::Has(ch, anim)) {
        speed = CharAnim_GetZSpeed(ch->model, anim);
    } else if (anim >= 0 &&
               (anim == leap::Anim(kPhobiaAnimWalk) || anim == leap::Anim(kPhobiaAnimWalk2))) {
        const CharTypeData* d = leap::Data(ch);
        speed = d ? d->walkSpeed : 0.0f;
    }
    // Index 0 is x and index 1 is z: heading 0 gives (0, speed).
    ch->moveVelocity[0] = QoSinAng(ch->heading) * speed;
    ch->moveVelocity[1] = QoCosAng(ch->heading) * speed;
    return 1;
}

int32_t HintTest_Phobia(HintRecord*) {
    // Only the first two slots are looked at, and the first frightened one ends the search, so the
    // hint is requested once per call.
    for (int32_t slot = 0; slot < 2; ++slot) {
        const GameObject* p = PlayerCharacters[slot];
        if (p && leap::In(p, CharContextId_Phobia)) {
            Hint_Request(HintId_Phobia);
            return 1;
        }
    }
    return 0;
}

// Clears the list along with the globals, so Phobia_KeyForName returns 0 until Phobia_SetList is
// called again.
void PhobiaResetForTests() {
    g_phobiaList = nullptr;
    Phobia_GameBits = 0;
    Phobia_HeldBackKey = 0;
    Phobia_Frame = PhobiaFrame{};
    Phobia_CollectHook = nullptr;
}
