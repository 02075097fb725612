// Pooled value lists.
//
// CMList<T> is a doubly linked list whose nodes {next, prev, value} are small
// blocks of a MemoryManager: every element type has its own node pool (set
// once at start-up; element types whose pool is not set use the default node
// pool), and freed nodes wait in that pool's bucket for the node size. The
// header and the links are those of CSListHeaderBase and CSListLinkBase.
//
// CMListIterator walks a list in either direction, optionally wrapping
// around, and survives the removal of its current node.
//
// CMIndexedList<T> holds pointers either as a list of nodes (for editing) or
// as one array (for indexed reads), switching form on demand.
//
// The lists take no lock; a list belongs to one thread at a time.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <cstdint>
#include <new>
#include <type_traits>

class CMListBase : public CSListHeaderBase {
public:
    // The node pool of element types that have none of their own.
    static void SetDefaultNodePool(MemoryManager* pool) { s_defaultNodePool = pool; }
    static MemoryManager* GetDefaultNodePool() { return s_defaultNodePool; }

protected:
    static constinit inline MemoryManager* s_defaultNodePool = nullptr;
};

template <class T>
struct CMListNode : CSListLinkBase {
    explicit CMListNode(const T& v) : value(v) {}
    T value;
};

// How the delete operations release a value: a pointer value is deleted
// through its (virtual) deleting destructor when non-null; an embedded value
// ends with its node. Element types that release otherwise (blocks of another
// pool, strings, tagged records) bring their own CMListDeleter.
template <class T>
struct CMListDeleter {
    static void Delete(T& value) {
        if constexpr (std::is_pointer_v<T>) {
            if (value)
                delete value;
        }
    }
};

class CMListIterator {
public:
    enum : uint32_t {
        kFlagWrapped = 1u << 0,  // mode 1 has wrapped once
        kFlagRemoved = 1u << 1,  // the current node went; the pending nodes hold
    };

    // direction 0 walks by next, 1 by prev; wrap mode 0 stops at the end, 1
    // wraps to the start once, 2 always wraps.
    explicit CMListIterator(CSListHeaderBase* walked, int32_t direction = 0, int32_t wrapMode = 0);

    void Reset();
    // Write the neighbour chosen by the wrap mode into the slot (a node field
    // of this iterator); true when it is a node. Nothing happens while the
    // iterator has no current node.
    bool StepForward(CSListLinkBase** slot);
    bool StepBack(CSListLinkBase** slot);
    // Moves in the iterator's direction (to the pending neighbour first when
    // the current node was removed); true while a node is current.
    bool Next();
    // Moves against the iterator's direction.
    bool Prev();
    // Saves both neighbours of the current node, for an owner about to unlink
    // it; a neighbour that is the current node itself (a one-node list that
    // wraps) is saved as null, so the walk ends there.
    void PrepareRemove();
    // Takes every field of the other iterator (its saved neighbours with the
    // flag that makes them valid), so that this one walks on exactly as the
    // other would.
    void CopyFrom(const CMListIterator& other) { *this = other; }

    CSListHeaderBase* list;
    CSListLinkBase* current = nullptr;
    CSListLinkBase* pendingNext = nullptr;
    CSListLinkBase* pendingPrev = nullptr;
    int32_t direction;
    int32_t wrapMode;
    uint32_t flags = 0;
};

template <class T>
class CMList : public CMListBase {
public:
    using Node = CMListNode<T>;
    static constexpr int32_t kNodeSize = int32_t(sizeof(Node));
    static constexpr int32_t kNodeAlignment = alignof(Node) < 4 ? 4 : int32_t(alignof(Node));

    CMList() = default;
    ~CMList() { Clear(); }
    CMList(const CMList&) = delete;
    CMList& operator=(const CMList&) = delete;

    static void SetNodePool(MemoryManager* pool) { s_nodePool = pool; }
    static MemoryManager* GetNodePool() { return s_nodePool ? s_nodePool : s_defaultNodePool; }

