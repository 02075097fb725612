/*
 * Lights characters with a rig of three directional lights and an ambient colour.
 * Lighting_UpdateCharacter samples the light at a character's position, from an RTL table or else
 * the probe grid, and eases the rig kept in ch->light towards it. Lighting_ApplyCharacter later
 * tints that rig by game state and hands it to the renderer, so the update has to come first.
 * Other calls fill or apply rigs for the camera, a single point or a studio look.
 * Lighting_GlobalTint and Lighting_Settings are shared by every character drawn.
 */
#include "game/characters/CharLighting.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenedraw.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LightingRig Lighting_WorldRig = {};
// Any channel other than 1 replaces the state tint of the next character that gets as far as
// tinting, which then sets it back to 1.
float Lighting_GlobalTint[3] = {1.0f, 1.0f, 1.0f};
CharLightingSettings Lighting_Settings;

namespace {

// The studio rig of menus and display models.
constexpr float kCharLightingStudioDirs[3][3] = {{-1, 0, 0}, {0, 0.7071f, 0.7071f}, {0, 0, -1}};
constexpr float kCharLightingStudioColours[3][3] = {
    {1, 0.5f, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 0.5f, 1}};
constexpr float kCharLightingStudioAmbient[3] = {1, 1, 1};
constexpr float kCharLightingStudioSpecular[3] = {0.5f, 1, -1};
// Smoothing rates of a character's rig: on the ground, and high in the air.
constexpr float kCharLightingRate = 5.0f;
// Ten times slower than the normal rate, so light changes gently while the character is far above
// the ground.
constexpr float kCharLightingRateHigh = 0.5f;
constexpr float kCharLightingHighAbove = 0.75f;
constexpr uint32_t kCharLightingHighBit = 0x4000;  // modeFlags: may light from high up
// Both bits must be set, so tests compare the masked value with the whole mask rather than with
// zero.
constexpr uint32_t kCharLightingPlaced = 0x1 | 0x2000;
constexpr uint32_t kCharLightingPartyBlack = 0x1;
// modeFlags: a flash or flicker tints all channels alike; a glowing type,
// tinted blue-white unless a player controls it, its rig scaled.
constexpr uint32_t kCharLightingWholeBit = 0x10000000;
constexpr uint32_t kCharLightingGlowBit = 0x8000;
constexpr uint32_t kCharLightingInVehicle = 0x1000;       // stateFlags1: drives a vehicle
// In radians this is two full cycles a second, which is why the tints below wrap their time at
// 0.5.
constexpr float kCharLightingTurns = 4.0f * 3.14159265f;  // 720 degrees a second

void CharLighting_vec(QoVec* d, const float* s) { *d = {s[0], s[1], s[2]}; }

bool CharLighting_zero(const QoVec& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A zero vector is left as it is, which avoids dividing by zero; callers may therefore still hold
// a zero direction.
void CharLighting_normalise(QoVec* v) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (len > 0.0f)
        *v = {v->x / len, v->y / len, v->z / len};
}

// The light-probe grid sampled at the point into the set's three
// directions, three colours and ambient; whether a volume (or the sampler's
// modifier) answered.
int32_t CharLighting_sampleProbes(const float* p, RTL_LIGHTSET* set) {
    QoLightingRecord record;
    const QoVec4 at = {p[0], p[1], p[2], 1.0f};
    const int32_t found = QoIrradianceSample(QoRndrInstanceSampler(), &at, &record, 0, 0) & 0xFF;
    for (int i = 0; i < 3; ++i) {
        const QoVec4& d = record.directions[i];
        const QoVec4& c = record.colours[i];
        set->dirDirection[i][0] = d.x, set->dirDirection[i][1] = d.y, set->dirDirection[i][2] = d.z;
        set->dirColour[i][0] = c.x, set->dirColour[i][1] = c.y, set->dirColour[i][2] = c.z;
    }
    // The fourth colour of the record is the ambient; the first three belong to the directions.
    const QoVec4& a = record.colours[3];
    set->ambientColour[0] = a.x, set->ambientColour[1] = a.y, set->ambientColour[2] = a.z;
    return found;
}

}  // namespace

// ---- Applying rigs ----

void Lighting_SetDirLights(const float* d0, const float* d1, const float* d2, const float* c0,
                           const float* c1, const float* c2) {
    // The renderer takes direction and colour in pairs, while this function takes all directions
    // first. All are plain float pointers, so the compiler will not catch a swap.
    QoRndrSetDirLightsTracked(d0, c0, d1, c1, d2, c2);
}

