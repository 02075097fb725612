// The two links by which physics objects (agents, entities) sit in intrusive
// doubly linked lists.
#pragma once

template <class T>
struct ListNode {
    T* next = nullptr;
    T* prev = nullptr;
};
