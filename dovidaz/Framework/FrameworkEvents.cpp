/*
 * Delivers framework events to a list of listeners that may change during delivery. A broadcast
 * steps through the list with a Walk, which holds the next node and is chained to the list, so
 * that removing or clearing nodes inside a handler can correct the walks in progress. Event bits
 * and a channel decide which listeners are called.
 */
#include "dovidaz/Framework/FrameworkEvents.h"

#include "dovidaz/Framework/GameFramework.h"

constinit FrameworkEventData g_frameworkEventNoData = {0, 0xFFFFFFFFu, 0, 0};

IFrameworkEventListener::~IFrameworkEventListener() {
    if (g_gameFramework)
        g_gameFramework->RemoveEventListener(this);
}

bool IFrameworkEventListener::Hears(int32_t eventId, uint32_t channelMask) const {
    // Event ids are bits: a mask of 6 hears ids 2 and 4 but not 1.
    if ((eventMask & uint32_t(eventId)) == 0)
        return false;
    // Keeps the shift below defined; a channel outside 0 to 31 hears nothing.
    if (channel < 0 || channel > 31)
        return false;
    return (channelMask >> channel) & 1u;
}

CMListPtr::Node* CMListPtr::AddTail(void* value) { return list.AddTail(value); }

void CMListPtr::RemoveNode(Node* node) {
    // Walks about to visit this node move on to its successor first, or they would read a removed
    // node.
    for (Walk* w = walks_; w; w = w->outer_)
        if (w->next_ == node)
            w->next_ = List::NodeOf(node->next);
    list.Remove(node);
}

bool CMListPtr::Remove(void* value) {
    for (CSListLinkBase* l = list.head; l; l = l->next) {
        if (List::NodeOf(l)->value == value) {
            RemoveNode(List::NodeOf(l));
            return true;
        }
    }
    return false;
}

void CMListPtr::Clear() {
    // Ends the walks in progress, since no node will be left to visit.
    for (Walk* w = walks_; w; w = w->outer_)
        w->next_ = nullptr;
    list.Clear();
}

bool CMListPtr::Contains(void* value) const {
    for (CSListLinkBase* l = list.head; l; l = l->next)
        if (List::NodeOf(l)->value == value)
            return true;
    return false;
}

CMListPtr::Walk::Walk(CMListPtr& walked)
    : list_(walked), next_(walked.list.Head()), outer_(walked.walks_) {
    walked.walks_ = this;
}

CMListPtr::Walk::~Walk() {
    // Walks end in the reverse order they began.
    list_.walks_ = outer_;
}

bool CMListPtr::Walk::Next(void** value) {
    if (!next_)
        return false;
    *value = next_->value;
    // Advances before the caller uses the value, so a handler may remove its own listener.
    next_ = List::NodeOf(next_->next);
    return true;
}

// The walk registers itself with the list for as long as it lives; its
// destructor takes it off again before the frame goes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
int FrameworkBroadcastEvent(CMListPtr* list, int32_t eventId, FrameworkEventData* data) {
    if (!data)
        data = &g_frameworkEventNoData;
    data->eventId = eventId;
    int result = 1;
    if (!list)
        return result;
    CMListPtr::Walk walk(*list);
    void* value = nullptr;
    while (walk.Next(&value)) {
        auto* listener = static_cast<IFrameworkEventListener*>(value);
        // A 0 from one listener makes the result 0 but doesn't stop delivery to the rest.
        if (listener->Hears(eventId, data->channelMask) && listener->OnEvent(eventId, data) == 0)
            result = 0;
    }
    return result;
}
#pragma GCC diagnostic pop

void FrameworkSetListenerFlag(CMListPtr* list, int32_t id, uint8_t value) {
    if (!list)
        return;
    // No early exit: every listener with this id gets the flag.
    for (CSListLinkBase* l = list->list.head; l; l = l->next) {
        auto* listener = static_cast<IFrameworkEventListener*>(CMListPtr::List::NodeOf(l)->value);
        if (listener->id == id)
            listener->flag = value;
    }
}
