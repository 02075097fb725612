/*
 * Turns a character's contact with a pickup into a payment. Pickups_CollectFor searches the
 * dynamic list, then the placed one, marks the first hit collected and runs the type's collect
 * callback, followed by sound, effect, rumble and counters. Coins are paid in two stages:
 * Coin_OnCollect fixes the amount, multiplier included, and sends it with a flying message, and
 * Coins_OnArriveAtCounter credits it at the end of the flight to a purse or to a HUD total. Both
 * stages share Pickups_Hud and the players' purses. The combo multiplier lives in the purse, and
 * CoinCombo_Update must run every frame for it to expire.
 */
#include "game/gizmokinds/pickups/PickupCollect.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PickupCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PickupHudSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/PickupProgressSeams.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit PickupHudState Pickups_Hud = {};
constinit PickupCollectRecord PickupCollect_Record = {};

namespace {

// Rest state of a purse: nothing banked, pulse 1, combo 1, timer stopped.
// PickupCollectResetForTests repeats these values, so change both together.
constinit Purse PickupCollect_purses[2] = {{0, 1.0f, 0, 1, 0.0f}, {0, 1.0f, 0, 1, 0.0f}};

// Character definition flags and party abilities the search reads.
constexpr uint32_t kPickupCollectLarge = 0x2000;
constexpr uint32_t kPickupCollectNoFlags = 0x200;
constexpr uint32_t kPickupCollectMagnet = 0x10000;
constexpr uint32_t kPickupCollectCharNoCollect = 0x40000;
constexpr int32_t kPickupCollectHeartSound = 60;
constexpr int32_t kPickupCollectCoinSound = 234;
constexpr int32_t kPickupCollectTargetSound = 59;
// Limits healthLevel in Char_GiveHeart; health itself is bounded by the character's maxHealth.
constexpr int32_t kPickupCollectHeartsMax = 4;
constexpr int32_t kPickupCollectCharkitsMax = 10;
constexpr uint64_t kPickupCollectBonusCap = 1000000;

// A null character or a type without data reads as no flags, so callers can test bits without
// checking first.
uint32_t PickupCollect_defFlags(const GameObject* c) {
    const CharTypeData* d = c ? CharType_Data(c->type) : nullptr;
    return d ? d->flagWords[0] : 0;
}

bool PickupCollect_vehicleArea() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }

// True in bonus areas that are not super bonus areas; an area with both flags does not count.
bool PickupCollect_plainBonus() {
    const uint32_t f = Areas_CurrentFlags();
    return (f & kAreaFlagBonus) && !(f & kAreaFlagSuperBonus);
}

void PickupCollect_playNamed(const char* name, const QoVec* at) {
    // Keeps the pointer, not a copy, so the name has to outlive the record.
    PickupCollect_Record.lastSound = name;
    SoundObj_PlayNamedAt(name, &at->x);
}

bool PickupCollect_riding(const GameObject* c) { return c->rideLinks[0] != nullptr; }

// The bank layout's coin targets, else the counter's.
void PickupCollect_flightTarget(int32_t player, QoVec* target, float* time) {
    // Besides giving the target, each branch restarts the show timer of the panel the coin flies
    // to. Call it only when a coin has really been collected.
    if (Hud_UsesBankLayout()) {
        *target = {Pickups_Hud.bankIconX[player & 1], 0.745f, 1.0f};
        *time = 0.5f;
        Pickups_Hud.bankTimer = 2.0f;
    } else {
        *target = {player == 1 ? 0.65f : -0.65f, 0.79f, 1.0f};
        *time = 0.35f;
        Pickups_Hud.counterTimer = 2.0f;
    }
}

}  // namespace

// Hands out a pointer into static storage, so the address stays valid across levels and test
// resets.
Purse* Purse_ForPlayer(int32_t slot) {
    return slot == 0 || slot == 1 ? &PickupCollect_purses[slot] : nullptr;
}

uint64_t Purse_Amount(const GameObject* character) {
    return character && character->purse ? character->purse->amount : 0;
}

// ---------------------------------------------------------------------------
// The search

