/*
 * Owns the memory of flow graphs: texts in the framework pool, links between boxes, and the data
 * each box carries. Deleting a graph deletes its boxes, and each box in turn frees its links, its
 * name and, unless shared, its data. Pool blocks are given back with their size, which is worked
 * out again from the content, so allocation and release must agree on it. Typed access to a box's
 * data goes by its kind and gives null for another kind.
 */
#include "game/gizmos/FlowBoxes.h"

#include "dovidaz/Memory/MemoryManager.h"
#include "game/gizmos/GizFind.h"

#include <cstring>

const char* const kFlowConditionNames[kFlowCondCount] = {"All", "Any",  "None",
                                                         "Sum", "loop", "exactly"};

namespace {

// Pool blocks of text are at least 8 bytes (small blocks of the framework
// pool must not be given back).
int32_t FlowBoxes_textBytes(int32_t length) { return length + 1 < 8 ? 8 : length + 1; }

}  // namespace

char* FlowStr_DupN(const char* text, int32_t maxChars) {
    MemoryManager* pool = g_frameworkPool;
    if (!pool)
        return nullptr;
    if (!text)
        text = "";
    int32_t length = 0;
    // Stops at the terminator or at maxChars; a limit of 0 or less gives an empty copy, not null.
    while (text[length] && length < maxChars)
        ++length;
    auto* copy = static_cast<char*>(pool->AllocMem(FlowBoxes_textBytes(length), 4, nullptr));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, size_t(length));
    copy[length] = '\0';
    return copy;
}

char* FlowStr_Dup(const char* text) { return FlowStr_DupN(text, 0x7FFFFFF0); }

void FlowStr_Free(char* text) {
    // The template name is shared static text, told apart by its address, and must not go to the
    // pool.
    if (!text || text == kFlowTemplateName || !g_frameworkPool)
        return;
    // The size comes from the present length, so a text must not be cut short in place: 20
    // characters cut to 5 would be given back as 8 bytes instead of 21.
    g_frameworkPool->FreeMem(text, FlowBoxes_textBytes(int32_t(std::strlen(text))), false);
}

const char* FlowBox_Name(const FLOWBOX* box) { return box && box->name ? box->name : ""; }

FLOWLINK* FlowLink_Append(CSListHeader<FLOWLINK>* list, FLOWBOX* box, int16_t index,
                          uint8_t output) {
    if (!list)
        return nullptr;
    auto* link = new FLOWLINK;
    if (!link)
        return nullptr;
    link->box = box;
    link->index = index;
    link->output = output;
    list->InsertAfter(link, nullptr);
    return link;
}

FLOWLINK* FlowLink_Find(const CSListHeader<FLOWLINK>& list, const FLOWBOX* box) {
    for (FLOWLINK* l = list.Head(); l; l = l->Next())
        if (l->box == box)
            return l;
    return nullptr;
}

bool FlowLink_DropIf(CSListHeader<FLOWLINK>* list, FlowLinkTest drop, const void* context) {
    bool dropped = false;
    for (FLOWLINK* l = list ? list->Head() : nullptr; l;) {
        // Taken first, because a dropped link is deleted before the loop moves on.
        FLOWLINK* next = l->Next();
        if (drop(l, context)) {
            delete list->Remove(l);
            dropped = true;
        }
        l = next;
    }
    return dropped;
}

void FlowBox_SwitchGizmos(GIZFLOW* graph, FLOWBOX* box, FlowSwitch what) {
    FLOWGIZMOSET* set = box ? box->GizmoEntries() : nullptr;
    if (!graph || !set)
        return;
    for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next()) {
        if (!e->gizmo)
            continue;
        // Off and on go to activation; other values go to visibility, where anything but show
        // hides.
        if (what == kFlowSwitchOff || what == kFlowSwitchOn)
            Gizmo_Activate(graph->gizmoSet, e->gizmo, what == kFlowSwitchOn ? 1 : 0);
        else
            Gizmo_SetVisibility(graph->gizmoSet, e->gizmo, what == kFlowSwitchShow ? 1 : 0);
    }
}

FLOWGIZMO::~FLOWGIZMO() { FlowStr_Free(name); }

FLOWGIZMOSET::~FLOWGIZMOSET() { gizmos.DeleteAll(); }

GIZACTION::~GIZACTION() {
    // The texts go before the array that holds their pointers, and argCount must still be intact,
    // as it gives the array's size below.
    for (int32_t i = 0; i < argCount; ++i)
        FlowStr_Free(args ? args[i] : nullptr);
    if (args && g_frameworkPool)
        g_frameworkPool->FreeMem(args, int32_t(sizeof(char*)) * (argCount > 0 ? argCount : 1),
                                 false);
    args = nullptr;
    argCount = 0;
    // The rest of the chain goes one by one so that a long chain does not
    // recurse through the destructors.
    GIZACTION* rest = next;
    next = nullptr;
    while (rest) {
        GIZACTION* after = rest->next;
        // Cut off before the delete; otherwise the destructor would take the rest of the chain
        // with it and leave after dangling.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

FLOWBOX::~FLOWBOX() {
    parents.DeleteAll();
    children.DeleteAll();
    FlowStr_Free(name);
    name = nullptr;
    // Shared data is still in use elsewhere, so the box only forgets its pointer.
    if (!(flags & kFlowSharedData))
        delete data;
    data = nullptr;
}

FLOWGIZMOSET* FLOWBOX::GizmoEntries() const {
    // The kind is what makes the static cast valid, so kind and data must be changed together.
    return kind == kFlowBoxGizmo ? static_cast<FLOWGIZMOSET*>(data) : nullptr;
}

FLOWCONDITION_BOX* FLOWBOX::Condition() const {
    return kind == kFlowBoxCondition ? static_cast<FLOWCONDITION_BOX*>(data) : nullptr;
}

GIZACTION* FLOWBOX::Actions() const {
    return kind == kFlowBoxAction ? static_cast<GIZACTION*>(data) : nullptr;
}

GIZFLOW::~GIZFLOW() { boxes.DeleteAll(); }

void FlowBoxesResetForTests() {
    FlowTextResetForTests();
    FlowRunResetForTests();
}
