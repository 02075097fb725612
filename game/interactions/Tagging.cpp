#include "game/interactions/Tagging.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/interactions/TakeOver.h"
#include "game/interactions/Transformation.h"

#include <cmath>
#include <cstdio>

// Until a level or its scripts set them, the tag button goes through the
// party in array order.
constinit TagSettings Tag_Settings = {kTagModeCycle, 0.0f, 0, nullptr, 0, 0};
constinit TagSwapRequest Tag_Request = {};
constinit PlayerEffectRecord PlayerEffects[2] = {};
int32_t (*Tag_PlayerControlHook)(GameObject*) = nullptr;
void (*Tag_Hook_Fn)(GameObject*) = nullptr;

namespace {

constexpr float kTaggingHoldOff = 2.0f;      // after a swap or a refused tag
constexpr float kTaggingPendingTime = 1.0f;  // a swapped-to character's pending-tag wait
constexpr float kTaggingRequestTime = 0.5f;  // two players tag each other within it
constexpr float kTaggingUnlimited = 1e9f;    // the squared radius of radius 0
constexpr int32_t kTaggingSoundTag = 51;
constexpr int32_t kTaggingSoundFail = 52;
constexpr int32_t kTaggingSoundPairSwap = 53;
constexpr int32_t kTaggingRumbleTicks = 2;
constexpr float kTaggingBlendTime = 0.75f;     // the view's blend after a tag
constexpr float kTaggingPairBlendTime = 0.5f;  // and after two players' exchange
constexpr float kTaggingBlendNear = 5.0f;      // a new character this near always blends
// Flags of a state row that forbid tagging its character.
constexpr uint32_t kTaggingRowNoTag = 0x800u | 0x8000u;
// The row flags (first and second word) of a state that lets its character
// tag.
constexpr uint32_t kTaggingRowAllows = 0x4u;
constexpr uint32_t kTaggingRow2Allows = 0x10u;
// The player's control bits a tag moves with the player (a take-over also
// the two of 0x10005).
constexpr uint32_t kTaggingControlBits = 0x46f8u;
constexpr uint32_t kTaggingTakeOverBits = 0x146fdu;
constexpr int32_t kTaggingDeactivatedTaggable = 3;
constexpr uint32_t kTaggingAiOwned = 0x200u;          // controlFlags: its AI steers it
constexpr uint32_t kTaggingF4AutoRelease = 1u << 15;  // "auto_release_coupled_take_over"

float Tagging_radiusSqr() {
    const float r = Tag_Settings.radius;
    return r > 0.0f ? r * r : kTaggingUnlimited;
}

uint32_t Tagging_row1(const GameObject* c) {
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    return row ? row->ctxFlags : 0u;
}

uint32_t Tagging_row2(const GameObject* c) {
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    return row ? row->ctxFlags2 : 0u;
}

bool Tagging_alive(const GameObject* c) { return c->deadKind == 0; }

bool Tagging_inUseActive(const GameObject* c) {
    return (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive);
}

// Whether the character's current state lets it tag (modes other than the
// cycle): no state and the Deactivated state do; another state only with
// its row's flag 0x4 or its second word's flag 0x10.
bool Tagging_stateAllows(const GameObject* c) {
    if (c->ctx.contextId < 0 || leap::In(c, CharContextId_Deactivated))
        return true;
    return (Tagging_row1(c) & kTaggingRowAllows) || (Tagging_row2(c) & kTaggingRow2Allows);
}

float Tagging_distSqr(const GameObject* a, const GameObject* b) {
    const float dx = b->pos.x - a->pos.x, dy = b->pos.y - a->pos.y, dz = b->pos.z - a->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

// Ahead of the character: the offset lies on the side its heading faces.
bool Tagging_ahead(const GameObject* c, const GameObject* other) {
    const float dx = other->pos.x - c->pos.x, dz = other->pos.z - c->pos.z;
    return dx * QoSinAng(c->heading) + dz * QoCosAng(c->heading) > 0.0f;
}

// The nearest eligible candidate ahead of c among `pool` (all characters or
// the player table); `nearest` gets the nearest of any direction.
GameObject* Tagging_nearestAhead(GameObject* c, bool allCharacters, GameObject** nearest) {
    GameObject* best = nullptr;
    float bestD = Tagging_radiusSqr(), nearD = bestD;
    *nearest = nullptr;
    const int32_t count = allCharacters ? (GameObjects ? NumGameObjects : 0) : kPlayerSlots;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* o = allCharacters ? &GameObjects[i] : PlayerCharacters[i];
        if (!o || !Tag_IsCandidate(c, o))
            continue;
        const float d = Tagging_distSqr(c, o);
        if (d < nearD) {
            nearD = d;
            *nearest = o;
        }
        if (d < bestD && Tagging_ahead(c, o)) {
            bestD = d;
            best = o;
        }
    }
    return best;
}

int32_t Tagging_hearts(const GameObject* c) { return c->health; }

// The take-over's exchange of the AI: the AI-owned flag and the AI-set
// membership (which makes the frame step a character as an AI creature)
// go to the other character, so that the mount, now in the player's slot,
// is stepped as a player's character and the rider as an AI one. The rest
// of each AI record stays with its own body: it holds that body's own links
// (its AI body, its record owner, its point and radius).
void Tagging_exchangeAi(GameObject* a, GameObject* b, uint32_t aAiOwned, uint32_t bAiOwned) {
    a->controlFlags = (a->controlFlags & ~kTaggingAiOwned) | bAiOwned;
    b->controlFlags = (b->controlFlags & ~kTaggingAiOwned) | aAiOwned;
    const uint32_t aMember = a->modeFlags & kModeFlagAiSetMember;
    const uint32_t bMember = b->modeFlags & kModeFlagAiSetMember;
    a->modeFlags = (a->modeFlags & ~uint32_t(kModeFlagAiSetMember)) | bMember;
    b->modeFlags = (b->modeFlags & ~uint32_t(kModeFlagAiSetMember)) | aMember;
}

void Tagging_rumble(GameObject* c) {
    if (QoPad* pad = Char_RumblePad(c))
        Rumble_PadForTicks(pad, kTaggingRumbleTicks);
}

template <typename T>
void Tagging_exchange(T& x, T& y) {
    const T t = x;
    x = y;
    y = t;
}

// Hands the hearts over after a tag: b takes a's old hearts (capped, and at
// least 1 when it can hold any); a takes b's when a player steers it, else
// its own capacity.
void Tagging_handOverHearts(GameObject* a, GameObject* b, int32_t aHearts, int32_t bHearts) {
    int32_t toB = aHearts < b->maxHealth ? aHearts : b->maxHealth;
    if (toB <= 0 && b->maxHealth > 0)
        toB = 1;
    b->health = uint8_t(toB < 0 ? 0 : toB);
    const int32_t toA =
        leap::IsPlayer(a) ? (bHearts < a->maxHealth ? bHearts : a->maxHealth) : a->maxHealth;
    a->health = uint8_t(toA < 0 ? 0 : toA);
}

// After a successful tag: the sound, the player list and the view (a blend
// from where it looks now when the new character is drawn, near or the
// settings ask for it, else a fresh start); the game's log names the slot
// and the type the player steers now.
void Tagging_afterSwap(GameObject* source, GameObject* target) {
    Sfx_Play(kTaggingSoundTag, &target->pos, -1);
    const bool blend = (target->charFlags & kCharFlagVisible) ||
                       Tagging_distSqr(source, target) < kTaggingBlendNear * kTaggingBlendNear ||
                       (Tag_Settings.flags & kTagFlagAlwaysBlend);
    if (blend)
        GameCam_BlendFromCurrent(target->gameCamera, kTaggingBlendTime, 0.0f, 0);
    else
        GameCam_Reset(target->gameCamera);
    Players_UpdateCurrent();
    char line[96];
    std::snprintf(line, sizeof line, "tag: player %d steers slot %d, type %d\n",
                  int(target->playerIndex), int(Players_SlotOf(target)), int(target->typeIndex));
    QoDebugPrint(line);
}

// Whether the character's kind is in the level's character list (pairs of
// type and extra, ended by type -1); every kind is without a list.
bool Tagging_levelLists(const GameObject* c) {
    const int16_t* list = WorldInfo_LastCharList;
    if (!list)
        return true;
    for (; list[0] != -1; list += 2)
        if (list[0] == c->typeIndex)
            return true;
    return false;
}

bool Tagging_requestValid(const GameObject* c) {
    return c && Tagging_inUseActive(c) && Tagging_alive(c) && !(c->tagByte & kCharTagExcluded);
}

constexpr float kTaggingSparkleTime = 0.5f;
constexpr float kTaggingDegToRad = kQoPi / 180.0f;

// A point at the character's feet at height fraction h of its box.
void Tagging_pointAt(const GameObject* c, float h, float out[3]) {
    out[0] = c->pos.x;
    out[1] = c->boxMin.y + h * (c->boxMax.y - c->boxMin.y);
    out[2] = c->pos.z;
}

// A sparkle's source is still a character record in use (its level may
// have ended since).
bool Tagging_live(const GameObject* c) {
    return c && GameObjects && c >= GameObjects && c < GameObjects + NumGameObjects &&
           (c->charFlags & kCharFlagInUse);
}

// A pending tag counts down and is then taken: a passenger partner is
// linked, any other takes the player's control (a take-over when the tag
// was pending as one). A refused exchange drops the pending tag.
void Tagging_takePending(GameObject* c) {
    c->tagPendingTimer -= leap::FrameTime();
    if (c->tagPendingTimer > 0.0f)
        return;
    c->tagPendingTimer = 0.0f;
    GameObject* partner = c->tagPendingPartner;
    const int32_t takeOver = (c->tagPending & kCharTagPendingTakeOver) ? 1 : 0;
    c->tagPending = 0;
    c->tagPendingPartner = nullptr;
    if (!partner || partner == c)
        return;
    if (partner->riderFlags & kCharRiderPassenger)
        Char_LinkPassenger(partner, c, 0);
    else
        Chars_SwapControl(c, partner, takeOver, 1);
}

}  // namespace

