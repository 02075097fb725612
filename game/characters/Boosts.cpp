/*
 * Turns a collected power-up pickup into a running timer, panel icons, sounds and rumble, and
 * steps them from frame to frame. The collect callback leads to PowerUp_Collect, which adds icon
 * messages and calls PowerUp_Start; the update functions then count the time down, in the
 * character or in the shared cheat timer. PowerUp_UpdateIconFades advances the orbit angles from
 * which both the icon messages and the directly drawn icons take their height, so neither bobs
 * unless it runs. The bouncing part is separate: it is spawned with callbacks that draw it and
 * play its effects.
 */
#include "game/characters/Boosts.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizFind.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartLife.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"

// constinit forces these values in at compile time, so start-up code in other units cannot see
// them half set.
constinit PowerUpTuning PowerUp_Tuning = {};
constinit PowerUpIconState PowerUp_Icons = {};
constinit int32_t PowerUp_SpecialIndices[2] = {-1, -1};
// All seven entries are spelled out because an omitted one would be 0, which PowerUp_EmitSparkles
// takes as a real particle type. A larger kPowerUpSparkleTypes needs a longer list.
constinit int32_t PowerUp_SparkleTypes[kPowerUpSparkleTypes] = {-1, -1, -1, -1, -1, -1, -1};
// The excluded kind starts at -1, since 0 would shut out the first kind of the table.
constinit PickupKindTable PickupKinds_Table = {nullptr, 0, -1};
constinit int32_t Pickups_VehiclePanel = 0;

namespace {

constexpr float kBoostsStartRumble = 0.7f;
constexpr float kBoostsSharedRumble = 0.5f;
constexpr float kBoostsOwnRumble = 0.3f;
constexpr float kBoostsCollectStrong = 0.5f;
constexpr float kBoostsCollectWeak = 0.1f;
constexpr float kBoostsTurnRate = 16384.0f;  // 16-bit angle units a second: a quarter turn
constexpr float kBoostsFadeRate = 2.0f;
constexpr float kBoostsImpactReference = 1.0f;
constexpr float kBoostsImpactQuiet = 0.1f;  // of the reference speed
constexpr float kBoostsImpactLoud = 2.5f;
constexpr float kBoostsIconDepth = 1.0f;
// Counted in drawn frames, not seconds: the icon shows for half the period and hides for the other
// half.
constexpr int32_t kBoostsBlinkPeriod = 6;
// Area flags that send pickups to the panel, and the level's.
constexpr uint32_t kBoostsAreaToPanel = 0x200000;  // "pickups_to_panel"
constexpr uint32_t kBoostsAreaToPanel2 = 0x100;
constexpr uint32_t kBoostsLevelToPanel = 1u << 19;

bool Boosts_perPlayer() { return Cheats_PowerUpShared == 0; }

float Boosts_random01() { return float(Rand16()) / 65535.0f; }

// The character's entry in the player table when it is 0 or 1, else -1.
int32_t Boosts_playerSlot(const GameObject* ch) {
    // The icon state and side offsets hold two entries, so any other table position becomes -1
    // before it can be used as an index.
    const int32_t slot = Players_SlotOf(ch);
    return slot == 0 || slot == 1 ? slot : -1;
}

void Boosts_rumble(const GameObject* ch, float strength) {
    if (ch && ch->playerIndex >= 0)
        Rumble_Pad(Char_RumblePad(ch), strength);
}

// The kind's level special when the level has it.
const QoHSpecial* Boosts_kindSpecial(int32_t kind) {
    // The bounds test lets callers pass a kind straight from a pickup or a message word; an
    // unknown kind or an unset table gives null.
    const PickupKindTable& t = PickupKinds_Table;
    if (!t.kinds || kind < 0 || kind >= t.count)
        return nullptr;
    return WorldInfo_GetSpecial(WorldInfo_Current, t.kinds[kind].specialIndex);
}

float Boosts_iconStrength(int32_t kind) {
    const PickupKindTable& t = PickupKinds_Table;
    const bool strong = t.kinds && kind >= 0 && kind < t.count &&
                        (t.kinds[kind].flags & kPickupKindStrongIcon) != 0;
    return strong ? 2.0f : 1.0f;
}

// Whether an icon message of the player, other than the excluded one, shows.
bool Boosts_iconShowing(int32_t slot, const GameMessage* excluded) {
    return GameMessages_Find(kPowerUpIconMessageKind, 0, 0, slot, excluded, nullptr, nullptr) > 0;
}

// The icon message: the kind's model at the player's side of the screen; the
// kind rides in the first user word, the strength in the owner value and the
// yaw in the model's rotation.
GameMessage* Boosts_addIcon(int32_t slot, int32_t kind, uint16_t yaw) {
    GameMessageRequest m = GameMessageDefaultRequest;
    // The request holds this local's address, so it is declared here to stay alive until
    // GameMessages_Add returns.
    const QoVec position = {PowerUp_Tuning.iconSide[slot],
                            PowerUp_IconHeight(slot) + PowerUp_Tuning.iconHeight, 0.0f};
    m.kind = kPowerUpIconMessageKind;
    m.ownerKey = int8_t(slot);
    m.player = uint8_t(slot);
    m.position = &position;
    m.scale = PowerUp_Tuning.iconScale;
    m.model = Boosts_kindSpecial(kind);
    // A non-null model proves that kind is inside the table, which is why the entry can be read
    // here without another range test.
    if (m.model)
        m.modelIndex = int16_t(PickupKinds_Table.kinds[kind].specialIndex);
    m.userWord1 = uint32_t(kind);
    m.onFrame = PowerUpIcon_Update;
    m.onEnd = PowerUpIcon_OnEnd;
    GameMessage* message = GameMessages_Add(&m);
    if (message) {
        message->ownerValue = Boosts_iconStrength(kind);
        message->rotation[1] = yaw;
    }
    return message;
}

}  // namespace

