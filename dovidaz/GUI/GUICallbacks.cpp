/*
 * Keeps a list of named functions and binds references to them by name as the references are
 * serialised. A reference stores the function pointer it found. Names must therefore be registered
 * before the references to them are read, and later changes to the registry do not reach a
 * reference already bound.
 */
#include "dovidaz/GUI/GUICallbacks.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/ISerialiser.h"

constinit GUICallbackRegistry* g_guiCallbacks = nullptr;

GUICallbackRegistry::~GUICallbackRegistry() { Clear(); }

bool GUICallbackRegistry::Register(const char* name, GUIEventFunction function) {
    if (!name)
        return false;
    auto* entry = new GUICallbackEntry;
    if (!entry)
        return false;
    entry->name = name;
    entry->function = function;
    entries.InsertAfter(entry, nullptr);
    return true;
}

GUIEventFunction GUICallbackRegistry::Find(const char* name) const {
    for (GUICallbackEntry* e = entries.Head(); e; e = e->Next())
        if (QoStrCmp(e->name, name) == 0)
            return e->function;
    return nullptr;
}

void GUICallbackRegistry::Unregister(const char* name) {
    for (GUICallbackEntry* e = entries.Head(); e; e = e->Next()) {
        if (QoStrCmp(e->name, name) == 0) {
            entries.Remove(e);
            // The walk has to end here, since the link to the next entry goes with e.
            delete e;
            return;
        }
    }
}

void GUICallbackRegistry::Clear() {
    while (GUICallbackEntry* e = entries.Head()) {
        entries.Remove(e);
        delete e;
    }
}

void GUICallbackRef::Serialise(ISerialiser* serialiser, const char* propertyName) {
    // The old name is kept for comparison, so a pass that leaves the name alone keeps the bound
    // function without a lookup.
    const InlineFixedString<32> before(name);
    serialiser->SerialiseFixedString(propertyName, &name);
    if (QoStrCmp(before.CStr(), name.CStr()) != 0)
        function = g_guiCallbacks ? g_guiCallbacks->Find(name.CStr()) : nullptr;
}

void GUICallbackRef::CopyFrom(const GUICallbackRef& other) {
    name.Set(other.name.CStr());
    function = other.function;
}
