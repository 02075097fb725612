/*
 * Links the AI's node graph around level objects known by name, such as saw blades, platforms and
 * gates. NamedSetups_LinkManager matches each gizmo's level object to a row of kNamedSetupTable
 * and runs that row's set-up, which probes for nodes near the gizmo, joins them with links and may
 * put a path controller on the link group. Rows with flag 1 also enter one shared registration
 * table. Set-ups read the hooks and the standard height as they run, so both have to be in place
 * before linking. The table keeps bare gizmo pointers, so a gizmo has to be forgotten before it is
 * gone.
 */
#include "game/gizmos/NamedSetups.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vugeom.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIPathControl.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

#include <cstdio>

namespace {

// Row numbers the set-ups refer to.
enum : int32_t {
    // Indexes into kNamedSetupTable: row 3 is MovingPlatform2_ob and row 4 is MovingPlatform1_ob.
    // Moving rows in the table means changing these too, or neighbouring platforms are no longer
    // recognised.
    kNamedSetupsSquareRow = 3,
    kNamedSetupsLongRow = 4,
};

constexpr float kNamedSetupsDefaultHeight = 1.0f;
// Links of the set-ups that give no cost of their own.
constexpr float kNamedSetupsPlainCost = 0.0f;
// Links made by NamedObject_LinkAround.
constexpr float kNamedSetupsAroundCost = 0.05f;
// Platforms closer than 1.55 are linked to each other.
constexpr float kNamedSetupsNeighbourSq = 1.55f * 1.55f;
// A long platform runs this far along its heading's x axis.
constexpr float kNamedSetupsLongLength = 0.61f;
// One bit for each of the four ways in NamedObject_LinkAround.
constexpr uint32_t kNamedSetupsAllWays = 0xF;

// Height above the gizmo at which the saw blade set-ups start their probes.
constinit float g_namedSetupsHeight = kNamedSetupsDefaultHeight;
// Live entries are packed at the front, g_namedSetupsEntryCount of them; the gizmos are not owned.
constinit NamedSetupEntry g_namedSetupsEntries[kNamedSetupEntryMax] = {};
constinit int32_t g_namedSetupsEntryCount = 0;
// Keeps the full-table warning to a single report; dropping entries does not clear it.
constinit bool g_namedSetupsFullWarned = false;

// A gizmo's name as text: the field may be full without a terminator.
struct NamedSetupsName {
    // One byte longer than the name field and zeroed, so a name that fills the field still ends. A
    // null gizmo gives an empty text.
    char text[kGizmoNameSize + 1] = {};
    explicit NamedSetupsName(const GizmoBase* g) {
        if (g)
            for (int32_t i = 0; i < kGizmoNameSize && g->name[i]; ++i)
                text[i] = g->name[i];
    }
};

// The data word of the links a gizmo makes: the low half of its address.
uint32_t NamedSetupsOwnerWord(const void* owner) {
    return uint32_t(reinterpret_cast<uintptr_t>(owner));
}

VuVec NamedSetupsAt(const QoVec& p) { return VuVecMake(p.x, p.y, p.z); }

VuVec NamedSetupsDown(float length) { return VuVecMake(0.0f, -length, 0.0f, 0.0f); }

// R(yaw)·(x, y, z): the vector turned as the gizmo's own matrix turns it.
QoVec NamedSetupsTurn(uint16_t yaw, float x, float y, float z) {
    QoMtx m;
    Gizmo_MtxFromAngles(&m, 0, yaw, 0);
    const QoVec v = {x, y, z};
    QoVec out;
    QoVecMtxRotate(&out, &v, &m);
    return out;
}

VuVec NamedSetupsOffset(const VuVec& from, const QoVec& by, float raise = 0.0f) {
    return VuVecMake(from.x + by.x, from.y + by.y + raise, from.z + by.z);
}

// The level object a gizmo is bound to. In a level the builder made, an
// instance's level object is its builder piece, not a special.
ZuboSpecial* NamedSetupsObjectOf(GizmoBase* g) {
    if (!g || !g->levelObject)
        return nullptr;
    const WorldInfo* w = Gizmo_GetWorld(g);
    // All of these have to hold before the object is refused: without a world or a level the flag
    // cannot be read, and the object is taken as a special.
    if (g->templateGizmo && w && w->level && (w->level->flags2 & kLevelFlag2BuiltByBuilder))
        return nullptr;
    return static_cast<ZuboSpecial*>(g->levelObject);
}

// The row's animation object in the gizmo's animation set.
ZuboSpecial* NamedSetupsAnimObject(GizmoBase* g, int32_t row) {
    const char* name = kNamedSetupTable[row].animName;
    // Rows without an animation name, such as the gates, end here, and so does every row while the
    // hook is unset.
    if (!name || !NamedSetups_Hooks.animSet)
        return nullptr;
    return GameAnimSet_FindByName(NamedSetups_Hooks.animSet(g), name);
}

// The row of a gizmo's level object, -1 when it has none or none matches.
int32_t NamedSetupsRowOf(GizmoBase* g, ZuboSpecial** object) {
    // The object is handed back even when no row matches, so *object is set on every path.
    ZuboSpecial* special = NamedSetupsObjectOf(g);
    *object = special;
    return special ? NamedSetups_FindRow(special->GetName()) : -1;
}

// The node that carries the animation object; null without one.
ConvexNode* NamedSetupsNodeOf(AIManager* ai, ZuboSpecial* animObject) {
    // Goes from animation object to model through the hook, then from model to node. A null at any
    // stage means the platform set-ups make no links.
    if (!animObject || !NamedSetups_Hooks.model)
        return nullptr;
    ConvexNodeOwner* model = NamedSetups_Hooks.model(animObject);
    return model ? ai->FindNodeByOwner(model) : nullptr;
}

// The name matters beyond display: NamedSetupsController passes the group on by name and skips a
// group that has none.
Game_ConvexEdgePtrList* NamedSetupsNewGroup(AIManager* ai, const char* name) {
    Game_ConvexEdgePtrList* group = ai->NewEdgeGroup(false, 0);
    if (group && name)
        group->SetName(name);
    return group;
}

// Takes the result of AddDynamicLink directly, so a failed link is simply not recorded. With a
// null group the link itself still exists, but belongs to no group.
void NamedSetupsAdd(Game_ConvexEdgePtrList* group, ConvexEdge* edge) {
    if (group && edge)
        group->AddEdge(edge);
}

// Lets NamedObject_LinkAround see that an earlier probe or pass has already linked down to this
// node. It compares destinations, so the links that lead back up to the platform do not count for
// the node they start from.
bool NamedSetupsGroupLeadsInto(const Game_ConvexEdgePtrList* group, const ConvexNode* node) {
    for (auto* n = group->Head(); n; n = ConvexEdgePtrList::NodeOf(n->next))
        if (n->value && n->value->GetDestination() == node)
            return true;
    return false;
}

// A dynamic node with an owner moves with its model. Probes around a gizmo do not link to such
// nodes; platforms reach each other through NamedSetupsLinkNeighbours instead.
bool NamedSetupsCarried(const ConvexNode* node) {
    return node->kind == kConvexNodeDynamic &&
           static_cast<const ConvexDynamicNode*>(node)->owner != nullptr;
}

// The point moved straight onto the node (kept as it is on a node without a
// plane).
VuVec NamedSetupsOnto(ConvexNode* node, const VuVec& point) {
    VuVec onto = point;
    node->ProjectOnto(&onto);
    return onto;
}

// Two nodes linked both ways between the two points; both links into the
// group.
void NamedSetupsLinkBothWays(AIManager* ai, ConvexNode* a, ConvexNode* b, const VuVec& pa,
                             const VuVec& pb, float radius, uint32_t flags, uint32_t data,
                             Game_ConvexEdgePtrList* group) {
    // Nodes and points swap together in the second link, so each point stays on its own node.
    NamedSetupsAdd(group, ai->AddDynamicLink(a, b, pa, pb, radius, radius, 0.0f, 0.0f, flags,
                                             kNamedSetupsPlainCost, data, false));
    NamedSetupsAdd(group, ai->AddDynamicLink(b, a, pb, pa, radius, radius, 0.0f, 0.0f, flags,
                                             kNamedSetupsPlainCost, data, false));
}

// A saw blade's two probe points: nodes below them, both points projected
// onto their nodes and linked both ways into the group. False when a node
// is missing.
bool NamedSetupsSawPair(AIManager* ai, GizmoBase* g, const VuVec& p0, const VuVec& p1, float depth,
                        float radius, uint32_t flags, Game_ConvexEdgePtrList* group) {
    // Both probes are made before anything is linked, so one missing node leaves the group as it
    // was.
    ConvexNode* n0 = ai->FindNodeAlong(p0, NamedSetupsDown(depth));
    ConvexNode* n1 = ai->FindNodeAlong(p1, NamedSetupsDown(depth));
    if (!n0 || !n1)
        return false;
    NamedSetupsLinkBothWays(ai, n0, n1, NamedSetupsOnto(n0, p0), NamedSetupsOnto(n1, p1), radius,
                            flags, NamedSetupsOwnerWord(g), group);
    return true;
}

// A path controller for the group, driven by the animation object: the way
// is blocked outside the object's open steps.
void NamedSetupsController(GizmoBase* g, Game_ConvexEdgePtrList* group, ZuboSpecial* animObject,
                           int32_t first, int32_t last) {
    // Without an animation object no controller is made, and the links stay as they were created,
    // with nothing to open or close them.
    if (!group || !animObject || !group->GetName())
        return;
    AIPathController* controller =
        AIPathController_Create(Gizmo_GetWorld(g), nullptr, nullptr, nullptr, group->GetName(),
                                kPathCtlSpecial, nullptr, 0.0f, 0, 0, animObject);
    if (!controller)
        return;
    // While open no flag is put on the group's edges; while closed they get the block flag.
    controller->openMask = 0;
    controller->closedMask = kConvexEdgeBlock;
    AIPathController_SetOpenSteps(controller, first, last);
}

// Every plain edge of `from` into `to` gets the permanent block.
void NamedSetupsBlockInto(ConvexNode* from, const ConvexNode* to) {
    // Edges hang on the node they start from, so this covers one direction and
    // NamedSetupsBlockBetween calls it twice.
    for (ConvexEdge* e = from->edges.Head(); e; e = e->Next())
        if (e->kind == kConvexEdgePlain && e->GetDestination() == to)
            e->flags |= kConvexEdgePermBlock;
}

void NamedSetupsBlockBetween(ConvexNode* a, ConvexNode* b) {
    NamedSetupsBlockInto(a, b);
    NamedSetupsBlockInto(b, a);
}

// The squared distance between the segments p0-p1 and q0-q1 (either may be
// a single point).
float NamedSetupsSegmentsSq(const QoVec& p0, const QoVec& p1, const QoVec& q0, const QoVec& q1) {
    // Each segment is a start point and a direction, with s and t giving the nearest places along
    // them. A long platform at x 0 with yaw 0 covers x 0 to 0.61; a square one at x 2 is then 1.39
    // away, giving about 1.93, although the centres are 2 apart.
    const VuVec p = VuVecMake(p0.x, p0.y, p0.z);
    const VuVec q = VuVecMake(q0.x, q0.y, q0.z);
    const VuVec dp = VuVecMake(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f);
    const VuVec dq = VuVecMake(q1.x - q0.x, q1.y - q0.y, q1.z - q0.z, 0.0f);
    float s = 0.0f;
    float t = 0.0f;
    Geo_ClosestSegmentParams(&p, &dp, &q, &dq, &s, &t);
    const float x = p.x + dp.x * s - (q.x + dq.x * t);
    const float y = p.y + dp.y * s - (q.y + dq.y * t);
    const float z = p.z + dp.z * s - (q.z + dq.z * t);
    return x * x + y * y + z * z;
}

// A platform's ends: both the centre for a square one, the centre and the
// far end for a long one.
void NamedSetupsPlatformEnds(GizmoBase* g, int32_t row, const VuVec& centre, QoVec* start,
                             QoVec* end) {
    *start = centre;
    *end = centre;
    if (row == kNamedSetupsLongRow) {
        const QoVec along = NamedSetupsTurn(g->angleY, kNamedSetupsLongLength, 0.0f, 0.0f);
        *end = QoVec{centre.x + along.x, centre.y + along.y, centre.z + along.z};
    }
}

// Links the platform's node to the nodes of the other platforms of its
// manager closer than 1.55, into *groupSlot (a group named after the gizmo
// made when the slot is empty).
void NamedSetupsLinkNeighbours(AIManager* ai, GizmoBase* g, int32_t row, ConvexNode* node,
                               const VuVec& centre, Game_ConvexEdgePtrList** groupSlot) {
    // Links run one way, from this platform to the other. The way back comes from the other
    // platform's own set-up, which walks the same list from its head.
    GizmoManager* manager = g->GetManager();
    if (!manager)
        return;
    QoVec start, end;
    NamedSetupsPlatformEnds(g, row, centre, &start, &end);
    for (GizmoBase* other = manager->gizmos.Head(); other; other = other->Next()) {
        if (other == g)
            continue;
        ZuboSpecial* object = nullptr;
        const int32_t otherRow = NamedSetupsRowOf(other, &object);
        if (otherRow != kNamedSetupsSquareRow && otherRow != kNamedSetupsLongRow)
            continue;
        // A neighbour whose node cannot be found is passed over, so the nodes of both platforms
        // have to exist when either is linked.
        ConvexNode* near = NamedSetupsNodeOf(ai, NamedSetupsAnimObject(other, otherRow));
        if (!near)
            continue;
        VuVec j;
        near->CalcCentre(&j);
        QoVec otherStart, otherEnd;
        NamedSetupsPlatformEnds(other, otherRow, j, &otherStart, &otherEnd);
        // Both sides are squared, which saves a root: a gap of 1.5 gives 2.25, below 2.4025, and
        // is linked; a gap of 1.6 gives 2.56 and is not.
        if (NamedSetupsSegmentsSq(start, end, otherStart, otherEnd) >= kNamedSetupsNeighbourSq)
            continue;
        // Both platform set-ups run NamedObject_LinkAround first, which fills the slot, so it is
        // empty here only when a group could not be made there.
        if (!*groupSlot)
            *groupSlot = NamedSetupsNewGroup(ai, NamedSetupsName(g).text);
        NamedSetupsAdd(*groupSlot,
                       ai->AddDynamicLink(node, near, centre, j, 0.175f, 0.175f, 0.0f, 0.0f,
                                          kGameLinkDoubleJump | kGameLinkJump,
                                          kNamedSetupsPlainCost, NamedSetupsOwnerWord(g), false));
    }
}

void NamedSetupsRegister(GizmoBase* g, int32_t row) {
    // Looking for a duplicate comes before the check for room, so registering a known gizmo again
    // stays silent even with a full table.
    for (int32_t i = 0; i < g_namedSetupsEntryCount; ++i)
        if (g_namedSetupsEntries[i].gizmo == g && g_namedSetupsEntries[i].row == row)
            return;
    if (g_namedSetupsEntryCount >= kNamedSetupEntryMax) {
        if (!g_namedSetupsFullWarned)
            QoWarning("named level objects: more than %d registrations, \"%s\" left out",
                      kNamedSetupEntryMax, NamedSetupsName(g).text);
        g_namedSetupsFullWarned = true;
        return;
    }
    g_namedSetupsEntries[g_namedSetupsEntryCount++] = NamedSetupEntry{g, row};
}

// Keeps the entries the test refuses, in order.
template <class Drop>
void NamedSetupsDropEntries(Drop drop) {
    // Packs the table in place. kept never passes i, so no entry is overwritten before it has been
    // tested: with A, B, C and B dropped, C moves to slot 1 and slot 2 is cleared.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_namedSetupsEntryCount; ++i)
        if (!drop(g_namedSetupsEntries[i]))
            g_namedSetupsEntries[kept++] = g_namedSetupsEntries[i];
    // Clears the freed tail so that no old gizmo pointer stays behind. The count changes last
    // because this loop still needs the old one.
    for (int32_t i = kept; i < g_namedSetupsEntryCount; ++i)
        g_namedSetupsEntries[i] = NamedSetupEntry{nullptr, -1};
    g_namedSetupsEntryCount = kept;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

constinit const NamedSetupRow kNamedSetupTable[kNamedSetupRows] = {
    {"TrapSaw_ob", "TrapSawBlade", NamedSetup_SawBlade, nullptr, 0},
    {"TrapSaw3_ob", "TrapSawBlade3", NamedSetup_SawBladeAcross, nullptr, 0},
    {"TrapSaw2_ob", "TrapSawBlade2", NamedSetup_DoubleSawBlade, nullptr, 0},
    {"MovingPlatform2_ob", "MovingPlatform2", NamedSetup_SquarePlatform, NamedSetup_PlatformReset,
     0},
    {"MovingPlatform1_ob", "MovingPlatform1", NamedSetup_LongPlatform, NamedSetup_PlatformReset, 0},
    {"Gate_ob", nullptr, NamedSetup_Gate, nullptr, 1},
    {"VarnesseGate_ob", nullptr, NamedSetup_Gate, nullptr, 1},
    {"SpearPlug_Comp", nullptr, NamedSetup_SpearPlug, nullptr, 0},
    {"Trampa_Ob", nullptr, NamedSetup_TrapDoor, nullptr, 0},
    {"Flap_Ob", "FlapLid", NamedSetup_FlapLid, nullptr, 0},
    {"WallOldArch_Ob", nullptr, NamedSetup_Gate, nullptr, 1},
    {"Wall1_Ob", nullptr, nullptr, nullptr, 1},
    {"Fire1A_Comp", nullptr, nullptr, nullptr, 1},
    {"Fire1B_Comp", nullptr, nullptr, nullptr, 1},
};

// Unset hooks are allowed. Without animSet there are no animation objects, so saw blades are
// linked but get no controller; without model no platform node is found, and platforms are left
// unlinked.
constinit NamedSetupsHooks NamedSetups_Hooks = {};

// The first row whose name matches wins, whatever the case: "gate_ob" gives row 5. A null or
// unlisted name gives -1, which callers take as an object without a set-up.
int32_t NamedSetups_FindRow(const char* objectName) {
    if (!objectName)
        return -1;
    for (int32_t row = 0; row < kNamedSetupRows; ++row)
        if (QoStrICmp(kNamedSetupTable[row].objectName, objectName) == 0)
            return row;
    return -1;
}

// Read when a set-up runs, so a new height affects later linking and not links already made.
void NamedSetups_SetStandardHeight(float height) { g_namedSetupsHeight = height; }
float NamedSetups_GetStandardHeight() { return g_namedSetupsHeight; }

// ---------------------------------------------------------------------------
// The manager's events

void NamedSetups_LinkManager(GizmoManager* manager, AIManager* ai) {
    if (!manager || !ai)
        return;
    // Clears this manager's registrations so that linking it again starts afresh. The test reads
    // each registered gizmo, those of other managers included, so all of them still have to be
    // alive here; that is what NamedSetups_ForgetGizmo is for.
    NamedSetupsDropEntries([manager](const NamedSetupEntry& e) {
        return e.gizmo && e.gizmo->GetManager() == manager;
    });
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        ZuboSpecial* object = nullptr;
        const int32_t row = NamedSetupsRowOf(g, &object);
        if (row < 0)
            continue;
        const NamedSetupRow& entry = kNamedSetupTable[row];
        ZuboSpecial* animObject = NamedSetupsAnimObject(g, row);
        // The animation object may be null here, and each set-up deals with that itself.
        if (entry.setUp)
            entry.setUp(ai, object, g, animObject);
        // Does not depend on what the set-up achieved: a gate that found no floor is registered
        // all the same, and rows without a set-up, such as Wall1_Ob, are in the table just for
        // this.
        if (entry.flag == 1)
            NamedSetupsRegister(g, row);
    }
}

// Matches rows afresh from the level objects instead of using the registrations, which it leaves
// alone. Only the two platform rows have a reset.
void NamedSetups_ResetManager(GizmoManager* manager, AIManager* ai) {
    if (!manager || !ai)
        return;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        ZuboSpecial* object = nullptr;
        const int32_t row = NamedSetupsRowOf(g, &object);
        if (row >= 0 && kNamedSetupTable[row].reset)
            kNamedSetupTable[row].reset(ai, object, g, NamedSetupsAnimObject(g, row));
    }
}