void Lighting_SetAmbient(const float* colour) {
    if (colour)
        QoRndrSetAmbientTracked(colour);
}

void Lighting_SetSpecular(const float* colour, const float* direction) {
    if (!colour && !direction)
        return;
    // Callers give three floats but the renderer gets four, hence the padded copy with 1 in the
    // last place. With only a direction given, the tracked colour is sent again if one was set;
    // otherwise null goes through.
    float c[4] = {};
    const float* kept = colour;
    if (!colour && QoLightingTracked.specularColourSet) {
        std::memcpy(c, QoLightingTracked.specularColour, sizeof c);
        kept = c;
    } else if (colour) {
        std::memcpy(c, colour, 3 * sizeof(float));
        c[3] = 1.0f;
        kept = c;
    }
    QoRndrSetSpecularTracked(direction, kept);
}

void Lighting_ApplyRig(const float* c0, const float* c1, const float* c2, const float* d0,
                       const float* d1, const float* d2, const float* ambient) {
    // The order turns round here: this function takes colours before directions,
    // Lighting_SetDirLights the reverse.
    Lighting_SetDirLights(d0, d1, d2, c0, c1, c2);
    Lighting_SetAmbient(ambient);
}

void Lighting_ApplyDefaultRig(float brightness) {
    // Brightness 2 gives the studio table's own values; brightness 1 halves them, so the first
    // light becomes 0.5, 0.25, 0.25.
    const float s = brightness * 0.5f;
    float c[3][3], a[3];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            c[i][k] = kCharLightingStudioColours[i][k] * s;
        a[i] = kCharLightingStudioAmbient[i] * s;
    }
    Lighting_ApplyRig(c[0], c[1], c[2], kCharLightingStudioDirs[0], kCharLightingStudioDirs[1],
                      kCharLightingStudioDirs[2], a);
    QoRndrSetSpecularTracked(kCharLightingStudioSpecular, nullptr);
}

void Lighting_ApplyBlack() {
    // With black colours the direction adds no light; a unit vector merely keeps it valid.
    const float dir[3] = {1, 0, 0}, black[3] = {0, 0, 0};
    Lighting_ApplyRig(black, black, black, dir, dir, dir, black);
}

void Lighting_ApplyScaledSet(const RTL_LIGHTSET* set, float scale) {
    if (!set)
        return;
    // Scales a copy, so the caller's set can be applied again with another scale.
    RTL_LIGHTSET copy = *set;
    for (auto& c : copy.dirColour)
        for (float& v : c)
            v *= scale;
    for (float& v : copy.ambientColour)
        v *= scale;
    rtlApplyLightSet(&copy);
}

// ---- Filling rigs ----

const QoVec* Lighting_GetRTLSet(const QoVec* point, RTL_LIGHTSET* set, RTL_TABLE* table) {
    if (!set)
        return point;
    // The set is initialised before the point is tested, so a null point still yields an
    // initialised set. The return value is the point passed in and says nothing about whether a
    // light was found.
    rtlInitLightSet(set, 1);
    if (point) {
        const float p[3] = {point->x, point->y, point->z};
        rtlSearchAtPoint(table, set, p, nullptr, -1, 1.0f, 0);
    }
    return point;
}

RTL_TABLE* Lighting_LevelTable() {
    return WorldInfo_Current ? WorldInfo_Current->rtlTable : nullptr;
}

void Lighting_SetRigFromRTL(LightingRig* rig, const QoVec* point) {
    if (!rig || !WorldInfo_Current)
        return;
    RTL_LIGHTSET set;
    std::memset(&set, 0, sizeof set);
    Lighting_GetRTLSet(point, &set, Lighting_LevelTable());
    for (int i = 0; i < 3; ++i) {
        QoVec d;
        CharLighting_vec(&d, set.dirDirection[i]);
        // Only the directions are normalised; colours keep their strength. The fourth component is
        // 1 throughout.
        CharLighting_normalise(&d);
        rig->directions[i] = {d.x, d.y, d.z, 1.0f};
        rig->colours[i] = {set.dirColour[i][0], set.dirColour[i][1], set.dirColour[i][2], 1.0f};
    }
    rig->ambient = {set.ambientColour[0], set.ambientColour[1], set.ambientColour[2], 1.0f};
    // Filling the rig also applies it at once. Each pointer is to an x member and is read as three
    // floats in a row, so x, y and z must stay adjacent.
    Lighting_ApplyRig(&rig->colours[0].x, &rig->colours[1].x, &rig->colours[2].x,
                      &rig->directions[0].x, &rig->directions[1].x, &rig->directions[2].x,
                      &rig->ambient.x);
}

