/*
 * Finds the camera sock each character stands in and pushes the character according to it. The
 * pick stores the sock's index, the position along it and its pitch and yaw in the character; the
 * pushes and the allowed test read those fields back instead of searching again, so they are only
 * as fresh as the last pick. Pushes act by adding to the character's velocity. Side view splits
 * the socks into two modes, and a pick considers only those of the character's mode. The level
 * camera table is the other shared state: set once, then consulted by the allowed test.
 */
#include "game/levels/SockChars.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"

#include <cmath>

// The character type flag that marks who is pushed off floors and ceilings; 0 switches that push
// off altogether.
constinit uint32_t Char_SockFloorPushFlag = 0;

namespace {

constexpr uint32_t kSockChars_sideViewType = 1u << 10;  // flag word 4: "side_view"
constexpr uint32_t kSockChars_levelSideView = 1u << 31;

// Borrowed from the caller, not copied, so the rows must stay alive while set here. A row with a
// null level ends the table.
constinit LevelCameraRow* SockChars_table = nullptr;

const CharTypeData* SockChars_data(const GameObject* ch) {
    return ch ? CharType_Data(ch->type) : nullptr;
}

bool SockChars_isPlayer(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagPlayerControlled);
}

// Reads the character without a null test; callers must have checked it first.
bool SockChars_riding(const GameObject* ch) { return ch->vehicle != nullptr; }

bool SockChars_levelSideView(const WorldInfo* world) {
    return world && world->level && (world->level->flags & kSockChars_levelSideView);
}

// Checks the index against the record array before using it, so a null result covers no set, no
// character, a character outside every sock and an unused record.
const Sock* SockChars_sock(const WorldInfo* world, const GameObject* ch) {
    const SockSet* set = world ? world->sockSet : nullptr;
    if (!set || !ch || ch->sockIndex < 0 || ch->sockIndex >= kSockMax)
        return nullptr;
    const Sock* s = &set->records[ch->sockIndex];
    return s->valid ? s : nullptr;
}

// A type without data has strength 0: the bounds push then leaves the velocity alone but still
// returns its measure.
float SockChars_pushStrength(const GameObject* ch) {
    const CharTypeData* d = SockChars_data(ch);
    return d ? d->pushStrength : 0.0f;
}

// Whether a sock is valid, switched on and of the camera mode (side view or
// not).
bool SockChars_enabledInMode(const Sock& s, bool sideView) {
    return s.valid && !(s.flags & kSockTurnedOff) &&
           ((s.sideView & kSockSideView) != 0) == sideView;
}

// The enabled socks whose side-view bit is (or is not) set.
int32_t SockChars_listMode(const SockSet* set, bool sideView, int32_t* out) {
    // The caller's array needs room for kSockMax entries, as every sock may match.
    int32_t n = 0;
    for (int32_t i = 0; i < kSockMax; ++i)
        if (SockChars_enabledInMode(set->records[i], sideView))
            out[n++] = i;
    return n;
}

// The enabled sock that holds the point among the socks the filter accepts
// (mode -1: every enabled sock; 0 or 1: only the socks of that side-view
// mode).
int32_t SockChars_findAtPoint(const SockSet* socks, const QoVec* point, int32_t* hints,
                              SockResult* out, int32_t mode) {
    if (!socks || !point)
        return -1;
    auto enabled = [&](int32_t i) {
        if (i < 0 || i >= kSockMax)
            return false;
        const Sock& s = socks->records[i];
        return mode < 0 ? s.valid && !(s.flags & kSockTurnedOff)
                        : SockChars_enabledInMode(s, mode != 0);
    };
    SockResult best = {};
    best.sock = -1;
    float bestDistance = kSockOutside;
    // The hinted sock first, from its hinted segment.
    if (hints && enabled(hints[0])) {
        // A hit here ends the search without comparing other socks, so where two overlap a
        // character stays in the one it was in instead of flipping between them.
        SockResult r;
        const float d = Socks_FindPosition(hints[1], socks, point, &r, hints[0]);
        if (d < kSockOutside) {
            best = r;
            bestDistance = d;
        }
    }
    if (best.sock < 0) {
        for (int32_t i = 0; i < kSockMax; ++i) {
            if (!enabled(i))
                continue;
            SockResult r;
            const float d = Socks_FindPosition(-1, socks, point, &r, i);
            // Strictly less, so of two equally near socks the one with the lower index wins.
            if (d < bestDistance) {
                best = r;
                bestDistance = d;
            }
        }
    }
    if (best.sock < 0)
        return -1;
    // Hints change only on success; a character that leaves all socks keeps its last one as the
    // first guess for its return.
    if (hints) {
        hints[0] = best.sock;
        hints[1] = best.segment;
    }
    if (out)
        *out = best;
    return best.sock;
}

}  // namespace

