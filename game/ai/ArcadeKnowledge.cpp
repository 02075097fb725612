/*
 * Stores and searches the records that the arcade goals weigh: avoided characters, areas with
 * their safe places or switches, and defence points. AIKnowledge owns the lists, and each area
 * owns a list of its own, so deleting the knowledge deletes everything below it. Goals keep bare
 * pointers to these records and must drop them before that happens. Switches also carry a timed
 * claim, which keeps two members from going for the same one.
 */
#include "game/ai/ArcadeKnowledge.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizFind.h"

namespace {

QoVec LocatorPosition(const AILOCATOR* locator) {
    return locator ? locator->position : QoVec{0.0f, 0.0f, 0.0f};
}

}  // namespace

QoVec SafePosition::Position() const { return LocatorPosition(locator); }
QoVec DefencePoint::Position() const { return LocatorPosition(locator); }

bool TriggerSwitch::Position(QoVec* out) const {
    const QoVec* at = gizmo ? Gizmo_GetPosition(gizmo) : nullptr;
    // "out" may be null for a caller that just wants to know whether there is a position; on
    // failure it is left untouched.
    if (at && out)
        *out = *at;
    return at != nullptr;
}

// ---- Avoid areas ---------------------------------------------------------------------

AvoidArea::~AvoidArea() { safePositions.DeleteAll(); }

bool AvoidArea::AddSafePosition(const AILOCATOR* locator) {
    SafePosition* s = new SafePosition(locator);
    if (s)
        safePositions.InsertAfter(s, nullptr);
    return s != nullptr;
}

SafePosition* AvoidArea::NearestSafePosition(const QoVec& point, float* distSqr) const {
    ArcadeNearest<SafePosition> nearest;
    for (SafePosition* s = safePositions.Head(); s; s = s->Next()) {
        const QoVec at = s->Position();
        nearest.Offer(s, QoVecDistSqrOnly(&at, &point));
    }
    return nearest.Result(distSqr);
}

// ---- Switches ------------------------------------------------------------------------

void TriggerSwitch::Claim(GameObject* by, float now, float hold) {
    claimant = by;
    claimTime = now;
    holdTime = hold;
}

bool TriggerSwitch::StillClaimed(float now) {
    // Expiry is worked out when somebody asks, with no timer running: a claim made at 100 s for 10
    // s holds at 110 s and is dropped by the first question after that.
    if (claimant && now - claimTime > holdTime)
        claimant = nullptr;
    return claimant != nullptr;
}

void TriggerSwitch::Release(float hold) {
    claimant = nullptr;
    holdTime = hold;
}

TriggerArea::~TriggerArea() { switches.DeleteAll(); }

TriggerSwitch* TriggerArea::FindSwitch(const GIZMO* gizmo) const {
    for (TriggerSwitch* s = switches.Head(); s; s = s->Next())
        if (s->gizmo == gizmo)
            return s;
    return nullptr;
}

bool TriggerArea::AddSwitch(GIZMO* gizmo) {
    if (FindSwitch(gizmo))
        return false;
    TriggerSwitch* s = new TriggerSwitch(gizmo);
    if (s)
        switches.InsertAfter(s, nullptr);
    return s != nullptr;
}

TriggerSwitch* TriggerArea::NearestFreeSwitch(const QoVec& point, float maxDistSqr, float now,
                                              float* distSqr) const {
    ArcadeNearest<TriggerSwitch> nearest;
    for (TriggerSwitch* s = switches.Head(); s; s = s->Next()) {
        QoVec at;
        // The question about the claim also frees an expired one, so a search can change switches
        // although the method is const. "at" is valid just when Position succeeds.
        if (s->StillClaimed(now) || !s->Position(&at))
            continue;
        const float d = QoVecDistSqrOnly(&at, &point);
        if (d <= maxDistSqr)
            nearest.Offer(s, d);
    }
    return nearest.Result(distSqr);
}

// ---- The knowledge -------------------------------------------------------------------

AIKnowledge::~AIKnowledge() {
    // Deleting an area runs its destructor, which deletes its safe positions or switches in turn.
    avoidObjects.DeleteAll();
    avoidAreas.DeleteAll();
    triggerAreas.DeleteAll();
    defencePoints.DeleteAll();
}

// Adds to the list without emptying it, so it is meant for newly made knowledge. Areas and defence
// points are not filled in here. Without a character array the loop does not start.
void AIKnowledge::Build() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!(CharType_KindFlags(c->type) & kArcadeTypeAvoided))
            continue;
        if (AvoidObject* a = new AvoidObject(c))
            avoidObjects.InsertAfter(a, nullptr);
    }
}

AvoidArea* AIKnowledge::FindAvoidArea(const AIAREA* area) const {
    for (AvoidArea* a = avoidAreas.Head(); a; a = a->Next())
        if (a->area == area)
            return a;
    return nullptr;
}

AvoidArea* AIKnowledge::GetAvoidArea(const AIAREA* area) {
    if (AvoidArea* a = FindAvoidArea(area))
        return a;
    // A new area is not fatal yet, so AvoidAreaGoal ignores it until that flag is set.
    AvoidArea* a = new AvoidArea(area);
    if (a)
        avoidAreas.InsertAfter(a, nullptr);
    return a;
}

TriggerArea* AIKnowledge::FindTriggerArea(const AIAREA* area) const {
    for (TriggerArea* t = triggerAreas.Head(); t; t = t->Next())
        if (t->area == area)
            return t;
    return nullptr;
}
