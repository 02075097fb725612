// The intrusive doubly linked lists of the world: insertion at the head,
// unlinking that fixes the neighbours (or the head) and clears both links,
// and appending one list at the tail of another. A null element is ignored.
//
// L names the links of an element: L::Next(e) and L::Prev(e) are references
// to them. PholmNodeLinks serves every type with next and prev members.
#pragma once

#include "physics/dynamics/entity.h"

template <class T>
struct PholmNodeLinks {
    static T*& Next(T* e) { return e->next; }
    static T*& Prev(T* e) { return e->prev; }
};

// An entity's links in its island's entity list.
struct PholmIslandLinks {
    static Entity*& Next(Entity* e) { return e->islandNext; }
    static Entity*& Prev(Entity* e) { return e->islandPrev; }
};

template <class L, class T>
inline void PholmList_Push(T** head, T* e) {
    if (!e)
        return;
    L::Next(e) = *head;
    L::Prev(e) = nullptr;
    if (*head)
        L::Prev(*head) = e;
    *head = e;
}

template <class L, class T>
inline void PholmList_Unlink(T** head, T* e) {
    if (!e)
        return;
    T* next = L::Next(e);
    T* prev = L::Prev(e);
    if (prev)
        L::Next(prev) = next;
    else if (*head == e)
        *head = next;
    if (next)
        L::Prev(next) = prev;
    L::Next(e) = nullptr;
    L::Prev(e) = nullptr;
}

// Appends the list starting at `other` at the tail of the list at *head,
// keeping the order of both.
template <class L, class T>
inline void PholmList_Append(T** head, T* other) {
    if (!other)
        return;
    if (!*head) {
        *head = other;
        return;
    }
    T* tail = *head;
    while (L::Next(tail))
        tail = L::Next(tail);
    L::Next(tail) = other;
    L::Prev(other) = tail;
}

template <class L, class T>
inline bool PholmList_Holds(const T* head, const T* e) {
    for (T* i = const_cast<T*>(head); i; i = L::Next(i))
        if (i == e)
            return true;
    return false;
}
