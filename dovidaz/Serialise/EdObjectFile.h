// Object files: the editable objects that level-editor files, their lighting
// layers, character-system object files and saved level state carry in an
// editor stream (EdStream.h). The operations are members of EdClassRegistry
// and EdClassInfo (EdClassRegistry.h); this header holds the list that
// collects the top-level objects of a scene, and the layouts.
//
// Layouts (writers write version 18; readers follow the stream's version):
//   class description  chunk "Class": the class name (string); version 0 an
//                int32 dropped; from version 12 sub-chunks in any order, each
//                optional: "Types" (int32 count, then that many property
//                descriptors, EdRef::StreamDescriptor), "Params" (int32 file
//                index of the parameter class, -1 for none), "Components"
//                (int32 count, then "Component" chunks: the component's name
//                and the int32 file index of its class); versions 8 to 11
//                "Types" and "Components" whose entries are the component's
//                name and its class's name; below 8 an int32 count and the
//                descriptors (below 3 a second such list first)
//   object list  chunk "OLST": int16 class index, int16 count, the objects
//                (up to version 16 chunk "ObjectList": the class name, an
//                int32 count of which the low 16 bits count)
//   object       chunk "MOBJ" ("Object" up to version 16): int32 identifier
//                word, uint8 load mask, chunk "PRM" ("Params") with the
//                parameter part when the class has a saved parameter class,
//                then the body: the property values in the class's order
//                (array properties with an int16 element count from version
//                16), then the child object lists (up to version 16 the body
//                sits in an "Object" chunk and each child list in a
//                "Component" chunk)
//   old object   (up to version 11) chunk "Object" from version 6: int32 flag
//                word; load mask: none up to 5, an int32 in 6 (its low byte,
//                or its top byte when the low one is 0), a byte from 7; the
//                object's name (at most 255 characters) with flag 0x2000000
//                or for classes found by name; the property values
//   top level    int32 number of object lists and the lists (version 4 on);
//                up to 3, per described class that exists with an interface,
//                an "ObjectList" chunk with an int32 count and old objects
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Serialise/EdType.h"

#include <cstdint>

class EdClassInfo;
class EdStream;
struct QoVec;

// The least bytes a stored chunk takes (its size, its tag's length and one
// tag byte), for counts of chunks read from files.
constexpr int64_t kEdObjectFileChunkMin = 9;

// Whether a count read from a stream is not negative and its items, at
// least leastBytes each, fit in what is left of the current chunk (or file);
// otherwise a warning naming what is counted, and the stream is failed.
bool EdObjectFile_CountFits(EdStream* stream, int64_t count, int64_t leastBytes, const char* what);

struct ObjectRefNode : CSListLink<ObjectRefNode> {
    ObjectRef ref;
};

// A list of references {class, object, no property}; nodes come from the
// framework pool.
class ObjectRefList {
public:
    ObjectRefList() = default;
    ~ObjectRefList() { Clear(); }
    ObjectRefList(const ObjectRefList&) = delete;
    ObjectRefList& operator=(const ObjectRefList&) = delete;

    // Appends a reference; false (warning) when the pool has no node.
    bool Add(EdClassInfo* classInfo, void* object);
    // Gives every node back.
    void Clear();
    int32_t GetCount() const { return refs.GetCount(); }

    // (ObjectRef.cpp) Whether a node names the reference's object and
    // property; with deep also a node whose object refers to it
    // (ObjectRef::RefersTo).
    bool Contains(const ObjectRef& ref, bool deep) const;
    // The mean position (role 0x8) of the objects that have one, (0, 0, 0)
    // for none; returns how many have one.
    int32_t Centre(QoVec* centre) const;
    // The same over the first kObjectRefListSphereObjects objects with a
    // position, and the radius that holds each of them: the largest distance
    // from the centre plus the object's radius (role 0x40, 1.0 without one).
    int32_t BoundSphere(QoVec* centre, float* radius) const;

    static constexpr int32_t kObjectRefListSphereObjects = 64;

    CSListHeader<ObjectRefNode> refs;
};
