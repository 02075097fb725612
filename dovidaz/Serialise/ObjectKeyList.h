// Lists of keys: nodes holding one key word, or two (a second key of 0
// matches any second word). Editors keep such lists, or arrays of them, of
// the objects they track.
#pragma once

#include "davade/qocore/qolist.h"

#include <cstdint>

struct ObjectKeyNode : CSListLink<ObjectKeyNode> {
    uintptr_t key;
    uintptr_t key2;
};

// Nodes come from the framework pool.
class ObjectKeyList {
public:
    ObjectKeyList() = default;
    ~ObjectKeyList() { Clear(); }
    ObjectKeyList(const ObjectKeyList&) = delete;
    ObjectKeyList& operator=(const ObjectKeyList&) = delete;

    // Appends a node; false (warning) when the pool has none.
    bool Add(uintptr_t key, uintptr_t key2 = 0);
    // Whether a node has the key and, when key2 is not 0, that second key.
    bool Contains(uintptr_t key, uintptr_t key2 = 0) const;
    // Gives back every node with the key; returns how many.
    int32_t Remove(uintptr_t key);
    void Clear();
    int32_t GetCount() const { return nodes.GetCount(); }

    CSListHeader<ObjectKeyNode> nodes;
};

// The same over an array of count lists: any list holding it; removal from
// every list (returns the nodes removed).
bool ObjectKeyLists_Contains(const ObjectKeyList* lists, int32_t count, uintptr_t key,
                             uintptr_t key2 = 0);
int32_t ObjectKeyLists_Remove(ObjectKeyList* lists, int32_t count, uintptr_t key);