void PowerUp_Start(const QoVec* pickupPos, GameObject* ch, int32_t) {
    // The time is set, not added: collecting again with 5 s left gives 20 s with the default
    // tuning, not 25.
    const float duration = PowerUp_Tuning.duration;
    if (Boosts_perPlayer()) {
        // Without a character there is no timer to start in this mode, so the start sound is
        // skipped too.
        if (!ch)
            return;
        ch->powerUpTime = duration;
        Boosts_rumble(ch, kBoostsStartRumble);
        if (ch->charFlags & kCharFlagPlayerControlled)
            GameCam_JudderRandomStrong(nullptr);
    } else {
        Rumble_AllPlayers(kBoostsStartRumble, 0.0f, 1);
        Cheats_PowerUpTimer = duration;
        // Must follow the timer's assignment, as the cheat mask is worked out from whether the
        // shared timer runs.
        Cheats_RecomputeFlags();
    }
    Sfx_Play(kSfxPowerUpStart, ch ? &ch->pos : pickupPos, 0);
}

void PowerUp_UpdateShared() {
    if (!Boosts_perPlayer() && Cheats_PowerUpTimer > 0.0f) {
        Cheats_PowerUpTimer -= GameFrameTime;
        if (Cheats_PowerUpTimer <= 0.0f) {
            // Clamping to exactly 0 makes the guard above fail on the next frame, so the end sound
            // plays once for a boost.
            Cheats_PowerUpTimer = 0.0f;
            Sfx_Play(kSfxPowerUpEnd, nullptr, 0);
        } else {
            Sfx_Play(kSfxPowerUpRunning, nullptr, 0);
            Rumble_AllPlayers(Boosts_random01() * kBoostsSharedRumble, 0.0f, 1);
        }
    }
    // The combined cheat mask follows the shared timer within the frame.
    Cheats_RecomputeFlags();
}

void PowerUp_UpdateCharacter(GameObject* ch) {
    // The mode is not tested here: time left in a character keeps counting down even after a
    // switch to the shared mode.
    if (!ch || !(ch->powerUpTime > 0.0f))
        return;
    ch->powerUpTime -= GameFrameTime;
    if (ch->powerUpTime <= 0.0f) {
        ch->powerUpTime = 0.0f;
        Sfx_Play(kSfxPowerUpEnd, &ch->pos, 0);
        return;
    }
    // The two loops use separate slots of the character, so the ending loop can sound over the
    // running one instead of replacing it.
    Sfx_PlayEx(kSfxPowerUpRunning, &ch->pos, &ch->loopSounds[0], 0);
    Boosts_rumble(ch, Boosts_random01() * kBoostsOwnRumble);
    if (ch->powerUpTime <= PowerUp_Tuning.warningTime)
        Sfx_PlayEx(kSfxPowerUpEnding, &ch->pos, &ch->loopSounds[1], 0);
}

