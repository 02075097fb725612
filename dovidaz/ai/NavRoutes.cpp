#include "dovidaz/ai/NavRoutes.h"

void AIRoute::Reset() {
    state = 0;
    ownedObject = nullptr;
    steps = 0;
}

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
