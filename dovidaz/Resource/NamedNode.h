// Named tree nodes, with which resource and character-system data are
// organised: a node has a name and a list of child nodes, and owns them.
// Nodes come from the framework pool.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstdint>

class NamedNode : public CSListLink<NamedNode> {
public:
    FRAMEWORK_CLASS_ALLOCATION(NamedNode, g_frameworkPool)

    NamedNode() = default;
    NamedNode(const NamedNode&) = delete;
    NamedNode& operator=(const NamedNode&) = delete;
    // Deletes the children.
    virtual ~NamedNode();

    CSListHeader<NamedNode> children;
    DynamicString name;
    uint32_t words[2] = {0, 0};
};

// A new node named by a copy of the name; the given string is freed. Null
// when the framework pool has no room.
NamedNode* NamedNode_Init(DynamicString* name);
// The first node, depth first from the node itself, whose name equals the
// given one (StringBase::Equals); null when none does.
NamedNode* NamedNode_Find(NamedNode* node, const StringBase& name);
// Deletes the node and its children, back to the framework pool.
void NamedNode_Destroy(NamedNode* node);