void Tag_StartSparkle(GameObject* from, GameObject* to) {
    if (!from || !to || !(Tag_Settings.flags & kTagFlagSparkle))
        return;
    const int32_t slot = Players_SlotOf(to);
    if (slot < 0 || slot > 1)
        return;
    PlayerEffectRecord& e = PlayerEffects[slot];
    e.source = from;
    e.timer = 0.0f;
    for (int32_t j = 0; j < 3; ++j) {
        e.heights[j] = 0.4f + 0.4f * float(QoRand() & 0xffffu) / 65535.0f;
        Tagging_pointAt(from, e.heights[j], e.points[j]);
    }
}

void PlayerEffects_Update(int32_t particleType0, int32_t particleType1, float colour) {
    const int32_t types[2] = {particleType0, particleType1};
    // The alter-ego changes of the party run here, whoever steers them.
    for (GameObject* p : PlayerCharacters)
        if (p && Char_AlterEgoStage(p) != kAlterEgoNone)
            Char_UpdateAlterEgo(p);
    for (int32_t slot = 0; slot < 2; ++slot) {
        PlayerEffectRecord& e = PlayerEffects[slot];
        GameObject* to = PlayerCharacters[slot];
        if (to && Char_TransformStage(to) == kTransformChanging) {
            Char_UpdateTransformation(to, &e);
            continue;
        }
        if (!to || !Tagging_live(e.source)) {
            e.timer = kTaggingSparkleTime;
            continue;
        }
        if (!(e.timer < kTaggingSparkleTime))
            continue;
        e.timer += leap::FrameTime();
        if (e.timer > kTaggingSparkleTime)
            e.timer = kTaggingSparkleTime;
        const float f = 2.0f * e.timer;
        const float quarter = f * 90.0f * kTaggingDegToRad;
        const float us[3] = {f, std::sin(quarter), 1.0f - std::cos(quarter)};
        for (int32_t j = 0; j < 3; ++j) {
            const float u = us[j];
            float src[3], dst[3];
            Tagging_pointAt(e.source, e.heights[j], src);
            Tagging_pointAt(to, e.heights[j], dst);
            // From the old character (u 0) to the new one (u 1).
            for (int32_t k = 0; k < 3; ++k)
                e.points[j][k] = src[k] + u * (dst[k] - src[k]);
            if (j == 1)
                e.points[j][1] += 0.005f * std::sin(u * 360.0f * kTaggingDegToRad);
            else if (j == 2)
                e.points[j][1] += 0.01f * std::cos(u * 180.0f * kTaggingDegToRad);
            if (types[slot] >= 0) {
                const QoVec at = {e.points[j][0], e.points[j][1], e.points[j][2]};
                Particles_FireEffect(types[slot], &at, colour);
            }
        }
    }
}

