// Item types for tests: a text read with GizItemTypes_LoadText into an arena
// of the kit's own and attached as one more set of the area's collection
// (made when there is none), so that every lookup of Wares.h finds it. The
// sets get their type indices as a level load gives them.
#pragma once

#include <cstdint>

struct GizItemTypeList;

// The list read from text (null when it holds no kept type; nothing is
// attached then).
GizItemTypeList* GizItemTypes_AttachTextForTests(const char* text);
// Plain types named in order, each showing an object of its own name:
// type i gets index i when no other set is attached. Null names are skipped.
GizItemTypeList* GizItemTypes_AttachNamesForTests(const char* const* names, int32_t count);

// Removes the attached sets (the area's collection too when the kit made
// it) and frees their arenas.
void WareKitResetForTests();
