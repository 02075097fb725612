/*
 * Flies creatures between locators, holds them to attach records and moves stray ones back while
 * out of view. One static set holds the docking areas, movers, attach records and trackers, and
 * each frame's update runs them in that order. A launch area starts a flight when its creature
 * trips the proximity gizmo, while a landing is asked for by call and waits until its start is out
 * of view. A flight passes through a state machine in its mover, and characters refer to attach
 * records by number plus one. The set must be created before the update does anything with it.
 */
#include "game/ai/HubCreatures.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/BusStops.h"
#include "game/ai/PurchaseSys.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/gizmos/ProximitySeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/CollectionSeams.h"
#include "game/vehicles/VehicleHelpers.h"

#include <cmath>
#include <cstring>

namespace {

constinit HubCreatureSet Hub_Store = {};
// Tells whether the set exists; the storage itself is static, so this flag alone decides whether
// HubCreatures_Get answers null.
constinit bool Hub_Made = false;

// A landing waits while a sphere of this radius at its start is in view
// between these distances.
constexpr float kDockViewRadius = 0.1f;
constexpr float kDockViewNear = 0.0f;
constexpr float kDockViewFar = 100.0f;
constexpr float kDockLaunchCoolDown = 1.0f;
// A launch holds its attach record rigidly (move and turn speed above 100).
constexpr float kDockRestValue = 1000.0f;
// A launched creature is pushed along its heading by this times the frame
// time.
constexpr float kDockLaunchPush = 160.0f;
constexpr float kDockTimerNone = 1e9f;
// The AI's wait bit of the activation byte, cleared when a script state is
// set.
constexpr uint8_t kHubAIWaitBit = 0x4;
// A tracker moves its creature only once it is this far (squared) from
// where it was last placed.
constexpr float kTrackerFar2 = 16.0f;

AISys* HubAISys() { return WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr; }

// Record names that were not filled in are empty strings, so an empty name matches nobody here,
// and the two finders below answer null for it.
bool HubNameIs(const GameObject* c, const char* name) {
    return name[0] && AIGame_CharHasName(HubAISys(), c, name);
}

GameObject* HubFindChar(const char* name) {
    return name[0] ? AISys_FindCharByName(HubAISys(), name) : nullptr;
}

AILOCATOR* HubLocator(const char* name) {
    return name[0] ? AISys_GetLocatorPos(HubAISys(), name) : nullptr;
}

bool HubAttached(const GameObject* c) { return (c->contactFlags & kCharContactAttached) != 0; }

// Waiting, landed and launched movers do not count as flying: in those states the creature is not
// being placed along the curve.
bool HubFlying(const DockMover& m) {
    return m.state == kDockMoverLanding || m.state == kDockMoverLaunching;
}

// The value of the level message of that name (0 for no name or message).
float HubMessageValue(const char* name) {
    const ZUBOMessage* m =
        ZUBOMessage_FindOrAddNamed(Game_MessageSys, name, WorldInfo_Current, nullptr, nullptr);
    return m ? m->value : 0.0f;
}

// (lower + upper collision height) x scale: how far a flight's start is
// raised above its locator.
float HubRaise(const GameObject* c) { return (c->bottomOffset + c->topOffset) * c->scale; }

// All three headings take the same angle, so the creature is left with no turn still to make.
void HubSetHeadings(GameObject* c, uint16_t heading) {
    c->heading = c->targetHeading = c->heading2 = heading;
}

void HubClearMotion(GameObject* c) {
    c->vel = c->wantedVel = {};
    c->moveVelocity[0] = c->moveVelocity[1] = 0.0f;
    c->lookYaw = c->lookPitch = 0;
    c->pushVelocity = {};
    c->forcedMove.x = c->forcedMove.z = 0.0f;
}

uint16_t HubFacing(float dx, float dz) { return uint16_t(QoATan2Ang(dx, dz)); }

DockMover* HubFreeMover(HubCreatureSet& s) {
    for (DockMover& m : s.movers)
        if (m.state == kDockMoverFree)
            return &m;
    return nullptr;
}

SpecialAttach* HubFreeAttach(HubCreatureSet& s) {
    for (SpecialAttach& a : s.attaches)
        if (a.state == kHubRecordFree)
            return &a;
    return nullptr;
}

// Zero-based. Characters store this number plus one, because an attach index of 0 means not
// attached.
int32_t HubAttachNumber(const HubCreatureSet& s, const SpecialAttach* a) {
    return int32_t(a - s.attaches);
}

// The movers let go first, so that none keeps a pointer to a record which may be handed out again.
// The creature's own attach index is not touched; that is the caller's part.
void HubReleaseAttach(HubCreatureSet& s, SpecialAttach* a) {
    for (DockMover& m : s.movers)
        if (m.attach == a)
            m.attach = nullptr;
    *a = SpecialAttach{};
}

// ---- Docking areas ---------------------------------------------------------------

// A launch area's creature waits at the start locator, raised by its
// collision height and facing the end locator, still.
void DockArea_Park(const DockArea& area, GameObject* c) {
    const AILOCATOR* start = HubLocator(area.startLocator);
    const AILOCATOR* end = HubLocator(area.endLocator);
    if (!start || !end)
        return;
    QoVec at = start->position;
    at.y += HubRaise(c);
    Char_SetPosition(c, &at);
    HubSetHeadings(c, HubFacing(end->position.x - at.x, end->position.z - at.z));
    HubClearMotion(c);
}

void DockArea_Bind(DockArea& area, WorldInfo* world) {
    GizmoBase* gizmo =
        area.area[0] && world ? Gizmos_FindObjectByName(world->gizmos, -1, area.area) : nullptr;
    if (!gizmo)
        return;  // stays pending
    gizmo->SetActive(1);
    area.gizmo = gizmo;
    area.state = kHubRecordBound;
    // Only launch areas have a creature to park. More than one character may match the name, and
    // each match that is in use and driven by the AI is put at the same start.
    if (area.type != kDockTypeLaunch || !GameObjects)
        return;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if ((c->charFlags & kCharFlagInUse) && CharSight_AIDriven(c) && HubNameIs(c, area.creature))
            DockArea_Park(area, c);
    }
}

