/*
 * Keeps two tables in GameCam in step: the ordered view entries and, for each player, the index of
 * its entry. Adding, sorting and closing gaps go through one placing helper, so that both tables
 * change together. An entry claims a camera record by its in-use mark and gives it back when it
 * goes. The blends work on one record from its stored start, end and time; those for position,
 * target and look-at read the timer without advancing it.
 */
#include "game/framework/GameCamViews.h"

#include "davade/qo3d/qosceneload.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/maths/gamemtx.h"

#include <cmath>

namespace {

// The vector a reset camera starts from.
constexpr QoVec kGameCamViewsDefaultVector = {0.0f, 0.0f, 0.0f};
// Player and camera are -1, so the player check refuses a blank entry and its camera looks up as
// null.
constexpr GameViewEntry kGameCamViewsEmpty = {-1, kGameCamNone, -1};

// An entry that got no camera carries -1, which comes out as null here; freeing or fetching such a
// camera therefore needs no check of its own.
GameCamRecord* GameCamViews_record(int32_t index) {
    if (!GameCam.cameras || index < 0 || index >= GameCam.cameraCount)
        return nullptr;
    return &GameCam.cameras[index];
}

void GameCamViews_freeCamera(int32_t index) {
    if (GameCamRecord* record = GameCamViews_record(index))
        record->inUse = 0;
}

bool GameCamViews_validPlayer(int32_t player) { return player >= 0 && player < kGameCamPlayers; }

// The entry's player index follows the entry to `to`.
void GameCamViews_place(int32_t to, const GameViewEntry& entry) {
    GameCam.views[to] = entry;
    if (GameCamViews_validPlayer(entry.player))
        GameCam.playerView[entry.player] = int16_t(to);
}

float GameCamViews_ratio(float time, float length) {
    // A blend with no length counts as finished, which also keeps the division away from zero.
    if (length <= 0.0f)
        return 1.0f;
    return std::fmin(std::fmax(time / length, 0.0f), 1.0f);
}

QoVec GameCamViews_lerp(const QoVec& a, const QoVec& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

void GameCamViews_setFixed(QoCamera* fixed, const QoCamera* camera) {
    if (!camera)
        return;
    *fixed = *camera;
    QoCameraUpdateMatrices(fixed);
}

}  // namespace

void GameCam_ClearPlayerViews() {
    for (GameViewEntry& entry : GameCam.views) {
        // The camera index is held in the entry, so the record has to be freed before the entry is
        // blanked.
        GameCamViews_freeCamera(entry.camera);
        entry = kGameCamViewsEmpty;
    }
    for (int16_t& view : GameCam.playerView)
        view = -1;
    GameCam.viewCount = 0;
}

int32_t GameCam_AllocCamera() {
    for (int32_t i = 0; i < GameCam.cameraCount && GameCam.cameras; ++i) {
        if (GameCam.cameras[i].inUse == 0) {
            // The reset also sets inUse, so the record is already claimed when its index is
            // returned.
            GameCam_ResetCamera(&GameCam.cameras[i]);
            return i;
        }
    }
    return 255;
}

void GameCam_AddPlayerView(int32_t player, int32_t order, int32_t sort) {
    if (GameCam.mode == 3 || !GameCamViews_validPlayer(player) ||
        GameCam.viewCount >= kGameCamViews || GameCam.viewCount < 0)
        return;
    const int32_t camera = GameCam_AllocCamera();
    const int32_t at = GameCam.viewCount++;
    // With no free record the entry is still added, with camera -1; GameCam_GetPlayerCamera then
    // returns null for it.
    GameCamViews_place(at, {int8_t(player), uint8_t(order), int8_t(camera == 255 ? -1 : camera)});
    if (!sort)
        return;
    // Neighbours are swapped until a pass changes nothing. Equal orders are not swapped, so such
    // entries keep the sequence in which they were added. Appending order 1 to orders 0 and 2
    // gives 0, 2, 1, and one swap makes it 0, 1, 2.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < GameCam.viewCount; ++i) {
            // These are copies because placing b overwrites entry i before a is written to i + 1.
            const GameViewEntry a = GameCam.views[i];
            const GameViewEntry b = GameCam.views[i + 1];
            if (a.order > b.order) {
                GameCamViews_place(i, b);
                GameCamViews_place(i + 1, a);
                swapped = true;
            }
        }
    }
}