int32_t PowerUp_IsActive(int32_t player) {
    if (!Boosts_perPlayer())
        return Cheats_PowerUpTimer > 0.0f ? 1 : 0;
    if (player < -1 || player > 1)
        return 0;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const GameObject* ch = PlayerCharacters[slot];
        if (ch && ch->powerUpTime > 0.0f && (player == -1 || slot == player))
            return 1;
    }
    return 0;
}

void PowerUp_ResetShared() {
    Cheats_PowerUpTimer = 0.0f;
    // Recomputed at once so that the cheats lit by the shared timer go out now. The characters'
    // own times are not touched.
    Cheats_RecomputeFlags();
}

void PowerUp_ResetIcons() {
    // The fades are left alone; PowerUp_UpdateIconFades brings them to their targets.
    for (int32_t i = 0; i < 2; ++i)
        PowerUp_Icons.orbit[i] = PowerUp_Icons.yaw[i] = 0;
}

void PowerUp_Collect(GameObject* ch, const QoVec* pickupPos, uint16_t pickupYaw, int32_t kind) {
    const int32_t slot = Boosts_playerSlot(ch);
    if (slot < 0)
        return;
    if (Boosts_perPlayer()) {
        if (Boosts_kindSpecial(kind)) {
            // Tested before PowerUp_Start below, which would make the time positive in every case.
            // The extra icon also takes the yaw stored by the previous collect, because the new
            // one is written only afterwards.
            if (ch->powerUpTime > 0.0f)
                PowerUp_AddIconMessage(slot, kind);
            // The pickup's yaw is offset by the camera's, and the cast wraps the result into one
            // 16-bit turn.
            const uint16_t yaw =
                uint16_t(int32_t(pickupYaw) - AngleDiff16(0, GameCam_GetYaw(nullptr)));
            PowerUp_Icons.yaw[slot] = yaw;
            Boosts_addIcon(slot, kind, yaw);
        }
        // Kept even when the level lacks the kind's special and no icon was added.
        ch->powerUpKind = int16_t(kind);
    }
    PowerUp_Start(pickupPos, ch, kind);
    Boosts_rumble(ch, kBoostsCollectStrong);
    if (ch->playerIndex >= 0)
        Rumble_PadWeak(Char_RumblePad(ch), kBoostsCollectWeak);
}

void PowerUpPickup_OnCollect(PickupObject* pickup, GameObject* ch) {
    // With no excluded kind the table holds -1, which matches no real table index, so nothing is
    // turned away.
    if (!pickup || pickup->kind == PickupKinds_Table.excludedKind)
        return;
    PowerUp_Collect(ch, &pickup->position, pickup->yaw, pickup->kind);
}

void PowerUpPickup_OnAppear(PickupObject* pickup) {
    if (!pickup)
        return;
    PowerUp_EmitSparkles(&pickup->position);
    Sfx_Play(kSfxPowerUpBounce, &pickup->position, 0);
}

void PowerUp_EmitSparkles(const QoVec* position) {
    if (!position || Area_IsVehicle)
        return;
    // The + 1 keeps the pick inside the table: 65535 / 7 + 1 is 9363, and the largest random
    // value, 65535, divided by that gives 6. Dividing by 9362 would give 7, one past the end.
    const int32_t pick = Rand16() / (65535 / kPowerUpSparkleTypes + 1);
    const int32_t type = PowerUp_SparkleTypes[pick];
    if (type < 0)
        return;
    const VuVec at(*position);
    Particles_EmitRotated(type, &at, -1, 0.0f, 0, 0, nullptr);
}

FlyingPart* PowerUp_SpawnPart(const QoVec* position, const QoVec* velocity, float scale, float time,
                              int32_t flag) {
    const int32_t index = PowerUp_SpecialIndices[0];
    const QoHSpecial* special = WorldInfo_GetSpecial(WorldInfo_Current, index);
    if (!special)
        return nullptr;
    (void)scale;  // the pool steps the part by the frame time
    (void)time;
    // A null position or velocity becomes the zero vector. Both locals must live until Parts_Spawn
    // returns, as the descriptor points at them.
    const QoVec at = position ? *position : QoVec{};
    const QoVec vel = velocity ? *velocity : QoVec{};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.velocity = &vel;
    q.gravity = Pickups_Level.gravity;
    // PowerUpPart_Draw draws the model, so the part lives without the pool's.
    q.flags = uint32_t(flag) | kPartLivesUndrawn;
    if (Area_IsVehicle)
        q.callbacks.perFrame = Part_TouchTestVehicle;
    else
        q.callbacks.perFrame = Part_TouchTest;
    q.callbacks.bounce = PowerUpPart_OnBounce;
    q.callbacks.drawFilter = PowerUpPart_Draw;
    FlyingPart* part = Parts_Spawn(&q, 0);
    if (part)
        part->yaw = uint16_t(Rand16());
    return part;
}

