#include "davade/pc/qoreport.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossMallick.h"
#include "game/bosses/Vortex.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/MessageBoard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kMallickProbeGiveUp = 3000;
constexpr int32_t kMallickProbeStartAfter = 60;
constexpr int32_t kMallickProbeHitEvery = 60;
constexpr int32_t kMallickProbeFirstHit = 900;  // at the latest
constexpr int32_t kMallickProbeReportEvery = 150;

struct MallickProbeState {
    uint8_t decided = 0;
    uint8_t on = 0;
    uint8_t sent = 0;
    uint8_t done = 0;
    int32_t levelFrames = 0;
    int32_t frames = 0;
    int32_t sinceHit = 0;
    int32_t mostCaught = 0;
};
constinit MallickProbeState MallickProbe_state;

void MallickProbeReport(const char* line) {
    char text[200];
    std::snprintf(text, sizeof text, "tornado probe: %s\n", line);
    QoDebugPrint(text);
}

}  // namespace

void BossMallickProbe_Step(WorldInfo* world) {
    MallickProbeState& s = MallickProbe_state;
    if (!s.decided) {
        s.decided = 1;
        s.on = std::getenv("QO_TORNADO_FIGHT") != nullptr;
    }
    if (!s.on || s.done || !world)
        return;
    if (!s.sent && ++s.levelFrames >= kMallickProbeStartAfter) {
        ZUBOMessageSys::SetValue(Game_MessageSys, "StartTornadoBoss", 0, 1.0f, nullptr);
        MallickProbeReport("start sent");
        s.sent = 1;
    }
    BossMallick* boss = Game_BossManager && Game_BossManager->boss
                            ? Game_BossManager->boss->AsBossMallick()
                            : nullptr;
    if (!boss || boss->state == kMallickOff || !boss->bossCharacter || !boss->target1)
        return;
    if (++s.frames > kMallickProbeGiveUp) {
        MallickProbeReport("gave up");
        s.done = 1;
        return;
    }
    const GameObject* wren = boss->target1;
    const int32_t caught = boss->vortex ? boss->vortex->debris.Count() : 0;
    if (caught > s.mostCaught) {
        s.mostCaught = caught;
        char line[64];
        std::snprintf(line, sizeof line, "caught %d", int(caught));
        MallickProbeReport(line);
    }
    if (s.frames == 1 || s.frames % kMallickProbeReportEvery == 0) {
        const float dx = wren->pos.x - boss->tornadoPos.x;
        const float dz = wren->pos.z - boss->tornadoPos.z;
        char line[160];
        std::snprintf(line, sizeof line, "frame %d: state %d, tornado %.3f %.3f, distance %.3f",
                      int(s.frames), int(boss->state), double(boss->tornadoPos.x),
                      double(boss->tornadoPos.z), double(std::sqrt(dx * dx + dz * dz)));
        MallickProbeReport(line);
    }
    // The players' part: one of the skeleton's hearts every two seconds,
    // once the whirlwind has caught something (or has run 30 seconds).
    GameObject* skeleton = boss->skeleton;
    const bool hitting = s.mostCaught > 0 || s.frames >= kMallickProbeFirstHit;
    if (skeleton && hitting && ++s.sinceHit >= kMallickProbeHitEvery && skeleton->health > 0) {
        s.sinceHit = 0;
        --skeleton->health;
        MallickProbeReport("skeleton hit");
    }
    if (boss->hitsLeft == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "beaten, skeleton hearts %d",
                      skeleton ? int(skeleton->health) : -1);
        MallickProbeReport(line);
        s.done = 1;
    }
}

void BossMallickProbeResetForTests() { MallickProbe_state = MallickProbeState{}; }
