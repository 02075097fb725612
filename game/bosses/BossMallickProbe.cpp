/*
 * Runs the tornado boss fight unattended when the environment variable QO_TORNADO_FIGHT is set,
 * and prints its progress as debug lines. BossMallickProbe_Step does the work: it sends the start
 * message, waits until the boss is active with both its characters, then on each later call
 * watches the items, counts catches and takes hearts from the skeleton. What must last from one
 * call to the next lives in one static state, so the counters advance by one per call at most. The
 * item watch and the fight end separately, each with its own frame count and done flag.
 */
#include "davade/pc/qoreport.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossMallick.h"
#include "game/bosses/Vortex.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMallickProbeGiveUp = 3000;
constexpr int32_t kMallickProbeStartAfter = 60;
constexpr int32_t kMallickProbeHitEvery = 60;
constexpr int32_t kMallickProbeFirstHit = 900;  // at the latest
constexpr int32_t kMallickProbeReportEvery = 150;
constexpr int32_t kMallickProbeItems = 4;

// A loose item of the level the driver watches, by name.
struct MallickProbeItem {
    // The key the slot is found by; the item itself is not kept, only its name.
    char name[kGizmoNameSize];
    uint8_t held;
    float highest;
};

struct MallickProbeState {
    // Set once the environment has been read, so that later steps skip the look-up.
    uint8_t decided = 0;
    uint8_t on = 0;
    uint8_t sent = 0;
    uint8_t done = 0;
    // Counts steps up to the start message and then stands still, while frames below counts only
    // steps with an active boss.
    int32_t levelFrames = 0;
    int32_t frames = 0;
    int32_t sinceHit = 0;
    int32_t mostCaught = 0;
    uint8_t caughtWren = 0;
    int32_t watchFrames = 0;
    uint8_t watchDone = 0;
    int32_t itemCount = 0;
    MallickProbeItem items[kMallickProbeItems] = {};
};
constinit MallickProbeState MallickProbe_state;

void MallickProbeReport(const char* line) {
    char text[200];
    // The longest line passed in is 159 characters; with the prefix of 15 and the newline it still
    // fits the 200 bytes.
    std::snprintf(text, sizeof text, "tornado probe: %s\n", line);
    QoDebugPrint(text);
}

// Finds the item's slot by name, or takes the next free one on first sight. Null once all four
// slots belong to other names, so a fifth item goes unwatched.
MallickProbeItem* MallickProbeSlot(MallickProbeState& s, const GizItem* item) {
    for (int32_t i = 0; i < s.itemCount; ++i)
        if (std::strcmp(s.items[i].name, item->name) == 0)
            return &s.items[i];
    if (s.itemCount == kMallickProbeItems)
        return nullptr;
    MallickProbeItem* slot = &s.items[s.itemCount++];
    std::snprintf(slot->name, sizeof slot->name, "%s", item->name);
    return slot;
}

// Reports each placed item the whirlwind catches ("item <name> caught at
// ...") and lets go of again ("item <name> lifted to <highest y>, dropped
// at ..."), until one has been dropped (or 3,000 frames have passed).
void MallickProbeWatchItems(MallickProbeState& s, WorldInfo* world, const BossMallick* boss) {
    if (s.watchDone)
        return;
    if (++s.watchFrames > kMallickProbeGiveUp) {
        MallickProbeReport("items: gave up");
        s.watchDone = 1;
        return;
    }
    // Without a manager the loop below has nothing to walk.
    GizItemManager* items = GizItems_GetManager(world);
    for (GizmoBase* g = items ? items->gizmos.Head() : nullptr; g; g = g->Next()) {
        const auto* item = static_cast<const GizItem*>(g);
        // Templates are not placed in the level; skipping them before the slot look-up keeps them
        // from using up a slot.
        if (item->flagsA & kGizItemTemplate)
            continue;
        MallickProbeItem* slot = MallickProbeSlot(s, item);
        if (!slot)
            continue;
        // A missing vortex counts as not held, so an item still marked as held is reported as
        // dropped when the vortex goes.
        const bool held = boss->vortex && boss->vortex->FindDebris(g);
        const QoVec& at = item->current;
        char line[160];
        if (held && !slot->held) {
            slot->held = 1;
            // The height starts at the catch, not at 0, so that an item caught below y 0 still
            // gets its true highest point.
            slot->highest = at.y;
            std::snprintf(line, sizeof line, "item %s caught at %.2f %.2f %.2f", slot->name,
                          double(at.x), double(at.y), double(at.z));
            MallickProbeReport(line);
        } else if (held) {
            slot->highest = std::max(slot->highest, at.y);
        } else if (slot->held) {
            slot->held = 0;
            std::snprintf(line, sizeof line, "item %s lifted to %.2f, dropped at %.2f %.2f %.2f",
                          slot->name, double(slot->highest), double(at.x), double(at.y),
                          double(at.z));
            MallickProbeReport(line);
            // Ends the watch from the next step on; the items left in this pass are still looked
            // at.
            s.watchDone = 1;
        }
    }
}

}  // namespace

