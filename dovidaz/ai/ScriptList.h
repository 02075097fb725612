// The intrusive two-way lists of the compiled AI script records: a list is
// {head, tail}; a record holds its own next and prev pointers.
#pragma once

template <class T>
struct AIScriptList {
    T* head;
    T* tail;
};

template <class T>
inline void AIScriptList_Append(AIScriptList<T>* list, T* item) {
    item->next = nullptr;
    item->prev = list->tail;
    if (list->tail)
        list->tail->next = item;
    else
        list->head = item;
    list->tail = item;
}

template <class T>
inline void AIScriptList_Prepend(AIScriptList<T>* list, T* item) {
    item->prev = nullptr;
    item->next = list->head;
    if (list->head)
        list->head->prev = item;
    else
        list->tail = item;
    list->head = item;
}

// The item must be on the list.
template <class T>
inline void AIScriptList_Remove(AIScriptList<T>* list, T* item) {
    if (item->prev)
        item->prev->next = item->next;
    else
        list->head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        list->tail = item->prev;
    item->next = nullptr;
    item->prev = nullptr;
}
