#include "davade/qocore/qolisttemplate.h"

CMListIterator::CMListIterator(CSListHeaderBase* walked, int32_t walkDirection, int32_t wrap)
    : list(walked), direction(walkDirection), wrapMode(wrap) {
    Reset();
}

void CMListIterator::Reset() {
    current = direction == 1 ? list->tail : list->head;
    flags &= ~uint32_t(kFlagWrapped | kFlagRemoved);
    pendingNext = pendingPrev = nullptr;
}

namespace {

// One step from the iterator's current node towards `toward` (its next or
// prev link), wrapping to `start` (the list's head or tail) as the mode says.
bool Step(CMListIterator* it, CSListLinkBase** slot, CSListLinkBase* toward,
          CSListLinkBase* start) {
    if (!it->current)
        return false;
    switch (it->wrapMode) {
        case 0:
            *slot = toward;
            break;
        case 1:
            if (it->flags & CMListIterator::kFlagWrapped) {
                *slot = nullptr;
            } else if (toward) {
                *slot = toward;
            } else {
                // Only the step taken on the current node itself counts as the wrap.
                if (*slot == it->current)
                    it->flags |= CMListIterator::kFlagWrapped;
                *slot = start;
            }
            break;
        default:
            *slot = toward ? toward : start;
            break;
    }
    return *slot != nullptr;
}

}  // namespace

bool CMListIterator::StepForward(CSListLinkBase** slot) {
    return current && Step(this, slot, current->next, list->head);
}

bool CMListIterator::StepBack(CSListLinkBase** slot) {
    return current && Step(this, slot, current->prev, list->tail);
}

namespace {

// Makes the pending node saved by a removal current and forgets both.
bool TakePending(CMListIterator* it, CSListLinkBase* pending) {
    it->current = pending;
    it->flags &= ~uint32_t(CMListIterator::kFlagRemoved);
    it->pendingNext = it->pendingPrev = nullptr;
    return pending != nullptr;
}

}  // namespace

bool CMListIterator::Next() {
    if (flags & kFlagRemoved)
        return TakePending(this, direction == 1 ? pendingPrev : pendingNext);
    return direction == 1 ? StepBack(&current) : StepForward(&current);
}

bool CMListIterator::Prev() {
    if (flags & kFlagRemoved)
        return TakePending(this, direction == 1 ? pendingNext : pendingPrev);
    return direction == 1 ? StepForward(&current) : StepBack(&current);
}

void CMListIterator::PrepareRemove() {
    StepBack(&pendingPrev);
    StepForward(&pendingNext);
    // In a one-node list that wraps, both neighbours are the node itself.
    if (pendingPrev == current)
        pendingPrev = nullptr;
    if (pendingNext == current)
        pendingNext = nullptr;
    flags |= kFlagRemoved;
}
