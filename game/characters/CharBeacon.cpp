// Marker icons over characters, the pending character tag, the distance
// fade, party membership, hit-point regeneration and the obstacle hooks.
#include "game/characters/CharBeacon.h"
#include "game/characters/CharLighting.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/ObstacleGizmoSeams.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/InteractionSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

namespace {

// Definition flags read here: "fixed_layers" (flag word 1) and
// "builder_tester" (flag word 4).
constexpr uint32_t kCharBeaconFixedLayers = 1u << 15;
// CharType_FlagWord counts its words from 0, so this bit of flag word 4 is read with index 3, and
// the fixed-layers bit of word 1 with index 0.
constexpr uint32_t kCharBeaconBuilderTester = 1u << 22;

// The marker icon over a character and the player markers.
constexpr uint32_t kCharBeaconMarkerFlags = 4227;
constexpr uint32_t kCharBeaconPartyMarkerFlags = 131;
constexpr int32_t kCharBeaconMarkerKind = 4;
constexpr float kCharBeaconPartyMarkerScale = 0.666f;

constexpr int32_t kCharBeaconTagSound = 53;
constexpr int32_t kCharBeaconRegenSound = 60;
constexpr float kCharBeaconTagBlend = 0.5f;
constexpr float kCharBeaconTagCooldown = 2.0f;

// With all three distances at 1e9, a camera distance below that is also below start, so
// Char_UpdateFade gives 1 for it until a level sets its own range.
constexpr CharFadeRange kCharBeaconNoFade = {1e9f, 1e9f, 1e9f};

// The pair of characters to tag, the pending flag and the timer.
struct CharBeaconTag {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    bool pending = false;
    float timer = 0.0f;
};
// One pair is held at a time, in one of two states: pending, where the tag is still to be tried,
// or not pending with a positive timer, where the pair is only kept until the timer runs out.
constinit CharBeaconTag CharBeacon_tag;

// A record of the level's character array (the pending pair may outlive the
// array it was set in: a level change carves a new one).
bool CharBeacon_inLevel(const GameObject* c) {
    // Only the pointer's value is compared here and nothing is read through it, so a pointer left
    // from an earlier array can be tested. Callers must run this test before they read a field.
    return c && GameObjects && c >= GameObjects && c < GameObjects + NumGameObjects;
}

// In the level, present, alive and not excluded from tagging.
bool CharBeacon_taggable(const GameObject* c) {
    // The range test has to come first, because the tests after it read the record.
    return CharBeacon_inLevel(c) && GameObject_IsActive(c) && c->deadKind == 0 &&
           !(c->tagByte & kCharTagExcluded);
}

void CharBeacon_clearTag() { CharBeacon_tag = CharBeaconTag{}; }

// The sine of the game clock over a period, as a 16-bit angle plus phase.
float CharBeacon_clockSine(float clock, float period, int32_t phase) {
    // The remainder keeps turns below 1, so the conversion to an angle stays in range however long
    // the clock has run. With clock 2.25 and period 1.5 the remainder is 0.75, turns is 0.5 and
    // the angle is 32768 plus phase, half a turn on.
    const float turns = std::fmod(clock, period) / period;
    return QoSinAng(phase + int32_t(turns * 65536.0f));
}

float CharBeacon_markerScale(const WorldInfo* world) {
    return world && world->level ? world->level->messageScale : 1.0f;
}

// The clamp comes before the cast because converting a float outside the byte's range is undefined
// in C++. Fractions are cut off, so 127.9 gives 127.
uint8_t CharBeacon_alphaByte(float alpha) { return uint8_t(std::clamp(alpha, 0.0f, 255.0f)); }

void CharBeacon_showMarker(const WorldInfo* world, GameObject* c) {
    QoVec at = c->topPoint;
    const CharTypeData* data = CharType_Data(c->type);
    // The head locator is preferred as the anchor. The character's top point stays in use when the
    // type has no data, names no head locator, or the model gives no matrix for it.
    const int32_t locator = data ? data->singleLocators[kCharLocHead] : -1;
    const QoMtx* m = nullptr;
    if (locator >= 0 && Char_GetLocatorMatrix(c, locator, &m) && m)
        at = {m->m[3][0], m->m[3][1], m->m[3][2]};
    // The lift is half the height but at least 0.21, so a small character's icon still clears it:
    // height 0.3 gives 0.21, height 1.0 gives 0.5.
    at.y += std::max(0.5f * c->height, 0.21f);
    const float clock = GameTime;
    // Neighbouring indices sway an eighth of a turn apart, so icons in a group do not move in
    // step. Index 3 gives 0x6000, and index 11 gives the same because only the low three bits
    // count.
    const int32_t phase = (c->index & 7) * 0x2000;
    // The three axes use different periods, so the icon drifts along a path that does not simply
    // repeat with one of them. The sway grows with the character's radius.
    at.x += 0.05f * c->radius * CharBeacon_clockSine(clock, 1.5f, phase);
    at.y += 0.0375f * c->radius * CharBeacon_clockSine(clock, 1.174f, phase);
    at.z += 0.05f * c->radius * CharBeacon_clockSine(clock, 1.259f, phase);

    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = CharMarker_Glyphs[0];
    request.position = &at;
    request.scale = CharBeacon_markerScale(world);
    // The pulse runs from 80 to 128 and is then scaled by the marker level, so an icon at level
    // 0.5 pulses between 40 and 64.
    request.alpha = CharBeacon_alphaByte((24.0f * CharBeacon_clockSine(clock, 0.5f, 0) + 104.0f) *
                                         c->markerLevel);
    request.flags = kCharBeaconMarkerFlags;
    request.kind = kCharBeaconMarkerKind;
    GameMessages_Add(&request);
}

int32_t CharBeacon_neverBlocks(GizObstacle*, GameObject*) { return 0; }
void CharBeacon_obstacleNotice(GizObstacle*, GameObject*) {}
void CharBeacon_levelHook(GizObstacle*) {}

}  // namespace

