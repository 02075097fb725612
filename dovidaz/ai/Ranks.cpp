// Formations: up to sixteen creatures in rows that march along an AI path
// as one body, each row turning round a pivot at the nodes; at a dead end
// the whole formation turns round and the member now in front leads.
#include "dovidaz/ai/AIFlock.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kRanksTurnLeft = 0x1;  // turns towards growing angles
constexpr uint8_t kRanksTurning = 0x2;
constexpr int32_t kRanksDefaultTurnRate = 100;

// The heading of walking along the connection from node A to node B, or
// from B to A when `reversed`.
int32_t RanksHeading(const AIPath* path, const AIPathConnection* c, int32_t reversed) {
    const AIPathNode* a = AIPath_Node(path, c->nodeA);
    const AIPathNode* b = AIPath_Node(path, c->nodeB);
    if (!a || !b)
        return 0;
    const int32_t h = QoATan2Ang(b->position.x - a->position.x, b->position.z - a->position.z);
    return QoAngleTurnA(h, reversed ? 0x8000 : 0);
}

// Turns `heading` towards `target` by at most `rate`; true when it got there.
bool RanksTurnTowards(int32_t* heading, int32_t target, int32_t rate) {
    const int32_t diff = QoAngleDiff(target, *heading);
    if ((diff < 0 ? -diff : diff) <= rate) {
        *heading = target & 0xFFFF;
        return true;
    }
    *heading = QoAngleTurnA(*heading, diff > 0 ? rate : -rate);
    return false;
}

// Horizontal distance from the point to the segment a-b.
float RanksSegDist(float px, float pz, const VuVec& a, const VuVec& b) {
    const QoVec p = {px, 0.0f, pz};
    const QoVec a0 = {a.x, 0.0f, a.z};
    const QoVec b0 = {b.x, 0.0f, b.z};
    return std::sqrt(QoPointSegDist(&a0, &b0, &p));
}

void RanksMeasure(AIFormationRow* r) {
    const AIPathNode* a = AIPath_Node(r->path, r->connection->nodeA);
    const AIPathNode* b = AIPath_Node(r->path, r->connection->nodeB);
    if (!a || !b)
        return;
    QoVec d;
    const float len2 = QoVecXZDistSqr(&b->position, &a->position, &d);
    const float dx = d.x;
    const float dz = d.z;
    if (len2 > 0.0f)
        r->progress =
            ((r->position.x - a->position.x) * dx + (r->position.z - a->position.z) * dz) / len2;
}

bool RanksTouches(const AIPathConnection* c, int32_t node) {
    return c && (c->nodeA == node || c->nodeB == node);
}

bool RanksAlive(const AIFormation* f, const AICreature* m) {
    return m && m->body && (m->body->flags & kAIFormationAliveFlags) == kAIFormationAliveFlags &&
           m->formation.formation == f;
}

// The whole formation turns round at a dead end.
void RanksTurnRound(AIFormation* f) {
    for (int32_t i = 0; i < f->rowCount && i < kAIFormationRows; ++i) {
        AIFormationRow* r = &f->rows[i];
        r->heading = QoAngleTurnA(r->heading, 0x8000);
        r->progress = 0.0f;
        r->nextReversed ^= 1;
        // A row heading into another connection would now walk away from
        // it: it drops the choice and takes the row before it in the new
        // order as its guide.
        if (r->next && r->next != r->connection) {
            r->next = nullptr;
            r->flags &= uint8_t(~kRanksTurning);
        }
    }
    f->flags ^= kAIFormationBackwards;
    const int32_t n = f->memberCount < kAIFormationMembers ? f->memberCount : kAIFormationMembers;
    const bool forwards = !(f->flags & kAIFormationBackwards);
    for (int32_t k = 0; k < n; ++k) {
        AICreature* m = f->members[forwards ? k : n - 1 - k];
        if (RanksAlive(f, m)) {
            f->leader = m;
            break;
        }
    }
}

// The node the front row heads for when following the leader's goal: the
// goal connection's node B when the goal's progress exceeds 0.5, else A.
bool RanksGoalNode(const AIFormation* f, const AIPath* path, int32_t* node) {
    const AICreature* leader = f->leader;
    if (!leader)
        return false;
    const AIPathProgress& goal = leader->path.goalProgress;
    if (!goal.connection || goal.path != path)
        return false;
    *node = goal.progress > 0.5f ? goal.connection->nodeB : goal.connection->nodeA;
    return AIPath_Node(path, *node) != nullptr;
}

AIPathConnection* RanksWanderChoice(const AIFormation* f, const AIFormationRow* r,
                                    const AIPathNode* ahead, int32_t aheadIndex) {
    const int32_t count = ahead->connections ? ahead->connectionCount : 0;
    if (count <= 0)
        return nullptr;
    const uint8_t branch = f->leader ? f->leader->path.branch : kAIPathNone;
    const uint32_t branchBit = branch < 16 ? (1u << branch) : 0;
    const int32_t start = RandIntRange(0, count - 1);
    for (int32_t k = 0; k < count; ++k) {
        AIPathConnection* c = ahead->connections[(start + k) % count];
        if (!c || c == r->connection || !RanksTouches(c, aheadIndex))
            continue;
        if (branchBit && !(c->branchMask & branchBit) && !(ahead->branchPassMask & branchBit))
            continue;
        const int32_t far = AIPathConn_Other(c, aheadIndex);
        const AIPathNode* farNode = AIPath_Node(r->path, far);
        if (!farNode || !(farNode->radius > f->halfWidth))
            continue;
        const uint32_t kind = AIPathConn_KindToward(c, far);
        if (kind == 0)
            return c;
    }
    return nullptr;
}