void GameCam_RemovePlayerView(int32_t player) {
    if (GameCam.mode == 3 && GameCam.viewCount <= 0)
        return;
    if (!GameCamViews_validPlayer(player))
        return;
    const int32_t at = GameCam.playerView[player];
    if (at < 0 || at >= GameCam.viewCount)
        return;
    GameCamViews_freeCamera(GameCam.views[at].camera);
    GameCam.views[at] = kGameCamViewsEmpty;
    GameCam.playerView[player] = -1;
    // Later entries move down through the placing helper, so their players' indices drop with
    // them. Removing entry 0 of three moves 1 to 0 and 2 to 1; the leftover copy at 2 is blanked
    // once the count has fallen.
    for (int32_t i = at; i + 1 < GameCam.viewCount; ++i)
        GameCamViews_place(i, GameCam.views[i + 1]);
    --GameCam.viewCount;
    GameCam.views[GameCam.viewCount] = kGameCamViewsEmpty;
}

int32_t GameCam_GetViewOrder(int32_t entry) {
    if (entry < 0 || entry >= GameCam.viewCount)
        return -1;
    return GameCam.views[entry].order;
}

int32_t GameCam_GetPlayerView(int32_t player) {
    return GameCamViews_validPlayer(player) ? GameCam.playerView[player] : -1;
}

GameCamRecord* GameCam_GetPlayerCamera(int32_t entry) {
    if (entry < 0 || entry >= GameCam.viewCount || entry >= kGameCamViews)
        return nullptr;
    return GameCamViews_record(GameCam.views[entry].camera);
}

// Compares against the character each entry's player has at the moment of the call. The output is
// written only on a match, so the caller's value survives a miss.
bool GameCam_FindCharacterView(const GameObject* character, int32_t* entry) {
    if (!character || !(character->charFlags & kCharFlagPlayerControlled))
        return false;
    for (int32_t i = 0; i < GameCam.viewCount && i < kGameCamViews; ++i) {
        if (Player_GetCharacter(GameCam.views[i].player) == character) {
            if (entry)
                *entry = i;
            return true;
        }
    }
    return false;
}

bool GameCam_IsMode4() { return GameCam.mode == 4; }

bool GameCam_IsSplitBlendActive() {
    if (GameCam.viewCount != 2 || GameCam.mode == 3 || GameCam.viewMode == kGameViewModeNone)
        return false;
    for (int32_t i = 0; i < 2; ++i) {
        // A missing camera does not end the test, as the view record at the same position may
        // still carry a split weight.
        const GameCamRecord* record = GameCam_GetPlayerCamera(i);
        if (record && record->blendWord != 0)
            return true;
        // The player view's share in the split blend.
        if (i < GameCam.recordCount && GameCam.records[i].blendWeight != 0.0f)
            return true;
    }
    return false;
}

// The scene pointer is left alone, so a reused record keeps the engine scene it had.
void GameCam_ResetCamera(GameCamRecord* camera) {
    if (!camera)
        return;
    camera->inUse = 1;
    camera->mode = 0;
    camera->position = camera->target = camera->offset = camera->up = kGameCamViewsDefaultVector;
    camera->blendWord = 0;
    camera->blend = GameCamBlend{};
}

void GameCam_ReleaseCameras() {
    for (int32_t i = 0; i < GameCam.cameraCount && GameCam.cameras; ++i) {
        GameCamRecord& record = GameCam.cameras[i];
        if (!record.scene)
            continue;
        // QoSceneFree releases the scene's render buffers with it; a shared
        // scene goes once, below.
        if (!GameCam.sharedSceneSwitch && record.scene != GameCam.sharedScene)
            QoSceneFree(record.scene);
        // Cleared even when the scene was not freed here, so no record still points at the shared
        // scene once that is released below.
        record.scene = nullptr;
    }
    if (GameCam.sharedScene) {
        QoSceneFree(GameCam.sharedScene);
        GameCam.sharedScene = nullptr;
    }
}