int32_t Lighting_GetProbeSet(const QoVec* point, RTL_LIGHTSET* set) {
    RTL_LIGHTSET local;
    // The caller may pass no set and still have the sampled light applied, through the local one.
    RTL_LIGHTSET* s = set ? set : &local;
    std::memset(s, 0, sizeof *s);
    rtlInitLightSet(s, 1);
    if (!point)
        return 0;
    const float p[3] = {point->x, point->y, point->z};
    // Dynamic lights are off only while the grid is sampled, and the earlier setting is put back
    // rather than simply switched on.
    const int32_t was = rtlSetDynamicEnabled(0);
    const int32_t found = CharLighting_sampleProbes(p, s);
    rtlSetDynamicEnabled(was);
    rtlApplyLightSet(s);
    return found;
}

void Lighting_UpdateFromCamera() {
    // Row 3 of the camera matrix is its position. The current camera must exist, as it is read
    // without a test.
    const QoMtx& m = QoCameraCurrent->mtx;
    const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Lighting_SetRigFromRTL(&Lighting_WorldRig, &at);
}

// ---- Characters ----

int32_t Char_IsHighAboveGround(const GameObject* ch) {
    // Unknown ground counts as not high. The height must exceed 0.75: feet at 3.0 over ground at
    // 2.0 pass, at 2.75 they do not.
    if (!ch || ch->groundY == kGameObjectNoGround ||
        !(ch->pos.y - ch->groundY > kCharLightingHighAbove))
        return 0;
    // The answer is the mode bit itself, 0x4000 or 0, so test it against zero and not against 1.
    return int32_t(ch->modeFlags & kCharLightingHighBit);
}

void Lighting_UpdateCharacter(GameObject* ch, RTL_TABLE* table) {
    if (!ch)
        return;
    CharLighting& l = ch->light;
    // The fresh sample stays in l.set beside the smoothed values, because Lighting_ApplyCharacter
    // uses it directly for raw characters.
    rtlInitLightSet(&l.set, 1);
    const float p[3] = {ch->pos.x, ch->pos.y, ch->pos.z};
    if (table)
        rtlSearchAtPoint(table, &l.set, p, nullptr, -1, 1.0f, 0);
    else
        CharLighting_sampleProbes(p, &l.set);
    const float k = Char_IsHighAboveGround(ch) ? kCharLightingRateHigh : kCharLightingRate;
    // Snapping copies the sample instead of easing, so a character does not fade in from stale
    // light.
    const bool snap = (l.flags & kCharLightSnap) != 0;
    QoVec target;
    CharLighting_vec(&target, l.set.ambientColour);
    if (snap)
        l.ambient = target;
    else
        VecLerpFrameScaled(&l.ambient, &l.ambient, &target, k);
    for (int i = 0; i < 3; ++i) {
        QoVec colour, dir;
        CharLighting_vec(&colour, l.set.dirColour[i]);
        CharLighting_vec(&dir, l.set.dirDirection[i]);
        if (snap) {
            l.colours[i] = colour;
            l.directions[i] = dir;
        } else {
            VecLerpFrameScaled(&l.colours[i], &l.colours[i], &colour, k);
            VecLerpFrameScaled(&l.directions[i], &l.directions[i], &dir, k);
        }
        // Easing between opposite directions can pass through zero, which has no direction to
        // normalise, so the sampled one is used instead.
        if (CharLighting_zero(l.directions[i]))
            l.directions[i] = dir;
        else
            CharLighting_normalise(&l.directions[i]);
    }
    // The snap lasts for one update; later ones ease again unless the flag is set anew.
    l.flags &= ~kCharLightSnap;
}