    // A node holding the value, from the type's pool; null when the pool has
    // no memory (it has reported that) or there is no pool.
    static Node* NewNode(const T& value) {
        MemoryManager* pool = GetNodePool();
        void* block = pool ? pool->AllocMem(kNodeSize, kNodeAlignment, nullptr) : nullptr;
        return block ? new (block) Node(value) : nullptr;
    }
    // Ends the node; with flag bit 0 set its block goes back to the pool.
    static void DeleteNode(Node* node, uint32_t deleteFlags) {
        node->~Node();
        if (deleteFlags & 1)
            GetNodePool()->FreeMem(node, kNodeSize, false);
    }
    static Node* NodeOf(CSListLinkBase* link) { return static_cast<Node*>(link); }

    Node* Head() const { return NodeOf(head); }
    Node* Tail() const { return NodeOf(tail); }

    // Null (and the list unchanged) when no node can be had.
    Node* AddTail(const T& value) {
        Node* node = NewNode(value);
        if (node)
            InsertAfter(node, nullptr);
        return node;
    }

    // After the given node, at the tail for none; null (and the list
    // unchanged) when no node can be had.
    Node* AddAfter(const T& value, Node* after) {
        Node* node = NewNode(value);
        if (node)
            InsertAfter(node, after);
        return node;
    }

    // Appends one new node per value of `source`, in its order, after the
    // given node (at the tail for none); returns the first new node. A list
    // is not copied into itself.
    Node* CopyFrom(const CMList& source, Node* after) {
        if (&source == this)
            return nullptr;
        Node* first = nullptr;
        for (CSListLinkBase* l = source.head; l; l = l->next) {
            Node* node = AddAfter(NodeOf(l)->value, after);
            if (!node)
                break;
            first = first ? first : node;
            after = node;
        }
        return first;
    }

    // Releases the node's value (CMListDeleter) and frees the node.
    Node* DeleteElement(Node* node) { return RemoveAndDelete(node); }
    // Releases every value and frees every node.
    void DeleteAll() { ClearAndDelete(); }

    // Unlinks and frees the node; returns its former successor.
    Node* Remove(Node* node) {
        Node* following = NodeOf(node->next);
        CSListHeaderBase::Remove(node);
        DeleteNode(node, 1);
        return following;
    }

    Node* RemoveValue(const T& value) {
        for (CSListLinkBase* l = head; l; l = l->next)
            if (NodeOf(l)->value == value)
                return Remove(NodeOf(l));
        return nullptr;
    }

    Node* RemoveAndDelete(Node* node) {
        CMListDeleter<T>::Delete(node->value);
        return Remove(node);
    }

    // Removes the iterator's current node so that its next Next() lands on
    // the neighbour in its direction.
    Node* RemoveCurrent(CMListIterator* it) {
        it->PrepareRemove();
        Node* following = Remove(NodeOf(it->current));
        it->current = nullptr;
        return following;
    }

    Node* Find(const T* value) const {
        for (CSListLinkBase* l = head; l; l = l->next)
            if (NodeOf(l)->value == *value)
                return NodeOf(l);
        return nullptr;
    }

    // A value-initialised T stands for null: the first value for null, else
    // the value after the first node holding `value`; null past the end or
    // when no node holds it.
    T GetNextValue(const T& value) const { return NextValueIn(*this, value); }

    static T NextValueIn(const CSListHeaderBase& list, const T& value) {
        if (value == T{})
            return list.head ? NodeOf(list.head)->value : T{};
        for (CSListLinkBase* l = list.head; l; l = l->next)
            if (NodeOf(l)->value == value)
                return l->next ? NodeOf(l->next)->value : T{};
        return T{};
    }

    void Clear() {
        for (CSListLinkBase* l = head; l;) {
            CSListLinkBase* following = l->next;
            DeleteNode(NodeOf(l), 1);
            l = following;
        }
        head = tail = nullptr;
        count = 0;
    }

