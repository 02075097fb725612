/*
 * Advances one vehicle's charge per call: a gate check first, then the press that starts the
 * charge, then growth while the button is held, and at the end the blast with its rumble, judder,
 * shake and sound. The charge lives in the character's holdTime, so the module's own state is just
 * the hum handles, one per object slot.
 */
#include "game/characters/SmartBomb.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/CharAbilityGizmoSeams.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/levels/BlastRing.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr const char* kSmartBombExtra = "CHEAT_VEHICLESMARTBOMB";
constexpr const char* kSmartBombHum = "VolkUse";
constexpr float kSmartBombStep = 0.2f;
constexpr float kSmartBombHumVolume = 1.5f;
constexpr int32_t kSmartBombStepTicks = 2;
constexpr float kSmartBombBlastStrength = 1.0f;
constexpr uint32_t kSmartBombBlastFlags = 0x4021;
constexpr float kSmartBombRumble = 1.0f;
constexpr int32_t kSmartBombRumbleTicks = 3;  // 0.1 s at 30 frames a second
constexpr float kSmartBombJudder = 1.5f;
constexpr int32_t kSmartBombJudderKind = 2;

// Indexed by GameObject::index, which SmartBomb_Update range-checks before it touches a slot.
SoundHandle SmartBomb_hum[kGameObjectCount];

bool SmartBomb_armed(const GameObject* ch) {
    return Cheats_IsActiveByName(kSmartBombExtra) && leap::IsPlayer(ch) &&
           leap::Kind(ch, kCharTypeKindVehicle) &&
           // The lookup answers a type's own slot for a null list: no list, no bomb.
           CharList_Global &&
           CharList_IndexOf(int16_t(ch->typeIndex), CharList_Global, CharList_GlobalCount) >= 0;
}

void SmartBomb_blast(GameObject* ch) {
    Blasts_Add(&ch->centre, kSmartBombRadius * kSmartBombBlastScale, kSmartBombBlastStrength,
               nullptr, -1, kSmartBombBlastFlags, -1);
    Rumble_AllPlayers(kSmartBombRumble, 0.0f, kSmartBombRumbleTicks);
    // Each half of the 16-bit range gives one sign, so the judder goes either way with equal
    // chance.
    const float sign = Rand16() < 0x8000 ? -1.0f : 1.0f;
    GameCam_Judder(ch->gameCamera, sign * kSmartBombJudder, kSmartBombJudderKind, nullptr);
    GameCam_Shake(ch->gameCamera, 2.0f, 1.0f, 1.0f, 0);
    Sfx_Play(kSmartBombSound, nullptr, 0);
}

}  // namespace

void SmartBomb_Update(GameObject* ch) {
    if (!ch)
        return;
    if (!SmartBomb_armed(ch)) {
        ch->holdTime = 0.0f;
        return;
    }
    const float dt = leap::FrameTime();
    const CharActionPad in = CharAction_ReadPad(ch);
    // Exactly 0 means no charge has begun. Starting one takes a fresh press; a button that is
    // already down does not do it.
    if (ch->holdTime == 0.0f) {
        if (in.specialPressed)
            ch->holdTime += dt;
        return;
    }
    if (!in.specialHeld)
        return;
    // Step index before this frame's growth, compared below with the one after it: going from 0.39
    // to 0.41 moves the floor from 1 to 2 and ticks the pad.
    const float step = std::floor(ch->holdTime / kSmartBombStep);
    ch->holdTime += dt;
    if (ch->holdTime >= kSmartBombCharge) {
        // Cleared before the blast, so the next charge needs a new press.
        ch->holdTime = 0.0f;
        SmartBomb_blast(ch);
        return;
    }
    // An object without a slot, such as index -1, still charges but has no hum.
    if (ch->index >= 0 && ch->index < kGameObjectCount)
        Sound_KeepNamedLoop(&SmartBomb_hum[ch->index], kSmartBombHum, nullptr,
                            kSmartBombHumVolume * ch->holdTime);
    if (std::floor(ch->holdTime / kSmartBombStep) != step && in.pad)
        Rumble_PadForTicks(Char_RumblePad(ch), kSmartBombStepTicks);
}

void SmartBombResetForTests() {
    for (SoundHandle& h : SmartBomb_hum)
        h = SoundHandle{};
}
