/*
 * Turns amounts of coins, hearts, torpedoes and power-ups into things to collect, and works out
 * heart drops and coin losses. The public spawn calls note their arguments in CoinSpawn_Record and
 * end in CoinSpawn_spawn, which applies the area and mode rules and then either sends the coins to
 * the counter as messages or throws them as flying parts. A thrown coin lives through its
 * callbacks: it bounces, is tested for touch while it flies, and on coming to rest becomes a
 * dynamic pickup. Gravity, scale and the payout delays are shared through Pickups_Level.
 */
#include "game/gizmokinds/pickups/CoinSpawn.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PickupCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartLife.h"
#include "game/hud/PickupHudSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstring>

constinit CoinSpawnLevel CoinSpawn_Level = {};
// Holds the arguments of the latest calls and running counts of them; no spawn here bases a
// decision on it.
constinit CoinSpawnRecord CoinSpawn_Record = {};

namespace {

constexpr uint32_t kCoinSpawnNeverAddCoins = 1u << 18;
constexpr uint32_t kCoinSpawnDirectLossOff = 0x20000000;
constexpr int32_t kCoinSpawnCapSound = 237;
// Also the zero point for CoinPart_Float, which takes a part's age as this value minus its
// remaining life, so the spawn and the float must use the same number.
constexpr float kCoinSpawnPartLife = 30.0f;
constexpr float kCoinSpawnSettledLife = 5.0f;
// The flag sets build on one another: 598 is 86 plus 0x200, and 1622 is 598 plus 0x400.
constexpr uint32_t kCoinSpawnSmallFlags = 86;
constexpr uint32_t kCoinSpawnLargeFlags = 598;
constexpr uint32_t kCoinSpawnFlyingHeartFlags = 1622;
constexpr float kCoinSpawnPi = 3.14159265f;

bool CoinSpawn_plainBonus() {
    const uint32_t f = Areas_CurrentFlags();
    return (f & kAreaFlagBonus) && !(f & kAreaFlagSuperBonus);
}

bool CoinSpawn_inPlay(const GameObject* c) { return c && c->active; }

// The character of one of the players in play (random when both are).
GameObject* CoinSpawn_anyPlayer() {
    // Null when neither is in play, so callers have to test the result. With both in play each
    // call draws again, so two calls in one frame can name different players.
    GameObject* a = Player_GetCharacter(0);
    GameObject* b = Player_GetCharacter(1);
    const bool inA = CoinSpawn_inPlay(a);
    const bool inB = CoinSpawn_inPlay(b);
    if (inA && inB)
        return (Rand16() & 0x8000) ? b : a;
    return inA ? a : inB ? b : nullptr;
}

// A part's position: its matrix's row 3.
// The live parts that show the heart model.
int32_t CoinSpawn_heartPartsShowing() {
    const PickupTypeRow* heart = Pickups_Row(Pickups_RoleRow(kPickupRoleHeart));
    if (!heart)
        return 0;
    int32_t n = 0;
    // Hearts are spawned with the base model of their row and no variant, so comparing with that
    // one index finds them. A part whose life has run out is not counted, even with its live bit
    // still set.
    for (const FlyingPart& part : FlyingParts_Pool)
        if ((part.state & kFlyingPartLive) && part.life > 0.0f && part.instance == heart->model)
            ++n;
    return n;
}

int32_t CoinSpawn_payDirect() {
    return WorldInfo_Current ? Pickups_GoToPanel(WorldInfo_Current->level) : 0;
}

// Rounds down to tens and caps; the cap's sound plays at the position.
uint64_t CoinSpawn_clamp(uint64_t amount, const QoVec* position) {
    // Rounding comes before the cap: 12347 becomes 12340. The cap has to be a multiple of ten as
    // well, because the random split relies on the result being one.
    amount -= amount % 10;
    if (amount > kCoinSpawnCap) {
        amount = kCoinSpawnCap;
        Sfx_Play(kCoinSpawnCapSound, position, 0);
    }
    return amount;
}

void CoinSpawn_split(uint64_t amount, int32_t randomSplit, int32_t* counts) {
    std::memset(counts, 0, sizeof(int32_t) * kCoinSplitRows);
    if (!randomSplit) {
        Pickups_SplitCoins(amount, counts);
        return;
    }
    // Each pick is a denomination that still fits: the smallest one always
    // fits a multiple of 10, so the walk ends.
    while (amount > 0) {
        const int32_t row = Pickups_RandomCoinType();
        const PickupTypeRow* type = Pickups_Row(row);
        // A missing row or one worth nothing would never reduce the amount, so the walk ends here
        // and the rest is dropped.
        if (!type || type->value == 0)
            break;
        if (type->value > amount)
            continue;
        ++counts[row];
        amount -= type->value;
    }
}

// The players' touch test of the area kind.
FlyingPartHook CoinSpawn_touchTest() {
    if (Areas_CurrentFlags() & kAreaFlagVehicle)
        return Part_TouchTestVehicle;
    return Part_TouchTest;
}

// A part of the row's model: its sizes from the row (the touch radius as
// the second radius), the pickup gravity.
PartSpawnDescriptor CoinSpawn_descriptor(const PickupTypeRow* type, const QoHSpecial* model,
                                         int32_t modelIndex, const QoVec* position,
                                         const QoVec* velocity, float scale) {
    // Position and velocity go in as pointers, so both must stay valid until Parts_Spawn has been
    // called. The caller still adds flags, callbacks and, where it needs one, a life.
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = position;
    q.velocity = velocity;
    q.radius = type->radius * scale;
    q.radius2 = scale * type->scaledRadius;
    q.gravity = Pickups_Level.gravity;
    q.model = model;
    q.instance = modelIndex;
    return q;
}

}  // namespace