AIPathConnection* RanksFollowChoice(const AIPath* path, const AIPathNode* ahead, int32_t aheadIndex,
                                    int32_t goalNode) {
    if (!path->nextHop || !ahead->connections)
        return nullptr;
    const uint8_t hop = path->nextHop[aheadIndex * path->nodeCount + goalNode];
    if (hop == kAIPathNone || hop >= ahead->connectionCount)
        return nullptr;
    AIPathConnection* c = ahead->connections[hop];
    return RanksTouches(c, aheadIndex) ? c : nullptr;
}

int32_t RanksRowStep(AIFormation* f, AIFormationRow* r, AIFormationRow* p, AIBody* leaderBody,
                     bool follow) {
    if (!f || !r || !r->connection || !r->path)
        return 0;
    const AIPath* path = r->path;
    AIPathConnection* c = r->connection;
    if (!AIPath_Node(path, c->nodeA) || !AIPath_Node(path, c->nodeB))
        return 0;
    const int32_t back = (f->flags & kAIFormationBackwards) ? 1 : 0;
    const int32_t walk = (r->direction ^ back) & 1;  // 1: walking towards node A
    const int32_t aheadIndex = walk ? c->nodeA : c->nodeB;
    const AIPathNode* ahead = AIPath_Node(path, aheadIndex);

    // Its own connection, chosen in the way it walks (a dead end seen
    // before the formation turned round), is no turn at all.
    if (r->next == c && r->nextReversed == r->direction) {
        r->next = nullptr;
        r->flags &= uint8_t(~kRanksTurning);
    }

    // Without a goal on this path there is no next hop: the front row
    // meets dead ends.
    int32_t goalNode = -1;
    if (follow && !p && !RanksGoalNode(f, path, &goalNode))
        goalNode = -1;
    if (goalNode >= 0 && !r->next && aheadIndex == goalNode &&
        (walk ? r->progress < 0.0f : r->progress > 1.0f))
        return 1;

    // The connection to take at the node ahead.
    if (!r->next) {
        AIPathConnection* next = nullptr;
        bool mayDeadEnd = true;
        if (p) {
            next = r->connection != p->connection ? p->connection : p->next;
            if (!RanksTouches(next, aheadIndex))
                next = nullptr;
            mayDeadEnd = false;
        } else if (follow) {
            if (aheadIndex == goalNode)
                mayDeadEnd = false;  // walk on to the goal's end
            else if (goalNode >= 0)
                next = RanksFollowChoice(path, ahead, aheadIndex, goalNode);
        } else {
            next = RanksWanderChoice(f, r, ahead, aheadIndex);
        }
        if (!next && mayDeadEnd)
            next = c;
        if (next) {
            const int32_t entersFromB = next->nodeB == aheadIndex ? 1 : 0;
            r->next = next;
            r->nextReversed = uint8_t(entersFromB ^ back);
            const int32_t g = QoAngleDiff(RanksHeading(path, next, entersFromB), r->heading);
            r->flags = uint8_t((r->flags & ~kRanksTurnLeft) | (g > 0 ? kRanksTurnLeft : 0));
        }
    }

    const float side = (r->flags & kRanksTurnLeft) ? f->halfWidth : -f->halfWidth;
    // The sideways vector (positive on the growing-angle side) turned by
    // the heading.
    QoVec sideways;
    QoVecSideFromAngleY(&sideways, side, r->heading);
    const float pivotX = r->position.x + sideways.x;
    const float pivotZ = r->position.z + sideways.z;
    const float step = AIHost_FormationStep && leaderBody && leaderBody->thing
                           ? AIHost_FormationStep(leaderBody->thing)
                           : 0.0f;

    if (!(r->flags & kRanksTurning)) {
        if (r->next == c) {
            if (QoVecXZDistSqr(&r->position, &ahead->position, nullptr) < ahead->radiusSq) {
                RanksTurnRound(f);
                return 1;
            }
        } else if (r->next) {
            const AIPathNode* a = AIPath_Node(path, r->next->nodeA);
            const AIPathNode* b = AIPath_Node(path, r->next->nodeB);
            // A row that has walked past the node turns there too: on a
            // straight way on the pivot runs along the next line and is never
            // quite within half-width of it, and a row without width only
            // meets the next line at the node itself.
            const bool past = walk ? r->progress < 0.0f : r->progress > 1.0f;
            if (a && b &&
                (past || RanksSegDist(pivotX, pivotZ, a->position, b->position) <= f->halfWidth))
                r->flags |= kRanksTurning;
        }
        if (!(r->flags & kRanksTurning)) {
            RanksTurnTowards(&r->heading, RanksHeading(path, c, walk), f->turnRate);
            if (!(f->flags & kAIFormationTurning)) {
                r->position.x += step * QoSinAng(r->heading);
                r->position.z += step * QoCosAng(r->heading);
                if (leaderBody)
                    r->position.y = leaderBody->position.y;
                RanksMeasure(r);
            }
            return 0;
        }
    }

    // Turning round the pivot into the chosen connection.
    AIPathConnection* next = r->next;
    if (!next) {
        r->flags &= uint8_t(~kRanksTurning);
        return 0;
    }
    const int32_t target = RanksHeading(path, next, (r->nextReversed ^ back) & 1);
    if (RanksTurnTowards(&r->heading, target, f->turnRate)) {
        r->connection = next;
        r->direction = r->nextReversed;
        r->next = nullptr;
        r->flags &= uint8_t(~kRanksTurning);
    }
    QoVecSideFromAngleY(&sideways, side, r->heading);
    r->position.x = pivotX - sideways.x;
    r->position.z = pivotZ - sideways.z;
    RanksMeasure(r);
    return 0;
}

}  // namespace