SockSet* GameCam_SockList() {
    const WorldInfo* world = WorldInfo_Current;
    return world ? world->sockSet : nullptr;
}

bool GameCam_IsSideViewChar(const GameObject* ch, const WorldInfo* world) {
    // A null character has no type data, leaving the level's flag to decide alone.
    const CharTypeData* d = SockChars_data(ch);
    if (d && (d->flagWords[3] & kSockChars_sideViewType))
        return true;
    return SockChars_levelSideView(world);
}

int32_t GameCam_PickSock(WorldInfo* world, GameObject* ch, SockResult* out, SockReporter reporter) {
    SockSet* set = world ? world->sockSet : nullptr;
    if (!ch)
        return -1;
    if (!set) {
        // Leaves early: neither the result nor the reporter is touched without a sock set.
        ch->sockIndex = -1;
        return -1;
    }
    // Only the socks of the character's own camera mode take part.
    SockResult r = {};
    // The search leaves its result alone when nothing is found, so this -1 is what the caller and
    // the reporter then see.
    r.sock = -1;
    const int32_t found = SockChars_findAtPoint(set, &ch->pos, ch->sockHints, &r,
                                                GameCam_IsSideViewChar(ch, world) ? 1 : 0);
    // The field is a signed byte, so sock indices must not go beyond 127.
    ch->sockIndex = static_cast<int8_t>(found);
    // Outside every sock the old position and angles remain in the character; the index of -1 is
    // what tells readers to ignore them.
    if (found >= 0) {
        ch->sockPosition = r.pathFraction;
        ch->sockPitch = static_cast<uint16_t>(r.camPitch);
        ch->sockYaw = static_cast<uint16_t>(r.camYaw);
    }
    if (out)
        *out = r;
    if (reporter)
        reporter(ch, &r);
    return found;
}

int32_t GameCam_CollectOtherModeSocks(const WorldInfo* world, int32_t* out) {
    const SockSet* set = world ? world->sockSet : nullptr;
    if (!set || !out || set->header.count == 0)
        return 0;
    int32_t players = 0, sideView = 0;
    for (const GameObject* ch : PlayerCharacters) {
        if (!SockChars_isPlayer(ch))
            continue;
        ++players;
        // A side-view level counts every player; otherwise a side-view type counts only while
        // riding.
        if (SockChars_levelSideView(world) ||
            (GameCam_IsSideViewChar(ch, world) && SockChars_riding(ch)))
            ++sideView;
    }
    if (players == 0)
        return 0;
    // Everyone in side view: the normal socks are the other mode's.
    return SockChars_listMode(set, sideView != players, out);
}

void GameCam_SetLevelCameraTable(LevelCameraRow* table) {
    SockChars_table = table;
    for (LevelCameraRow* row = table; row && row->level; ++row) {
        int32_t index = -1;
        // Names are looked up once, here, so that the allowed test compares numbers only. An
        // unknown level gets -1.
        row->levelIndex = Levels_FindByName(row->level, &index) ? static_cast<int16_t>(index) : -1;
    }
}