// Works greedily from the last denomination to the first, so the table must rise in value. With
// coins of 1000, 100 and 10, an amount of 2340 gives two, three and four. The results are added to
// counts, so the caller clears the array first, and a remainder below the smallest coin is left
// out.
void Pickups_SplitCoins(uint64_t amount, int32_t* counts) {
    if (!counts)
        return;
    for (int32_t d = kPickupDenominations - 1; d >= 0; --d) {
        const int32_t row = Pickups_Types.denominations[d];
        const PickupTypeRow* type = Pickups_Row(row);
        if (!type || type->value == 0 || row >= kCoinSplitRows)
            continue;
        counts[row] += int32_t(amount / type->value);
        amount %= type->value;
    }
}

int32_t Pickups_RandomCoinType() {
    // The division maps a 16-bit draw to 0 to 3, each a quarter of the range: 0x9000 gives 2. With
    // fewer than four denominations, the last one takes the surplus draws.
    const int32_t d = Rand16() / 0x4000;
    return Pickups_Types.denominations[d < kPickupDenominations ? d : kPickupDenominations - 1];
}

// Finds the denomination whose block of four consecutive models holds the index, so with a base of
// 40 model 42 is variant 2. A model outside every block falls back to the first denomination with
// variant 0. Either output may be null.
void Pickups_TypeFromModel(int32_t model, int32_t* row, int32_t* variant) {
    int32_t r = Pickups_Types.denominations[0];
    int32_t v = 0;
    for (int32_t d = 0; d < kPickupDenominations; ++d) {
        const int32_t candidate = Pickups_Types.denominations[d];
        const PickupTypeRow* type = Pickups_Row(candidate);
        if (type && model >= type->model && model <= type->model + 3) {
            r = candidate;
            v = model - type->model;
            break;
        }
    }
    const PickupTypeRow* type = Pickups_Row(r);
    // Brings the variant within the row's own count, and gives 0 for a row without variants, where
    // the remainder would divide by zero.
    v = type && type->variants ? v % type->variants : 0;
    if (row)
        *row = r;
    if (variant)
        *variant = v;
}