void PlayerEffects_Reset() {
    for (PlayerEffectRecord& e : PlayerEffects)
        e.timer = kTaggingSparkleTime;
}

void Tag_SetMode(int32_t mode, float radius, int32_t flags) {
    Tag_Settings.mode = mode;
    Tag_Settings.radius = radius;
    Tag_Settings.flags = flags;
    Tag_Settings.lastTagger = nullptr;
}

int32_t Tag_GetFlags() { return Tag_Settings.flags; }

bool Tag_IsCandidate(const GameObject* tagger, const GameObject* o) {
    if (!o || o == tagger || !Tagging_inUseActive(o) || !Tagging_alive(o))
        return false;
    if ((o->tagByte & kCharTagExcluded) || leap::In(o, CharContextId_Flatten))
        return false;
    if (leap::In(o, CharContextId_Deactivated) && o->ctx.ctxStage != kTaggingDeactivatedTaggable)
        return false;
    return !(Tagging_row1(o) & kTaggingRowNoTag);
}

int32_t Tag_NextCandidateSlot(GameObject* c, int32_t direction) {
    if (!c)
        return -1;
    if (c->tagForcedSlot > 0) {
        const int32_t forced = c->tagForcedSlot - 1;
        c->tagForcedSlot = 0;
        return forced;
    }
    const int32_t count = GameObjects ? NumGameObjects : 0;
    const int32_t own = int32_t(c - GameObjects);
    if (count <= 0 || own < 0 || own >= count)
        return -1;
    const float limit = Tagging_radiusSqr();
    int32_t i = own;
    for (int32_t n = 1; n < count; ++n) {
        i = direction == 3 ? (i == 0 ? count - 1 : i - 1) : (i + 1 == count ? 0 : i + 1);
        GameObject* o = &GameObjects[i];
        const int32_t slot = Players_SlotOf(o);
        if (slot < 0 || leap::IsPlayer(o) || !Tag_IsCandidate(c, o))
            continue;
        if ((Tag_Settings.flags & kTagFlagDrawnOnly) && !(o->charFlags & kCharFlagVisible))
            continue;
        if (Tagging_distSqr(c, o) >= limit || leap::In(o, CharContextId_Teleport))
            continue;
        return slot;
    }
    return -1;
}