GizmoPickup* PickupManager_FindTouched(GizmoPickupManager* m, GameObject* c, int32_t placed) {
    // Returns the first match in list order, not the nearest. The tests run from cheap to costly:
    // flags and state, then the bounding box, then the ellipsoid or the horizontal distance.
    if (!m || !c)
        return nullptr;
    float factor = 1.0f;
    const bool vehicle = PickupCollect_vehicleArea();
    bool flat = (PickupCollect_defFlags(c) & kPickupCollectLarge) && vehicle;
    // The hook's answer replaces the default flat choice entirely, and it may also change factor,
    // which scales the coin reach below.
    if (Pickups_Level.radiusHook)
        flat = Pickups_Level.radiusHook(c, &factor) != 0;
    const bool magnet = (Party_AbilityMask() & kPickupCollectMagnet) || c->coinMagnetTime > 0.0f;
    const float r0 = Pickups_Level.scale;
    // r is the reach for coins and r0 the reach for everything else. With scale 1, magnet 3 and
    // factor 1, a coin is tested at 3 and a heart at 1; a flat search in a vehicle area doubles
    // only the coin's, to 6.
    float r = (magnet ? r0 * Pickups_Level.magnet : r0) * factor;
    if (flat && vehicle)
        r *= 2.0f;
    const int32_t goodie = Pickups_RoleRow(kPickupRoleGoodieFlag);
    const int32_t baddie = Pickups_RoleRow(kPickupRoleBaddieFlag);
    const bool flagMode = Arcade_On && ArcadeManager_HasModeFlag(0x40);
    CSListHeader<GizmoBase>& list = placed ? m->gizmos : m->dynamicList;
    for (GizmoBase* g = list.Head(); g; g = g->Next()) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        const PickupTypeRow* own = Pickups_Row(p->typeIndex);
        if (!own || (own->flags & kPickupNoTouch))
            continue;
        // In this arcade mode a character with the baddie flag can take only the goodie flag, and
        // one without it only the baddie flag. Riders and types marked kPickupCollectNoFlags take
        // neither.
        if (flagMode && (p->typeIndex == goodie || p->typeIndex == baddie)) {
            const bool enemy = (c->modeFlags & kModeFlagBaddie) != 0;
            if (p->typeIndex == baddie && enemy)
                continue;
            if (p->typeIndex == goodie && !enemy)
                continue;
            if ((PickupCollect_defFlags(c) & kPickupCollectNoFlags) || PickupCollect_riding(c))
                continue;
        }
        // Collectable means present and drawn but not yet collected. Masking all three bits and
        // comparing once checks the two that must be set and the one that must be clear.
        if ((p->state & (kPickupPresent | kPickupCollected | kPickupDrawn)) !=
                (kPickupPresent | kPickupDrawn) ||
            !(p->flags & kGizmoActive))
            continue;
        // The pickup's own row decided the no-touch flag and the arcade rule; size, value and the
        // height flag come from the row it currently displays, which can be a different one.
        const PickupTypeRow* type = Pickup_DisplayType(p);
        if (!type || type->disabled)
            continue;
        // Taken before any distance test or veto, so whichever character searches first gets it
        // wherever it stands.
        if (p->options & kPickupOptionAnyCharacter)
            return p;
        const bool coin = type->value > 0;
        const float scale = coin ? r : r0;
        const float R = scale * type->scaledRadius;
        const float H = scale * (coin && magnet ? type->scaledHeight : type->height);
        const QoVec& q = p->position;
        // Quick horizontal rejection against the character's box. Edges that just meet still pass
        // and go on to the finer tests.
        if (q.x + R < c->boxMin.x || q.x - R > c->boxMax.x || q.z + R < c->boxMin.z ||
            q.z - R > c->boxMax.z)
            continue;
        bool touched;
        // A flat search ignores height and settles on the horizontal distance below, unless the
        // type insists on its height being tested.
        if (flat && !(type->flags & kPickupAlwaysHeight)) {
            touched = false;
        } else {
            if (q.y + H < c->boxMin.y || q.y - H > c->boxMax.y)
                continue;
            // A rider skips the ellipsoid test but has already passed the vertical box test, and
            // is then judged by horizontal distance.
            touched = !PickupCollect_riding(c);
            if (touched && !EllipsoidsOverlap(&q, R, H, &c->centre, c->radius, c->halfHeight))
                continue;
        }
        if (!touched) {
            const float dx = q.x - c->pos.x;
            const float dz = q.z - c->pos.z;
            const float reach = R + c->radius;
            // Compares squares to avoid a root. With R 0.3 and radius 0.4 the reach is 0.7, so a
            // pickup 0.6 away passes (0.49 > 0.36), while one exactly at the reach does not.
            if (!(reach * reach > dx * dx + dz * dz))
                continue;
        }
        // A veto ends the search of this list instead of moving on to the next pickup. When it
        // happens in the dynamic list, Pickups_CollectFor still goes on to search the placed list.
        if (Pickups_Level.vetoHook && Pickups_Level.vetoHook(c, p->typeIndex)) {
            p->state |= kPickupRefused;
            return nullptr;
        }
        return p;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Collecting

int32_t Pickups_CollectFor(WorldInfo* world, GameObject* c) {
    // Counted before the checks, so calls includes those that collect nothing.
    ++PickupCollect_Record.calls;
    PickupCollect_Record.lastCollector = c;
    if (!world || !c || (c->charFlags & kPickupCollectCharNoCollect) ||
        (Areas_CurrentFlags() & kAreaFlagBuilder))
        return 0;
    GizmoPickupManager* m = GizmoPickupManager_Of(world);
    if (!m)
        return 0;
    GizmoPickup* p = PickupManager_FindTouched(m, c, 0);
    if (!p)
        p = PickupManager_FindTouched(m, c, 1);
    if (!p)
        return 0;
    GameObject* collector = c;
    Char_NotifyPickup(c, 0, &collector);
    // Set before the callback runs: the search skips collected pickups, so this one cannot be
    // found and paid again.
    p->state |= kPickupCollected;
    ++PickupCollect_Record.collected;
    QoStrNCpy(PickupCollect_Record.lastName, p->name, sizeof PickupCollect_Record.lastName);
    const PickupTypeRow* own = Pickups_Row(p->typeIndex);
    if (own && (own->flags & kPickupSuperCounter))
        SuperCounter_Notify(p, 1);
    const PickupTypeRow* type = Pickup_DisplayType(p);
    if (type && type->collect)
        type->collect(world, p, type, c, 0);
    // A running respawn timer silences the sound. Coin_OnCollect plays collectSound itself, so a
    // type that pays through it needs kPickupOwnSound or the sound would be requested twice.
    if (type && !(p->respawnTimer > 0.0f) && type->collectSound && !(type->flags & kPickupOwnSound))
        PickupCollect_playNamed(type->collectSound, &p->position);
    // Effect -1 means none. Lower values are codes that Pickups_BalloonEffect turns into an effect
    // index, and the rest are used as the index directly.
    if (type && type->collectEffect != -1) {
        const bool large = (PickupCollect_defFlags(c) & kPickupCollectLarge) != 0;
        const int32_t balloon =
            type->collectEffect < -1 ? Pickups_BalloonEffect(type->collectEffect) : -1;
        if (type->collectEffect < -1) {
            if (balloon >= 0)
                Particles_FireEffect(balloon, &p->position, 1.0f);
        } else if (large) {
            // The effect service has no velocity form yet: the large
            // characters' effect starts still as well.
            Particles_FireEffect(type->collectEffect, &p->position, 1.0f);
        } else {
            Particles_FireEffect(type->collectEffect, &p->position, 1.0f);
        }
    }
    // Only characters with a player index have a pad to shake. Coins in plain bonus areas give a
    // two-tick pulse in place of the weak rumble.
    if (type && (type->flags & kPickupRumble) && c->playerIndex >= 0) {
        ++PickupCollect_Record.rumbles;
        if (type->value > 0 && PickupCollect_plainBonus())
            Rumble_PadForTicks(Char_RumblePad(c), 2);
        else
            Rumble_PadWeak(Char_RumblePad(c), 0.1f);
    }
    // Types with a value are left out here because Coins_OnArriveAtCounter raises the same counter
    // when their coin lands; counting them here too would count them twice.
    if (type && (type->flags & kPickupCounts) && type->value == 0)
        ++Pickups_Hud.pickupCounter;
    // The light and the list entry go last, since the steps above still read the pickup. Do not
    // use p after its removal from the dynamic list.
    PickupManager_LightOff(m, p);
    if (p->state & kPickupDynamic)
        PickupManager_RemoveDynamic(m, p);
    return 0;
}

void Pickups_EmitSparkle(WorldInfo* world, const QoVec* position, int32_t effect) {
    if (!world || !position || effect < 0)
        return;
    const float rate = PickupCollect_plainBonus() ? 2.5f : 5.0f;
    // The count is scaled by the frame time, so call this once per frame for each point; a second
    // call in the same frame doubles the sparkles.
    const int32_t n = RandomEventCount(rate, GameFrameTime);
    const VuVec at(*position);
    for (int32_t i = 0; i < n; ++i)
        Particles_EmitRotatedTimed(effect, &at, 1, 0, 0);
}

void Pickups_PlayCurioLoop(GizmoPickup* pickup, int32_t sound) {
    if (pickup)
        Sfx_Play(sound, &pickup->position, 0);
}

// ---------------------------------------------------------------------------
// The collect callbacks

void Pickup_CollectCoin(WorldInfo* world, GizmoPickup* p, const PickupTypeRow* type, GameObject* c,
                        int32_t) {
    if (!p || !type)
        return;
    // The subtraction gives the row index, so type must point into Pickups_Types.rows. It is the
    // displayed row that gets paid, which may differ from p->typeIndex.
    const int32_t row = int32_t(type - Pickups_Types.rows);
    Coin_OnCollect(world, &p->position, row, p->variant, c);
}

void Pickup_CollectCurio(WorldInfo*, GizmoPickup* p, const PickupTypeRow*, GameObject*, int32_t) {
    if (p)
        Curio_Collect(&p->position, p->name, p->spin);
}

void Pickup_CollectHeart(WorldInfo*, GizmoPickup* p, const PickupTypeRow*, GameObject* c, int32_t) {
    if (p)
        Char_GiveHeart(c, &p->position, 0);
}

void Pickup_CollectHealth(WorldInfo*, GizmoPickup* p, const PickupTypeRow*, GameObject* c,
                          int32_t) {
    if (p)
        Char_GiveHeart(c, &p->position, 1);
}

void Pickup_CollectSlab(WorldInfo* world, GizmoPickup* p, const PickupTypeRow* type, GameObject*,
                        int32_t) {
    if (p && type)
        RewardGrid_CollectSlab(world, &p->position, int32_t(type - Pickups_Types.rows));
}

void Pickup_CollectCharkit(WorldInfo* world, GizmoPickup* p, const PickupTypeRow* type, GameObject*,
                           int32_t) {
    if (!p || !type)
        return;
    // Only the flight to the panel depends on the model; without one the charkit is still counted
    // below.
    if (const QoHSpecial* model = WorldInfo_GetSpecial(world, type->model)) {
        GameMessageRequest m = GameMessageDefaultRequest;
        const QoVec panel = {0.8f, 0.8f, 1.0f};
        m.position = &p->position;
        m.endPosition = &panel;
        m.model = model;
        m.modelIndex = type->model;
        m.flags = 0x42112D;
        m.kind = 7;
        GameMessages_Add(&m);
    }
    // Stops at the maximum, but the panel timer restarts even then, so a surplus charkit still
    // brings the panel up.
    if (Pickups_Hud.charkitCounter < kPickupCollectCharkitsMax)
        ++Pickups_Hud.charkitCounter;
    Pickups_Hud.charkitTimer = 2.0f;
}

void Pickup_CollectPowerUp(WorldInfo*, GizmoPickup* p, const PickupTypeRow* type, GameObject* c,
                           int32_t) {
    if (!p || !type)
        return;
    PickupObject object = {p->position, p->spin, int32_t(type - Pickups_Types.rows)};
    PowerUpPickup_OnCollect(&object, c);
}

void Pickup_CollectArcadeFlag(WorldInfo*, GizmoPickup*, const PickupTypeRow* type, GameObject* c,
                              int32_t) {
    if (type)
        ArcadeManager_CollectFlag(int32_t(type - Pickups_Types.rows), c);
}

// The crests of variant 1's data set count like curios.
void Pickup_CollectCrest(WorldInfo*, GizmoPickup* p, const PickupTypeRow*, GameObject*, int32_t) {
    if (p)
        Curio_Collect(&p->position, p->name, p->spin);
}

// ---------------------------------------------------------------------------
// Coins

void Coin_OnCollect(WorldInfo* world, const QoVec* position, int32_t row, int32_t variant,
                    GameObject* c) {
    const PickupTypeRow* type = Pickups_Row(row);
    if (!type || !position)
        return;
    int32_t player;
    // A character that is neither player 0 nor player 1 is paid nothing. Without a character the
    // coin goes to the one active player, or to one of the two at random when both are in, and is
    // dropped when nobody is.
    if (c) {
        player = c->playerIndex;
        if (player != 0 && player != 1)
            return;
    } else {
        GameObject* a = Player_GetCharacter(0);
        GameObject* b = Player_GetCharacter(1);
        const bool inA = a && a->active;
        const bool inB = b && b->active;
        if (inA && inB)
            player = (Rand16() & 0x8000) ? 1 : 0;
        else if (inA)
            player = 0;
        else if (inB)
            player = 1;
        else
            return;
    }
    if (type->collectSound)
        PickupCollect_playNamed(type->collectSound, position);
    QoVec target;
    float time;
    PickupCollect_flightTarget(player, &target, &time);
    // A negative model stays -1 whatever the variant; adding the variant would turn -1 with
    // variant 2 into index 1, an unrelated model.
    const int32_t modelIndex = type->model < 0 ? -1 : type->model + variant;
    const QoHSpecial* model = WorldInfo_GetSpecial(world, modelIndex);
    if (!model)
        return;
    uint64_t amount = type->value;
    int32_t multiplier = 0;
    // The purse only sets the multiplier here; the amount is credited on arrival. Without a
    // character the coin pays its plain value.
    if (c && c->purse) {
        Purse* account = c->purse;
        int32_t cap;
        // The first matching rule sets how high the combo may climb: 5 for a player in the bonus
        // mask, 3 with the party entry, otherwise the combo it already has. In that last case a
        // coin can only keep a running combo alive, not raise it, and a combo of 1 gives cap 0 and
        // no multiplier.
        if (Bonus_PlayerMask() & (1u << player))
            cap = 5;
        else if (Party_HasEntry("score_multiply_always"))
            cap = 3;
        else
            cap = account->combo > 1 ? account->combo : 0;
        if (cap > 0) {
            if (Pickups_Level.coinMode == 1) {
                amount *= 2;
            } else if (Pickups_Level.coinMode == 2) {
                // The coin is paid at the combo held before the raise. With value 10, combo 2 and
                // cap 5 it pays 20 and shows x2, and the next coin in time pays 30.
                multiplier = account->combo;
                amount *= account->combo;
                CoinCombo_Raise(c, 1, cap, 0.5f);
            }
        }
        // Stacks with the multiplier: value 10 at combo 3 pays 30, or 60 while the magnet runs.
        if (c->coinMagnetTime > 0.0f)
            amount *= 2;
    }
    GameMessageRequest m = GameMessageDefaultRequest;
    m.position = position;
    m.endPosition = &target;
    m.model = model;
    m.modelIndex = int16_t(modelIndex);
    m.flags = 0x42012D;
    m.lifetime = time;
    m.scale = Pickups_Level.scale;
    m.endScale = Pickups_Level.scale;
    m.player = uint8_t(player);
    // Message words are 32 bits wide, so the amount travels as a low and a high half that
    // Coins_OnArriveAtCounter joins again.
    m.userWord1 = uint32_t(amount);
    m.userWord2 = uint32_t(amount >> 32);
    m.onEnd = Coins_OnArriveAtCounter;
    if (Hud_UsesBankLayout())
        m.kind = 2;
    if (!GameMessages_Add(&m)) {
        // No flight could start (no message room): the coin is paid at once
        // rather than lost.
        GameMessage paid = {};
        // These four fields are all that Coins_OnArriveAtCounter reads. If it comes to read
        // another, fill it here too.
        paid.modelIndex = int16_t(modelIndex);
        paid.player = uint8_t(player);
        paid.userWord1 = m.userWord1;
        paid.userWord2 = m.userWord2;
        Coins_OnArriveAtCounter(&paid);
    }
    // multiplier stays 0 outside coin mode 2, so the doubling of mode 1 and of the magnet shows no
    // text.
    if (multiplier >= 1) {
        char text[16];
        std::snprintf(text, sizeof text, "x%i", multiplier);
        const QoVec above = {position->x, position->y + 0.1f, position->z};
        GameMessages_AddText(text, &above, 1.5f, nullptr, 1.5f, type->colour[0], type->colour[1],
                             type->colour[2], 0x8057, 0.25f);
    }
}

void Coins_OnArriveAtCounter(GameMessage* message) {
    if (!message)
        return;
    // Amount and player are copied out first, and the message is not read again after the
    // GameMessages_ClearAll below.
    const uint64_t amount = uint64_t(message->userWord1) | (uint64_t(message->userWord2) << 32);
    const int32_t player = message->player;
    ++Pickups_Hud.pickupCounter;
    const uint32_t areaFlags = Areas_CurrentFlags();
    if (Hud_UsesBankLayout()) {
        if (player == 0 || player == 1)
            Pickups_Hud.bankModel[player] = uint16_t(message->modelIndex);
        Pickups_Hud.bankPulse = 1.5f;
        // In the bank layout the coin goes into exactly one shared total, and the players' purses
        // are left alone.
        if (Game_TallyMode) {
            Pickups_Hud.tally += amount;
        } else if (areaFlags & kAreaFlagSuperBonus) {
            // The target sound and the clearing happen once, on the coin that reaches the target.
            // With target 1000 and counter 990, a coin of 20 gives 1010, cut to 1000; later coins
            // fail this test and add nothing.
            if (Pickups_Hud.bonusCounter < Pickups_Hud.coinTarget) {
                Pickups_Hud.bonusCounter += amount;
                if (Pickups_Hud.bonusCounter >= Pickups_Hud.coinTarget) {
                    Pickups_Hud.bonusCounter = Pickups_Hud.coinTarget;
                    if (!Game_PickupSoundsMuted)
                        Sfx_Play(kPickupCollectTargetSound, nullptr, 0);
                    GameMessages_ClearAll();
                }
            }
        } else {
            Pickups_Hud.bankTotal += amount;
        }
    } else if (player == 0 || player == 1) {
        GameObject* c = Player_GetCharacter(player);
        Purse* account = c && c->purse ? c->purse : nullptr;
        if (account) {
            account->lastModel = uint16_t(message->modelIndex);
            // Any other redirect value leaves the purse unpaid here, while the counter still shows
            // and takes the coin's model.
            if (Game_CoinRedirect == -1) {
                account->amount += amount;
                account->pulse = 1.5f;
                // The cap holds only in plain bonus areas; elsewhere the purse may grow past it.
                if (PickupCollect_plainBonus() && account->amount >= kPickupCollectBonusCap)
                    account->amount = kPickupCollectBonusCap;
            }
            Pickups_Hud.counterTimer = 1.5f;
        }
    }
    // With a bonus effect active the coin sound plays even during a cutscene; otherwise a cutscene
    // silences it.
    if (Bonus_EffectLevel() > 0) {
        if (!Game_PickupSoundsMuted)
            Sfx_Play(kPickupCollectCoinSound, nullptr, 0);
    } else if (!Cutscene_IsPlaying(0) && !Game_PickupSoundsMuted) {
        Sfx_Play(kPickupCollectCoinSound, nullptr, 0);
    }
}

void Char_GiveHeart(GameObject* c, const QoVec* position, int32_t full) {
    if (!c)
        return;
    // A dead character or one at full health gains no health. At 2 of 4, full 0 gives 3 and full 1
    // gives 4. The check against maxHealth also keeps the 8-bit sum from wrapping.
    if (c->deadKind == 0 && c->health < c->maxHealth)
        c->health = full ? c->maxHealth : uint8_t(c->health + 1);
    if (c->healthLevel < kPickupCollectHeartsMax)
        ++c->healthLevel;
    Sfx_Play(kPickupCollectHeartSound, position, 0);
}

// ---------------------------------------------------------------------------
// The combo

void CoinCombo_Raise(GameObject* c, uint8_t step, int32_t cap, float time) {
    Purse* account = c ? c->purse : nullptr;
    if (!account)
        return;
    // A combo already above the cap is kept, not cut down: 4 with cap 3 stays 4, while 4 with cap
    // 5 and step 1 becomes 5. The sum is made in int so that it cannot wrap before it is limited.
    if (account->combo <= cap) {
        const int32_t raised = account->combo + step;
        account->combo = uint8_t(raised < cap ? raised : cap);
    }
    // Restarted even when the combo did not rise, so coins taken at the cap keep it alive.
    account->comboTimer = time;
}

void CoinCombo_ShowMultiplier(GameObject* c, GameObject* target) {
    if (!c || !target || !c->purse || c->purse->combo < 2)
        return;
    QoVec d;
    QoVecSub(&d, &target->pos, &c->pos);
    const float length = QoVecMag(&d);
    QoVec at = target->pos;
    // Moves the text 0.2 past the target, on the side away from the character. An offset of (3, 0,
    // 4) has length 5 and shifts it by (0.12, 0, 0.16). The check avoids dividing by zero when
    // both stand at the same point.
    if (length > 0.0f) {
        at.x += d.x / length * 0.2f;
        at.y += d.y / length * 0.2f;
        at.z += d.z / length * 0.2f;
    }
    char text[16];
    std::snprintf(text, sizeof text, "x%i", int(c->purse->combo));
    const QoVec rise = {at.x, at.y + 0.1875f, at.z};
    GameMessages_AddText(text, &at, 1.5f, &rise, 1.5f, 255, 255, 255, 0x8017, 1.0f);
}

void CoinCombo_Reset(Purse* account) {
    if (!account)
        return;
    // Clears only the combo and the pulse; amount and lastModel survive.
    account->combo = 1;
    account->pulse = 1.0f;
    account->comboTimer = 0.0f;
}

void CoinCombo_Update(Purse* account, int32_t active, int32_t player) {
    if (!account)
        return;
    const float dt = GameFrameTime;
    if (active) {
        account->pulse = SeekValue(account->pulse, 1.0f, 3.0f * dt);
        if (account->comboTimer > 0.0f) {
            GameObject* c = Player_GetCharacter(player);
            const int32_t state = CharContextId_SpecialMoveAttacker;
            const bool attacking = c && state >= 0 && c->ctx.contextId == state;
            // The combo timer stands still while the character is in the special move attack, so a
            // long move does not cost the combo. It also stands still when that context has no
            // valid id.
            if (!attacking && state >= 0) {
                account->comboTimer -= dt;
                if (account->comboTimer <= 0.0f)
                    account->combo = 1;
            }
        }
        return;
    }
    // An inactive player's combo is reset on every call. In bonus areas, super bonus ones
    // included, the purse drains as well.
    CoinCombo_Reset(account);
    if (Areas_CurrentFlags() & kAreaFlagBonus) {
        if (account->amount < 10) {
            account->amount = 0;
        } else {
            // Drains about 20000 a second in whole tens: a frame of 1/60 s gives 333, rounded down
            // to 330. The minimum of 10 keeps very short frames draining.
            uint64_t loss = uint64_t(std::floor(20000.0f * dt / 10.0f)) * 10;
            if (loss < 10)
                loss = 10;
            // Compared before subtracting, because the amount is unsigned and would wrap to a huge
            // value below zero.
            account->amount = loss > account->amount ? 0 : account->amount - loss;
        }
    }
}

void PickupCollectResetForTests() {
    Pickups_Hud = PickupHudState{};
    PickupCollect_Record = PickupCollectRecord{};
    // The purses are rewritten in place, so characters that hold a pointer to one see the reset
    // values.
    for (Purse& p : PickupCollect_purses)
        p = Purse{0, 1.0f, 0, 1, 0.0f};
}
