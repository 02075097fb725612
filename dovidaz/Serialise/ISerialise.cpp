/*
 * Gives serialisable objects their copying and their name property, and lets a list stamp its
 * owner on an object before linking it in.
 */
#include "dovidaz/Serialise/ISerialise.h"

#include "dovidaz/Serialise/ISerialiser.h"

ISerialise::ISerialise(const ISerialise& other)
    : CSListLink<ISerialise>(), name(other.name), flags(other.flags), typeName(other.typeName) {}

ISerialise::~ISerialise() = default;

void ISerialise::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    // The type name, owner and list link stay as they were, so an object can be overwritten while
    // it sits in a list.
    name = other->name;
    flags = other->flags;
}

void ISerialise::Serialise(ISerialiser* serialiser) {
    serialiser->SetGroup("Basic", 0);
    serialiser->SerialiseDynamicString("Name", &name);
}

void ISerialise::SerialiseChildren(ParseNode*) {}

ISerialiseList::~ISerialiseList() { DeleteAll(); }

ISerialise* ISerialiseList::InsertBefore(ISerialise* object, ISerialise* other) {
    object->owner = owner;
    CSListHeader<ISerialise>::InsertBefore(object, other);
    return object;
}

ISerialise* ISerialiseList::InsertAfter(ISerialise* object, ISerialise* other) {
    object->owner = owner;
    CSListHeader<ISerialise>::InsertAfter(object, other);
    return object;
}

ISerialise* ISerialiseList::FindByName(const char* text, ISerialise* start) const {
    // The start object is tested too, so a search for a further match passes the last match's
    // Next(); a null there begins again at the head.
    for (ISerialise* o = start ? start : Head(); o; o = o->Next()) {
        if (o->name.EqualsCStr(text))
            return o;
    }
    return nullptr;
}
