/*
 * Keeps key pairs in a linked list whose nodes are built in blocks from the framework pool.
 * Adding, searching and removing all work on that one list, and the array functions repeat the
 * search or removal for each list in turn. Nothing checks for duplicates on adding, so removal
 * goes on past the first match.
 */
#include "dovidaz/Serialise/ObjectKeyList.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <new>

namespace {

// The caller unlinks the node first. It was built by placement new, so its destructor is run by
// hand before the block goes back.
void ObjectKeyList_free(ObjectKeyNode* node) {
    node->~ObjectKeyNode();
    if (MemoryManager* pool = g_frameworkPool)
        pool->FreeMem(node, int32_t(sizeof(ObjectKeyNode)));
}

}  // namespace

bool ObjectKeyList::Add(uintptr_t key, uintptr_t key2) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(ObjectKeyNode)), 8) : nullptr;
    if (!block) {
        QO_WARNING("object keys: no memory for a key node");
        return false;
    }
    ObjectKeyNode* node = new (block) ObjectKeyNode();
    node->key = key;
    node->key2 = key2;
    nodes.InsertAfter(node, nullptr);
    return true;
}

bool ObjectKeyList::Contains(uintptr_t key, uintptr_t key2) const {
    // Only the key2 asked for acts as a wildcard: a stored (5, 0) is found by (5, 0) but not by
    // (5, 7).
    for (const ObjectKeyNode* node = nodes.Head(); node; node = node->Next())
        if (node->key == key && (key2 == 0 || node->key2 == key2))
            return true;
    return false;
}

int32_t ObjectKeyList::Remove(uintptr_t key) {
    int32_t removed = 0;
    for (ObjectKeyNode* node = nodes.Head(); node;) {
        // The successor is read first because the node may be freed below.
        ObjectKeyNode* next = node->Next();
        if (node->key == key) {
            nodes.Remove(node);
            ObjectKeyList_free(node);
            ++removed;
        }
        node = next;
    }
    return removed;
}

void ObjectKeyList::Clear() {
    while (ObjectKeyNode* node = nodes.Head()) {
        nodes.Remove(node);
        ObjectKeyList_free(node);
    }
}

bool ObjectKeyLists_Contains(const ObjectKeyList* lists, int32_t count, uintptr_t key,
                             uintptr_t key2) {
    // A null array counts as an empty one.
    for (int32_t i = 0; lists && i < count; ++i)
        if (lists[i].Contains(key, key2))
            return true;
    return false;
}

int32_t ObjectKeyLists_Remove(ObjectKeyList* lists, int32_t count, uintptr_t key) {
    int32_t removed = 0;
    for (int32_t i = 0; lists && i < count; ++i)
        removed += lists[i].Remove(key);
    return removed;
}