// The mover takes the area's locators and movement values; false when a
// locator is missing.
bool DockMover_Take(DockMover& m, const DockArea& area, GameObject* c) {
    // Both locators are looked up before the mover is written, so a failed take leaves it as it
    // was. A successful one resets it to defaults, and the caller must then set its state.
    AILOCATOR* start = HubLocator(area.startLocator);
    AILOCATOR* end = HubLocator(area.endLocator);
    if (!start || !end)
        return false;
    m = DockMover{};
    m.start = start;
    m.end = end;
    m.creature = c;
    m.speed = area.speed;
    m.slowDown = area.slowDown;
    m.curve = area.curve;
    m.heightOffset = area.heightOffset;
    return true;
}

// Needs a free mover, a free attach record and both locators. The take comes last in the test
// because it writes the mover. When something is lacking, nothing changes and no cool-down starts,
// so a later update can try again.
void DockArea_Launch(HubCreatureSet& s, DockArea& area, GameObject* c) {
    DockMover* m = HubFreeMover(s);
    SpecialAttach* a = HubFreeAttach(s);
    if (!m || !a || !DockMover_Take(*m, area, c))
        return;
    *a = SpecialAttach{};
    a->state = kHubRecordBound;
    a->creature = c;
    a->moverDriven = 1;
    a->seek180 = area.seek180;
    a->attach3D = area.attach3D;
    a->moveSpeed = a->turnSpeed = kDockRestValue;
    // A placeholder until the flight's first step, which copies the creature's matrix here. That
    // step comes in the same frame, as movers run after the areas.
    QoMtxSetIdentity(&a->placement);
    Char_SetAttachIndex(c, HubAttachNumber(s, a) + 1);
    m->attach = a;
    m->state = kDockMoverLaunching;
    area.coolDown = kDockLaunchCoolDown;
}

void DockArea_Update(HubCreatureSet& s, DockArea& area, float dt) {
    if (area.type != kDockTypeLaunch)
        return;
    // The cool-down runs on during the flight and may go below 0. After a launch sets it to 1, the
    // gizmo is not asked again until that much frame time has passed.
    area.coolDown -= dt;
    if (area.coolDown > 0.0f)
        return;
    GameObject* c = Gizmo_ProximityTriggerer(area.gizmo);
    // The attached test keeps a creature that is already held or in flight from being launched a
    // second time.
    if (c && HubNameIs(c, area.creature) && !HubAttached(c))
        DockArea_Launch(s, area, c);
}

// ---- Movers ----------------------------------------------------------------------