static void CoinSpawn_spawn(int32_t amountLow, int32_t amountHigh, int32_t hearts,
                            int32_t torpedoes, int32_t powerUps, const QoVec* position,
                            const QoVec* direction, float speed, int32_t player, float spread,
                            float floorHeight, int32_t, int32_t randomSplit, int32_t flyIfPlayer) {
    if (!position)
        return;
    (void)speed;
    // Both halves pass through uint32_t first; a low half with its top bit set would otherwise be
    // sign-extended and overwrite the high half.
    uint64_t amount = uint64_t(uint32_t(amountLow)) | (uint64_t(uint32_t(amountHigh)) << 32);
    const uint32_t area = Areas_CurrentFlags();
    // This mode drops coins and torpedoes only; hearts and power-ups still go through the steps
    // below.
    if (Arcade_On && ArcadeManager_HasModeFlag(0x10)) {
        amount = 0;
        torpedoes = 0;
    }
    if (area & kCoinSpawnNeverAddCoins)
        amount = 0;
    if (CoinSpawn_plainBonus())
        randomSplit = 0;
    bool fly;
    // Settles who is paid and whether coins fly. A super bonus area picks a player at random even
    // if the caller named one, a level that pays directly keeps a named player and picks one
    // otherwise, and elsewhere coins fly only if the caller both named a player and asked for it.
    if (area & kAreaFlagSuperBonus) {
        fly = true;
        player = (Rand16() & 0x8000) ? 1 : 0;
    } else if (CoinSpawn_payDirect()) {
        fly = true;
        if (player < 0) {
            if (Player_GetCharacter(1))
                player = (Rand16() & 0x8000) ? 1 : 0;
            else if (CoinSpawn_inPlay(Player_GetCharacter(0)))
                player = 0;
            else
                player = 1;
        }
    } else {
        fly = player >= 0 && flyIfPlayer;
    }
    if (Game_ChallengeState != 0 || Mission_GetActive())
        amount = 0;
    // Exactly 1.0 means no spread of the caller's own, and the level's scale is used instead;
    // Pickups_SpawnCoinsAt relies on this.
    if (spread == 1.0f)
        spread = Pickups_Level.scale;
    // Coins_FlyToCounter clamps again, but the amount is within the cap by then, so the cap sound
    // is not played twice.
    amount = CoinSpawn_clamp(amount, position);
    if (player != 0 && player != 1)
        player = -1;
    const QoVec up = {0.0f, 1.0f, 0.0f};
    const QoVec* along = direction ? direction : &up;
    if (fly) {
        if (amount > 0)
            Pickups_Hud.counterTimer = 2.0f;
        Coins_FlyToCounter(amount, position, player, Pickups_Level.scale, randomSplit);
    } else if (amount > 0) {
        int32_t counts[kCoinSplitRows];
        CoinSpawn_split(amount, randomSplit, counts);
        Pickups_ThrowCoins(counts, along, position, spread, floorHeight, Pickups_Level.scale);
    }
    if (Pickups_RoleRow(kPickupRoleHeart) >= 0 && hearts > 0) {
        GameObject* a = Player_GetCharacter(0);
        GameObject* b = Player_GetCharacter(1);
        // With both players in play in a vehicle area the requested number gives way to two
        // hearts, the first for player 0 and the second for player 1. A request for no hearts does
        // not get this far.
        const bool two = (area & kAreaFlagVehicle) && CoinSpawn_inPlay(a) && CoinSpawn_inPlay(b);
        if (two)
            hearts = 2;
        for (int32_t i = 0; i < hearts; ++i) {
            // The straight upward velocity stays when the coins fly; otherwise Pickups_RandomThrow
            // replaces it along the given direction.
            QoVec velocity = {0.0f, 3.0f, 0.0f};
            if (!fly)
                Pickups_RandomThrow(&velocity, along, spread);
            GameObject* target = two ? (i == 0 ? a : b) : CoinSpawn_anyPlayer();
            Pickups_SpawnHeartPart(target, position, &velocity, spread, floorHeight, 1, nullptr);
        }
    }
    for (int32_t i = 0; i < torpedoes; ++i) {
        QoVec velocity;
        Pickups_RandomThrow(&velocity, along, spread);
        Torpedo_SpawnPart(position, &velocity);
    }
    const bool noPowerUps = CoinSpawn_payDirect() || (area & kAreaFlagSuperBonus);
    for (int32_t i = 0; !noPowerUps && i < powerUps; ++i) {
        QoVec velocity;
        Pickups_RandomThrow(&velocity, along, spread);
        PowerUp_SpawnPart(position, &velocity, Pickups_Level.scale, 0.0f, 0);
    }
}

