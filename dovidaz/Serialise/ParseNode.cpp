/*
 * Builds and searches a tree of nodes and moves object lists into or out of it, with
 * g_treeLoadingFlag choosing the direction. While the flag is clear, a node made for an object
 * asks that object to add its children, so a tree can grow from one call, and lists become named
 * blocks. While it is set, lists are refilled with the objects the nodes carry. Names are matched
 * by hash throughout.
 */
#include "dovidaz/Serialise/ParseNode.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/TreeParser.h"

#include <vector>

constinit MemoryManager* g_parseTreePool = nullptr;

namespace {

// The pool is chosen anew for each allocation and each free, so g_parseTreePool must not change
// while nodes are alive.
MemoryManager* ParseNode_pool() { return g_parseTreePool ? g_parseTreePool : g_frameworkPool; }

}  // namespace

// Because this operator is noexcept, a null result makes the new expression yield null without
// running the constructor.
void* ParseNode::operator new(std::size_t size) noexcept {
    MemoryManager* pool = ParseNode_pool();
    return pool ? pool->AllocMem(int32_t(size), FrameworkClassAlignment<ParseNode>()) : nullptr;
}

void ParseNode::operator delete(void* block, std::size_t size) noexcept {
    if (MemoryManager* pool = ParseNode_pool())
        pool->FreeMem(block, int32_t(size));
}

ParseNode::ParseNode(const char* nodeName) : nameHash(QoStrHash(nodeName)) { name.Set(nodeName); }

ParseNode::ParseNode(ISerialise* forObject) : nameHash(QoStrHash("")), object(forObject) {
    name.Set("");
    // The object receives this node while it is still being constructed and not yet linked, so
    // parent is null during the call.
    if (!g_treeLoadingFlag && object)
        object->SerialiseChildren(this);
}

ParseNode::ParseNode(const ParseNode& other)
    : CSListLink<ParseNode>(), name(other.name), nameHash(other.nameHash), object(other.object) {}

ParseNode::~ParseNode() { children.DeleteAll(); }

namespace {

// Every Add method ends here, so parent and child links are set together and a failed allocation
// is reported in one place.
ParseNode* ParseNode_adopt(ParseNode* parent, ParseNode* child) {
    if (!child) {
        QO_WARNING("no memory for a parse node");
        return nullptr;
    }
    child->parent = parent;
    parent->children.InsertAfter(child, nullptr);
    return child;
}

}  // namespace

ParseNode* ParseNode::AddChild(const char* childName) {
    return ParseNode_adopt(this, new ParseNode(childName));
}

ParseNode* ParseNode::AddChildForObject(ISerialise* forObject) {
    return ParseNode_adopt(this, new ParseNode(forObject));
}

ParseNode* ParseNode::AddChildCopy(const ParseNode& node) {
    return ParseNode_adopt(this, new ParseNode(node));
}

int32_t ParseNode::KeyHash() const {
    // An object without a type-name entry gives key 0; the node's own name is not used as a
    // fallback.
    if (object)
        return object->typeName.entry ? object->typeName.entry->hash : 0;
    return nameHash;
}

ParseNode* ParseNode::FindBreadthFirst(const char* text) {
    if (!text)
        return nullptr;
    const int32_t key = QoStrHash(text);
    // The queue grows with the widest level of the tree.
    std::vector<ParseNode*> queue;
    queue.reserve(256);
    queue.push_back(this);
    // An index is used because push_back may move the queue's storage. Visited nodes stay in the
    // queue.
    for (size_t head = 0; head < queue.size(); ++head) {
        ParseNode* node = queue[head];
        if (node->KeyHash() == key)
            return node;
        for (ParseNode* c = node->children.Head(); c; c = c->Next())
            queue.push_back(c);
    }
    return nullptr;
}

void ParseNode::SerialiseList(const char* listName, ISerialiseList* list) {
    if (!list)
        return;
    if (!g_treeLoadingFlag) {
        ParseNode* block = AddChild(listName);
        if (!block)
            return;
        for (ISerialise* o = list->Head(); o; o = o->Next()) {
            // The object is set after construction, so SerialiseChildren is not called for it
            // here; the copy then carries just the name and the object.
            ParseNode entry("");
            entry.object = o;
            block->AddChildCopy(entry);
        }
        return;
    }
    // The search covers the whole tree, whichever node the call was made on.
    ParseNode* root = this;
    while (root->parent)
        root = root->parent;
    ParseNode* block = root->FindBreadthFirst(listName);
    if (!block)
        return;
    // Objects the block carries may already be in the list (a second read of
    // the same block): they are kept, not deleted, and linked again below.
    for (ParseNode* c = block->children.Head(); c; c = c->Next()) {
        if (c->object && list->Contains(c->object))
            list->Remove(c->object);
    }
    // Objects the block carries were unlinked above, so only the others are deleted.
    list->DeleteAll();
    for (ParseNode* c = block->children.Head(); c; c = c->Next()) {
        if (!c->object)
            continue;
        c->object->owner = list->owner;
        list->InsertAfter(c->object, nullptr);
    }
}

void Serialiser_SerialiseList(ParseNode* node, const char* listName, ISerialiseList* list,
                              bool (*accept)(const ISerialise* object)) {
    if (!node || !list || !listName)
        return;
    if (!g_treeLoadingFlag) {
        node->SerialiseList(listName, list);
        return;
    }
    const int32_t key = QoStrHash(listName);
    ParseNode* group = nullptr;
    // Only direct children without an object are considered, and the loop stops at the first
    // match.
    for (ParseNode* c = node->children.Head(); c && !group; c = c->Next())
        if (!c->object && c->nameHash == key)
            group = c;
    if (!group)
        return;
    for (ParseNode* c = group->children.Head(); c; c = c->Next()) {
        if (c->object && list->Contains(c->object))
            list->Remove(c->object);
    }
    list->DeleteAll();
    // The list is searched only for an object that has an owner or a neighbour, which spares the
    // walk for unattached ones.
    for (ParseNode* c = group->children.Head(); c; c = c->Next()) {
        // An object another list holds is left there.
        if (!c->object || (accept && !accept(c->object)) ||
            (c->object->owner && c->object->owner != list->owner) ||
            ((c->object->owner || c->object->Next() || c->object->Prev()) &&
             list->Contains(c->object)))
            continue;
        list->InsertAfter(c->object, nullptr);
    }
}
