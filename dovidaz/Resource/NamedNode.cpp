/*
 * Builds, searches and deletes trees of named nodes; deleting one node takes its whole subtree, as
 * the destructor deletes the children.
 */
#include "dovidaz/Resource/NamedNode.h"

NamedNode::~NamedNode() { children.DeleteAll(); }

NamedNode* NamedNode_Init(DynamicString* name) {
    auto* node = new NamedNode;
    if (node && name)
        node->name.Assign(*name);
    // Done even when no node was made, so the caller's string is used up either way.
    if (name)
        name->Destroy();
    return node;
}

NamedNode* NamedNode_Find(NamedNode* node, const StringBase& name) {
    if (!node)
        return nullptr;
    if (node->name.Equals(name))
        return node;
    for (NamedNode* child = node->children.Head(); child; child = child->Next()) {
        if (NamedNode* found = NamedNode_Find(child, name))
            return found;
    }
    return nullptr;
}

void NamedNode_Destroy(NamedNode* node) { delete node; }
