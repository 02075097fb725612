// The editor property accessors of the AI classes and their property lists.
//
// Most AI properties are not plain fields: they show angles in degrees,
// refer to other objects by list position or save id, build matrices or
// compute read-only values. Such a property carries a code 0x80000000 + n
// instead of a field offset, and the class's accessor kind below answers
// it. Plain properties use the field's offset in the object record. The
// objects handed to the accessors are the class interfaces' object handles.
#pragma once

#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

class EdClassInfo;

// The property code of accessor n.
constexpr int32_t NavEdRefCode(int32_t n) { return int32_t(0x80000000u + uint32_t(n)); }

#define NAV_ED_REF_KIND(Name)                                            \
    class Name : public EdRef {                                          \
    public:                                                              \
        using EdRef::EdRef;                                              \
        int32_t GetValue(void* object, int32_t type, void* destination,  \
                         int32_t destinationSize) override;              \
        int32_t SetValue(void* object, int32_t type, const void* source, \
                         int32_t sourceSize) override;                   \
    };

// Graph classes.
NAV_ED_REF_KIND(EdRefConvexGraph)
NAV_ED_REF_KIND(EdRefConvexEdge)
NAV_ED_REF_KIND(EdRefConvexLink)
NAV_ED_REF_KIND(EdRefConvexDynamicLink)
NAV_ED_REF_KIND(EdRefCustomConvexNodeVertex)
NAV_ED_REF_KIND(EdRefGrouper)
// Level objects.
NAV_ED_REF_KIND(EdRefAIConvexArea)
NAV_ED_REF_KIND(EdRefAIConvexCreature)
NAV_ED_REF_KIND(EdRefAIConvexLocator)
NAV_ED_REF_KIND(EdRefAIConvexLocatorLink)
NAV_ED_REF_KIND(EdRefAIConvexDoor)

#undef NAV_ED_REF_KIND

// The two kinds with arrays: single get and set go through element 0.
class EdRefConvexNode : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetCount(void* object) override;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
    int32_t GetElement(void* object, int32_t type, int32_t index, void* destination,
                       int32_t destinationSize) override;
    int32_t SetElement(void* object, int32_t type, int32_t index, const void* source,
                       int32_t sourceSize) override;
};

class EdRefAIConvexLocatorSet : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetCount(void* object) override;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
    int32_t GetElement(void* object, int32_t type, int32_t index, void* destination,
                       int32_t destinationSize) override;
    int32_t SetElement(void* object, int32_t type, int32_t index, const void* source,
                       int32_t sourceSize) override;
};

// The property lists, added to each class record when it is registered.
// GraphRefs.cpp
void ConvexEdge_AddProperties(EdClassInfo* record);
void ConvexLink_AddProperties(EdClassInfo* record);
void ConvexDynamicLink_AddProperties(EdClassInfo* record);
void ConvexNode_AddProperties(EdClassInfo* record);
void ConvexGraph_AddProperties(EdClassInfo* record);
void CustomConvexNodeVertex_AddProperties(EdClassInfo* record);
void CustomConvexNode_AddProperties(EdClassInfo* record);
void Grouper_AddProperties(EdClassInfo* record);
// PlaceRefs.cpp
void AIConvexLocator_AddProperties(EdClassInfo* record);
void AIConvexLocatorSet_AddProperties(EdClassInfo* record);
void AIConvexLocatorLink_AddProperties(EdClassInfo* record);
void AIConvexArea_AddProperties(EdClassInfo* record);
void AIConvexCreature_AddProperties(EdClassInfo* record);
void AIConvexDoor_AddProperties(EdClassInfo* record);

// ---- Level objects: the locator-set table (PlaceRefs.cpp) -----------------
// The names the editor shows for the bits of a locator's membership mask:
// the sets of the current scene in list order, at most 64, each with mask
// 1 << i, ended by an entry with an empty name and mask 0.
constexpr int32_t kAILocatorSetTableSize = 64;
struct AILocatorSetBit {
    char name[17];
    uint64_t mask;
};
// Rebuilt from the current level-editor scene (empty without one).
void AIConvexLocator_RebuildSetTable();
// The table: kAILocatorSetTableSize + 1 entries.
const AILocatorSetBit* AIConvexLocator_SetTable();
// The table emptied.
void PlaceRefsResetForTests();