// Gives 1 only for a sock with the kSockMisc1 flag, and then only if no table row for this level
// and sock covers the character's position. Both ends of a row count as covered: with 0.2 to 0.6,
// position 0.6 gives 0 and 0.61 gives 1.
int32_t GameCam_SockAllowed(const SockSet* socks, const GameObject* ch, int32_t levelIndex) {
    if (!socks || !ch || ch->sockIndex < 0 || ch->sockIndex >= kSockMax ||
        !(socks->records[ch->sockIndex].flags & kSockMisc1))
        return 0;
    if (!SockChars_table)
        return 1;
    for (const LevelCameraRow* row = SockChars_table; row->level; ++row)
        if (row->levelIndex == levelIndex && row->sock == ch->sockIndex &&
            ch->sockPosition >= row->min && ch->sockPosition <= row->max)
            return 0;
    return 1;
}

float Players_AveragePushFactor() {
    float sum = 0.0f;
    int32_t count = 0;
    for (const GameObject* ch : PlayerCharacters) {
        if (!SockChars_isPlayer(ch))
            continue;
        // A rider counts with the vehicle's factor in place of its own.
        sum += ch->vehicle ? ch->vehicle->pushFactor : ch->pushFactor;
        ++count;
    }
    // The test avoids a division by zero when nobody is playing.
    return count ? sum / static_cast<float>(count) : 0.0f;
}

float Char_SockPush(GameObject* ch) {
    if (!ch || ch->sockIndex < 0)
        return 0.0f;
    // With an average of 0.5 and an own factor of 0.2 this is 10 x 0.5 x 1.2 = 6. At zero pitch
    // and yaw all of it goes to z; a positive pitch turns part of it downwards.
    const float a = 10.0f * Players_AveragePushFactor() * (1.0f + ch->pushFactor);
    const float pitch = static_cast<float>(ch->sockPitch) * kQoAngToRad;
    const float yaw = static_cast<float>(ch->sockYaw) * kQoAngToRad;
    // (0, 0, a) turned about x by the pitch, then about y by the yaw.
    ch->vel.x += a * std::cos(pitch) * std::sin(yaw);
    ch->vel.y += -a * std::sin(pitch);
    ch->vel.z += a * std::cos(pitch) * std::cos(yaw);
    return a;
}

void Char_SockFloorCeiling(const WorldInfo* world, GameObject* ch) {
    const Sock* s = SockChars_sock(world, ch);
    if (!s || ch->sockCounter > 1 || !(s->sideView & kSockSideView) || (s->flags & kSockFlat))
        return;
    const CharTypeData* d = SockChars_data(ch);
    const uint32_t need = kSockChars_sideViewType | Char_SockFloorPushFlag;
    // The zero flag needs its own test: it would add nothing to the needed bits, and any side-view
    // type would then pass.
    if (!Char_SockFloorPushFlag || !d || (d->flagWords[3] & need) != need ||
        !GameCam_IsSideViewChar(ch, world) || !SockChars_riding(ch))
        return;
    // The edge points at the character's place along the sock.
    const float along = ch->sockPosition * static_cast<float>(s->segmentCount);
    // Position 0.5 in a sock of 5 segments gives 2.5: segment 2, fraction 0.5. Position 1 gives 5,
    // which is capped to segment 4; as the fraction is taken after the cap it becomes 1, the end
    // of the last segment.
    int32_t segment = static_cast<int32_t>(along);
    if (segment >= s->segmentCount)
        segment = s->segmentCount - 1;
    if (segment < 0)
        segment = 0;
    const float fraction = along - static_cast<float>(segment);
    float bottom = 1e30f, top = -1e30f;
    for (int32_t k = 0; k < 4; ++k) {
        QoVec p = s->edge[k];
        Socks_SidePoint(s, k, segment, fraction, &p);
        // Edge points at extreme heights do not count as floor or ceiling.
        if (p.y < -10000.0f || p.y > 10000.0f)
            continue;
        bottom = std::fmin(bottom, p.y);
        top = std::fmax(top, p.y);
    }
    // Top is still below bottom only when all four points were dropped, and then there is nothing
    // to push from.
    if (top < bottom)
        return;
    const float push = d->pushStrength;
    const float y = ch->pos.y;
    // Two independent rules: in a sock less than 2 high both apply.
    // Within 1 of the top the character is pushed down by its depth into
    // that band. The floor push is that rule mirrored on purpose: it grows
    // with the depth below bottom + 1. The form (1 - depth) x 2 x push would
    // be weakest at the floor (0 right on it) and turn negative below it,
    // pushing the character further down through the floor.
    if (y > top - 1.0f)
        ch->vel.y -= (y - (top - 1.0f)) / 1.0f * 2.0f * push;
    // With the bottom at 0 and a strength of 4, a height of 0.25 adds 0.75 x 2 x 4 = 6, and a
    // height of -0.5 adds 12.
    if (y < bottom + 1.0f)
        ch->vel.y += ((bottom + 1.0f) - y) / 1.0f * 2.0f * push;
}