constinit CharFadeRange Chars_FadeRange = kCharBeaconNoFade;

// One glyph string until the game messages choose their marker glyphs from
// the font at start-up.
const char* const CharMarker_Glyphs[] = {"\xC2\xA3"};

void Char_UpdateFade(GameObject* c) {
    if (!c)
        return;
    const CharFadeRange& r = Chars_FadeRange;
    const float d = c->cameraDistance;
    float fade = 0.0f;
    // The fade stays 0 when no frame time has passed or the camera is at or beyond the range's
    // distance. With start 10 and end 20, a camera distance of 15 gives 1 - 5/10 = 0.5. Equal
    // start and end cannot divide by zero, since a distance that is not below start is then not
    // below end either.
    if (GameFrameTime > 0.0f && r.distance > d) {
        if (d < r.start)
            fade = 1.0f;
        else if (d < r.end)
            fade = 1.0f - (d - r.start) / (r.end - r.start);
    }
    c->distanceFade = fade;
    // The return comes after distanceFade is written, so types with fixed layers still get their
    // fade and only keep their layer mask.
    if (CharType_FlagWord(c->type, 0) & kCharBeaconFixedLayers)
        return;
    // Hidden layers are removed after the pending ones are added, so a layer in both sets is not
    // in the mask handed on.
    c->layerMask = Char_GetLayerMask((c->pendingLayers | c->layerMask) & ~c->hiddenLayers, c);
}

bool Char_IsPartyCharacter(const GameObject* c) {
    if (!GameObject_IsActive(c))
        return false;
    for (const GameObject* entry : PlayerCharacters)
        if (entry == c)
            return true;
    return false;
}

int32_t Char_PushStrength(GameObject* c, GizObstacle*) {
    return (CharType_FlagWord(c ? c->type : nullptr, 3) & kCharBeaconBuilderTester) ? 3 : 1;
}

void Chars_InstallHooks() {
    GameRule_ObstacleBlocks = CharBeacon_neverBlocks;
    GameRule_ObstacleBroken = CharBeacon_obstacleNotice;
    // This hook is cleared rather than given a function, while the blocking hook gets one that
    // answers 0 for every obstacle.
    GameRule_ObstacleResists = nullptr;
    GameRule_ObstacleDefaultSound = Obstacle_DefaultSound;
    GameRule_ObstaclePlayed = CharBeacon_levelHook;
    GameRule_PushAbility = Char_PushStrength;
}

void Char_RegenHitPoint(GameObject* c) {
    if (!c || c->health < 1 || c->health >= c->maxHealth)
        return;
    if (c->flickerTime > 0.0f || c->protectTime > 0.0f)
        return;
    // The chance per call equals the frame time in seconds, so the average is about one point per
    // second at any frame rate: at 1/60 s roughly one call in sixty succeeds. A call adds one
    // point at most, and the health test above keeps a character at 0 from being revived.
    if (!(float(Rand16()) / 65535.0f < GameFrameTime))
        return;
    ++c->health;
    Sfx_Play(kCharBeaconRegenSound, &c->centre, 0);
}