GameObject* Tag_FindInFront(GameObject* c) {
    if (!c)
        return nullptr;
    GameObject* nearest = nullptr;
    GameObject* ahead = Tagging_nearestAhead(c, Tag_Settings.mode == kTagModeAllInFront, &nearest);
    if (ahead)
        return ahead;
    return (Tag_Settings.flags & kTagFlagNearestBehind) ? nearest : nullptr;
}

GameObject* Tag_FindOtherKind(GameObject* c) {
    if (!c)
        return nullptr;
    const GameObject* last = Tag_Settings.lastTagger;
    const int32_t lastKind = last ? last->typeIndex : -1;
    const float limit = Tagging_radiusSqr();
    GameObject* found = nullptr;
    const int32_t count = GameObjects ? NumGameObjects : 0;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* o = &GameObjects[i];
        if (!Tag_IsCandidate(c, o) || Tagging_distSqr(c, o) >= limit)
            continue;
        found = o;
        if (o->typeIndex != lastKind)
            break;
    }
    Tag_Settings.lastTagger = c;
    return found;
}

GameObject* Tag_FindCloserThan(GameObject* c, GameObject* reference) {
    if (!c || !reference)
        return nullptr;
    GameObject* nearest = nullptr;
    GameObject* win = Tagging_nearestAhead(c, Tag_Settings.mode == kTagModeAllInFront, &nearest);
    if (!win)
        win = nearest;
    return win && Tagging_distSqr(c, win) < Tagging_distSqr(c, reference) ? win : nullptr;
}