void Pickups_SpawnCoins(int32_t amountLow, int32_t amountHigh, int32_t hearts, int32_t torpedoes,
                        int32_t powerUps, const QoVec* position, const QoVec* direction,
                        float speed, int32_t player, float spread, float floorHeight,
                        int32_t heartTarget, int32_t randomSplit, int32_t flyIfPlayer) {
    CoinSpawnRecord& r = CoinSpawn_Record;
    // Only the first five positions are kept, while itemSpawns goes on counting. A call with a
    // null position is recorded too, although it spawns nothing.
    if (r.itemSpawns < 5)
        r.itemAt[r.itemSpawns] = position ? *position : QoVec{};
    ++r.itemSpawns;
    r.itemAmount = amountLow;
    r.itemHearts = hearts;
    r.itemUp = direction ? *direction : QoVec{};
    r.itemSpeed = speed;
    r.itemSpread = spread;
    r.itemHeight = floorHeight;
    CoinSpawn_spawn(amountLow, amountHigh, hearts, torpedoes, powerUps, position, direction, speed,
                    player, spread, floorHeight, heartTarget, randomSplit, flyIfPlayer);
}

void Pickups_SpawnCoins(int32_t amount, const QoVec* position, float spread, float speed,
                        float floorHeight) {
    CoinSpawnRecord& r = CoinSpawn_Record;
    ++r.spawnCalls;
    r.spawnCoins = amount;
    r.spawnAt = position ? *position : QoVec{};
    r.spawnSpread = spread;
    r.spawnHeight = floorHeight;
    const QoVec up = {0.0f, 1.0f, 0.0f};
    // With player -1 and flyIfPlayer 0, these coins are thrown as parts unless the area or level
    // makes them fly.
    CoinSpawn_spawn(amount, 0, 0, 0, 0, position, &up, speed, -1, spread, floorHeight, 0, 0, 0);
}

void Pickups_SpawnCoinsAt(const QoVec* position, int32_t player, int32_t amount, int32_t torpedoes,
                          int32_t randomSplit) {
    ++CoinSpawn_Record.coinSpawns;
    CoinSpawn_Record.coinAmount = amount;
    CoinSpawn_Record.coinPosition = position ? *position : QoVec{};
    // Hearts are rolled for only when the caller asks for no torpedoes, so one call does not give
    // both.
    const int32_t hearts = torpedoes == 0 ? Pickups_RollHeartDrop() : 0;
    const QoVec up = {0.0f, 1.0f, 0.0f};
    Pickups_SpawnCoins(amount, 0, hearts, torpedoes, 0, position, &up, 5.0f, player, 1.0f,
                       kPickupNoGround, 0, randomSplit, 0);
}

void Coins_FlyToCounter(uint64_t amount, const QoVec* position, int32_t player, float scale,
                        int32_t randomSplit) {
    if (amount == 0 || !position)
        return;
    // Repeats the test in CoinSpawn_spawn because this function can also be called on its own.
    if (Game_ChallengeState != 0 || Mission_GetActive())
        return;
    amount = CoinSpawn_clamp(amount, position);
    // The player number indexes flyDelay and bankIconX below, so anything but 0 or 1 is turned
    // away first.
    if (amount == 0 || (player != 0 && player != 1))
        return;
    int32_t counts[kCoinSplitRows];
    CoinSpawn_split(amount, randomSplit, counts);
    // The flight ends at the player's side of the screen, left for player 0 and right for player
    // 1. The bank layout brings its own icon position and a longer flight.
    QoVec target = {player == 1 ? 0.65f : -0.65f, 0.79f, 1.0f};
    float time = 0.35f;
    if (Hud_UsesBankLayout()) {
        target = {Pickups_Hud.bankIconX[player], 0.745f, 1.0f};
        time = 0.5f;
    }
    Pickups_Hud.counterTimer = 2.0f;
    for (int32_t d = 0; d < kPickupDenominations; ++d) {
        const int32_t row = Pickups_Types.denominations[d];
        const PickupTypeRow* type = Pickups_Row(row);
        if (!type || row >= kCoinSplitRows)
            continue;
        for (int32_t n = 0; n < counts[row]; ++n) {
            const int32_t variant = type->variants ? Rand16() % type->variants : 0;
            const int32_t modelIndex = type->model + variant;
            GameMessageRequest m = GameMessageDefaultRequest;
            m.position = position;
            m.endPosition = &target;
            m.model = WorldInfo_GetSpecial(WorldInfo_Current, modelIndex);
            m.modelIndex = int16_t(modelIndex);
            m.flags = 0x42012D;
            m.lifetime = time;
            m.scale = scale;
            m.endScale = scale;
            m.player = uint8_t(player);
            m.userWord1 = type->value;
            m.delay = Pickups_Level.flyDelay[player];
            m.onEnd = Coins_OnArriveAtCounter;
            // Each coin starts 0.1 after the one before: from a delay of 0, three coins leave at
            // 0, 0.1 and 0.2. The delay belongs to the level state and is not reset here, so a
            // second payout queues behind one still waiting.
            Pickups_Level.flyDelay[player] += 0.1f;
            if (!m.model || !GameMessages_Add(&m)) {
                // No flight: paid at once rather than lost.
                GameMessage paid = {};
                paid.modelIndex = m.modelIndex;
                paid.player = uint8_t(player);
                paid.userWord1 = type->value;
                Coins_OnArriveAtCounter(&paid);
            }
        }
    }
}

