// GUI callbacks: GUI files hold no code; they name functions that code has
// registered in the GUI's callback registry, and reading a file binds each
// name to the function registered under it.
//
// Every GUI callback is int (object, GUI event id, payload). For an object's
// "OnGUIEventFunc" a result above 0 lets the event go on down the subtree; 0
// or less stops it there.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/GUI/GUIPool.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class EventData;
class GUIObject;
class ISerialiser;

using GUIEventFunction = int (*)(GUIObject* object, int32_t eventId, EventData* data);

// One registration: the name is kept, not copied (callers pass literals).
struct GUICallbackEntry : CSListLink<GUICallbackEntry> {
    GUI_POOL_ALLOCATION(GUICallbackEntry, 4)

    const char* name = nullptr;
    GUIEventFunction function = nullptr;
};

// Names compare case-sensitively (QoStrCmp), whatever the framework's
// string case rule.
class GUICallbackRegistry {
public:
    GUICallbackRegistry() = default;
    // Frees every entry.
    ~GUICallbackRegistry();
    GUICallbackRegistry(const GUICallbackRegistry&) = delete;
    GUICallbackRegistry& operator=(const GUICallbackRegistry&) = delete;

    // Appends an entry; a name registered twice keeps both, the first found.
    // False (nothing kept) for a null name or when the pool has no room.
    bool Register(const char* name, GUIEventFunction function);
    // The function of the first entry of that name, or null.
    GUIEventFunction Find(const char* name) const;
    // Removes and frees the first entry of that name; nothing when none.
    void Unregister(const char* name);
    // Frees every entry.
    void Clear();

    CSListHeader<GUICallbackEntry> entries;
};

// The registry of the GUI thing; null while there is none.
extern GUICallbackRegistry* g_guiCallbacks;

// A named function reference: the name (31 characters usable) and the
// function found for it when the name was read (null when none).
struct GUICallbackRef {
    // Declares the name as a fixed-string property; when reading changed
    // it, the function is looked up again (null without a registry).
    void Serialise(ISerialiser* serialiser, const char* propertyName);
    void CopyFrom(const GUICallbackRef& other);

    InlineFixedString<32> name;
    GUIEventFunction function = nullptr;
};