int32_t Char_SetPlayerControlled(GameObject* ch, int32_t on) {
    if (!ch)
        return 0;
    if (on)
        ch->charFlags |= kCharFlagPlayerControlled;
    else
        ch->charFlags &= ~kCharFlagPlayerControlled;
    const int32_t result = Tag_PlayerControlHook ? Tag_PlayerControlHook(ch) : 0;
    if (on) {
        if (PlayerRecord* record = Players_Get(Players_SlotOf(ch)))
            record->timer = 0.0f;
    }
    return result;
}

int32_t Chars_SwapControl(GameObject* a, GameObject* b, int32_t takeOver, int32_t blendCamera) {
    if (!a || !b || a == b || CharContextId_BeenTakenOver < 0 || Tag_Settings.swapDisabled)
        return 0;
    const int32_t aHearts = Tagging_hearts(a), bHearts = Tagging_hearts(b);
    const bool aPlayer = leap::IsPlayer(a), bPlayer = leap::IsPlayer(b);
    // A character keeping its own AI keeps its pad and its steering too.
    const bool keepAi = ((a->riderFlags | b->riderFlags) & kCharRiderKeepAi) != 0;
    const uint32_t aAiOwned = a->controlFlags & kTaggingAiOwned;
    const uint32_t bAiOwned = b->controlFlags & kTaggingAiOwned;
    if (!keepAi)
        Tagging_exchange(a->input, b->input);
    const int32_t aSlot = Players_SlotOf(a), bSlot = Players_SlotOf(b);
    if (aSlot >= 0)
        PlayerCharacters[aSlot] = b;
    if (bSlot >= 0)
        PlayerCharacters[bSlot] = a;
    // What travels with the player: its number, its slot's records, its
    // purse and torpedoes, its protection.
    Tagging_exchange(a->playerIndex, b->playerIndex);
    Tagging_exchange(a->slotRecord, b->slotRecord);
    Tagging_exchange(a->playerRecord, b->playerRecord);
    Tagging_exchange(a->purse, b->purse);
    Tagging_exchange(a->torpedoStock, b->torpedoStock);
    Tagging_exchange(a->protectTime, b->protectTime);
    const uint32_t bits = takeOver ? kTaggingTakeOverBits : kTaggingControlBits;
    const uint32_t aBits = a->controlFlags & bits, bBits = b->controlFlags & bits;
    a->controlFlags = (a->controlFlags & ~bits) | bBits;
    b->controlFlags = (b->controlFlags & ~bits) | aBits;
    if (!keepAi) {
        Char_SetPlayerControlled(a, bPlayer);
        Char_SetPlayerControlled(b, aPlayer);
    }
    if (!takeOver) {
        a->tagCooldown = 0.0f;
        b->tagCooldown = kTaggingHoldOff;
        Tagging_rumble(b);
        Tagging_handOverHearts(a, b, aHearts, bHearts);
    }
    b->tagPendingTimer = kTaggingPendingTime;
    TagSwapRequest& r = Tag_Request;
    const bool names = r.target == a || r.target == b || r.requester == a || r.requester == b;
    const bool pair = (r.target == a && r.requester == b) || (r.target == b && r.requester == a);
    if (names && !pair)
        r = TagSwapRequest{};
    if (takeOver) {
        // The mount's AI learns it was taken over; the rider (now steered
        // by the mount's AI pad) sits on it. A pair already linked (control
        // going back at the end of a ride) stays as it is.
        Char_SetAIState(b, "JustBeenTakenOver");
        if (!keepAi)
            Tagging_exchangeAi(a, b, aAiOwned, bAiOwned);
        if (a->rider != b)
            Char_LinkPassenger(a, b, 0);
        if (blendCamera)
            GameCam_BlendFromCurrent(b->gameCamera, kTaggingPairBlendTime, 0.0f, 0);
        // A hovering mount sags under the rider's landing.
        if (leap::D(b).hoverHeight > 0.0f)
            b->vel.y -= 0.5f * leap::D(a).jumpSpeed;
    } else {
        Char_SetAIState(b, "BeenTagged");
    }
    return 1;
}