void DockMover_Fly(DockMover& m, float dt) {
    GameObject* c = m.creature;
    // The controller is reset only while the creature is in some other state, so a landing does
    // not start its flight state afresh on each step.
    if (m.state == kDockMoverLanding && c->stateBlock.state != kDockFlightState) {
        CharAnimCtrl_Reset(&c->stateBlock, kDockFlightState);
        c->stateTimer = kDockTimerNone;
    }
    // Copies, since the heights are changed for this flight only. The height offset goes to the
    // end of a landing but to the start of a launch; the start is also raised by the creature's
    // collision height in both cases.
    QoVec s = m.start->position;
    QoVec e = m.end->position;
    (m.state == kDockMoverLanding ? e : s).y += m.heightOffset;
    s.y += HubRaise(c);
    const float dx = s.x - e.x, dz = s.z - e.z;
    // The inner control points share the height of the start and of the end, so the path leaves
    // and arrives level and changes height in between. With the start at x 10 and the end at x 0,
    // c1 lies at x 4 and c2 at x 6.
    const QoVec c1 = {e.x + 0.4f * dx, s.y, e.z + 0.4f * dz};
    const QoVec c2 = {e.x + 0.6f * dx, e.y, e.z + 0.6f * dz};
    // The cubic Bezier weights, which add up to 1. Halfway, at t 0.5, they are 0.125, 0.375, 0.375
    // and 0.125.
    const float t = m.t, u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * t * u * u, b2 = 3.0f * t * t * u, b3 = t * t * t;
    const QoVec p = {b0 * s.x + b1 * c1.x + b2 * c2.x + b3 * e.x,
                     b0 * s.y + b1 * c1.y + b2 * c2.y + b3 * e.y,
                     b0 * s.z + b1 * c1.z + b2 * c2.z + b3 * e.z};
    // dx and dz point from the end back to the start, so half a turn is added to face along the
    // flight. The cast wraps the sum: 0xC000 + 0x8000 becomes 0x4000. The heading is the same for
    // the whole flight.
    const uint16_t heading = uint16_t(HubFacing(dx, dz) + 0x8000);
    uint16_t pitch = 0;
    // The pitch follows the move since the last step, positive when going down. The first step has
    // no earlier position to compare with, so it stays level.
    if (m.t > 0.0f) {
        const float sx = p.x - m.lastPos.x, sy = p.y - m.lastPos.y, sz = p.z - m.lastPos.z;
        pitch = uint16_t(QoATan2Ang(-sy, std::sqrt(sx * sx + sz * sz)));
    }
    QoMtx turn;
    QoMtxSetRotX(&c->world, pitch);
    QoMtxSetRotY(&turn, heading);
    QoMtxMul(&c->world, &c->world, &turn);
    // Set after the rotations are multiplied, so that the product does not turn the position as
    // well.
    QoMtxSetTrans(&c->world, &p);
    Char_SetPosition(c, &p);
    HubSetHeadings(c, heading);
    HubClearMotion(c);
    if (m.attach)
        m.attach->placement = c->world;
    m.flightPitch = pitch;
    m.flightHeading = heading;
    m.lastPos = p;

    const float dy = s.y - e.y;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The step is a share of the straight distance: speed 5 over a length of 20 with a frame time
    // of 0.1 adds 0.025. It is taken after placing, so the first step shows the start itself. A
    // length of 0 would divide by zero, so t jumps to 2 and the flight ends at once.
    m.t = length > 0.0f ? m.t + m.speed / length * dt : 2.0f;
    if (m.t > 1.0f) {
        m.t = 0.0f;
        m.lastPos = e;
        // The creature is let go in the next mover step, not here, so for one update the mover is
        // neither flying nor free.
        m.state = m.state == kDockMoverLanding ? kDockMoverLanded : kDockMoverLaunched;
    }
}

// The end of a flight: the creature let go, still, and the mover free.
void DockMover_Finish(HubCreatureSet& s, DockMover& m, float dt) {
    GameObject* c = m.creature;
    c->lookYaw = c->lookPitch = 0;
    c->hasWantedHeading = 0;
    // The index is cleared before the record goes back to the free ones, so the creature does not
    // refer to a record that another may take.
    Char_SetAttachIndex(c, 0);
    if (m.attach)
        HubReleaseAttach(s, m.attach);
    if (!PurchaseSys_IsCrate(c))
        Char_RefreshForSale(c);
    if (m.state == kDockMoverLanded) {
        CharAnimCtrl_Reset(&c->stateBlock, kDockLandedState);
    } else {
        // A frame time of 0.05 gives a push of 8; at heading 0 all of it goes to z. It is added to
        // the push velocity the creature already has.
        const float push = kDockLaunchPush * dt;
        c->pushVelocity.x += QoSinAng(c->heading) * push;
        c->pushVelocity.z += QoCosAng(c->heading) * push;
    }
    m = DockMover{};
}

