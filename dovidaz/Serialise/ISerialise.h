// Serialisable framework objects and lists of them.
//
// An ISerialise sits in its parent's lists through its own link, carries a
// name, a flag word, its owner and the key of its type name, and declares its
// properties once in Serialise. An ISerialiseList owns its objects:
// destroying the list deletes them.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/NameTable.h"

#include <cstdint>

class ISerialiser;
class ParseNode;

class ISerialise : public CSListLink<ISerialise> {
public:
    ISerialise() = default;
    // Unlinked and without owner; the name, the flag word and the type name
    // are copied.
    ISerialise(const ISerialise& other);
    ISerialise& operator=(const ISerialise&) = delete;
    virtual ~ISerialise();

    // Copies the name and the flag word of another object of the same class;
    // derived classes copy their own fields after calling it.
    virtual void CopyFrom(const ISerialise* other);
    // Declares the properties: the group "Basic" and the DynamicString
    // "Name". Derived classes call it first.
    virtual void Serialise(ISerialiser* serialiser);
    // Adds nodes for the object's children to a parse node, or adopts the
    // objects of the node's children; nothing here.
    virtual void SerialiseChildren(ParseNode* node);

    DynamicString name;
    uint32_t flags = 0;
    ISerialise* owner = nullptr;
    // The type's interned name; parse trees find an object's block by it.
    NameRef typeName;
};

class ISerialiseList : public CSListHeader<ISerialise> {
public:
    explicit ISerialiseList(ISerialise* listOwner = nullptr) : owner(listOwner) {}
    // Deletes every object of the list.
    virtual ~ISerialiseList();
    ISerialiseList(const ISerialiseList&) = delete;
    ISerialiseList& operator=(const ISerialiseList&) = delete;

    // The object takes the list's owner, then goes before (after) the other
    // object, or at the head (tail) when there is none. Returns the object.
    ISerialise* InsertBefore(ISerialise* object, ISerialise* other);
    ISerialise* InsertAfter(ISerialise* object, ISerialise* other);

    // The first object from start on (from the head when start is null)
    // whose name equals the text under the string case rule; null when none.
    ISerialise* FindByName(const char* text, ISerialise* start = nullptr) const;

    ISerialise* owner;  // given to the objects the list adopts
};