int32_t Player_TagNextCharacter(GameObject* c, GameObject* candidate) {
    if (!c)
        return 0;
    auto takes = [c](const GameObject* o) {
        return o && o != c && Tagging_inUseActive(o) && Tagging_alive(o) && !leap::IsPlayer(o) &&
               !(o->tagByte & kCharTagExcluded);
    };
    if (!takes(candidate)) {
        candidate = nullptr;
        for (GameObject* o : PlayerCharacters)
            if (takes(o)) {
                candidate = o;
                break;
            }
    }
    if (!candidate)
        return 0;
    const int32_t cPlayer = leap::IsPlayer(c), oPlayer = leap::IsPlayer(candidate);
    if (!Chars_SwapControl(c, candidate, 0, 0))
        return 0;
    Char_SetPlayerControlled(c, oPlayer);
    Char_SetPlayerControlled(candidate, cPlayer);
    return 1;
}

void Player_UpdateTagButton(GameObject* c) {
    if (!c)
        return;
    // A coupled take-over of this type lets go as soon as no player steers it.
    if ((leap::D(c).flagWords[3] & kTaggingF4AutoRelease) && !leap::IsPlayer(c)) {
        if (c->rider)
            Player_ReleaseTakeOver(c->rider, 0, nullptr);
        if (c->coupledObject && c->coupledObject->rider)
            Player_ReleaseTakeOver(c->coupledObject->rider, 0, nullptr);
        return;
    }
    if (!c->input)
        return;
    if (leap::In(c, CharContextId_RideObject) || leap::In(c, CharContextId_GetIn))
        return;
    // The press: a type with an alter ego, or a character changed for a
    // while, tags on a tap of the button (a long hold asks for the change);
    // any other on the press itself.
    const bool tapTags = Char_TransformStage(c) != kTransformNone || Tag_HasAlterEgo(c);
    const bool press = tapTags ? (c->areaFlags & kCharAreaTagTap) != 0
                               : (c->input->pressed & kPadInputFourth) != 0;
    // The alter ego and a transformation have the button first.
    if (Players_SlotOf(c) >= 0 && Tag_ServeChangeRequests(c, press))
        return;
    // A shown take-over prompt has the button this frame.
    if (c->takeOverPrompt) {
        c->tagCooldown = 0.0f;
        return;
    }
    const int32_t slot = Players_SlotOf(c);
    if (slot >= 0 && (c->tagPending & kCharTagPending)) {
        Tagging_takePending(c);
        return;
    }
    if (!press)
        return;
    if (slot < 0 || !leap::IsPlayer(c) || !Tagging_alive(c) || c->tagCooldown > 0.0f ||
        (Tagging_row1(c) & 0x800u))
        return;
    bool failSound = false;
    bool runsAway = false;
    GameObject* target = nullptr;
    if (Tag_Settings.swapDisabled) {
        c->tagCooldown = kTaggingHoldOff;
    } else if (Tag_Settings.mode == kTagModeCycle) {
        target = Player_GetCharacter(Tag_NextCandidateSlot(c, 0));
    } else if (Tagging_stateAllows(c)) {
        target = Tag_Settings.mode == kTagModeInFront || Tag_Settings.mode == kTagModeAllInFront
                     ? Tag_FindInFront(c)
                     : Tag_FindOtherKind(c);
        // Among all characters, one of a kind the level does not list runs
        // off instead of being tagged.
        if (target && Tag_Settings.mode == kTagModeAllInFront && !Tagging_levelLists(target)) {
            Char_SetAIState(target, "MapRunAway");
            Tagging_rumble(c);
            target = nullptr;
            runsAway = true;
        }
    }
    if (!target && !runsAway && !Tag_Settings.swapDisabled &&
        (Tag_Settings.flags & kTagFlagFailSound))
        failSound = true;
    bool swapped = false;
    if (target && leap::IsPlayer(target)) {
        TagSwapRequest& r = Tag_Request;
        if (r.timer > 0.0f && r.target == c && r.requester == target)
            r.accepted = 1;
        else if (!(r.timer > 0.0f && r.target == target && r.requester == c))
            r = TagSwapRequest{target, c, kTaggingRequestTime, 0};
    } else if (target) {
        swapped = Chars_SwapControl(c, target, 0, 0) != 0;
        if (!swapped)
            c->tagCooldown = kTaggingHoldOff;
    } else if (!c->rider) {
        c->tagCooldown = kTaggingHoldOff;
    }
    if (swapped) {
        c->tagPending &= ~kCharTagPending;
        Tagging_afterSwap(c, target);
        Tag_StartSparkle(c, target);
        // The two players' swap clock restarts when they swap between them.
        const int32_t from = Players_SlotOf(c), to = Players_SlotOf(target);
        if (from >= 0 && from <= 1 && to >= 0 && to <= 1)
            Clock_Init(&GameClock_Swap, 0.0f);
    }
    if (Tag_Hook_Fn)
        Tag_Hook_Fn(c);
    if (failSound)
        Sfx_Play(kTaggingSoundFail, &c->pos, -1);
}