void Chars_UpdateLightsAndMarkers(WorldInfo* world) {
    if (!GameObjects)
        return;
    const int32_t count = NumGameObjects;
    const int32_t phase = Lighting_Phase < 0 ? 0 : Lighting_Phase;
    // Only indices from lightFrom up are lit in this pass. With 30 characters, phase 0 starts at
    // 0, phase 1 at 10 and phase 2 at 20. Multiplying before dividing keeps the integer result
    // from collapsing to 0.
    const int32_t lightFrom = count * phase / 3;
    const float step = 2.0f * GameFrameTime;
    for (int32_t k = 0; k < count; ++k) {
        GameObject* c = &GameObjects[k];
        if (!GameObject_IsActive(c))
            continue;
        Doors_CheckCharacter(c);
        // In a zone that is not visible the marker level is left as it was, so an icon that was
        // showing there keeps its strength instead of fading.
        if (Level_ZoneVisible(c->zoneIndex)) {
            const float target = (c->areaFlags & kCharAreaMarker) ? 1.0f : 0.0f;
            c->markerLevel = SeekValue(c->markerLevel, target, step);
        }
        if (k >= lightFrom && Char_IsOnScreen(c))
            Lighting_UpdateCharacter(c, Lighting_LevelTable());
        if (c->markerLevel > 0.0f)
            CharBeacon_showMarker(world, c);
    }
}

// Replaces whatever pair was held, without checking the new one; Chars_UpdatePendingTag tests both
// characters each time it runs.
void Chars_SetPendingTag(GameObject* first, GameObject* second, bool pending, float timer) {
    CharBeacon_tag = {first, second, pending, timer};
}

bool Chars_TagPending() { return CharBeacon_tag.pending; }

void Chars_UpdatePendingTag(WorldInfo*) {
    CharBeaconTag& t = CharBeacon_tag;
    if (t.pending) {
        const bool valid =
            t.first != t.second && CharBeacon_taggable(t.first) && CharBeacon_taggable(t.second);
        // The pair is checked again on every update, because either character may have died or
        // left the level since it was set. Result 2 leaves everything in place so the next update
        // tries again; any other result ends the request.
        const int32_t result = valid ? Player_TagCharacter(t.first, t.second, 0, 0, 1) : 0;
        if (result == 2)
            return;
        if (result == 1) {
            // All uses of the pair must come before CharBeacon_clearTag, since t refers to the
            // same record and both pointers are null afterwards.
            Sfx_Play(kCharBeaconTagSound, &t.first->centre, 0);
            GameCam_BlendFromCurrent(nullptr, kCharBeaconTagBlend, 0.0f, 0);
            Players_ResetInput();
            t.first->tagCooldown = kCharBeaconTagCooldown;
            t.second->tagCooldown = kCharBeaconTagCooldown;
        }
        CharBeacon_clearTag();
        return;
    }
    if (!(t.timer > 0.0f))
        return;
    t.timer -= GameFrameTime;
    // A pair that is not pending is dropped early when either character can no longer be tagged,
    // even with time left on the timer.
    if (t.timer < 0.0f || !CharBeacon_taggable(t.first) || !CharBeacon_taggable(t.second))
        CharBeacon_clearTag();
}

void Chars_ShowPartyMarkers(WorldInfo*) {
    if (!Cheats_VehicleArea || !Areas_CurrentAllowsBuilder())
        return;
    if (Builder_ModeWord() == 1 || Players_CountControlled() < 1)
        return;
    // The pulse runs from 32 to 128 and is worked out once before the loop, so all party markers
    // brighten and dim together.
    const float alpha = 48.0f * CharBeacon_clockSine(GameTime, 0.5f, 0) + 80.0f;
    for (GameObject* c : PlayerCharacters) {
        if (!GameObject_IsActive(c) || c->deadKind != 0)
            continue;
        GameMessageRequest request = GameMessageDefaultRequest;
        request.text = CharMarker_Glyphs[0];  // a request needs content to show
        QoVec position = c->centre;
        position.y += 1.5f * c->height;
        request.position = &position;
        // The colour word holds red in bits 8 to 15, green in 16 to 23 and blue in 24 to 31; its
        // low byte is not used. 0x30201000 gives red 0x10, green 0x20 and blue 0x30. Without a
        // player record the default request's colours remain.
        if (const PlayerRecord* player = Players_Get(c->playerIndex)) {
            request.red = uint8_t(player->colour >> 8);
            request.green = uint8_t(player->colour >> 16);
            request.blue = uint8_t(player->colour >> 24);
        }
        request.alpha = CharBeacon_alphaByte(alpha);
        request.scale = kCharBeaconPartyMarkerScale;
        request.flags = kCharBeaconPartyMarkerFlags;
        request.kind = kCharBeaconMarkerKind;
        GameMessages_Add(&request);
    }
}

float Chars_PendingTagTimerForTests() { return CharBeacon_tag.timer; }

void CharBeaconResetForTests() {
    CharBeacon_clearTag();
    Chars_FadeRange = kCharBeaconNoFade;
}