void PowerUpPart_OnBounce(FlyingPart* part) {
    if (!part)
        return;
    // The random value is scaled to 0..16383, so a bounce turns the part by less than a quarter
    // turn about Y.
    QoMtxPreRotateY(&part->matrix, int32_t(float(Rand16()) * 0.25f));
    QoVec at;
    // The point is read from the matrix translation, where the part is now, and serves both the
    // sparkles and the bounce sound.
    QoMtxGetTrans(&part->matrix, &at);
    PowerUp_EmitSparkles(&at);
    Sfx_Play(kSfxPowerUpBounce, &at, 0);
    PowerUpPart_ImpactSound(part);
}

void PowerUpPart_ImpactSound(FlyingPart* part) {
    if (!part)
        return;
    const float s = part->impactSpeed;
    const float quiet = kBoostsImpactQuiet * kBoostsImpactReference;
    const float loud = kBoostsImpactLoud * kBoostsImpactReference;
    // Written as a negated test so that a NaN speed is silent as well.
    if (!(s >= quiet))
        return;
    // A speed of 1.3 gives (1.3 - 0.1) / (2.5 - 0.1) = 0.5, half volume.
    const float volume = s >= loud ? 1.0f : (s - quiet) / (loud - quiet);
    Sfx_PlayAtVolume(kSfxPowerUpImpact, nullptr, volume);
}

int32_t PowerUpPart_Draw(FlyingPart* part) {
    const int32_t shows = Parts_BlinkVisible(part);
    if (!shows)
        return 0;
    if (const QoHSpecial* special =
            WorldInfo_GetSpecial(WorldInfo_Current, PowerUp_SpecialIndices[0]))
        QoSpecialDraw(special, &part->matrix, 0);
    // The blink's answer is returned even when the level has no such special and nothing was
    // drawn.
    return shows;
}

float PowerUp_IconHeight(int32_t slot) {
    const float low = PowerUp_Tuning.orbitLow;
    if (slot != 0 && slot != 1)
        return low;
    const float s = QoSinAng(PowerUp_Icons.orbit[slot]);
    // The height runs against the sine: with the default tuning, sine 1 gives -0.335, sine 0 gives
    // -0.2675 and sine -1 gives -0.2.
    return low + (1.0f - (s + 1.0f) * 0.5f) * (PowerUp_Tuning.orbitHigh - low);
}

GameMessage* PowerUp_AddIconMessage(int32_t slot, int32_t kind) {
    if (slot != 0 && slot != 1)
        return nullptr;
    return Boosts_addIcon(slot, kind, PowerUp_Icons.yaw[slot]);
}

void PowerUpIcon_Update(GameMessage* message) {
    if (!message)
        return;
    // A frame of 1/60 s adds 273 units, the fraction being dropped; the cast wraps the angle, and
    // a full turn takes about 4 s.
    message->rotation[1] =
        uint16_t(message->rotation[1] + int32_t(GameFrameTime * kBoostsTurnRate));
    // The height is read again from the slot's orbit angle, so it follows PowerUp_UpdateIconFades,
    // while the turn above is the message's own.
    if (message->player == 0 || message->player == 1)
        message->currentPosition.y =
            PowerUp_IconHeight(message->player) + PowerUp_Tuning.iconHeight;
}

void PowerUpIcon_OnEnd(GameMessage* message) {
    if (!message)
        return;
    Sfx_Play(kSfxPowerUpIconEnd, nullptr, 0);
    // The ending message is excluded from the search so that it cannot count itself. The new icon
    // gets the same kind from the user word, but the yaw last stored for the slot.
    if (Boosts_iconShowing(message->player, message))
        PowerUp_AddIconMessage(message->player, int32_t(message->userWord1));
}

