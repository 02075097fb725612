// Serialisable framework objects and lists of them.
//
// An ISerialise sits in its parent's lists through its own link, carries a
// name, a flag word, its owner and the key of its type name. An
// ISerialiseList owns its objects: destroying the list deletes them.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qonametable.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstdint>

class ParseNode;

class ISerialise : public CSListLink<ISerialise> {
public:
    ISerialise() = default;
    virtual ~ISerialise();
    ISerialise(const ISerialise&) = delete;
    ISerialise& operator=(const ISerialise&) = delete;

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

    // The first object from start on (from the head when start is null)
    // whose name equals the text under the string case rule; null when none.
    ISerialise* FindByName(const char* text, ISerialise* start = nullptr) const;

    ISerialise* owner;  // given to the objects the list adopts
};
