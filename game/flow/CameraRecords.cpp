/*
 * Turns the main camera's state into text lines for the log. One call to write the camera record
 * also sets off the effects record, which in turn writes the deferred lights. Each writer checks
 * the shared on/off switch itself, so each can also be called alone. Reading the floor runs a real
 * probe, whose shared results are saved and put back around it.
 */
#include "game/flow/CameraRecords.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/EffectsManager.h"
#include "dovidaz/Effects/FloorCeilingProbe.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "physics/collision/geom.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// How far above the player the record's floor probe looks for a floor.
constexpr float kCameraRecordsProbeRange = 1.0f;
// -1 not read yet, else 0 or 1.
int CameraRecords_on = -1;
}  // namespace

bool GameCam_RecordsOn() {
    // The environment is read only while the switch is still -1, so a value set through
    // GameCam_SetRecordsOn stands. A variable that is set but empty counts as off.
    if (CameraRecords_on < 0) {
        const char* dump = std::getenv("QO_DUMP_FRAMES");
        CameraRecords_on = dump && *dump ? 1 : 0;
    }
    return CameraRecords_on != 0;
}

void GameCam_SetRecordsOn(bool on) { CameraRecords_on = on ? 1 : 0; }

void GameCam_FormatRecord(const GameCamera* c, char* out, int size) {
    if (!out || size <= 0)
        return;
    // The terminator is written before the camera check, so a null camera yields an empty string
    // and not stale text.
    out[0] = 0;
    if (!c)
        return;
    const GameObject* player = PlayerCharacters[0];
    // The player's position and the anim her main player shows (its name,
    // else its id).
    char where[96] = "none";
    if (player) {
        const int32_t anim = player->anim.currentAnim;
        // The range check keeps an id outside the table from indexing it; such an id is printed as
        // a number, as is one whose name is null.
        const char* name =
            anim >= 0 && anim < kCharAnimIdCount ? CharAnimTable_Names()[anim] : nullptr;
        char id[16];
        std::snprintf(id, sizeof id, "%d", int(anim));
        std::snprintf(where, sizeof where, "%.3f %.3f %.3f anim %s", double(player->pos.x),
                      double(player->pos.y), double(player->pos.z), name ? name : id);
    }
    // The first character the AI drives, beside the player.
    char ai[64] = "none";
    // The inner c hides the camera of the same name, but only inside this loop. A null object
    // array leaves the text at "none".
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (GameObject_IsActive(c) && (c->modeFlags & kCharKindAIDriven) && c->playerIndex < 0) {
            std::snprintf(ai, sizeof ai, "%.3f %.3f %.3f", double(c->pos.x), double(c->pos.y),
                          double(c->pos.z));
            break;
        }
    }
    // Starting from zero, this keeps the largest absolute difference of the nine rotation entries,
    // so identical matrices give 0.
    float sway = 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            sway = std::fmax(sway,
                             std::fabs(c->renderMatrix.m[row][col] - c->steadyMatrix.m[row][col]));
    std::snprintf(out, size_t(size),
                  "camera record: mode %d sock %d eye %.3f %.3f %.3f target %.3f %.3f %.3f "
                  "shake %.3f judder %.3f sway %.4f player %s ai %s\n",
                  int(c->mode), int(c->corridor), double(c->eye.x), double(c->eye.y),
                  double(c->eye.z), double(c->target.x), double(c->target.y), double(c->target.z),
                  double(c->shakeStrength), double(c->judderAmplitude), double(sway), where, ai);
}

float GameCam_RecordFloor(const QoVec* p) {
    if (!p)
        return kNoGroundHeight;
    // The game's own probes read the last probe's results and the last-hit
    // record: the record's probe leaves them as it found them.
    FloorCeilingProbeHit results[4];
    // Saving must come before the probe and restoring after it. The size is that of the local
    // array, so four entries are copied each way.
    std::memcpy(results, FloorCeilingProbe_Result, sizeof results);
    const PholmRayHit hit = *WorldRayCast_GetResult();
    const float floor = ProbeFloorCeilingSimple(p, 0.0f, kCameraRecordsProbeRange, 0);
    std::memcpy(FloorCeilingProbe_Result, results, sizeof results);
    *WorldRayCast_GetResult() = hit;
    return floor;
}

void GameCam_WriteRecord(const GameCamera* c) {
    if (!c || !GameCam_RecordsOn())
        return;
    char line[416];
    // The 32 bytes held back are for the tail: at most 383 characters here plus 31 there and the
    // terminator make 415, which fits in 416.
    GameCam_FormatRecord(c, line, sizeof line - 32);
    const size_t n = std::strlen(line);
    // The newline is removed so the floor lands on the same line. A record cut short has lost its
    // newline already, hence the check.
    if (n > 0 && line[n - 1] == '\n')
        line[n - 1] = 0;
    const GameObject* player = PlayerCharacters[0];
    const float floor = player ? GameCam_RecordFloor(&player->pos) : kNoGroundHeight;
    char tail[32] = " floor none\n";
    if (floor != kNoGroundHeight)
        std::snprintf(tail, sizeof tail, " floor %.3f\n", double(floor));
    std::strcat(line, tail);
    QoDebugPrint(line);
    GameCam_WriteEffectsRecord(c);
}

void GameCam_WriteEffectsRecord(const GameCamera* c) {
    if (!c || !GameCam_RecordsOn())
        return;
    // The fog the effects manager gave the renderer in its last pass.
    const EffectsFogReport& fog = EffectsManager_LastFog();
    char line[256];
    // A negative frame means no fog has been reported yet.
    if (fog.frame < 0)
        std::snprintf(line, sizeof line, "effects record: eye %.3f %.3f %.3f fog none\n",
                      double(c->eye.x), double(c->eye.y), double(c->eye.z));
    else
        std::snprintf(line, sizeof line,
                      "effects record: eye %.3f %.3f %.3f fog %.3f %.3f 0x%08x %.4f\n",
                      double(c->eye.x), double(c->eye.y), double(c->eye.z), double(fog.fogNear),
                      double(fog.fogFar), unsigned(fog.colour), double(fog.density));
    QoDebugPrint(line);
    GameCam_WriteDeferredLightsRecord();
}

void GameCam_WriteDeferredLightsRecord() {
    if (!GameCam_RecordsOn())
        return;
    // The lights handed to the renderer's first deferred-light list so far
    // this frame: how many, and the first few by name and place.
    constexpr int kShown = 4;
    const int32_t n = QoDeferredLightCount(0);
    char line[320];
    int at = std::snprintf(line, sizeof line, "deferred lights record: %d", int(n));
    // snprintf returns the length it wanted to write, so after a cut the position can pass the end
    // of the buffer. The loop condition then stops before the remaining size is computed, which
    // would wrap around.
    for (int32_t i = 0; i < n && i < kShown && at > 0 && at < int(sizeof line); ++i) {
        const QoLight* l = QoDeferredLightAt(0, i);
        // A light of another type gives null from the cast and is shown as "?", as is one without
        // a name.
        const auto* d = dynamic_cast<const QoDynamicLight*>(l);
        const char* name = d && d->GetName() ? d->GetName() : "?";
        at += std::snprintf(line + at, sizeof line - size_t(at), ", %.31s at %.2f %.2f %.2f", name,
                            double(l->position.x), double(l->position.y), double(l->position.z));
    }
    QoDebugPrint(line);
    // The newline is printed separately, so the line still ends properly when its text was cut.
    QoDebugPrint("\n");
}