    void ClearAndDelete() {
        while (CSListLinkBase* l = head) {
            head = l->next;
            CMListDeleter<T>::Delete(NodeOf(l)->value);
            DeleteNode(NodeOf(l), 1);
        }
        head = tail = nullptr;
        count = 0;
    }

private:
    static constinit inline MemoryManager* s_nodePool = nullptr;
};

// A pointer list in list form or array form. Nodes and the array come from
// the node pool of CMList<T>.
template <class T>
class CMIndexedList {
    static_assert(std::is_pointer_v<T>, "CMIndexedList holds pointers");

public:
    using List = CMList<T>;
    using Node = typename List::Node;

    // A position: a slot index in array form, a node in list form.
    struct Cursor {
        const CMIndexedList* owner;
        int32_t index;
        CSListLinkBase* node;

        T operator*() const {
            return owner->array ? owner->array[index] : List::NodeOf(node)->value;
        }
        Cursor& operator++() {
            if (owner->array)
                ++index;
            else
                node = node->next;
            return *this;
        }
        bool operator!=(const Cursor& other) const {
            return index != other.index || node != other.node;
        }
    };

    CMIndexedList() = default;
    ~CMIndexedList() { Clear(); }
    CMIndexedList(const CMIndexedList&) = delete;
    CMIndexedList& operator=(const CMIndexedList&) = delete;

    int32_t Count() const { return list.count; }
    bool IsArray() const { return array != nullptr; }

    // Both return false, leaving the form as it was, when the pool cannot
    // supply the new form.
    bool ToArray() {
        if (array || list.count <= 0)
            return true;
        MemoryManager* pool = List::GetNodePool();
        auto* slots = static_cast<T*>(
            pool ? pool->AllocMem(ArrayBytes(list.count), List::kNodeAlignment, nullptr) : nullptr);
        if (!slots)
            return false;
        int32_t i = 0;
        for (CSListLinkBase* l = list.head; l;) {
            CSListLinkBase* following = l->next;
            slots[i++] = List::NodeOf(l)->value;
            List::DeleteNode(List::NodeOf(l), 1);
            l = following;
        }
        list.head = list.tail = nullptr;
        array = slots;
        return true;
    }

    bool ToList() {
        if (!array || list.count <= 0)
            return true;
        CSListHeaderBase nodes;
        for (int32_t i = 0; i < list.count; ++i) {
            Node* node = List::NewNode(array[i]);
            if (!node) {
                FreeNodes(nodes);
                return false;
            }
            nodes.InsertAfter(node, nullptr);
        }
        List::GetNodePool()->FreeMem(array, ArrayBytes(list.count), false);
        array = nullptr;
        list.head = nodes.head;
        list.tail = nodes.tail;
        return true;
    }

    // The slot at the index in array form (no bound check); null when the
    // list is empty or cannot become an array.
    T* GetAt(int32_t index) {
        if (!ToArray() || !array)
            return nullptr;
        return array + index;
    }

    T GetNextValue(T value) const {
        if (!array)
            return List::NextValueIn(list, value);
        if (!value)
            return array[0];
        for (int32_t i = 0; i < list.count; ++i)
            if (array[i] == value)
                return i + 1 < list.count ? array[i + 1] : nullptr;
        return nullptr;
    }

    Cursor Begin() const { return array ? Cursor{this, 0, nullptr} : Cursor{this, 0, list.head}; }
    Cursor End() const {
        return array ? Cursor{this, list.count, nullptr} : Cursor{this, 0, nullptr};
    }
    Cursor begin() const { return Begin(); }
    Cursor end() const { return End(); }

    // After the anchor, at the tail for a null anchor. Null when no node can
    // be had.
    Node* InsertAfter(T value, Node* anchor) {
        if (!ToList())
            return nullptr;
        Node* node = List::NewNode(value);
        if (node)
            list.InsertAfter(node, anchor);
        return node;
    }