void DockMover_Step(HubCreatureSet& s, DockMover& m, float dt) {
    // A creature that left the level ends its flight where it is.
    if (!m.creature || !(m.creature->charFlags & kCharFlagInUse) || !m.start || !m.end) {
        if (m.attach)
            HubReleaseAttach(s, m.attach);
        m = DockMover{};
        return;
    }
    switch (m.state) {
        case kDockMoverWaiting: {
            // The first flight step jumps the creature to the start locator, so the landing holds
            // back until nobody would see it appear there.
            const QoVec& at = m.start->position;
            if (!View_IsSphereVisible(&at, kDockViewRadius, kDockViewNear, kDockViewFar)) {
                m.state = kDockMoverLanding;
                m.t = 0.0f;
            }
            break;
        }
        case kDockMoverLanding:
        case kDockMoverLaunching:
            DockMover_Fly(m, dt);
            break;
        case kDockMoverLanded:
        case kDockMoverLaunched:
            DockMover_Finish(s, m, dt);
            break;
        default:
            break;
    }
}

// ---- Attach records --------------------------------------------------------------

void SpecialAttach_Bind(HubCreatureSet& s, SpecialAttach& a, WorldInfo* world) {
    GameObject* c = HubFindChar(a.creatureName);
    QoScene* scene = world ? world->levelScene : nullptr;
    const bool special = a.specialName[0] && scene &&
                         QoSpecialFind(scene, &a.special, a.specialName) &&
                         QoSpecialExists(&a.special);
    // A failed record is taken up by neither the binding pass nor the update, both of which look
    // for other states.
    if (!c || !special) {
        a.state = kHubRecordFailed;
        Char_SetAttachIndex(c, 0);
        return;
    }
    a.state = kHubRecordBound;
    a.creature = c;
    // A message value of 1 or more switches the attachment on; below that, the record is bound but
    // holds nobody yet.
    const bool on = HubMessageValue(a.aiMessage) >= 1.0f;
    Char_SetAttachIndex(c, on ? HubAttachNumber(s, &a) + 1 : 0);
    if (!a.placeOnce || !on)
        return;
    QoVec at;
    // A record driven by a mover is placed from its own matrix; others take the position of the
    // level object.
    if (a.moverDriven)
        QoMtxGetTrans(&a.placement, &at);
    else
        at = *QoSpecialGetPosition(&a.special);
    Char_SetPosition(c, &at);
    if (!(c->modeFlags & kModeFlagHeadingLocked)) {
        // The third row is the object's z axis, and the creature is turned to face against it: an
        // axis of (0, 0, 1) gives angle 0 and so heading 0x8000.
        const QoMtx* m = QoSpecialGetMtx(&a.special);
        HubSetHeadings(c, uint16_t(HubFacing(m->m[2][0], m->m[2][2]) + 0x8000));
    }
    a.placeOnce = 0;
}

const DockMover* HubMoverFlying(const HubCreatureSet& s, const GameObject* c) {
    for (const DockMover& m : s.movers)
        if (m.creature == c && HubFlying(m))
            return &m;
    return nullptr;
}

void SpecialAttach_Update(HubCreatureSet& s, SpecialAttach& a) {
    GameObject* c = a.creature;
    if (!c)
        return;
    const int32_t index = HubAttachNumber(s, &a) + 1;
    const DockMover* flight = HubMoverFlying(s, c);
    // A flight that drives this record comes before the message, which could otherwise detach the
    // creature in mid-air.
    if (a.moverDriven && flight) {
        Char_SetAttachIndex(c, index);
        return;
    }
    if (HubMessageValue(a.aiMessage) < 1.0f) {
        Char_SetAttachIndex(c, 0);
        return;
    }
    // Step 1 asks for the script state; moving on to 3 makes sure it is set once and not again on
    // later updates.
    if (a.scriptStateStep == 1) {
        Char_SetAIState(c, a.scriptState);
        c->ai.activation &= uint8_t(~kHubAIWaitBit);
        a.scriptStateStep = 3;
    }
    Char_SetAttachIndex(c, index);
    Char_RefreshForSale(c);
    // Reached with a flight only when the mover does not drive this record, as the other case
    // returned above. The angles are those of the mover's previous step, because movers run after
    // the attach records.
    if (a.attach3D && flight) {
        c->pitch = flight->flightPitch;
        HubSetHeadings(c, flight->flightHeading);
    }
}