void Pickups_ThrowCoins(const int32_t* counts, const QoVec* direction, const QoVec* position,
                        float spread, float floorHeight, float scale) {
    if (!counts)
        return;
    for (int32_t d = 0; d < kPickupDenominations; ++d) {
        const int32_t row = Pickups_Types.denominations[d];
        for (int32_t n = 0; row < kCoinSplitRows && n < counts[row]; ++n) {
            QoVec velocity;
            Pickups_RandomThrow(&velocity, direction, spread);
            Pickups_SpawnCoinPart(row, position, &velocity, floorHeight, scale);
        }
    }
}

FlyingPart* Pickups_SpawnCoinPart(int32_t row, const QoVec* position, const QoVec* velocity,
                                  float floorHeight, float scale) {
    const PickupTypeRow* type = Pickups_Row(row);
    if (!type || !position)
        return nullptr;
    const int32_t variant = type->variants ? Rand16() % type->variants : 0;
    const int32_t modelIndex = type->model + variant;
    const QoHSpecial* model = WorldInfo_GetSpecial(WorldInfo_Current, modelIndex);
    if (!model)
        return nullptr;
    (void)row;
    (void)floorHeight;
    PartSpawnDescriptor request =
        CoinSpawn_descriptor(type, model, modelIndex, position, velocity, scale);
    // The callbacks carry the coin from here: CoinPart_OnBounce at a bounce, the area's touch test
    // each frame, and CoinPart_Settle at rest.
    request.flags = (type->flags & kPickupLargeCoin) ? kCoinSpawnLargeFlags : kCoinSpawnSmallFlags;
    request.life = kCoinSpawnPartLife;
    request.callbacks.bounce = CoinPart_OnBounce;
    request.callbacks.rest = CoinPart_Settle;
    // A coin that comes to rest is collected as a pickup.
    request.callbacks.perFrame = CoinSpawn_touchTest();
    // Without gravity a coin would not fall and come to rest, so CoinPart_Float moves it and calls
    // the rest callback itself when its time is up. The float time is kept in drawScale, which
    // must therefore be set on the spawned part.
    if (request.gravity == 0.0f)
        request.callbacks.move = CoinPart_Float;
    FlyingPart* part = Parts_Spawn(&request, 0);
    if (part && request.gravity == 0.0f)
        part->drawScale = 4.0f + QoRandFloat();  // the float time, 4 to 5 s
    return part;
}