void Tagging_Step(int32_t) {
    TagSwapRequest& r = Tag_Request;
    if (!r.target && !r.requester)
        return;
    if (!Tagging_requestValid(r.target) || !Tagging_requestValid(r.requester)) {
        r = TagSwapRequest{};
        return;
    }
    if (r.accepted) {
        GameObject* target = r.target;
        GameObject* requester = r.requester;
        r = TagSwapRequest{};
        if (Chars_SwapControl(target, requester, 0, 1)) {
            Sfx_Play(kTaggingSoundPairSwap, &target->pos, -1);
            GameCam_BlendFromCurrent(target->gameCamera, kTaggingPairBlendTime, 0.0f, 0);
            Players_UpdateCurrent();
            target->tagCooldown = requester->tagCooldown = kTaggingHoldOff;
        }
        return;
    }
    r.timer -= leap::FrameTime();
    if (r.timer <= 0.0f)
        r = TagSwapRequest{};
}

namespace {

constexpr int32_t kTaggingHintTag1st = 6;
constexpr int32_t kTaggingHintTag2nd = 7;
constexpr int32_t kTaggingHintGetIn = 32;
constexpr int32_t kTaggingHintGetOut = 33;
constexpr int32_t kTaggingHintRideBeasts = 34;
constexpr int32_t kTaggingHintGetInCranes = 35;
constexpr int32_t kTaggingHintCranes = 36;
constexpr uint32_t kTaggingF2Grabber = 1u << 27;     // "grabber_control"
constexpr uint32_t kTaggingKindBeast = 0x40000000u;  // "beast"

bool Tagging_steered(const GameObject* c) {
    return c && leap::IsPlayer(c) && (c->charFlags & kCharFlagActive);
}

bool Tagging_crane(const GameObject* c) { return (leap::D(c).flagWords[1] & kTaggingF2Grabber); }

// A party character a player steers that rides (has a take-over partner),
// or that drives a crane.
bool Tagging_partyHas(bool crane) {
    for (const GameObject* p : PlayerCharacters)
        if (Tagging_steered(p) && (crane ? Tagging_crane(p) : p->rider != nullptr))
            return true;
    return false;
}

// A current player character without a take-over partner.
bool Tagging_currentUnmounted() {
    for (const GameObject* c : CurrentPlayerChar)
        if (c && !c->rider)
            return true;
    return false;
}

// A mount a take-over prompt is drawn over: 0 neither beast nor crane, 1
// beast, 2 crane.
bool Tagging_promptOver(int32_t kind) {
    const int32_t count = GameObjects ? NumGameObjects : 0;
    for (int32_t i = 0; i < count; ++i) {
        const GameObject* m = &GameObjects[i];
        if (!(m->actionFlags & kCharActionPromptMark) || !Tagging_inUseActive(m) ||
            !Tagging_alive(m))
            continue;
        const int32_t k = Tagging_crane(m) ? 2 : (leap::Kind(m, kTaggingKindBeast) ? 1 : 0);
        if (k == kind)
            return true;
    }
    return false;
}

}  // namespace

