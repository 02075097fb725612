// The follow camera's shot from the level's camera socks: the camera stands
// on the camera path of the sock that holds the first gathered character,
// at that character's place along the sock, and looks at the gathered
// characters. Without a sock set, or with the character outside every sock,
// the shot is the level's default eye and target.
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockChars.h"
#include "game/levels/SockTable.h"

void RTL_CameraQuery(const QoVec*, bool, const GameCamFollowPoint* points, int32_t count,
                     GameCamera* camera, GameCamCorridorShot* out) {
    if (!out)
        return;
    const WorldInfo* world = WorldInfo_Current;
    *out = GameCamCorridorShot{};
    out->eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    out->target = world ? world->cameraTarget : QoVec{};
    out->blendTime = kGameCamBlendDefault;
    out->eyeLag = world ? world->cameraEyeLag : 5.0f;
    out->angleLag = world ? world->cameraAngleLag : 5.0f;
    out->minShake = -1.0f;
    const SockSet* set = world ? world->sockSet : nullptr;
    if (!set || !points || count <= 0) {
        if (camera)
            camera->corridor = -1;
        return;
    }
    // The sock the camera was in is searched first (from its middle).
    int32_t hints[2] = {camera ? camera->corridor : -1, -1};
    SockResult at;
    const int32_t index = RTL_FindAtPoint(set, &points[0].point, hints, &at);
    if (camera)
        camera->corridor = static_cast<int8_t>(index);
    if (index < 0)
        return;
    const Sock& sock = set->records[index];
    // The eye is the camera path's point at the character's segment and
    // fraction; the target the mean of the gathered characters' focus
    // points. The sock's seek rates are the lags, its blend time the blend
    // time, a positive "cam_shake" the minimum shake. The sock's other
    // settings (look, lateral, offset and pull-back ratios, the optional
    // paths) are not applied here.
    QoVec target = {};
    for (int32_t i = 0; i < count; ++i)
        target = QoVec{target.x + points[i].focus.x, target.y + points[i].focus.y,
                       target.z + points[i].focus.z};
    const float n = 1.0f / static_cast<float>(count);
    out->eye = at.camPoint;
    out->target = QoVec{target.x * n, target.y * n, target.z * n};
    out->blendTime = sock.blendTime;
    out->eyeLag = sock.camPosSeek;
    out->angleLag = sock.camAngSeek;
    out->minShake = sock.shake > 0.0f ? sock.shake : -1.0f;
    // Bit 12 of the sock's flags ("set_misc_2") is the no-shift flag the
    // pull-back reads.
    out->noShift = (sock.flags & kSockMisc2) ? 1 : 0;
}