// ---- Trackers --------------------------------------------------------------------

// The hidden locator of the tracker's set nearest to its creature, where no
// other present, living character stands; else the dock locator; null none.
const AILOCATOR* Tracker_Search(const CreatureTracker& tr) {
    const GameObject* c = tr.creature;
    // Locators mark where the feet go, while the tests below compare centres, so each candidate is
    // raised by the height of the creature's centre above its position.
    const float rise = c->centre.y - c->pos.y;
    const AILOCATOR* best = nullptr;
    float bestD2 = 0.0f;
    const auto* set = static_cast<const AIConvexLocatorSet*>(tr.set);
    for (int32_t n = 0; set; ++n) {
        const AIConvexLocator* l = AILocatorSet::GetLocator(set, n);
        if (!l)
            break;
        const QoVec at = {l->position.x, l->position.y + rise, l->position.z};
        // A result of 0 means the sphere is in view, and such a locator is passed over so that the
        // creature is not seen to appear.
        if (!QoCameraCullSphere(&QoCameraMain, &at, c->radius, nullptr))
            continue;
        bool taken = false;
        for (int32_t i = 0; GameObjects && i < NumGameObjects && !taken; ++i) {
            const GameObject* o = &GameObjects[i];
            if (o == c || !AICond_Alive(o))
                continue;
            // Taken when the two spheres overlap: radii 0.5 and 0.7 add up to 1.2, so centres
            // closer than 1.44 squared count.
            const float r = o->radius + c->radius;
            taken = QoVecDistSqrOnly(&o->centre, &at) < r * r;
        }
        if (taken)
            continue;
        const float d2 = QoVecDistSqrOnly(&c->centre, &at);
        // On equal distances the earlier locator of the set stays.
        if (!best || d2 < bestD2) {
            best = l;
            bestD2 = d2;
        }
    }
    // The dock is handed back without the view and occupancy tests.
    return best ? best : tr.dock;
}

void Tracker_Place(CreatureTracker& tr, const QoVec& at, uint16_t heading) {
    GameObject* c = tr.creature;
    Char_SetPosition(c, &at);
    if (!(c->modeFlags & kModeFlagHeadingLocked))
        HubSetHeadings(c, heading);
    // Remembered as the point from which the update measures how far the creature has strayed.
    tr.placedPos = at;
}

void Tracker_Bind(CreatureTracker& tr) {
    tr.creature = HubFindChar(tr.creatureName);
    tr.set = tr.setName[0] ? AISys_FindLocatorSet(HubAISys(), tr.setName) : nullptr;
    tr.dock = HubLocator(tr.dockName);
    GameObject* c = tr.creature;
    if (!c)
        return;
    tr.active = 1;
    tr.trackedPos = tr.placedPos = c->pos;
    tr.trackedHeading = c->heading;
    if (const AILOCATOR* first = Tracker_Search(tr)) {
        tr.trackedPos = first->position;
        tr.trackedHeading = uint16_t(first->yaw);
    }
    tr.timer = tr.timeout;
    // Without this flag the creature stays where it stands and the search result is dropped. With
    // it, the creature goes to the locator found, or to the dock when that is forced, unless
    // something holds it. The flag is cleared, so this happens once.
    if (!tr.reRegister) {
        tr.trackedPos = c->pos;
        tr.trackedHeading = c->heading;
        return;
    }
    tr.reRegister = 0;
    if (tr.forceDock && tr.dock) {
        tr.trackedPos = tr.dock->position;
        tr.trackedHeading = uint16_t(tr.dock->yaw);
    }
    if (!HubAttached(c))
        Tracker_Place(tr, tr.trackedPos, tr.trackedHeading);
}

