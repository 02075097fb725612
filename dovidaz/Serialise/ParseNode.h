// The tree of blocks of a text tree file. Each node names one block and may
// carry the object built from it; children are kept in file order. Nodes
// come from the parse-tree pool and a node deletes its children (never the
// objects: those belong to whoever adopts them).
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/NameTable.h"

#include <cstddef>
#include <cstdint>

class ISerialise;
class ISerialiseList;
class MemoryManager;

// The pool nodes come from; the framework pool while none is set.
extern MemoryManager* g_parseTreePool;

class ParseNode : public CSListLink<ParseNode> {
public:
    // Null when the pool has no room (or there is no pool).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;

    // A node named by the name-table entry of the name (added when the table
    // has none).
    explicit ParseNode(const char* nodeName = "");
    // A node of the empty name holding the object. While the tree-loading
    // flag is clear, the object is then asked for its children
    // (ISerialise::SerialiseChildren with the new node).
    explicit ParseNode(ISerialise* forObject);
    // The other node's name and object; no parent and no children.
    ParseNode(const ParseNode& other);
    ParseNode& operator=(const ParseNode&) = delete;
    // Deletes the children.
    virtual ~ParseNode();

    // A new node with the name (or a copy of the node) linked at the tail of
    // this node's children; null when no node can be had.
    ParseNode* AddChild(const char* childName);
    ParseNode* AddChildNamed(const char* childName) { return AddChild(childName); }
    // A node made for the object (see the constructor), then linked.
    ParseNode* AddChildForObject(ISerialise* forObject);
    ParseNode* AddChildCopy(const ParseNode& node);

    // The first node, in breadth-first order from this one, whose key equals
    // QoStrHash(text); null when none (or for a null text).
    ParseNode* FindBreadthFirst(const char* text);

    // Reading (the tree-loading flag set): the objects of the block named
    // `listName` anywhere in the tree (breadth-first from the root) replace
    // the list's contents and take the list's owner. Writing: a child block
    // of that name gets one node per object of the list, in order.
    void SerialiseList(const char* listName, ISerialiseList* list);

    // The object's type-name key when the node carries an object, else the
    // node's own.
    int32_t KeyHash() const;

    NameRef name;
    // QoStrHash of the name as given: the key stays known when the name table
    // cannot take the name.
    int32_t nameHash;
    ISerialise* object = nullptr;
    CSListHeader<ParseNode> children;
    ParseNode* parent = nullptr;
    DynamicString text;
    // Set once the text tree reader has handed the node's children to its
    // object (ISerialise::SerialiseChildren at the block's end): from then on
    // the object owns the children's objects.
    uint8_t childrenAdopted = 0;
};

// Reading (the tree-loading flag set): the first named group of that name
// among the node's own children gives the list its objects: the list is
// emptied (its objects deleted, except those the group carries) and every
// object of the group that `accept` takes (every one without a test) is
// appended in order, taking the list's owner. Objects refused, and
// objects another owner holds, stay with the tree. A node without such a group leaves the list
// untouched. Writing: as ParseNode::SerialiseList.
void Serialiser_SerialiseList(ParseNode* node, const char* listName, ISerialiseList* list,
                              bool (*accept)(const ISerialise* object) = nullptr);
