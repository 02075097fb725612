#include "dovidaz/Serialise/ISerialise.h"

ISerialise::~ISerialise() = default;

ISerialiseList::~ISerialiseList() { DeleteAll(); }

ISerialise* ISerialiseList::FindByName(const char* text, ISerialise* start) const {
    for (ISerialise* o = start ? start : Head(); o; o = o->Next()) {
        if (o->name.EqualsCStr(text))
            return o;
    }
    return nullptr;
}
