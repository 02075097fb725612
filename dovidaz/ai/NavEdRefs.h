// The editor property accessors of the AI classes and their property lists.
//
// Most AI properties are not plain fields: they show angles in degrees,
// refer to other objects by list position or save id, build matrices or
// compute read-only values. Such a property carries a code 0x80000000 + n
// instead of a field offset, and the class's accessor kind below answers
// it. Plain properties use the field's offset in the object record. The
// objects handed to the accessors are the class interfaces' object handles.
#pragma once

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The property code of accessor n.
constexpr int32_t NavEdRefCode(int32_t n) { return int32_t(0x80000000u + uint32_t(n)); }

// The accessor number of a property; -1 for a plain field.
inline int32_t NavEdRefNumber(const EdRef* ref) {
    const uint32_t word = uint32_t(ref->fieldOffset);
    return (word & 0x80000000u) ? int32_t(word & 0x7FFFFFFFu) : -1;
}

// ---- Value buffers ----------------------------------------------------------
// A buffer too small for the value moves nothing (0 bytes, or false).

inline int32_t NavEdRef_Put(void* destination, int32_t size, const void* value, int32_t bytes) {
    if (!destination || size < bytes)
        return 0;
    std::memcpy(destination, value, size_t(bytes));
    return bytes;
}

// The low `width` bytes (1, 2, 4 or 8) of the value, least significant first.
inline int32_t NavEdRef_PutInt(void* destination, int32_t size, int64_t value, int32_t width) {
    uint8_t bytes[8];
    for (int32_t i = 0; i < 8; ++i)
        bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    return NavEdRef_Put(destination, size, bytes, width);
}

// `width` bytes (1, 2, 4 or 8), sign-extended.
inline bool NavEdRef_GetInt(const void* source, int32_t size, int32_t width, int64_t* out) {
    if (!source || size < width)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(source);
    uint64_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    const int32_t shift = 64 - 8 * width;
    *out = int64_t(value << shift) >> shift;
    return true;
}

inline int32_t NavEdRef_PutFloat(void* destination, int32_t size, float value) {
    return NavEdRef_Put(destination, size, &value, 4);
}

inline bool NavEdRef_GetFloat(const void* source, int32_t size, float* out) {
    if (!source || size < 4)
        return false;
    std::memcpy(out, source, 4);
    return true;
}

// x, y, z (12 bytes) or x, y, z, w (16 bytes).
inline int32_t NavEdRef_PutVec(void* destination, int32_t size, const VuVec& v, int32_t bytes) {
    const float xyzw[4] = {v.x, v.y, v.z, v.w};
    return NavEdRef_Put(destination, size, xyzw, bytes);
}

// x, y, z of the source with w = 1; false when it holds fewer than three
// floats.
inline bool NavEdRef_GetPoint(const void* source, int32_t size, VuVec* out) {
    if (!source || size < 12)
        return false;
    float xyz[3];
    std::memcpy(xyz, source, 12);
    out->Set(xyz[0], xyz[1], xyz[2], 1.0f);
    return true;
}

// At most `longest` characters of the text and a zero.
inline int32_t NavEdRef_PutString(void* destination, int32_t size, const char* text,
                                  int32_t longest) {
    if (!destination || size < 1)
        return 0;
    const int32_t room = size - 1 < longest ? size - 1 : longest;
    const int32_t length = text ? int32_t(strnlen(text, size_t(room))) : 0;
    auto* out = static_cast<char*>(destination);
    std::memcpy(out, text ? text : "", size_t(length));
    out[length] = '\0';
    return length + 1;
}

// ---- Property lists ----------------------------------------------------------

// One property: its type, name, binding (a field's offset or an accessor
// code), size word and flags.
struct NavEdRefRow {
    const char* type;
    const char* name;
    int32_t binding;
    int32_t size;
    uint32_t flags;
};

// Adds the rows to the class record, each answered by the accessor kind.
template <class Kind, size_t N>
void NavEdRef_AddList(EdClassInfo* record, const NavEdRefRow (&rows)[N]) {
    if (!record)
        return;
    for (const NavEdRefRow& row : rows)
        record->AddRef(new Kind(row.type, row.name, row.binding, row.size, row.flags));
}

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
#define NAV_ED_REF_ARRAY_KIND(Name)                                                       \
    class Name : public EdRef {                                                           \
    public:                                                                               \
        using EdRef::EdRef;                                                               \
        int32_t GetCount(void* object) override;                                          \
        int32_t GetValue(void* object, int32_t type, void* destination,                   \
                         int32_t destinationSize) override;                               \
        int32_t SetValue(void* object, int32_t type, const void* source,                  \
                         int32_t sourceSize) override;                                    \
        int32_t GetElement(void* object, int32_t type, int32_t index, void* destination,  \
                           int32_t destinationSize) override;                             \
        int32_t SetElement(void* object, int32_t type, int32_t index, const void* source, \
                           int32_t sourceSize) override;                                  \
    };

NAV_ED_REF_ARRAY_KIND(EdRefConvexNode)
NAV_ED_REF_ARRAY_KIND(EdRefAIConvexLocatorSet)

#undef NAV_ED_REF_ARRAY_KIND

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
