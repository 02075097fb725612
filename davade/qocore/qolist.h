// Intrusive doubly linked lists. An object carries its own {next, prev} link
// words and a list keeps only a header, so linking and unlinking never
// allocate and never fail. Nothing checks membership: insert only unlinked
// links and remove a link only through the header that holds it.
//
// Two flavours share the link layout:
//   - CSListLinkBase / CSListHeaderBase (header with a count) and their typed
//     forms CSListLink<T> / CSListHeader<T>; T derives from CSListLink<T>;
//   - plain-record lists: a two-word header {head, tail} over records whose
//     first member is a QoSListNode, walked with the QoSList* functions.
#pragma once

#include <cstdint>

class CSListLinkBase {
public:
    CSListLinkBase() = default;

    // The link n steps further along by next: this link for n <= 0, null when
    // the chain ends first.
    CSListLinkBase* NthNext(int32_t n);

    CSListLinkBase* next = nullptr;
    CSListLinkBase* prev = nullptr;
};

using CSListPredicate = bool (*)(CSListLinkBase* link, void* context);

class CSListHeaderBase {
public:
    CSListHeaderBase() = default;

    // With a null anchor: at the head. Returns the anchor when given, else node.
    CSListLinkBase* InsertBefore(CSListLinkBase* node, CSListLinkBase* anchor);
    // With a null anchor: at the tail. Returns the anchor when given, else node.
    CSListLinkBase* InsertAfter(CSListLinkBase* node, CSListLinkBase* anchor);
    CSListLinkBase* Remove(CSListLinkBase* node);
    // Unlinks every link from the head on, clearing its words, and empties
    // the header.
    void UnlinkAll();

    // The framework's names for the same operations.
    CSListLinkBase* LinkBefore(CSListLinkBase* node, CSListLinkBase* before) {
        return InsertBefore(node, before);
    }
    CSListLinkBase* LinkAfter(CSListLinkBase* node, CSListLinkBase* after) {
        return InsertAfter(node, after);
    }
    CSListLinkBase* Unlink(CSListLinkBase* node) { return Remove(node); }

    bool Contains(const CSListLinkBase* link) const { return Find(link) != nullptr; }
    CSListLinkBase* Find(const CSListLinkBase* link) const;
    int32_t IndexOf(const CSListLinkBase* link) const;
    int32_t GetCount() const { return count; }
    int32_t Count() const { return count; }
    CSListLinkBase* GetNth(int32_t n) const;
    // First link for which predicate(link, context) is true; null at once for
    // a null context.
    CSListLinkBase* FindIf(void* context, CSListPredicate predicate) const;
    // Inserts after the anchor unless FindIf with the node as context finds a link.
    bool InsertUniqueAfter(CSListLinkBase* node, CSListPredicate predicate, CSListLinkBase* anchor);

    CSListLinkBase* head = nullptr;
    CSListLinkBase* tail = nullptr;
    int32_t count = 0;
};

// Linking and unlinking are inline: pooled lists do one of each per element.
inline CSListLinkBase* CSListHeaderBase::InsertAfter(CSListLinkBase* node, CSListLinkBase* anchor) {
    if (anchor) {
        node->prev = anchor;
        node->next = anchor->next;
        if (anchor->next)
            anchor->next->prev = node;
        else
            tail = node;
        anchor->next = node;
        count++;
        return anchor;
    }
    node->next = nullptr;
    node->prev = tail;
    if (tail)
        tail->next = node;
    tail = node;
    if (!head)
        head = node;
    count++;
    return node;
}

inline CSListLinkBase* CSListHeaderBase::Remove(CSListLinkBase* node) {
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    node->next = node->prev = nullptr;
    count--;
    return node;
}

template <class T>
class CSListHeader;

template <class T>
class CSListLink : public CSListLinkBase {
public:
    // Link address <-> element; a null link is a null element.
    static T* FromLink(CSListLinkBase* link) {
        return static_cast<T*>(static_cast<CSListLink<T>*>(link));
    }
    static CSListLinkBase* ToLink(T* element) {
        return static_cast<CSListLinkBase*>(static_cast<CSListLink<T>*>(element));
    }

    T* Next() const { return FromLink(next); }
    T* Prev() const { return FromLink(prev); }
};

// How CSListHeader<T>::DeleteAll disposes of an element: its deleting
// destructor, unless an element type brings its own Delete that releases it.
template <class T>
struct CSListDeleter {
    static void Delete(T* element) { delete element; }
};

template <class T>
class CSListHeader : public CSListHeaderBase {
    using L = CSListLink<T>;

public:
    T* Head() const { return L::FromLink(head); }
    T* Tail() const { return L::FromLink(tail); }

    T* InsertBefore(T* node, T* anchor) {
        return L::FromLink(CSListHeaderBase::InsertBefore(L::ToLink(node), L::ToLink(anchor)));
    }
    T* InsertAfter(T* node, T* anchor) {
        return L::FromLink(CSListHeaderBase::InsertAfter(L::ToLink(node), L::ToLink(anchor)));
    }
    T* Remove(T* node) { return L::FromLink(CSListHeaderBase::Remove(L::ToLink(node))); }
    bool Contains(T* element) const { return CSListHeaderBase::Contains(L::ToLink(element)); }
    T* Find(T* element) const { return L::FromLink(CSListHeaderBase::Find(L::ToLink(element))); }
    int32_t IndexOf(T* element) const { return CSListHeaderBase::IndexOf(L::ToLink(element)); }
    T* GetNth(int32_t n) const { return L::FromLink(CSListHeaderBase::GetNth(n)); }

    template <class Context>
    T* FindIf(Context* context, bool (*predicate)(T* element, Context* context)) const {
        if (!context)
            return nullptr;
        for (CSListLinkBase* l = head; l; l = l->next)
            if (predicate(L::FromLink(l), context))
                return L::FromLink(l);
        return nullptr;
    }
    bool InsertUniqueAfter(T* node, bool (*predicate)(T* element, T* context), T* anchor) {
        if (FindIf(node, predicate))
            return false;
        InsertAfter(node, anchor);
        return true;
    }

    // Disposes of every element (the next link is read before each one goes),
    // then empties the header whether or not the elements unlinked themselves.
    void DeleteAll() {
        CSListLinkBase* l = head;
        while (l) {
            CSListLinkBase* next = l->next;
            CSListDeleter<T>::Delete(L::FromLink(l));
            l = next;
        }
        head = tail = nullptr;
        count = 0;
    }
};

// ---------------------------------------------------------------------------
// Plain-record lists

struct QoSListNode {
    QoSListNode* next;
    QoSListNode* prev;
};

struct QoSList {
    QoSListNode* head;
    QoSListNode* tail;
};

// Elements are records whose first member is a QoSListNode.
void* QoSListFirst(const QoSList* list);
void* QoSListNext(const QoSList* list, const void* element);  // null element: the head
void* QoSListLast(const QoSList* list);
void* QoSListPrev(const QoSList* list, const void* element);  // null element: the tail
void* QoSListNextNode(const void* element);
int32_t QoSListCount(const QoSList* list);
void QoSListAdd(QoSList* list, void* element);  // links at the tail
void QoSListRemove(QoSList* list, void* element);