float Char_SockBounds(const WorldInfo* world, GameObject* ch) {
    const Sock* s = SockChars_sock(world, ch);
    if (!s || ch->sockCounter >= 2)
        return 0.0f;
    if ((s->sideView & kSockSideView) && !GameCam_IsSideViewChar(ch, world))
        return 0.0f;
    const float r = s->innerRadius, R = s->outerRadius;
    // Needs 0 < inner < outer; equal radii would divide by zero below.
    if (!(r > 0.0f) || !(R > r))
        return 0.0f;
    const float push = SockChars_pushStrength(ch);
    if (s->flags & kSockMidForceY) {
        if (ch->sockState == 4)
            return 0.0f;
        const float dy = ch->sockRefHeight - ch->pos.y;
        if (std::fabs(dy) < r)
            return 0.0f;
        // The signed height difference gives the push its direction. With radii 2 and 6, strength
        // 3 and the character 4 too low, f is 0.5 and the upward push 3 x 4 x 0.5 = 6. This f has
        // no cap.
        const float f = (std::fabs(dy) - r) / (R - r);
        ch->vel.y += push * dy * f;
        return f;
    }
    QoVec off = {ch->pos.x - s->centre[0], ch->pos.y - s->centre[1], ch->pos.z - s->centre[2]};
    // Without the height the limit is an upright cylinder instead of a sphere.
    if (s->flags & kSockMidForceXZ)
        off.y = 0.0f;
    if (s->ellipse != 1.0f) {
        // Into the sock's frame (the character's sock yaw), scale the
        // sideways axis, and back.
        const float yaw = static_cast<float>(ch->sockYaw) * kQoAngToRad;
        const float c = std::cos(yaw), sn = std::sin(yaw);
        // At yaw 0 sideways is x and forward is z. An ellipse of 2 makes 3 units sideways count as
        // 6, so the limit is met at half the width.
        const float side = (off.x * c - off.z * sn) * s->ellipse;
        const float fwd = off.x * sn + off.z * c;
        off.x = side * c + fwd * sn;
        off.z = -side * sn + fwd * c;
    }
    const float distance = QoVecMag(&off);
    if (distance < r)
        return 0.0f;
    // With radii 4 and 6, a distance of 5 gives 0.5 and one of 6 gives 1; the cap of 3 is reached
    // at 10. The distance is above zero here, so the direction below is defined.
    float f = (distance - r) / (R - r);
    if (f > 3.0f)
        f = 3.0f;
    QoVec dir;
    QoVecNorm(&dir, &off);
    const float amount = f * push * ((s->flags & kSockMidForceDown) ? 3.0f : 1.0f);
    // The direction points away from the centre, so subtracting it pulls the character back in.
    ch->vel.x -= dir.x * amount;
    ch->vel.y -= dir.y * amount;
    ch->vel.z -= dir.z * amount;
    return f;
}

void SockCharsResetForTests() {
    SockChars_table = nullptr;
    Char_SockFloorPushFlag = 0;
}