    // Inserts the values of `source` in order after the anchor; returns the
    // first node inserted. A list cannot be inserted into itself.
    Node* InsertListAfter(const CMIndexedList& source, Node* anchor) {
        if (&source == this || !ToList())
            return nullptr;
        Node* first = nullptr;
        Node* previous = anchor;
        for (T value : source) {
            Node* node = InsertAfter(value, previous);
            if (!node)
                break;
            if (!first)
                first = node;
            previous = node;
        }
        return first;
    }

    void Assign(const CMIndexedList& source) {
        if (&source == this)
            return;
        Clear();
        InsertListAfter(source, nullptr);
    }

    Node* Find(T value) {
        if (!ToList())
            return nullptr;
        for (CSListLinkBase* l = list.head; l; l = l->next)
            if (List::NodeOf(l)->value == value)
                return List::NodeOf(l);
        return nullptr;
    }

    void Remove(Node* node) {
        if (!ToList())
            return;
        list.Remove(node);
        List::DeleteNode(node, 1);
    }

    void RemoveAndDelete(Node* node) {
        CMListDeleter<T>::Delete(node->value);
        Remove(node);
    }

    void DeleteValue(T value) {
        if (Node* node = Find(value))
            RemoveAndDelete(node);
    }

    void Clear() {
        if (array) {
            List::GetNodePool()->FreeMem(array, ArrayBytes(list.count), false);
            array = nullptr;
        } else {
            FreeNodes(list);
        }
        list = CSListHeaderBase();
    }

    void ClearAndDelete() {
        if (array) {
            for (int32_t i = 0; i < list.count; ++i)
                CMListDeleter<T>::Delete(array[i]);
        } else {
            for (CSListLinkBase* l = list.head; l; l = l->next)
                CMListDeleter<T>::Delete(List::NodeOf(l)->value);
        }
        Clear();
    }

    // Bytes of the array for n values.
    static int32_t ArrayBytes(int32_t n) {
        int32_t bytes = n * int32_t(sizeof(T));
        return bytes < 8 ? 8 : bytes;
    }

    T* array = nullptr;
    CSListHeaderBase list;  // head and tail in list form; the count in both forms

private:
    static void FreeNodes(CSListHeaderBase& nodes) {
        for (CSListLinkBase* l = nodes.head; l;) {
            CSListLinkBase* following = l->next;
            List::DeleteNode(List::NodeOf(l), 1);
            l = following;
        }
        nodes = CSListHeaderBase();
    }
};

// The packed pointer list: CMIndexedList under the names its owners use.
// Changes and value look-ups unpack it (list form); indexed reads pack it
// (array form). The array holds count pointers (at least 8 bytes) and is
// freed with that size.
template <class T>
class CMPackedList : public CMIndexedList<T> {
public:
    using Base = CMIndexedList<T>;
    using Node = typename Base::Node;

    bool Pack() { return this->ToArray(); }
    bool Unpack() { return this->ToList(); }
    bool IsPacked() const { return this->array != nullptr; }

    // The value at the index after packing; null outside the list or when it
    // cannot be packed.
    T ElementAt(int32_t index) {
        if (index < 0 || index >= this->Count())
            return nullptr;
        T* slot = this->GetAt(index);
        return slot ? *slot : nullptr;
    }

    Node* AddAfter(T value, Node* after) { return this->InsertAfter(value, after); }
    Node* AddTail(T value) { return this->InsertAfter(value, nullptr); }
    Node* CopyFrom(const CMPackedList& source, Node* after) {
        return this->InsertListAfter(source, after);
    }
    void DeleteElement(Node* node) { this->RemoveAndDelete(node); }
    void DeleteAll() { this->ClearAndDelete(); }
};

// The list grid, the pool buffer and the small record pools live beside the
// lists.
#include "davade/qocore/qolistgrid.h"
#include "davade/qocore/qopools.h"