void Tracker_Update(CreatureTracker& tr, float dt) {
    GameObject* c = tr.creature;
    if (!AICond_Alive(c) || HubAttached(c))
        return;
    // Being on screen refills the timer. Off screen it runs down only beyond 4 units from the last
    // placing: at 3 units (9 squared) it holds its value, at 5 (25 squared) it counts.
    if (c->onScreen) {
        tr.timer = tr.timeout;
    } else {
        if (QoVecDistSqrOnly(&c->pos, &tr.placedPos) > kTrackerFar2) {
            tr.timer -= dt;
            if (tr.timer <= 0.0f) {
                // Refilled before the search, so when no place is found the next try comes after a
                // full timeout.
                tr.timer = tr.timeout;
                if (const AILOCATOR* l = Tracker_Search(tr))
                    Tracker_Place(tr, l->position, uint16_t(l->yaw));
            }
        }
    }
    tr.trackedPos = c->pos;
    tr.trackedHeading = c->heading;
}

}  // namespace

HubCreatureSet* HubCreatures_Get() { return Hub_Made ? &Hub_Store : nullptr; }

// A further call hands back the existing set with its contents; only the first one, or one after
// HubCreatures_Free, starts it empty.
HubCreatureSet* HubCreatures_Create() {
    if (!Hub_Made) {
        Hub_Store = HubCreatureSet{};
        Hub_Made = true;
    }
    return &Hub_Store;
}

void HubCreatures_Update(WorldInfo* world) {
    const float dt = GameFrameTime;
    HubCreatureSet* s = HubCreatures_Get();
    if (s) {
        // Pending areas are bound in one pass, run while this flag is 0; attach records and
        // trackers have flags of their own that work the same way.
        if (!s->areasStarted) {
            s->areasStarted = 1;
            for (DockArea& area : s->areas)
                if (area.state == kHubRecordPending)
                    DockArea_Bind(area, world);
        }
        for (DockArea& area : s->areas)
            if (area.state == kHubRecordBound)
                DockArea_Update(*s, area, dt);

        if (!s->attachesStarted) {
            s->attachesStarted = 1;
            for (SpecialAttach& a : s->attaches)
                if (a.state == kHubRecordPending)
                    SpecialAttach_Bind(*s, a, world);
        }
        for (SpecialAttach& a : s->attaches)
            if (a.state == kHubRecordBound)
                SpecialAttach_Update(*s, a);

        if (!s->trackersStarted) {
            s->trackersStarted = 1;
            for (CreatureTracker& tr : s->trackers)
                if (tr.creatureName[0])
                    Tracker_Bind(tr);
        }
        for (CreatureTracker& tr : s->trackers)
            if (tr.creature)
                Tracker_Update(tr, dt);
    }
    // Bus stops are updated even when no set exists.
    BusStops_Update(world);
    // Last, so that a launch begun by an area above gets its first flight step in this frame.
    if (s)
        for (DockMover& m : s->movers)
            if (m.state != kDockMoverFree)
                DockMover_Step(*s, m, dt);
}

void HubCreatures_Reset() {
    HubCreatureSet* s = HubCreatures_Get();
    if (!s)
        return;
    for (DockArea& area : s->areas)
        area = DockArea{};
    for (SpecialAttach& a : s->attaches) {
        // Must come before the release, which wipes the creature pointer from the record.
        Char_SetAttachIndex(a.creature, 0);
        HubReleaseAttach(*s, &a);
    }
}

// Pointers got from HubCreatures_Get must not be used after this. The characters' attach indices
// are left alone, unlike in HubCreatures_Reset.
void HubCreatures_Free() {
    Hub_Store = HubCreatureSet{};
    Hub_Made = false;
    PurchaseSys_Free();
    BusStops_Free();
}

// The first bound area that names the creature decides, whatever its type; if no mover is free or
// a locator is missing, later areas are not tried. The landing uses no attach record.
bool DockArea_StartLanding(GameObject* creature) {
    HubCreatureSet* s = HubCreatures_Get();
    if (!s || !creature)
        return false;
    for (const DockArea& area : s->areas) {
        if (area.state != kHubRecordBound || !HubNameIs(creature, area.creature))
            continue;
        DockMover* m = HubFreeMover(*s);
        if (!m || !DockMover_Take(*m, area, creature))
            return false;
        m->state = kDockMoverWaiting;
        return true;
    }
    return false;
}

SpecialAttach* HubCreatures_AttachOf(const GameObject* character) {
    HubCreatureSet* s = HubCreatures_Get();
    // Valid indices run from 1 to kHubAttaches: 3 gives attaches[2], while 0 or a larger number
    // gives null.
    if (!s || !character || character->attachIndex == 0 || character->attachIndex > kHubAttaches)
        return nullptr;
    return &s->attaches[character->attachIndex - 1];
}