// A length of zero means that no blend is running; finishing sets it back to zero, and later calls
// leave the field of view alone. Going from 1.0 to 0.5 over 2 seconds, the value after 0.5 seconds
// is 1.0 - 0.5 * 0.25 = 0.875.
void GameCam_BlendFov(GameCamRecord* camera, float frameTime) {
    if (!camera)
        return;
    GameCamBlend& b = camera->blend;
    if (b.fovLength <= 0.0f)
        return;
    b.fovTime = std::fmin(b.fovTime + frameTime, b.fovLength);
    if (b.fovTime >= b.fovLength) {
        camera->camera.fov = b.fovEnd;
        b.fovLength = 0.0f;
        b.fovTime = 0.0f;
        return;
    }
    camera->camera.fov = b.fovStart + (b.fovEnd - b.fovStart) * (b.fovTime / b.fovLength);
}

void GameCam_UpdateMove(GameCamRecord* camera, float frameTime) {
    if (!camera || (camera->mode != kGameCamModeMove && camera->mode != kGameCamModeMoveOnce))
        return;
    GameCamBlend& b = camera->blend;
    b.moveTime = std::fmin(b.moveTime + frameTime, std::fmax(b.moveLength, 0.0f));
    const float progress = GameCamViews_ratio(b.moveTime, b.moveLength);
    // The factor is a quarter turn in radians, so the move starts fast and settles at its end: at
    // half the progress the sine is already about 0.71.
    const float ease = std::sin(progress * 1.5707964f);
    camera->offset = GameCamViews_lerp(b.moveStart, b.moveEnd, ease);
    // Only this mode finishes. The other one stays active and goes on writing the offset reached
    // at full progress.
    if (camera->mode == kGameCamModeMoveOnce && progress >= 1.0f) {
        camera->offset = b.moveEnd;
        camera->mode = kGameCamModeMoved;
    }
}

// Position, target and look-at share one timer and length, so blends called in the same frame stay
// in step.
void GameCam_BlendPosition(GameCamRecord* camera) {
    if (!camera)
        return;
    const GameCamBlend& b = camera->blend;
    camera->position =
        GameCamViews_lerp(b.positionFrom, b.positionTo, GameCamViews_ratio(b.timer, b.length));
}

void GameCam_BlendTarget(GameCamRecord* camera) {
    if (!camera)
        return;
    const GameCamBlend& b = camera->blend;
    camera->target =
        GameCamViews_lerp(b.targetFrom, b.targetTo, GameCamViews_ratio(b.timer, b.length));
}

void GameCam_BlendLookAt(GameCamRecord* camera) {
    if (!camera)
        return;
    const GameCamBlend& b = camera->blend;
    camera->lookAt = b.lookFrom + (b.lookTo - b.lookFrom) * GameCamViews_ratio(b.timer, b.length);
}

void GameCam_BlendViewMatrices() {
    const float t = std::fmin(std::fmax(GameCam.blendFactor, 0.0f), 1.0f);
    for (int32_t i = 0; i < 2; ++i) {
        const GameCamRecord* record = GameCam_GetPlayerCamera(i);
        // The stored matrix is both source and result, so each call carries on from the last one.
        // An entry without a camera leaves its matrix as it was.
        if (record)
            MtxBlend(&GameCam.viewMatrices[i], &GameCam.viewMatrices[i], &record->camera.view, t);
    }
}

void GameCam_SetFixedCamera1(const QoCamera* camera) {
    GameCamViews_setFixed(&GameCam_FixedCameras[0], camera);
}

void GameCam_SetFixedCamera2(const QoCamera* camera) {
    GameCamViews_setFixed(&GameCam_FixedCameras[1], camera);
}