namespace {

// The game-state tint of a character's rig, channel multipliers from 1.
void CharLighting_stateTint(const GameObject* ch, float* tint) {
    // The cases are in order of priority and the first match wins. When none applies, tint keeps
    // the caller's values, so it must come in filled with 1.
    const CharLighting& l = ch->light;
    const CharLightingSettings& g = Lighting_Settings;
    const bool player = (ch->charFlags & kCharFlagPlayerControlled) != 0;
    const bool whole = (ch->modeFlags & kCharLightingWholeBit) != 0;
    const bool glowing = (ch->modeFlags & kCharLightingGlowBit) != 0;
    auto all = [tint](float v) { tint[0] = tint[1] = tint[2] = v; };
    if (l.flashLevel > 0.0f) {
        // Level 0.4 gives the full flash colour and 0.2 is halfway to it from 1. A whole-tinted
        // character goes to 2 on all channels instead.
        const float t = l.flashLevel / 0.4f;
        for (int c = 0; c < 3; ++c)
            tint[c] = whole ? t + 1.0f : t * (g.flashColour[c] - 1.0f) + 1.0f;
        return;
    }
    // Steady from 2 seconds up, then blinking with a 0.4 second period: 1.9 leaves 0.3 and is lit,
    // 1.7 leaves 0.1 and is not. In the unlit half the later cases may still tint.
    if (l.blinkTime > 0.0f && player && g.blinkOn &&
        (l.blinkTime >= 2.0f || std::fmod(l.blinkTime, 0.4f) >= 0.2f)) {
        static constexpr float kSlot1[3] = {1.7f, 2.0f, 1.4f}, kOther[3] = {1.4f, 1.85f, 2.0f};
        std::memcpy(tint, ch->playerIndex == 1 ? kSlot1 : kOther, sizeof kSlot1);
        return;
    }
    if (!glowing || player) {
        if (g.flicker && g.flicker(ch)) {
            // Picked afresh on each call, so a whole-tinted character jumps between 2.0 and 0.5.
            const float u = Rand16() < 0x8000 ? 1.0f : 0.25f;
            if (whole)
                all(2.0f * u);
            else {
                tint[0] = u * g.flickerRed;
                tint[1] = tint[2] = 2.0f * u;
            }
        } else if (l.pulseAmplitude > 0.0f) {
            const float t = std::fmod(GameTime, 0.5f);
            // The amplitude is halved: 0.4 swings the tint between 0.8 and 1.2.
            all(1.0f + l.pulseAmplitude * 0.5f * std::sin(kCharLightingTurns * t));
        } else if (g.lowLevelOn && player && l.stateBytes[0] >= 2 && l.stateBytes[1] == 1 &&
                   l.flashLevel < -0.5f) {
            // Rises and falls smoothly as the level runs between -1 and -0.5: the weight is 0 at
            // both ends and 0.333 at -0.75, a third of the way to the flash colour.
            const float w =
                (1.0f - std::cos(kCharLightingTurns * (l.flashLevel + 1.0f))) * 0.5f * 0.333f;
            for (int c = 0; c < 3; ++c)
                tint[c] = w * (g.flashColour[c] - 1.0f) + 1.0f;
        } else if (l.pulseTime > 0.0f && ch->playerIndex != -1) {
            // Counting from 2.5 makes the wave start at its midpoint when pulseTime is 2.5. The
            // tint then swings between 0 and 2.
            all(1.0f + std::sin(kCharLightingTurns * std::fmod(2.5f - l.pulseTime, 0.5f)));
        }
        return;
    }
    tint[0] = 1.4f;
    tint[1] = 1.85f;
    tint[2] = 2.0f;
}

// The red flash's strength: the character's own, or in a vehicle at least
// the vehicle's (a rider's through the one it rides).
float CharLighting_redFlash(const GameObject* ch) {
    // The strength falls with the time left: 4.5 gives 1 and 2.25 gives 0.5.
    float f = ch->light.redFlashTime > 0.0f ? ch->light.redFlashTime / 4.5f : 0.0f;
    const auto vehicle = [](const GameObject* c) {
        return (c->charFlags & kCharFlagPlayerControlled) &&
               (c->stateFlags1 & kCharLightingInVehicle);
    };
    // The character's own vehicle is tried first; the linked character is looked at only when it
    // has none. Taking the larger value keeps a stronger flash of its own.
    if (vehicle(ch))
        f = std::max(f, VehicleManager_CharacterFlash(Game_VehicleManager, ch));
    else if (ch->linked && vehicle(ch->linked))
        f = std::max(f, VehicleManager_CharacterFlash(Game_VehicleManager, ch->linked));
    return f;
}

}  // namespace

