#include "davade/qofile/qoheap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

uint8_t g_sectionSerial = 0;  // 0 .. 254, then 0 again

size_t nameLength(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    return n > kQoMemNodeNameMax ? kQoMemNodeNameMax : n;
}

}  // namespace

// No heap can be created yet, so no heap record can serve or take a block.
void* QoMemHeapAllocAligned(QoMemHeap*, uint32_t, uint32_t, uint32_t) { return nullptr; }

void QoMemHeapFree(QoMemHeap*, void*) {}

void QoMemFree(void* block) {
    if (QoMemHeap* heap = QoMemGetHeap())
        QoMemHeapFree(heap, block);
    else
        std::free(block);
}

uint32_t QoMemSectionNodeSize(const char* name) {
    return uint32_t(sizeof(QoMemTreeNode) + nameLength(name) + 1);
}

void QoMemSectionResetSerial() { g_sectionSerial = 0; }

QoMemTreeNode* QoMemSectionBegin(QoMemTree* tree, const char* name, uintptr_t* cursor) {
    if (tree->disabled || !tree->enabled)
        return nullptr;
    if (!cursor)
        cursor = tree->cursorWord;
    if (!cursor)
        return nullptr;

    // The node is carved from the measured arena at its cursor; when that is
    // the tree's own arena, a node that would pass its end is not made.
    uintptr_t at = (*cursor + alignof(QoMemTreeNode) - 1) & ~uintptr_t(alignof(QoMemTreeNode) - 1);
    uint32_t bytes = QoMemSectionNodeSize(name);
    if (cursor == tree->cursorWord && tree->endWord &&
        (at > *tree->endWord || *tree->endWord - at < bytes))
        return nullptr;
    *cursor = at + bytes;
    tree->depth++;

    auto* node = new (reinterpret_cast<void*>(at)) QoMemTreeNode{};
    char* text = reinterpret_cast<char*>(node + 1);
    size_t length = nameLength(name);
    if (length)
        std::memcpy(text, name + std::strlen(name) - length, length);
    text[length] = '\0';
    node->name = text;
    node->flags = uint32_t(tree->nodeFlag) & kQoMemNodeFlag;
    node->serial = g_sectionSerial;
    g_sectionSerial = g_sectionSerial >= 254 ? 0 : uint8_t(g_sectionSerial + 1);

    QoMemTreeNode* current = tree->current;
    if (!tree->root || !current) {
        if (!tree->root)
            tree->root = node;
    } else if (current->size == -1) {
        node->parent = current;
        current->firstChild = node;
    } else {
        node->parent = current->parent;
        current->nextSibling = node;
    }
    tree->current = node;
    node->start = *cursor;
    node->size = -1;
    return node;
}