int32_t Hints_TagCondition(HintRecord* hint) {
    if (!hint)
        return 0;
    switch (hint->id) {
        case kTaggingHintTag1st:
            // Under a tag-hint mode the hint only waits, ready.
            if (Tag_Settings.hintMode != 0) {
                hint->state = kHintReady;
                return 0;
            }
            if (Builder_LevelAllowsBuilder(nullptr) || Tagging_partyHas(false))
                return 0;
            if (Tagging_steered(PlayerCharacters[0]) && Tagging_steered(PlayerCharacters[1]))
                return 0;
            return Tagging_currentUnmounted() ? 1 : 0;
        case kTaggingHintTag2nd: {
            if (Tag_Settings.hintMode == 2) {
                hint->state = kHintReady;
                return 0;
            }
            // Once the first tag hint is done, under mode 1.
            const HintRecord* first = Hints_FindById(kTaggingHintTag1st);
            const bool firstDone = first && (first->state != kHintReady || first->shownCount > 0);
            if (Tag_Settings.hintMode != 1 || !firstDone || Builder_LevelAllowsBuilder(nullptr))
                return 0;
            return Tagging_currentUnmounted() ? 1 : 0;
        }
        case kTaggingHintGetOut:
            return Tagging_partyHas(false) ? 1 : 0;
        case kTaggingHintCranes:
            return Tagging_partyHas(true) ? 1 : 0;
        case kTaggingHintGetIn:
            return Tagging_promptOver(0) ? 1 : 0;
        case kTaggingHintRideBeasts:
            return Tagging_promptOver(1) ? 1 : 0;
        case kTaggingHintGetInCranes:
            return Tagging_promptOver(2) ? 1 : 0;
        default:
            return 0;
    }
}

void TaggingResetForTests() {
    Tag_Settings = TagSettings{};
    Tag_Request = TagSwapRequest{};
    for (PlayerEffectRecord& e : PlayerEffects)
        e = PlayerEffectRecord{};
    Tag_PlayerControlHook = nullptr;
    Tag_Hook_Fn = nullptr;
}
