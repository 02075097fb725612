#include "dovidaz/ai/NavRoutes.h"

#include "dovidaz/ai/AICritter.h"

AIBlob::AIBlob(AStarItem* crossed, float x, float y, float z, float blobRadius)
    : item(crossed), radius(blobRadius) {
    point.Set(x, y, z, 1.0f);
}

AIRoute::AIRoute(AIManager* owningManager) : managerRef(owningManager), manager(owningManager) {}

AIRoute::~AIRoute() { Clear(); }

void AIRoute::Reset() {
    stateFlags = 0;
    searchPending = 0;
    Clear();
}

void AIRoute::Clear() {
    delete passed;
    passed = nullptr;
    current = nullptr;
    blobs.DeleteAll();
}

void AIRoute::FindPath(AICreature*, const VuVec&, const VuVec&, float, uint32_t, ConvexNode*,
                       ConvexNode*, uint32_t) {}
void AIRoute::Retarget(AIBlob*, const VuVec&, const VuVec&, float) {}
void AIRoute::Advance(const VuVec&, const VuVec&, float) {}
void AIRoute::LoadCachedPath(const AIPathCacheRecord*) {}
uint8_t AIRoute::Follow(AICreature*, const VuVec&, const VuVec&) { return 0; }
bool AIRoute::IsNearCurrent(const VuVec&) const { return false; }
AStarItem* AIRoute::CurrentItemAt(const VuVec&) const { return nullptr; }
void AIRoute::SnapLinkBlob(const VuVec&) {}
void AIRoute::NearerLinkPoint() {}
bool AIRoute::CurrentTarget(VuVec*) const { return false; }
void AIRoute::UpdateArea(AICreature*) {}
void AIRoute::PenaliseCurrentLink() {}
void AICreature_RequestPath(AICreature*) {}
void AICreature_GraphStep(AISys*, AICreature*, AIBody*, void*) {}
void AICreature_PenaliseRouteLink(AICreature*) {}

AIPathCacheRecord::~AIPathCacheRecord() {
    users.DeleteAll();
    items.Clear();
}

AIPathCaches::~AIPathCaches() { Clear(); }

namespace {

// One frame of one list: a record held by users keeps its full time; users
// and records whose time runs below 0 go.
void NavRoutesAge(CSListHeader<AIPathCacheRecord>* list, float dt) {
    for (AIPathCacheRecord* r = list->Head(); r;) {
        AIPathCacheRecord* next = r->Next();
        if (r->users.Head())
            r->timeLeft = r->holdTime;
        else
            r->timeLeft -= dt;
        for (AIPathCacheUser* u = r->users.Head(); u;) {
            AIPathCacheUser* following = u->Next();
            u->timeLeft -= dt;
            if (u->timeLeft < 0.0f) {
                r->users.Remove(u);
                delete u;
            }
            u = following;
        }
        if (r->timeLeft < 0.0f) {
            list->Remove(r);
            delete r;
        }
        r = next;
    }
}

}  // namespace

void AIPathCaches::Age(float dt) {
    NavRoutesAge(&found, dt);
    NavRoutesAge(&failed, dt);
}

void AIPathCaches::Clear() {
    found.DeleteAll();
    failed.DeleteAll();
}