// ---------------------------------------------------------------------------
// Registrations

int32_t NamedSetups_EntryCount() { return g_namedSetupsEntryCount; }

// The pointer leads into the table itself. Dropping any entry may move others into its place, so
// it should not be kept across NamedSetups_LinkManager or NamedSetups_ForgetGizmo.
const NamedSetupEntry* NamedSetups_EntryAt(int32_t index) {
    if (index < 0 || index >= g_namedSetupsEntryCount)
        return nullptr;
    return &g_namedSetupsEntries[index];
}

// Knows only registered gizmos: a saw blade has a row in kNamedSetupTable but gives -1 here, as
// does a null gizmo.
int32_t NamedSetups_RowOf(const GizmoBase* gizmo) {
    for (int32_t i = 0; gizmo && i < g_namedSetupsEntryCount; ++i)
        if (g_namedSetupsEntries[i].gizmo == gizmo)
            return g_namedSetupsEntries[i].row;
    return -1;
}

void NamedSetups_ForgetGizmo(const GizmoBase* gizmo) {
    if (!gizmo || g_namedSetupsEntryCount == 0)
        return;
    // Compares the address without reading the gizmo, so this also works while the gizmo is being
    // taken down.
    NamedSetupsDropEntries([gizmo](const NamedSetupEntry& e) { return e.gizmo == gizmo; });
}