void BossMallickProbe_Step(WorldInfo* world) {
    MallickProbeState& s = MallickProbe_state;
    if (!s.decided) {
        s.decided = 1;
        s.on = std::getenv("QO_TORNADO_FIGHT") != nullptr;
    }
    if (!s.on || !world)
        return;
    // The step count is only reached while nothing has been sent, so the message goes out once, on
    // the 60th step with a world.
    if (!s.sent && ++s.levelFrames >= kMallickProbeStartAfter) {
        ZUBOMessageSys::SetValue(Game_MessageSys, "StartTornadoBoss", 0, 1.0f, nullptr);
        MallickProbeReport("start sent");
        s.sent = 1;
    }
    // Looked up afresh on each step and never kept, since the manager may have replaced or deleted
    // its boss in between.
    BossMallick* boss = Game_BossManager && Game_BossManager->boss
                            ? Game_BossManager->boss->AsBossMallick()
                            : nullptr;
    if (!boss || boss->state == kMallickOff || !boss->bossCharacter || !boss->target1)
        return;
    // Runs before the done check, so an item still in the air when the fight ends is followed
    // until it drops.
    MallickProbeWatchItems(s, world, boss);
    if (s.done)
        return;
    if (++s.frames > kMallickProbeGiveUp) {
        MallickProbeReport("gave up");
        s.done = 1;
        return;
    }
    const GameObject* wren = boss->target1;
    const int32_t caught = boss->vortex ? boss->vortex->debris.Count() : 0;
    // Reports new highs only: counts of 1, 2, 1, 2, 3 give the lines for 1, 2 and 3.
    if (caught > s.mostCaught) {
        s.mostCaught = caught;
        char line[64];
        std::snprintf(line, sizeof line, "caught %d", int(caught));
        MallickProbeReport(line);
    }
    // Frame 1 gives the starting position; after it come frames 150, 300 and so on.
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
    // once the whirlwind has caught Wren (or has run 30 seconds).
    GameObject* skeleton = boss->skeleton;
    // Stays set after Wren is let go, so the hits carry on.
    if (boss->vortex && boss->vortex->FindDebris(wren))
        s.caughtWren = 1;
    const bool hitting = s.caughtWren || s.frames >= kMallickProbeFirstHit;
    // The order of the tests matters: sinceHit only advances once hitting is true. With no catch
    // it starts on frame 900, so the first hit lands on frame 959 and the next on 1019.
    if (skeleton && hitting && ++s.sinceHit >= kMallickProbeHitEvery && skeleton->health > 0) {
        s.sinceHit = 0;
        --skeleton->health;
        MallickProbeReport("skeleton hit");
    }
    // Tested after the hit, on the boss's own counter and not on the skeleton's health; -1 in the
    // line means there is no skeleton.
    if (boss->hitsLeft == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "beaten, skeleton hearts %d",
                      skeleton ? int(skeleton->health) : -1);
        MallickProbeReport(line);
        s.done = 1;
    }
}

// Clears the decided flag too, so the next step reads the environment again.
void BossMallickProbeResetForTests() { MallickProbe_state = MallickProbeState{}; }