void PowerUp_UpdateIconFades(int32_t paused) {
    if (paused)
        return;
    const float dt = GameFrameTime;
    for (int32_t slot = 0; slot < 2; ++slot) {
        PowerUp_Icons.orbit[slot] =
            uint16_t(PowerUp_Icons.orbit[slot] + int32_t(dt * kBoostsTurnRate));
        const GameObject* ch = PlayerCharacters[slot];
        // At a rate of 2 a second a full fade takes half a second. An empty slot fades out just as
        // a flickering character does.
        const float target = ch && !(ch->flickerTime > 0.0f) ? 1.0f : 0.0f;
        PowerUp_Icons.fade[slot] =
            SeekValue(PowerUp_Icons.fade[slot], target, kBoostsFadeRate * dt);
    }
}

int32_t PowerUp_DrawHudIcons(GameObject* ch, float height) {
    const int32_t slot = Boosts_playerSlot(ch);
    // The slot test comes first, so the character's time is read only for one found in slot 0 or
    // 1.
    if (slot < 0 || !Boosts_perPlayer() || !(ch->powerUpTime > 0.0f))
        return 0;
    if (Boosts_iconShowing(slot, nullptr))
        return 1;
    // Frames 0 to 2 of each six draw the icons and 3 to 5 skip them. The result is still 1,
    // because it reports the boost and not the drawing.
    if (ch->powerUpTime <= PowerUp_Tuning.warningTime &&
        QoFrameCount % kBoostsBlinkPeriod >= kBoostsBlinkPeriod / 2)
        return 1;
    const float scale = PowerUp_Tuning.iconScale;
    // The caller supplies the base height here, where the icon messages use the tuning's
    // iconHeight.
    const float y = PowerUp_IconHeight(slot) + height;
    for (int32_t index : PowerUp_SpecialIndices)
        if (const QoHSpecial* special = WorldInfo_GetSpecial(WorldInfo_Current, index))
            DrawModelScreenFaded(PowerUp_Tuning.iconSide[slot], y, kBoostsIconDepth, scale, scale,
                                 scale, 0, PowerUp_Icons.orbit[slot], 0, special, 0,
                                 PowerUp_Icons.fade[slot]);
    return 1;
}

// ---- Pickup kinds and pickups -----------------------------------------------

void PickupKinds_Set(const PickupKind* table, int32_t count) {
    // Only the pointer is stored, so the table must outlive its use. The excluded kind keeps its
    // value.
    const bool empty = !table || count <= 0;
    PickupKinds_Table.kinds = empty ? nullptr : table;
    PickupKinds_Table.count = empty ? 0 : count;
}

int32_t PickupKinds_IndexOfKey(uint8_t key) {
    const PickupKindTable& t = PickupKinds_Table;
    for (int32_t i = 0; t.kinds && i < t.count; ++i)
        if (t.kinds[i].key == key)
            return i;
    // The same answer as a match on the first entry, and also given for an empty table, so a
    // caller that must tell these apart has to check for itself.
    return 0;
}

int32_t Pickups_GoToPanel(const LevelData* level) {
    if (!level)
        return 0;
    // The level's own flag is tested before the area, so it works for a level that has no area.
    if (level->flags & kBoostsLevelToPanel)
        return 1;
    const AreaData* area = level->area;
    if (!area)
        return 0;
    if (area->flags & (kBoostsAreaToPanel | kBoostsAreaToPanel2))
        return 1;
    return Pickups_VehiclePanel && (area->flags & kAreaFlagVehicle) ? 1 : 0;
}

void* Pickups_FindGizmoByName(WorldInfo* world, const char* name) {
    // A negative pickup gizmo kind counts as none, and the gizmo set is then not searched.
    if (!world || !name || GizKind_Pickup < 0)
        return nullptr;
    return Gizmos_FindObjectByName(world->gizmos, GizKind_Pickup, name);
}

void BoostsResetForTests() {
    // Value-initialising brings back the default tuning from the member initialisers, not zeros.
    PowerUp_Tuning = PowerUpTuning{};
    PowerUp_Icons = PowerUpIconState{};
    PowerUp_SpecialIndices[0] = PowerUp_SpecialIndices[1] = -1;
    for (int32_t& type : PowerUp_SparkleTypes)
        type = -1;
    PickupKinds_Table = PickupKindTable{nullptr, 0, -1};
    Pickups_VehiclePanel = 0;
}