AIFormation* AIFormation_Allocate(AISys* sys, int32_t width, float spacing, float param2,
                                  float param3) {
    if (!sys || width <= 0 || width > 255)
        return nullptr;
    for (AIFormation& f : sys->formations) {
        if (f.flags & kAIFormationInUse)
            continue;
        std::memset(&f, 0, sizeof(f));
        f.flags = kAIFormationInUse;
        f.width = uint8_t(width);
        f.spacing = spacing;
        f.param2 = param2;
        f.param3 = param3;
        f.halfWidth = spacing > 0.0f ? spacing * float(width - 1) / 2.0f : 0.0f;
        f.turnRate = kRanksDefaultTurnRate;
        return &f;
    }
    return nullptr;
}

void AIFormation_AddMember(AIFormation* f, AICreature* m) {
    if (!f || !m || f->width == 0)
        return;
    // A record listed already (one taken again for a new character, whose
    // start emptied its formation place) keeps its place: it is not listed
    // a second time.
    const int32_t listed =
        f->memberCount < kAIFormationMembers ? f->memberCount : kAIFormationMembers;
    for (int32_t i = 0; i < listed; ++i)
        if (f->members[i] == m) {
            m->formation.formation = f;
            m->formation.index = uint8_t(i);
            m->formation.row = uint8_t(i / f->width);
            m->formation.column = uint8_t(i % f->width);
            return;
        }
    if (f->memberCount >= kAIFormationMembers)
        return;
    const int32_t count = f->memberCount;
    const int32_t rows = (count + 1 + f->width - 1) / f->width;
    if (rows > kAIFormationRows)
        return;
    if (count == 0)
        f->leader = m;
    const float hw = f->spacing > 0.0f ? f->spacing * float(f->width - 1) / 2.0f : 0.0f;
    f->halfWidth = hw;
    if (hw > 0.0f) {
        // At most half a turn and at least one unit, so a row always
        // finishes its turns.
        const float units = f->param3 / (hw * 60.0f) * kQoRadToAng;
        f->turnRate = units >= 32768.0f ? 0x8000 : (units >= 1.0f ? uint16_t(units) : 1);
    } else {
        f->turnRate = kRanksDefaultTurnRate;
    }
    f->rowCount = uint8_t(rows);
    m->formation.formation = f;
    m->formation.index = uint8_t(count);
    m->formation.row = uint8_t(count / f->width);
    m->formation.column = uint8_t(count % f->width);
    f->members[count] = m;
    f->memberCount = uint8_t(count + 1);
}

void AIFormation_Clear(AIFormation* f) {
    if (f)
        std::memset(f, 0, sizeof(*f));
}

void AIFormation_WalkRows(AIFormation* f, AIFormationRowStep step) {
    if (!f || !step || !(f->flags & kAIFormationActive))
        return;
    f->flags &= ~kAIFormationTurning;
    const int32_t rows = f->rowCount < kAIFormationRows ? f->rowCount : kAIFormationRows;
    const bool back = (f->flags & kAIFormationBackwards) != 0;
    AIFormationRow* previous = nullptr;
    for (int32_t k = 0; k < rows; ++k) {
        AIFormationRow* r = &f->rows[back ? rows - 1 - k : k];
        if (!r->active)
            continue;
        AIBody* body = f->leader ? f->leader->body : nullptr;
        const int32_t stop = step(f, r, previous, body);
        if (r->flags & kRanksTurning)
            f->flags |= kAIFormationTurning;
        if (stop)
            break;
        previous = r;
    }
}

int32_t AIFormation_WanderRow(AIFormation* f, AIFormationRow* r, AIFormationRow* p,
                              AIBody* leaderBody) {
    return RanksRowStep(f, r, p, leaderBody, false);
}

int32_t AIFormation_FollowRow(AIFormation* f, AIFormationRow* r, AIFormationRow* p,
                              AIBody* leaderBody) {
    return RanksRowStep(f, r, p, leaderBody, true);
}