FlyingPart* Pickups_SpawnHeartPart(GameObject* target, const QoVec* position, const QoVec* velocity,
                                   float scale, float floorHeight, int32_t,
                                   void (*touch)(FlyingPart* part)) {
    const int32_t row = Pickups_RoleRow(kPickupRoleHeart);
    const PickupTypeRow* type = Pickups_Row(row);
    const QoHSpecial* model = type ? WorldInfo_GetSpecial(WorldInfo_Current, type->model) : nullptr;
    if (!model || !position)
        return nullptr;
    (void)floorHeight;
    PartSpawnDescriptor request =
        CoinSpawn_descriptor(type, model, type->model, position, velocity, scale);
    request.flags = kCoinSpawnLargeFlags;
    request.callbacks.bounce = CoinPart_Drift;
    // In a super bonus area hearts fly to their target only if it is a vehicle area too. Without a
    // target, a heart becomes a loose part with a touch test even where the level pays directly.
    const bool direct = CoinSpawn_payDirect() && !((Areas_CurrentFlags() & kAreaFlagSuperBonus) &&
                                                   !(Areas_CurrentFlags() & kAreaFlagVehicle));
    if (direct && target) {
        request.flags = kCoinSpawnFlyingHeartFlags;
        request.life = 1.0f;
        request.callbacks.move = HeartPart_FlyToTarget;
        request.callbacks.drawFilter = HeartPart_DrawGrowing;
        request.velocity = &target->centre;  // the flight's end
    } else {
        request.callbacks.perFrame = touch ? touch : CoinSpawn_touchTest();
        if (request.gravity == 0.0f)
            request.callbacks.move = CoinPart_Float;
    }
    FlyingPart* part = Parts_Spawn(&request, 0);
    if (part)
        part->yaw = uint16_t(Rand16());
    return part;
}

// ---------------------------------------------------------------------------
// The part callbacks

void CoinPart_OnBounce(FlyingPart* part) {
    if (!part)
        return;
    // The hold-off silences the bounce only; the level's drift is added to the velocity in either
    // case.
    if (!(CoinSpawn_Level.bounceHoldOff > 0.0f)) {
        float s = QoVecMag(&part->velocity);
        if (s > 1.5f)
            s = 1.5f;
        if (s > 0.0f) {
            const int32_t id = (Rand16() & 0x8000) ? 236 : 235;
            const QoVec at = Parts_Position(part);
            // Volume follows the speed on a cosine curve: full at 1.5 and above, about 0.71 at
            // 0.75, and close to silent near zero.
            Sfx_PlayAtVolume(id, &at, std::cos(0.5f * kCoinSpawnPi * (1.5f - s) / 1.5f));
        }
    }
    QoVecAdd(&part->velocity, &part->velocity, &CoinSpawn_Level.drift);
}

void CoinPart_Sparkle(FlyingPart* part) {
    if (!part || !part->touchState)
        return;
    int32_t row;
    Pickups_TypeFromModel(part->instance, &row, nullptr);
    const QoVec at = Parts_Position(part);
    if (const PickupTypeRow* type = Pickups_Row(row))
        Pickups_EmitSparkle(WorldInfo_Current, &at, type->sparkleEffect);
}

// Acts only once touchState is set. The type and variant are read back from the part's model, and
// the coin goes to a player from CoinSpawn_anyPlayer; with nobody in play nothing is collected.
void CoinPart_OnTouch(FlyingPart* part) {
    if (!part || !part->touchState)
        return;
    GameObject* c = CoinSpawn_anyPlayer();
    if (!c)
        return;
    int32_t row, variant;
    Pickups_TypeFromModel(part->instance, &row, &variant);
    const QoVec at = Parts_Position(part);
    Coin_OnCollect(WorldInfo_Current, &at, row, variant, c);
}

// Replaces the resting part with a dynamic pickup at the same place, taking row and variant from
// the part's model. If the manager has no pickup to give, only the short-life flag has been
// cleared and the part is left otherwise as it was.
void CoinPart_Settle(FlyingPart* part) {
    if (!part)
        return;
    part->partFlags &= uint8_t(~kPartShortLife);
    WorldInfo* world = WorldInfo_Current;
    GizmoPickupManager* m = GizmoPickupManager_Of(world);
    GizmoPickup* p = PickupManager_CreateDynamic(m);
    if (!p)
        return;
    int32_t row, variant;
    Pickups_TypeFromModel(part->instance, &row, &variant);
    const PickupTypeRow* type = Pickups_Row(row);
    p->typeIndex = uint8_t(row);
    p->key = type ? uint8_t(type->key) : 0;
    p->variant = uint8_t(variant);
    p->state |= kPickupPresent;
    Pickups_Level.silentAppear = 1;
    p->SetActive(1);
    p->SetVisible(1);
    // The collected bit is cleared after the pickup has been made active and visible, so the new
    // pickup starts out uncollected whatever its state word held before.
    p->state = uint16_t((p->state & ~kPickupCollected) | kPickupDrawn);
    p->position = Parts_Position(part);
    p->spin = 0;
    p->zone = -1;
    p->groundHeight = kPickupNoGround;
    p->life = kCoinSpawnSettledLife;
    p->fade = 1.0f;
    p->state = uint16_t((p->state & ~kPickupCurioReplaced) | kPickupShow);
}

