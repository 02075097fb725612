/*
 * Turns names, indices and records of locators, creatures, trigger areas and locator sets into one
 * another and steps through them. Each call picks its source anew: the manager's lists when the
 * system has a manager, otherwise the system's own arrays. An index or record got from one source
 * is therefore of no use once the other is in force. Locator sets by name or index come from the
 * manager alone. A few templates do the array arithmetic and the list walks for all the record
 * types.
 */
#include "dovidaz/ai/RouteLookups.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"

namespace {

// Element i of an own array of n records, null outside it.
template <typename T>
T* RouteLookupsAt(T* array, int32_t n, int32_t i) {
    return array && i >= 0 && i < n ? &array[i] : nullptr;
}

// The index of the record in an own array of n records, -1 outside it.
template <typename T>
int32_t RouteLookupsIndexOf(const T* array, int32_t n, const T* record) {
    // The place just past the last record counts as outside, as does a missing array.
    if (!array || !record || record < array || record >= array + n)
        return -1;
    return int32_t(record - array);
}

// The record after `record` in an own array; the first for null.
template <typename T>
T* RouteLookupsNext(T* array, int32_t n, const T* record) {
    if (!record)
        return RouteLookupsAt(array, n, 0);
    // The -1 must be caught before adding one; otherwise a record from elsewhere would give index
    // 0 and the iteration would start over.
    const int32_t i = RouteLookupsIndexOf<T>(array, n, record);
    return i < 0 ? nullptr : RouteLookupsAt(array, n, i + 1);
}

// The place of the record in the manager's list, -1 when it is not there.
template <typename T, typename Record>
int32_t RouteLookupsListIndex(const CSListHeader<T>& list, const Record* record) {
    int32_t i = 0;
    // Counts its way from the head, so the third element gives 2. The element is converted to
    // Record first, so that two addresses of the same type are compared.
    for (const T* at = list.Head(); at; at = at->Next(), ++i)
        if (static_cast<const Record*>(at) == record)
            return i;
    return -1;
}

// The element after `record` in the manager's list (the head for null); a
// record outside the list gives null.
template <typename T, typename Record>
T* RouteLookupsListNext(const CSListHeader<T>& list, const Record* record) {
    if (!record)
        return list.Head();
    // Searches from the head on each call, so the record must still be in the list when its
    // successor is asked for.
    for (T* at = list.Head(); at; at = at->Next())
        if (static_cast<const Record*>(at) == record)
            return at->Next();
    return nullptr;
}

}  // namespace

// An empty name finds nothing, instead of matching a record without a name.
AILOCATOR* AISys_GetLocatorPos(AISys* sys, const char* name) {
    if (!sys || !name || !*name)
        return nullptr;
    if (sys->manager)
        if (AILOCATOR* found = sys->manager->FindLocatorByName(name, false))
            return found;
    // One byte more than the stored field, for the closing zero of a name that fills it.
    char fixed[kAIRecordNameSize + 1];
    // A system without its own array ends the loop before the first record.
    for (int32_t i = 0; sys->locators && i < sys->locatorCount; ++i) {
        AIRecordName_Get(sys->locators[i].fixedName, fixed);
        if (QoStrICmp(fixed, name) == 0)
            return &sys->locators[i];
    }
    return nullptr;
}

// Unlike the lookup of a single locator, this does not fall back on the system's own sets.
AILOCATORSET* AISys_FindLocatorSet(AISys* sys, const char* name) {
    return sys && sys->manager && name ? sys->manager->FindLocatorSetByName(name, false) : nullptr;
}

// With a manager its answer is final: an index outside its list is not tried on the array.
AILOCATOR* AISys_GetLocatorRecord(AISys* sys, int32_t index) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return sys->manager->GetLocatorByIndex(index);
    return RouteLookupsAt(sys->locators, sys->locatorCount, index);
}

int32_t AISys_GetLocatorIndex(AISys* sys, const AILOCATOR* record) {
    if (!sys || !record)
        return -1;
    if (sys->manager)
        return RouteLookupsListIndex(sys->manager->locators, record);
    return RouteLookupsIndexOf<AILOCATOR>(sys->locators, sys->locatorCount, record);
}

AIAREA* AISys_GetTriggerAreaByIndex(AISys* sys, int32_t index) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return sys->manager->GetAreaByIndex(index);
    return RouteLookupsAt(sys->areas, sys->areaCount, index);
}

int32_t AISys_TriggerAreaCount(const AISys* sys) {
    if (!sys)
        return 0;
    if (sys->manager)
        return sys->manager->areas.Count();
    // A missing array or a negative count gives 0, so the result can bound a loop directly.
    return sys->areas && sys->areaCount > 0 ? sys->areaCount : 0;
}

int32_t AISys_GetTriggerAreaIndex(AISys* sys, const AIAREA* area) {
    if (!sys || !area)
        return -1;
    if (sys->manager)
        return RouteLookupsListIndex(sys->manager->areas, area);
    return RouteLookupsIndexOf<AIAREA>(sys->areas, sys->areaCount, area);
}

// There is no fallback on the system's own sets here, although AISys_NextLocatorSet does step
// through them.
AILOCATORSET* AISys_GetLocatorSetByIndex(AISys* sys, int32_t index) {
    return sys && sys->manager ? sys->manager->GetLocatorSetByIndex(index) : nullptr;
}

// To visit all locators, start with null and pass each result back in. Stop at the null result,
// because passing it on begins again at the first.
AILOCATOR* AISys_NextLocator(AISys* sys, const AILOCATOR* record) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return RouteLookupsListNext(sys->manager->locators, record);
    return RouteLookupsNext(sys->locators, sys->locatorCount, record);
}

AICREATURE* AISys_NextSpawnLocator(AISys* sys, const AICREATURE* record) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return RouteLookupsListNext(sys->manager->creatures, record);
    return RouteLookupsNext(sys->creatures, sys->creatureCount, record);
}

AIAREA* AISys_NextTriggerArea(AISys* sys, const AIAREA* area) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return RouteLookupsListNext(sys->manager->areas, area);
    return RouteLookupsNext(sys->areas, sys->areaCount, area);
}

AILOCATORSET* AISys_NextLocatorSet(AISys* sys, const AILOCATORSET* set) {
    if (!sys)
        return nullptr;
    if (sys->manager)
        return RouteLookupsListNext(sys->manager->locatorSets, set);
    return RouteLookupsNext(sys->locatorSets, sys->locatorSetCount, set);
}
