/*
 * Implements the link surgery and the walks of both list flavours. In each, a null next marks the
 * tail and a null prev the head, so every insert or removal must mend either a neighbour or the
 * header's own end pointer. The counted header also keeps its count in step, while the
 * plain-record header has none and is counted by walking.
 */
#include "davade/qocore/qolist.h"

CSListLinkBase* CSListHeaderBase::InsertBefore(CSListLinkBase* node, CSListLinkBase* anchor) {
    if (anchor) {
        node->next = anchor;
        node->prev = anchor->prev;
        // This reads the anchor's old prev, so it must come before anchor->prev is overwritten
        // below.
        if (anchor->prev)
            anchor->prev->next = node;
        else
            head = node;
        anchor->prev = node;
        count++;
        return anchor;
    }
    node->next = head;
    node->prev = nullptr;
    if (head)
        head->prev = node;
    // Only an empty list has no tail; its first link becomes both ends.
    if (!tail)
        tail = node;
    count++;
    head = node;
    return node;
}

void CSListHeaderBase::UnlinkAll() {
    CSListLinkBase* l = head;
    while (l) {
        // Saved first, because the next line clears the word the walk depends on.
        CSListLinkBase* next = l->next;
        l->next = l->prev = nullptr;
        l = next;
    }
    head = tail = nullptr;
    count = 0;
}

CSListLinkBase* CSListLinkBase::NthNext(int32_t n) {
    CSListLinkBase* l = this;
    for (; l && n > 0; --n)
        l = l->next;
    return l;
}

CSListLinkBase* CSListHeaderBase::Find(const CSListLinkBase* link) const {
    for (CSListLinkBase* l = head; l; l = l->next)
        if (l == link)
            return l;
    return nullptr;
}

int32_t CSListHeaderBase::IndexOf(const CSListLinkBase* link) const {
    int32_t i = 0;
    for (CSListLinkBase* l = head; l; l = l->next, ++i)
        if (l == link)
            return i;
    return -1;
}

CSListLinkBase* CSListHeaderBase::GetNth(int32_t n) const {
    // The check on n is needed because NthNext answers a negative n with the link itself, here the
    // head. An n equal to the count gives null.
    return head && n >= 0 ? head->NthNext(n) : nullptr;
}

CSListLinkBase* CSListHeaderBase::FindIf(void* context, CSListPredicate predicate) const {
    if (!context)
        return nullptr;
    for (CSListLinkBase* l = head; l; l = l->next)
        if (predicate(l, context))
            return l;
    return nullptr;
}

bool CSListHeaderBase::InsertUniqueAfter(CSListLinkBase* node, CSListPredicate predicate,
                                         CSListLinkBase* anchor) {
    // The new node itself is the context, so the predicate compares each linked element with it.
    if (FindIf(node, predicate))
        return false;
    InsertAfter(node, anchor);
    return true;
}

// ---------------------------------------------------------------------------
// Plain-record lists

namespace {

QoSListNode* node(const void* element) {
    return static_cast<QoSListNode*>(const_cast<void*>(element));
}

}  // namespace

void* QoSListFirst(const QoSList* list) { return list->head; }

void* QoSListNext(const QoSList* list, const void* element) {
    // Starting from null walks the whole list, and the last element yields null. Passing that null
    // back in starts over at the head.
    return element ? node(element)->next : list->head;
}

void* QoSListLast(const QoSList* list) { return list->tail; }

void* QoSListPrev(const QoSList* list, const void* element) {
    return element ? node(element)->prev : list->tail;
}

void* QoSListNextNode(const void* element) { return element ? node(element)->next : nullptr; }

int32_t QoSListCount(const QoSList* list) {
    int32_t n = 0;
    for (QoSListNode* e = list->head; e; e = e->next)
        ++n;
    return n;
}

void QoSListAdd(QoSList* list, void* element) {
    QoSListNode* e = node(element);
    e->next = nullptr;
    e->prev = list->tail;
    if (list->tail)
        list->tail->next = e;
    else
        list->head = e;
    list->tail = e;
}

void QoSListRemove(QoSList* list, void* element) {
    QoSListNode* e = node(element);
    if (e->next)
        e->next->prev = e->prev;
    else
        list->tail = e->prev;
    if (e->prev)
        e->prev->next = e->next;
    else
        list->head = e->next;
    // With its words cleared, a removed element no longer leads onward, so a walk that removes
    // must fetch the next element first.
    e->next = e->prev = nullptr;
}