// Moves a part without gravity and slows it to a stop over its float time. With a time of 4 and a
// life of 28, the age is 2 and the part moves at half speed; at a life of 26 the factor reaches 0
// and the rest callback takes over.
void CoinPart_Float(FlyingPart* part, float dt) {
    if (!part)
        return;
    const float floatTime = part->drawScale > 0.0f ? part->drawScale : 4.0f;
    const float elapsed = kCoinSpawnPartLife - part->life;
    const float f = 1.0f - elapsed / floatTime;
    if (f > 0.0f) {
        float dy = 0.0f;
        if (GameObject* c = CoinSpawn_anyPlayer())
            dy = c->centre.y - Parts_Position(part).y;
        // The vertical speed is eased toward three times the height difference, so the part drifts
        // to the level of a player's centre. With nobody in play the goal is 0 and the rise or
        // fall dies away.
        part->velocity.y = LerpFrameScaled(part->velocity.y, 3.0f * dy, 3.0f);
        part->matrix.m[3][0] += f * part->velocity.x * dt;
        part->matrix.m[3][1] += f * part->velocity.y * dt;
        part->matrix.m[3][2] += f * part->velocity.z * dt;
    } else {
        part->partFlags |= kPartLongLife;
        if (part->callbacks.rest)
            part->callbacks.rest(part);
    }
}

void CoinPart_Spin(FlyingPart* part) {
    if (!part)
        return;
    const QoVec at = Parts_Position(part);
    // Adds 16384 per unit of frame time, a quarter of the 16-bit range, and the cast lets the
    // angle wrap. The position shares the matrix with the rotation, so it is read beforehand and
    // put back last.
    part->yaw = uint16_t(part->yaw + int32_t(16384.0f * GameFrameTime));
    QoMtxSetRotY(&part->matrix, part->yaw);
    QoMtxSetTrans(&part->matrix, &at);
}

void CoinPart_Drift(FlyingPart* part) {
    if (part)
        QoVecAdd(&part->velocity, &part->velocity, &CoinSpawn_Level.drift);
}

// Here velocity holds the end point of the flight, not a speed, and life runs from 1 to 0 as the
// clock. At a life of 0.5 the heart is halfway, raised by the full 3 units of the arc, with a
// drawScale of 2.5 for HeartPart_DrawGrowing.
void HeartPart_FlyToTarget(FlyingPart* part, float) {
    if (!part)
        return;
    const float fraction = 1.0f - part->life / 1.0f;
    const QoVec& from = part->start;
    const QoVec& to = part->velocity;
    const QoVec at = {
        from.x + (to.x - from.x) * fraction,
        from.y + (to.y - from.y) * fraction + 3.0f * std::sin(fraction * kCoinSpawnPi),
        from.z + (to.z - from.z) * fraction};
    QoMtxSetIdentity(&part->matrix);
    QoMtxSetTrans(&part->matrix, &at);
    part->drawScale = 5.0f * fraction;
}

int32_t HeartPart_DrawGrowing(FlyingPart* part) {
    if (!part)
        return 0;
    // The scale is applied to a copy, so it does not build up in the part's matrix from frame to
    // frame.
    QoMtx m = part->matrix;
    QoMtxScale3x3(&m, part->drawScale);
    const QoHSpecial* model = part->model;
    if (model)
        QoRndrDrawInstanceFaded(model, &m, 1.0f);
    return 0;  // drawn here: the pool's own draw is skipped
}

// ---------------------------------------------------------------------------
// Hearts and coin loss