void Lighting_ApplyCharacter(GameObject* ch) {
    if (!ch)
        return;
    // Black overrides everything below, and returning here leaves a pending global tint unspent.
    if (Party_AbilityMask() & kCharLightingPartyBlack) {
        Lighting_ApplyBlack();
        return;
    }
    const float flash = CharLighting_redFlash(ch);
    const CharLighting& l = ch->light;
    // Raw characters get the unsmoothed sample, with no tint, glow or red flash, and do not use up
    // the global tint either.
    if (l.raw) {
        Lighting_ApplyRig(l.set.dirColour[0], l.set.dirColour[1], l.set.dirColour[2],
                          l.set.dirDirection[0], l.set.dirDirection[1], l.set.dirDirection[2],
                          l.set.ambientColour);
        return;
    }
    float tint[3] = {1.0f, 1.0f, 1.0f};
    if (Lighting_GlobalTint[0] != 1.0f || Lighting_GlobalTint[1] != 1.0f ||
        Lighting_GlobalTint[2] != 1.0f) {
        std::memcpy(tint, Lighting_GlobalTint, sizeof tint);
        Lighting_GlobalTint[0] = Lighting_GlobalTint[1] = Lighting_GlobalTint[2] = 1.0f;
    } else {
        CharLighting_stateTint(ch, tint);
    }
    // The scale works on whichever tint was chosen above, and the cap at 2 holds before the red
    // flash is mixed in.
    if (ch->modeFlags & kCharLightingGlowBit)
        for (float& t : tint)
            t = std::min(t * Lighting_Settings.lightScale, 2.0f);
    // Moves red towards 2 and the others towards 0: a plain tint at strength 0.5 becomes 1.5, 0.5,
    // 0.5. It comes last so that no other tint hides it.
    if (flash > 0.0f) {
        tint[0] += flash * (2.0f - tint[0]);
        tint[1] -= flash * tint[1];
        tint[2] -= flash * tint[2];
    }
    const float a[3] = {l.ambient.x * tint[0], l.ambient.y * tint[1], l.ambient.z * tint[2]};
    float c[3][3], d[3][3];
    for (int i = 0; i < 3; ++i) {
        c[i][0] = l.colours[i].x * tint[0];
        c[i][1] = l.colours[i].y * tint[1];
        c[i][2] = l.colours[i].z * tint[2];
        d[i][0] = l.directions[i].x;
        d[i][1] = l.directions[i].y;
        d[i][2] = l.directions[i].z;
    }
    Lighting_SetDirLights(d[0], d[1], d[2], c[0], c[1], c[2]);
    Lighting_SetAmbient(a);
}

void Lighting_UpdateAllCharacters(RTL_TABLE* table, float dt) {
    // The table's lights are advanced before any character samples them, and even when there are
    // no objects.
    rtlUpdateLights(table, dt);
    if (!GameObjects)
        return;
    for (int32_t i = 0; i < NumGameObjects && i < kGameObjectCount; ++i) {
        GameObject* ch = &GameObjects[i];
        if ((ch->charFlags & kCharLightingPlaced) != kCharLightingPlaced)
            continue;
        // Forces a snap, so after this call each placed character's rig matches the light at its
        // position.
        ch->light.flags |= kCharLightSnap;
        Lighting_UpdateCharacter(ch, table);
    }
}

void Lighting_ResetCharacterLights() {
    if (!GameObjects)
        return;
    for (int32_t i = 0; i < kGameObjectCount && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        // This pass covers unplaced objects too, so none keeps an old light handle or effect slot.
        // Lights are created only in the second pass, after every slot has been emptied.
        ch->beamLight = -1;
        for (void*& slot : ch->effectSlots) {
            if (slot)
                CharEffectSlot_Delete(slot);
            slot = nullptr;
        }
    }
    for (int32_t i = 0; i < kGameObjectCount && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if ((ch->charFlags & kCharLightingPlaced) != kCharLightingPlaced)
            continue;
        const int32_t h = rtlCreateDynamic();
        ch->beamLight = h;
        // A negative handle means no light was created and is kept as such. New lights start
        // disabled, so something else has to enable them.
        if (h >= 0) {
            rtlSetType(h, kRtlTypePoint);
            rtlEnable(h, 0);
        }
    }
}

void RTL_SetLightDisabled(RTL_LIGHT* light, int32_t off) {
    if (!light)
        return;
    if (off)
        light->flags |= kRtlFlagOff;
    else
        light->flags &= uint8_t(~kRtlFlagOff);
}

void RTL_SetLightColour(RTL_LIGHT* light, const float* colour) {
    if (!light || !colour)
        return;
    // Both colours are set alike. The sizes come from the light's arrays, so the caller's array
    // must be at least that long.
    std::memcpy(light->hiColour, colour, sizeof light->hiColour);
    std::memcpy(light->loColour, colour, sizeof light->loColour);
}

constinit int32_t Lighting_ResetPresetCalls = 0;

// Only counts its calls; no lighting changes.
void Lighting_ResetPreset() { ++Lighting_ResetPresetCalls; }

void CharLightingResetForTests() {
    Lighting_ResetPresetCalls = 0;
    Lighting_Settings = {};
    Lighting_WorldRig = {};
    Lighting_GlobalTint[0] = Lighting_GlobalTint[1] = Lighting_GlobalTint[2] = 1.0f;
}
