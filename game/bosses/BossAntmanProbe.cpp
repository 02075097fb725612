/*
 * Steps an ant boss fight forward by itself, one stage per call, for as long as an environment
 * variable switches it on. Each step checks that the boss and its giant exist, then sets the rider
 * message, plugs the holes or waits for them to count as closed. Progress sits in one file-level
 * state, so a finished run stays finished until the reset function clears it.
 */
#include "game/bosses/BossAntmanProbe.h"

#include "davade/pc/qoreport.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossAntman.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/MessageBoard.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kAntProbeGiveUp = 3000;

struct AntProbeState {
    uint8_t decided = 0;
    uint8_t on = 0;
    uint8_t done = 0;
    uint8_t messageSet = 0;
    uint8_t plugged = 0;
    int32_t frames = 0;
    int32_t idleFrames = 0;
};
constinit AntProbeState AntProbe_state;

void AntProbeReport(const char* line) {
    char text[160];
    std::snprintf(text, sizeof text, "ant probe: %s\n", line);
    QoDebugPrint(text);
}

}  // namespace

void BossAntmanProbe_Step(WorldInfo*) {
    AntProbeState& s = AntProbe_state;
    if (!s.decided) {
        s.decided = 1;
        // The variable is read on the first step only; a later change has no effect until the
        // state is reset.
        s.on = std::getenv("QO_ANT_FIGHT") != nullptr;
    }
    if (!s.on || s.done)
        return;
    BossAntman* boss = Game_BossManager && Game_BossManager->boss
                           ? dynamic_cast<BossAntman*>(Game_BossManager->boss)
                           : nullptr;
    if (!boss || !boss->antman) {
        // Testing for equality reports the reason once, on the 300th frame without a fight, while
        // the count runs on.
        if (++s.idleFrames == 300)
            AntProbeReport(!Game_BossManager ? "no boss manager"
                           : !boss           ? "no ant boss"
                                             : "the ant boss has no giant");
        return;
    }
    // Only frames with a boss and its giant count here: frames 1 to 3000 go on, and frame 3001
    // ends the run.
    if (++s.frames > kAntProbeGiveUp) {
        AntProbeReport("gave up");
        s.done = 1;
        return;
    }
    if (boss->fight.waitForRiderMessage && boss->riderBeatenMsg && !s.messageSet) {
        boss->riderBeatenMsg->value = 1.0f;
        s.messageSet = 1;
        AntProbeReport("rider beaten");
        return;
    }
    if (!boss->fight.antFightActive)
        return;
    if (!s.plugged) {
        int32_t plugged = 0;
        for (int32_t i = 0; i < kAntHoles; ++i) {
            GizmoPlug* plug = GizmoPlug_From(boss->holePlugs[i]);
            // Skips holes without a plug, holes this phase leaves disabled and plugs that already
            // hold something, so the reported number covers only what this pass plugged.
            if (plug && boss->fight.holeEnabled[i] && !plug->pluggedMask)
                plugged += GizmoPlug::PlugIn(plug, plug->acceptMask, nullptr, nullptr);
        }
        s.plugged = 1;
        char line[64];
        std::snprintf(line, sizeof line, "plugged %d holes", plugged);
        AntProbeReport(line);
        return;
    }
    if (!boss->anyHoleOpen) {
        char line[96];
        std::snprintf(line, sizeof line, "holes closed for %.2f s, phase %d", boss->holesClosedTime,
                      boss->phase);
        AntProbeReport(line);
        AntProbeReport("done");
        s.done = 1;
    }
}

void BossAntmanProbeResetForTests() { AntProbe_state = AntProbeState{}; }