int32_t Pickups_RollHeartDrop() {
    // Health is summed over living characters in use that have a player index, so the chance
    // depends on the whole party and not on whoever caused the drop.
    int32_t missing = 0;
    int32_t total = 0;
    for (int32_t i = 0; i < NumGameObjects && GameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (!(c->charFlags & kCharFlagInUse) || c->playerIndex < 0 || c->deadKind != 0 ||
            c->maxHealth == 0)
            continue;
        missing += c->maxHealth - c->health;
        total += c->maxHealth;
    }
    // Nobody to heal means no heart, and it keeps the division below away from zero.
    if (total == 0)
        return 0;
    // Heart parts lying around count as given already.
    if (missing > 0)
        missing -= CoinSpawn_heartPartsShowing();
    // A level with its own heart counter adds what that counter lacks: a count of 3 adds 5 and a
    // count of 6 adds 3. The sum can end up outside the range, hence the limits that follow.
    if (const uint8_t* v = CoinSpawn_Level.heartCount)
        missing += (*v <= 5 ? 8 : 9) - *v;
    if (missing < 0)
        missing = 0;
    if (missing > total)
        missing = total;
    // Scales the missing share to the 16-bit draw: 2 missing out of 8 gives 16384, one chance in
    // four. The product is formed in 64 bits so that it cannot overflow.
    int32_t chance = int32_t(int64_t(missing) * 65536 / total);
    if (Party_HasEntry("adaptive_difficulty")) {
        const int32_t entry = Difficulty_HeartEntry();
        if (entry == 1)
            chance /= 2;
        else if (entry == -1)
            chance *= 2;
    }
    return Rand16() < chance ? 1 : 0;
}

// Takes the loss out of the character's purse and returns how much of it the caller may scatter as
// coins. A return of 0 does not mean that nothing was taken.
int32_t Char_LoseCoins(GameObject* c, int32_t kind) {
    ++CoinSpawn_Record.loseCalls;
    CoinSpawn_Record.loseKind = kind;
    if (!c || Char_IsInvulnerable(c) || !c->purse)
        return 0;
    const CharTypeData* d = CharType_Data(c->type);
    if (d && (d->flagWords[0] & 0x8000))
        return 0;
    const bool direct = CoinSpawn_payDirect() != 0;
    if (direct && (Areas_CurrentFlags() & kCoinSpawnDirectLossOff))
        return 0;
    const bool bonus = (Areas_CurrentFlags() & kAreaFlagBonus) != 0;
    // Kinds other than 1 and 2 lose nothing. Kind 2 outside a bonus area starts at 1000; a
    // difficulty entry of -1 halves it to 500, and direct pay halves that to 250.
    uint64_t loss = kind == 1 ? (bonus ? 25000 : 2000) : kind == 2 ? (bonus ? 12500 : 1000) : 0;
    if (Party_HasEntry("adaptive_difficulty")) {
        const int32_t entry = Difficulty_CoinEntry();
        if (entry == 1)
            loss *= 2;
        else if (entry == -1)
            loss /= 2;
    }
    if (direct)
        loss /= 2;
    // Rounding comes before the limit of the purse, so a purse holding less than the loss is
    // emptied completely, odd coins included.
    loss -= loss % 10;
    Purse* account = c->purse;
    if (loss > account->amount)
        loss = account->amount;
    account->amount -= loss;
    // The purse has been charged by now; in these cases the coins are simply gone, with none left
    // to pick up.
    if ((Party_AbilityMask() & 0xFC) || Bonus_EffectLevel() > 0 || direct)
        return 0;
    return int32_t(loss);
}

// Answers for the area and mode alone. Char_LoseCoins does not ask it, so a caller that wants this
// rule has to test it first.
int32_t Pickups_IsCoinLossOff(const WorldInfo*) {
    const uint32_t area = Areas_CurrentFlags();
    if (area & (uint32_t(kAreaFlagHub) | uint32_t(kAreaFlagSuperBonus)))
        return 1;
    if (Game_TallyMode || Game_ChallengeState != 0 || Mission_GetActive())
        return 1;
    // IsBuilt is tested before Get, so the mode is read only from a manager that exists.
    if (Arcade_On && g_arcadeManager.IsBuilt()) {
        const int32_t mode = g_arcadeManager.Get()->GetMode();
        if (mode == 0 || mode == 7)
            return 1;
    }
    return 0;
}

// Clears both the level settings and the call record, including the heartCount pointer, so no
// state carries over between runs.
void CoinSpawnResetForTests() {
    CoinSpawn_Level = CoinSpawnLevel{};
    CoinSpawn_Record = CoinSpawnRecord{};
}
