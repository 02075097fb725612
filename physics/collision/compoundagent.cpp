/*
 * Forwards pair queries to child agents made for the shapes inside compounds and transforms.
 * CompoundAgent builds its list when created and uses bounding boxes to pick the children worth
 * running, TransformAgent passes everything to one child, and ListAgent has its children added and
 * removed one pair at a time. The casts over a list share one time of impact among the children
 * and report a hit when it has dropped.
 */
#include "physics/collision/compoundagent.h"

#include "physics/collision/compoundgeom.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmlists.h"

namespace {

using CompoundagentLinks = PholmNodeLinks<Agent>;

// The boxes of the child's two shapes overlap.
bool compoundagentShapesMeet(const Agent* child) {
    // Both boxes are computed afresh on each call, so the test follows shapes that have moved
    // since the agent was made.
    PholmVec minA, maxA, minB, maxB;
    child->geomA->GetBounds(&minA, &maxA);
    child->geomB->GetBounds(&minB, &maxB);
    return PholmBoxesOverlap(minA, maxA, minB, maxB);
}

// The same for the boxes swept along the motions (margin 0).
bool compoundagentSweptMeet(const Agent* child, const PholmVec& motionA, const PholmVec& motionB) {
    // Sweeping catches pairs that are apart at the start. With one shape still at 0 to 1 and
    // another at 5 to 6 moving by -10, the second box becomes -5 to 6 and they meet.
    PholmVec minA, maxA, minB, maxB;
    child->geomA->GetSweptBounds(&minA, &maxA, motionA, 0.0f);
    child->geomB->GetSweptBounds(&minB, &maxB, motionB, 0.0f);
    return PholmBoxesOverlap(minA, maxA, minB, maxB);
}

// The factory's agent for (a, b), pushed at the front of the list.
void compoundagentAdd(Agent** head, Geom* a, Geom* b) {
    // A missing shape gets no child agent. Pushing at the front reverses the order, so pairs added
    // as 0, 1, 2 are visited as 2, 1, 0.
    if (a && b)
        PholmList_Push<CompoundagentLinks>(head, Agent::Create(a, b));
}

}  // namespace

void PholmAgentList_DeleteAll(Agent** head) {
    // The head moves on before the delete, because the link lives inside the agent being freed.
    // The head ends null, so an empty list, or a second call, does nothing.
    while (Agent* a = *head) {
        *head = a->next;
        delete a;
    }
}

// ---- CompoundAgent -----------------------------------------------------------------

Agent* CompoundAgent::CreateShapeCompound(Geom* shape, Geom* compound) {
    auto* agent = new CompoundAgent(shape, compound);
    if (!agent)
        return nullptr;
    // The children are read once, here; no method of the agent in this file rebuilds the list if
    // the compound's children change afterwards.
    const auto* c = static_cast<const CompoundGeom*>(compound);
    for (int i = 0; i < c->childCount; ++i)
        compoundagentAdd(&agent->children, shape, c->children[i]);
    return agent;
}

Agent* CompoundAgent::CreateCompoundShape(Geom* compound, Geom* shape) {
    auto* agent = new CompoundAgent(compound, shape);
    if (!agent)
        return nullptr;
    // The compound's child stays first in each pair, so both the motions and the contact sides
    // keep the outer agent's order.
    const auto* c = static_cast<const CompoundGeom*>(compound);
    for (int i = 0; i < c->childCount; ++i)
        compoundagentAdd(&agent->children, c->children[i], shape);
    return agent;
}

Agent* CompoundAgent::CreateCompoundCompound(Geom* a, Geom* b) {
    auto* agent = new CompoundAgent(a, b);
    if (!agent)
        return nullptr;
    const auto* ca = static_cast<const CompoundGeom*>(a);
    const auto* cb = static_cast<const CompoundGeom*>(b);
    // Every pairing gets its own agent: compounds of 2 and 3 shapes make 6. Distant pairs are
    // dropped at query time rather than here.
    for (int i = 0; i < ca->childCount; ++i)
        for (int j = 0; j < cb->childCount; ++j)
            compoundagentAdd(&agent->children, ca->children[i], cb->children[j]);
    return agent;
}

CompoundAgent::~CompoundAgent() { PholmAgentList_DeleteAll(&children); }

void CompoundAgent::DebugDraw() {
    if (children)
        children->DebugDraw();
}

// The box test comes first to spare the child's test, and the first overlap ends the search.
bool CompoundAgent::TestOverlap() {
    for (Agent* c = children; c; c = c->next)
        if (compoundagentShapesMeet(c) && c->TestOverlap())
            return true;
    return false;
}