// ---------------------------------------------------------------------------
// The shared linking operation

void NamedObject_LinkAround(AIManager* ai, GizmoBase* gizmo, Game_ConvexEdgePtrList** groupSlot,
                            ConvexNode* node, float heightOffset, float extraDepth, float step,
                            int32_t count, float nearRadius, float farRadius, uint32_t upFlags,
                            uint32_t downFlags, const VuVec* origin, bool sweep, float maxClimb,
                            uint32_t directionMask, int32_t maxLinks) {
    if (!ai || !node || !groupSlot)
        return;
    VuVec from;
    if (origin)
        from = *origin;
    else
        node->CalcCentre(&from);
    // The probe starts heightOffset above the origin and ends extraDepth below it. With 0.45 and
    // 1.5 the search is 1.95 long, from 0.45 above to 1.5 below.
    const VuVec search = NamedSetupsDown(heightOffset + extraDepth);
    // The slot lets a caller run several passes into one group, so that a later pass sees what
    // earlier ones have linked.
    if (!*groupSlot)
        *groupSlot = NamedSetupsNewGroup(ai, NamedSetupsName(gizmo).text);
    Game_ConvexEdgePtrList* group = *groupSlot;
    if (!group)
        return;  // no group to keep them in: nothing is linked twice
    const uint32_t data = NamedSetupsOwnerWord(gizmo);
    // Bit 0 +z, bit 1 -z, bit 2 +x, bit 3 -x, as (x, z).
    static constexpr float kWays[4][2] = {{0.0f, 1.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
    for (int32_t way = 0; way < 4; ++way) {
        // The ways are world axes and do not turn with the gizmo, so a caller that cares about
        // heading has to choose the mask. Mask 13, binary 1101, leaves out bit 1, the -z way.
        if (!(directionMask & (1u << way)))
            continue;
        int32_t found = 0;
        // Steps outwards until enough nodes are found or count is used up. A step of 0.467 and a
        // count of 3 probe at 0.467, 0.934 and 1.401.
        for (int32_t l = 1; l <= count && found < maxLinks; ++l) {
            const float along = float(l) * step;
            const VuVec probe = VuVecMake(from.x + along * kWays[way][0], from.y + heightOffset,
                                          from.z + along * kWays[way][1]);
            ConvexNode* b = ai->FindNodeAlong(probe, search);
            if (!b || b == node)
                continue;
            // Counted before the checks below, so a carried or already linked node uses up the
            // allowance too. With maxLinks 1 the first other node ends this way, linked or not.
            found++;
            if (NamedSetupsCarried(b) || NamedSetupsGroupLeadsInto(group, b))
                continue;
            const VuVec c = NamedSetupsOnto(b, probe);
            // The link up to the node is made only when the landing point lies less than maxClimb
            // below the origin. With 0.5, a floor 0.3 below gets both links, while one 0.8 below
            // gets just the way down. A higher floor gives a negative drop and passes.
            if (maxClimb > from.y - c.y)
                NamedSetupsAdd(
                    group, ai->AddDynamicLink(b, node, c, from, farRadius, nearRadius, 0.0f, 0.0f,
                                              upFlags, kNamedSetupsAroundCost, data, sweep));
            NamedSetupsAdd(group,
                           ai->AddDynamicLink(node, b, from, c, nearRadius, farRadius, 0.0f, 0.0f,
                                              downFlags, kNamedSetupsAroundCost, data, sweep));
        }
    }
}

// ---------------------------------------------------------------------------
// Saw blades

void NamedSetup_SawBlade(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    const float h = g_namedSetupsHeight;
    const VuVec at = NamedSetupsAt(g->position);
    // Both points lie on the same side of the blade, 0.4 out along its z and 0.4 to either side in
    // x, so the link passes along its face rather than through it.
    const VuVec p0 = NamedSetupsOffset(at, NamedSetupsTurn(g->angleY, 0.4f, 0.0f, 0.4f), h);
    const VuVec p1 = NamedSetupsOffset(at, NamedSetupsTurn(g->angleY, -0.4f, 0.0f, 0.4f), h);
    // Reaches from the standard height down to 0.2 below the gizmo, 1.2 in all at the default
    // height.
    ConvexNode* n0 = ai->FindNodeAlong(p0, NamedSetupsDown(0.2f + h));
    ConvexNode* n1 = ai->FindNodeAlong(p1, NamedSetupsDown(0.2f + h));
    if (!n0 || !n1)
        return;
    // Made only after both nodes are found, so a blade without floor leaves no empty group behind.
    Game_ConvexEdgePtrList* group = NamedSetupsNewGroup(ai, NamedSetupsName(g).text);
    NamedSetupsLinkBothWays(ai, n0, n1, NamedSetupsOnto(n0, p0), NamedSetupsOnto(n1, p1), 0.1f, 0,
                            NamedSetupsOwnerWord(g), group);
    NamedSetupsController(g, group, animObject, 80, 160);
}

void NamedSetup_SawBladeAcross(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    const float h = g_namedSetupsHeight;
    const VuVec at = NamedSetupsAt(g->position);
    // The points lie in front of and behind the blade, so this link goes straight through it, as a
    // jump.
    const VuVec p0 = NamedSetupsOffset(at, NamedSetupsTurn(g->angleY, 0.0f, 0.0f, 0.4f), h);
    const VuVec p1 = NamedSetupsOffset(at, NamedSetupsTurn(g->angleY, 0.0f, 0.0f, -0.4f), h);
    // The long reach finds a floor far below the blade as well; the points are then moved down
    // onto it.
    ConvexNode* n0 = ai->FindNodeAlong(p0, NamedSetupsDown(150.0f));
    ConvexNode* n1 = ai->FindNodeAlong(p1, NamedSetupsDown(150.0f));
    if (!n0 || !n1)
        return;
    Game_ConvexEdgePtrList* group = NamedSetupsNewGroup(ai, NamedSetupsName(g).text);
    NamedSetupsLinkBothWays(ai, n0, n1, NamedSetupsOnto(n0, p0), NamedSetupsOnto(n1, p1), 0.01f,
                            kGameLinkNoDestCheck | kGameLinkJump, NamedSetupsOwnerWord(g), group);
    NamedSetupsController(g, group, animObject, 66, 90);
}

void NamedSetup_DoubleSawBlade(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    const NamedSetupsName name(g);
    // Room for a full name, the two-character ending and the terminator.
    char text[kGizmoNameSize + 8];
    Game_ConvexEdgePtrList* groups[2];
    // One group for each blade, because the two open at different steps and a controller works on
    // a whole group.
    for (int32_t k = 0; k < 2; ++k) {
        std::snprintf(text, sizeof text, k == 0 ? "%s_a" : "%s_b", name.text);
        groups[k] = NamedSetupsNewGroup(ai, text);
    }
    const float h = g_namedSetupsHeight;
    const VuVec at = NamedSetupsAt(g->position);
    const QoVec side = NamedSetupsTurn(g->angleY, 0.0f, 0.0f, 0.4f);
    const QoVec across = NamedSetupsTurn(g->angleY, -0.4f, 0.0f, 0.0f);
    for (int32_t k = 0; k < 2; ++k) {
        // Gives -0.25 for the first blade and 1 for the second. Since across points 0.4 towards
        // -x, their centres lie at x 0.1 and -0.4 with yaw 0.
        const float scale = (float(k) - 0.2f) * 1.25f;
        const VuVec centre =
            NamedSetupsOffset(at, QoVec{across.x * scale, across.y * scale, across.z * scale});
        const VuVec p0 = NamedSetupsOffset(centre, side, h);
        const VuVec p1 = NamedSetupsOffset(centre, QoVec{-side.x, -side.y, -side.z}, h);
        // The result is ignored: if one blade has no floor its group stays empty, and the other
        // blade is still linked.
        NamedSetupsSawPair(ai, g, p0, p1, 2.0f * h, 0.01f, kGameLinkNoDestCheck | kGameLinkJump,
                           groups[k]);
    }
    NamedSetupsController(g, groups[0], animObject, 4, 24);
    NamedSetupsController(g, groups[1], animObject, 66, 90);
}

// ---------------------------------------------------------------------------
// Moving platforms

void NamedSetup_SquarePlatform(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    // The platform's links start from the node its model carries, so nothing can be done before
    // that node exists.
    ConvexNode* node = NamedSetupsNodeOf(ai, animObject);
    if (!node)
        return;
    VuVec centre;
    node->CalcCentre(&centre);
    // Probing starts from 0.3 below the centre, and the climb limit counts from there too: with
    // 0.5, a floor up to 0.8 below the centre still gets a link up.
    const VuVec below = VuVecMake(centre.x, centre.y - 0.3f, centre.z);
    const uint32_t data = NamedSetupsOwnerWord(g);
    // Four object links attached to the platform, then four ending on it;
    // the +z side has two and -x none (a repeated link is harmless).
    static constexpr float kSides[4][2] = {{0.0f, 0.4f}, {0.4f, 0.0f}, {0.0f, -0.4f}, {0.0f, 0.4f}};
    for (const bool attach : {true, false})
        for (const auto& side : kSides) {
            VuVec offset;
            offset.Set(side[0], 0.0f, side[1], 0.0f);
            ai->AddDynamicLinkFromObject(node, centre, attach, offset, kGameLinkJump, data);
        }
    const uint32_t flags = kGameLinkDoubleJump | kGameLinkJump;
    Game_ConvexEdgePtrList* group = nullptr;
    NamedObject_LinkAround(ai, g, &group, node, 0.45f, 1.5f, 0.467f, 3, 0.175f, 0.1f, flags, flags,
                           &below, false, 0.5f, kNamedSetupsAllWays, 2);
    // The same ring again, reaching 0.45 below the origin instead of 1.5. Nodes linked by the
    // first pass are in the group already and are not linked twice.
    NamedObject_LinkAround(ai, g, &group, node, 0.45f, 0.45f, 0.467f, 3, 0.175f, 0.1f, flags, flags,
                           &below, false, 0.5f, kNamedSetupsAllWays, 2);
    NamedSetupsLinkNeighbours(ai, g, kNamedSetupsSquareRow, node, centre, &group);
}

void NamedSetup_LongPlatform(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    ConvexNode* node = NamedSetupsNodeOf(ai, animObject);
    if (!node)
        return;
    VuVec centre;
    node->CalcCentre(&centre);
    const VuVec end =
        NamedSetupsOffset(centre, NamedSetupsTurn(g->angleY, kNamedSetupsLongLength, 0.0f, 0.0f));
    Game_ConvexEdgePtrList* group = ai->NewEdgeGroup(true, kAutoEdgeDoubleJump);
    if (!group)
        return;  // an empty slot would give the links a named group instead
    const uint32_t flags = kGameLinkDoubleJump | kGameLinkJump;
    // Null stands for the node's centre. Running the same pass from the far end as well covers the
    // whole length, since one origin reaches just 3 steps of 0.4.
    for (const VuVec* from : {static_cast<const VuVec*>(nullptr), &end})
        NamedObject_LinkAround(ai, g, &group, node, 0.25f, 1.5f, 0.4f, 3, 0.175f, 0.1f, flags,
                               flags, from, true, 0.45f, kNamedSetupsAllWays, 1);
    // A finer, shallower pass: steps of 0.26 out to 1.3, down to 0.3 below the origin. The climb
    // limit of 10000 lets whatever it finds have a link up.
    for (const VuVec* from : {static_cast<const VuVec*>(nullptr), &end})
        NamedObject_LinkAround(ai, g, &group, node, 0.25f, 0.3f, 0.26f, 5, 0.175f, 0.1f, flags,
                               flags, from, true, 10000.0f, kNamedSetupsAllWays, 1);
    NamedSetupsLinkNeighbours(ai, g, kNamedSetupsLongRow, node, centre, &group);
}

// Asks for the node of the platform's model and ignores the result; no links are made here, so
// those from linking are not doubled.
void NamedSetup_PlatformReset(AIManager* ai, ZuboSpecial*, GizmoBase*, ZuboSpecial* animObject) {
    if (!ai || !animObject || !NamedSetups_Hooks.model)
        return;
    if (ConvexNodeOwner* model = NamedSetups_Hooks.model(animObject))
        ai->GetDynamicNodeFor(model);
}

// ---------------------------------------------------------------------------
// Gates, the trap door, the flap lid and the spear plug

void NamedSetup_Gate(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial*) {
    if (!ai || !g)
        return;
    const VuVec at = NamedSetupsAt(g->position);
    const VuVec down = NamedSetupsDown(4.0f);
    // The first search starts at the gizmo and reaches 4 down; the two side searches start 1
    // higher and so end 3 below it.
    ConvexNode* r = ai->FindNodeBelow(at, down);
    if (!r)
        return;
    const QoVec side = NamedSetupsTurn(g->angleY, 0.0f, 0.0f, 0.4f);
    const VuVec s0 = NamedSetupsOffset(at, side, 1.0f);
    const VuVec s1 = NamedSetupsOffset(at, QoVec{-side.x, -side.y, -side.z}, 1.0f);
    ConvexNode* o = ai->FindNodeBelow(s0, down);
    ConvexNode* t = ai->FindNodeBelow(s1, down);
    // With one node on both sides there is no edge through the gate to replace.
    if (!o || !t || o == t)
        return;
    const VuVec po = NamedSetupsOnto(o, s0);
    const VuVec pt = NamedSetupsOnto(t, s1);
    const float rise = po.y - pt.y;
    // Floors have to be level to within 0.05. Written as a negated range test, it also turns away
    // a height that is not a number.
    if (!(rise < 0.05f && rise > -0.05f))
        return;
    // Closes the plain edges between the two sides, both directly and by way of the node under the
    // gate. This comes before the new links, so the block cannot fall on them.
    NamedSetupsBlockBetween(o, t);
    // The node under the gate may be one of the side nodes, which has no edges to itself worth
    // blocking.
    if (r != o)
        NamedSetupsBlockBetween(o, r);
    if (r != t)
        NamedSetupsBlockBetween(t, r);
    // A narrow way straight through the gate, 0.08 at both ends. These two links carry data 0 and
    // join no group, so no controller is attached to them here.
    ai->AddDynamicLink(o, t, po, pt, 0.08f, 0.08f, 0.0f, 0.0f, 0, kNamedSetupsPlainCost, 0, false);
    ai->AddDynamicLink(t, o, pt, po, 0.08f, 0.08f, 0.0f, 0.0f, 0, kNamedSetupsPlainCost, 0, false);
}

void NamedSetup_TrapDoor(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial*) {
    if (!ai || !g)
        return;
    const VuVec at = NamedSetupsAt(g->position);
    // Starts just above the gizmo so that a floor exactly at its height is still crossed.
    ConvexNode* node =
        ai->FindNodeAlong(VuVecMake(at.x, at.y + 0.1f, at.z), NamedSetupsDown(10.0f));
    if (!node)
        return;
    const uint32_t flags = kGameLinkNoDestCheck | kGameLinkJump;
    Game_ConvexEdgePtrList* group = nullptr;
    // The null origin means the centre of the node found, not the gizmo's own position.
    NamedObject_LinkAround(ai, g, &group, node, 1.0f, 0.6f, 0.4f, 2, 0.1f, 0.1f, flags, flags,
                           nullptr, false, 1.0f, kNamedSetupsAllWays, 1);
}

// Splits the full turn of 65536 into quarters centred on the axes and leaves out one way in each.
// Heading 0 gives 13, 16384 gives 7, 32768 gives 14 and 49152 gives 11. The first quarter wraps
// past zero, hence its two-sided test.
uint32_t NamedSetups_FlapLidMask(uint16_t heading) {
    if (heading < 8193 || heading > 57343)
        return 13;  // no -z
    if (heading <= 24576)
        return 7;  // no -x
    if (heading <= 40960)
        return 14;  // no +z
    return 11;      // no +x
}

// Chooses an axis instead of a single way, so opposite headings give the same mask: 0 and 32768
// give z, 16384 and 49152 give x. Heading 24576 counts as z here, while NamedSetups_FlapLidMask
// still puts it in the quarter before.
uint32_t NamedSetups_SpearPlugMask(uint16_t heading) {
    if (heading < 8193 || heading > 57343 || (heading >= 24576 && heading <= 40960))
        return 3;  // +z and -z
    return 12;     // +x and -x
}

void NamedSetup_FlapLid(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial* animObject) {
    if (!ai || !g)
        return;
    // Works from a point 0.2 out along the gizmo's z, where the lid is, not from the gizmo's
    // origin.
    const VuVec flap =
        NamedSetupsOffset(NamedSetupsAt(g->position), NamedSetupsTurn(g->angleY, 0.0f, 0.0f, 0.2f));
    ConvexNode* node =
        ai->FindNodeAlong(VuVecMake(flap.x, flap.y + 0.1f, flap.z), NamedSetupsDown(2.0f));
    if (!node)
        return;
    // With the height offset of 0.65 and depth of 0.1 below, the probes run from 1.0 down to 0.25
    // above the flap, so floors level with the flap are not found.
    const VuVec origin = VuVecMake(flap.x, flap.y + 0.35f, flap.z);
    const uint32_t flags = kGameLinkNoDestCheck | kGameLinkJump;
    Game_ConvexEdgePtrList* group = NamedSetupsNewGroup(ai, NamedSetupsName(g).text);
    if (!group)
        return;
    NamedObject_LinkAround(ai, g, &group, node, 0.65f, 0.1f, 0.4f, 2, 0.1f, 0.1f, flags, flags,
                           &origin, false, 1.0f, NamedSetups_FlapLidMask(g->angleY), 1);
    // Blocks or opens all of the lid's links together; it takes the group by name, so the group
    // has to exist by now.
    NamedSetupsController(g, group, animObject, 15, 16);
}

void NamedSetup_SpearPlug(AIManager* ai, ZuboSpecial*, GizmoBase* g, ZuboSpecial*) {
    ComplexGizmo* complex = ComplexGizmo_From(g);
    if (!ai || !complex)
        return;
    // Position and heading come from this member, not from the plug itself; without it there is
    // nothing to link.
    GizmoBase* ledge = complex->FindMemberByName("SpearPlugLedge");
    if (!ledge)
        return;
    const VuVec q = NamedSetupsAt(ledge->position);
    const uint32_t mask = NamedSetups_SpearPlugMask(ledge->angleY);
    // Starting 0.1 above the ledge, this reaches 0.1 below it, so only a node right at the ledge
    // counts.
    const VuVec probeDown = NamedSetupsDown(0.2f);
    ConvexNode* node = ai->FindNodeAlong(VuVecMake(q.x, q.y + 0.1f, q.z), probeDown);
    if (!node)
        return;
    Game_ConvexEdgePtrList* group = NamedSetupsNewGroup(ai, NamedSetupsName(ledge).text);
    if (!group)
        return;
    const uint32_t flags = kGameLinkLedgeMove | kGameLinkJump;
    // The links carry the plug's word, although the group is named after its ledge.
    const uint32_t data = NamedSetupsOwnerWord(g);
    // The ledges the locators name: a name that is no ledge's (or no ledge
    // kind at all) names nothing.
    GizmoManager* manager = g->GetManager();
    GizmoSet* set = manager ? manager->GetGizmoSet() : nullptr;
    // A missing gizmo set, or an unregistered ledge kind, skips the whole loop; the links around
    // the node below are still made.
    for (AIConvexLocator* l = ai->locators.Head(); l && set && GizKind_Ledge >= 0; l = l->Next()) {
        char fixed[kAIRecordNameSize + 1];
        const char* name = l->GetLongName();
        // With this flag set, the locator's name is taken from its fixed-size record instead of
        // its long name.
        if (ai->gameDataFlag) {
            AIRecordName_Get(l->fixedName, fixed);
            name = fixed;
        }
        GizmoBase* other = Gizmos_FindObjectByName(set, GizKind_Ledge, name);
        // The plug's own ledge may have a locator too, and linking it to itself would be
        // pointless.
        if (!other || other == ledge || other->kindIndex != GizKind_Ledge)
            continue;
        const VuVec to = NamedSetupsAt(other->position);
        if (!CanJumpTo(q, to, 0.65f, 0.8f))
            continue;
        ConvexNode* under = ai->FindNodeAlong(VuVecMake(to.x, to.y + 0.1f, to.z), probeDown);
        if (!under)
            continue;
        // One way only, from the plug's ledge to the other; no link back is made here.
        NamedSetupsAdd(group, ai->AddDynamicLink(node, under, q, to, 0.1f, 0.1f, 0.0f, 0.0f, flags,
                                                 kNamedSetupsPlainCost, data, false));
    }
    // Runs after the ledge links on purpose: nodes reached by those are in the group already and
    // get no second link. The mask keeps the probes to the one axis chosen from the ledge's
    // heading.
    NamedObject_LinkAround(ai, g, &group, node, 0.25f, 0.6f, 0.4f, 3, 0.1f, 0.1f, flags, flags,
                           nullptr, false, 0.6f, mask, 3);
}

void NamedSetupsResetForTests() {
    NamedSetups_Hooks = {};
    g_namedSetupsHeight = kNamedSetupsDefaultHeight;
    // Forgets the entries without reading their gizmos, which may be gone already.
    for (NamedSetupEntry& e : g_namedSetupsEntries)
        e = NamedSetupEntry{nullptr, -1};
    g_namedSetupsEntryCount = 0;
    // Lets the next full table be reported again.
    g_namedSetupsFullWarned = false;
}