void CompoundAgent::GenerateContacts(PholmContactList* list) {
    for (Agent* c = children; c; c = c->next)
        if (compoundagentShapesMeet(c))
            c->GenerateContacts(list);
}

bool CompoundAgent::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    bool any = false;
    // Children whose boxes are apart are skipped, while the rest all run, since the call stands
    // before the OR. The boxes are not widened by the tolerance.
    for (Agent* c = children; c; c = c->next)
        if (compoundagentShapesMeet(c))
            any = c->ProximityTest(list, tolerance) || any;
    return any;
}

bool CompoundAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB,
                             PholmContact* contact, float* timeOfImpact) {
    // An entry time of 1 lowered to 0.4 by any child makes the result true; a time left at exactly
    // 1 counts as no hit.
    const float entry = *timeOfImpact;
    for (Agent* c = children; c; c = c->next)
        if (compoundagentSweptMeet(c, motionA, motionB))
            c->CastTest(motionA, motionB, contact, timeOfImpact);
    return *timeOfImpact < entry;
}

// ---- TransformAgent ----------------------------------------------------------------

Agent* TransformAgent::CreateShapeTransform(Geom* shape, Geom* transform) {
    // The child works on the shape held by the transform, while this agent keeps the transform
    // itself as its own shape.
    auto* agent = new TransformAgent(shape, transform);
    if (agent)
        agent->child = Agent::Create(shape, static_cast<TransformGeom*>(transform)->child);
    return agent;
}

Agent* TransformAgent::CreateTransformShape(Geom* transform, Geom* shape) {
    auto* agent = new TransformAgent(transform, shape);
    if (agent)
        agent->child = Agent::Create(static_cast<TransformGeom*>(transform)->child, shape);
    return agent;
}

Agent* TransformAgent::CreateTransformTransform(Geom* a, Geom* b) {
    auto* agent = new TransformAgent(a, b);
    if (agent)
        agent->child = Agent::Create(static_cast<TransformGeom*>(a)->child,
                                     static_cast<TransformGeom*>(b)->child);
    return agent;
}

TransformAgent::~TransformAgent() { delete child; }

void TransformAgent::DebugDraw() {
    if (child)
        child->DebugDraw();
}

// Without a child the answer is false, as it is for the proximity and cast tests below.
bool TransformAgent::TestOverlap() { return child && child->TestOverlap(); }

void TransformAgent::GenerateContacts(PholmContactList* list) {
    if (child)
        child->GenerateContacts(list);
}

bool TransformAgent::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    return child && child->ProximityTest(list, tolerance);
}

bool TransformAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB,
                              PholmContact* contact, float* timeOfImpact) {
    return child && child->CastTest(motionA, motionB, contact, timeOfImpact);
}

// ---- ListAgent -------------------------------------------------------------------

Agent* ListAgent::PushChild(Agent* agent) {
    PholmList_Push<CompoundagentLinks>(&children, agent);
    return agent;
}

// The returned pointer is for the caller's use; the agent stays linked in the list.
Agent* ListAgent::AddChild(Geom* a, Geom* b) { return PushChild(Agent::Create(a, b)); }

// The order of the shapes matters: a child made for (a, b) is not found as (b, a). If a pair was
// added twice, the one pushed last is found.
Agent* ListAgent::FindChild(const Geom* a, const Geom* b) const {
    for (Agent* c = children; c; c = c->next)
        if (c->geomA == a && c->geomB == b)
            return c;
    return nullptr;
}

// Takes the agent out without deleting it, so the caller becomes responsible for it.
Agent* ListAgent::UnlinkChild(Agent* agent) {
    PholmList_Unlink<CompoundagentLinks>(&children, agent);
    return agent;
}

// Unlinking comes before the delete because it needs the agent's links. One matching child goes
// per call, and an unknown pair changes nothing.
void ListAgent::RemoveChild(const Geom* a, const Geom* b) {
    if (Agent* c = FindChild(a, b))
        delete UnlinkChild(c);
}

void ListAgent::ListOtherShapes(PholmBoundedArray<Geom*>* list) const {
    // The append is part of the loop condition, so the first one refused ends the walk and the
    // remaining children are left out.
    for (Agent* c = children; c && list->Append(c->geomB); c = c->next) {
    }
}

bool ListAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                         float* timeOfImpact) {
    const float entry = *timeOfImpact;
    // No boxes are compared here; the skip flag alone decides which children are cast.
    for (Agent* c = children; c; c = c->next)
        if (!c->skip)
            c->CastTest(motionA, motionB, contact, timeOfImpact);
    return *timeOfImpact < entry;
}
