#include "dovidaz/charsys/CharAnimSet.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"

namespace {

ResourceCache* CharAnimSetRef_cache(const CharAnimSetRef& ref) {
    return ref.owner ? ref.owner->cache : nullptr;
}

// The owner joins the users of the loaded set held; false when none is held.
bool CharAnimSetRef_link(CharAnimSetRef& ref) {
    CharAnimSet* loaded = CharSys_LoadedAnimSet(ref.set);
    if (loaded && ref.owner)
        loaded->users.AddTail(ref.owner);
    return loaded != nullptr;
}

// The owner leaves the users of the loaded set held.
void CharAnimSetRef_unlink(CharAnimSetRef& ref) {
    CharAnimSet* loaded = CharSys_LoadedAnimSet(ref.set);
    if (loaded && ref.owner)
        loaded->users.RemoveValue(ref.owner);
}

}  // namespace

CharAnimSetRef::CharAnimSetRef(const CharAnimSetRefParams* params, CharDef* def) : owner(def) {
    if (!params)
        return;
    if (params->animSet && QoStrICmp(params->animSet, kCharAnimSetRefNewSet) != 0) {
        Rename(params->animSet);
        return;
    }
    if (!params->newSetName)
        return;
    CharSys_NewAnimSet(params->newSetName, params->newSetFolder, params->autoAddAnims,
                       CharAnimSetRef_cache(*this), &set);
    // Without a file record to hold the new set, its name is kept.
    if (!CharAnimSetRef_link(*this))
        pendingName = CharSysStrDup(params->newSetName);
}

CharAnimSetRef::~CharAnimSetRef() {
    CharAnimSetRef_unlink(*this);
    CharSysStrFree(pendingName);
}

void CharAnimSetRef::Rename(const char* newName) {
    // The copy comes first: the new name may be the pending name itself.
    char* copy = CharSysStrDup(newName);
    // The old set stays until the new one is held: it may be the same.
    const ResourceEntryPtr held(set);
    CharAnimSetRef_unlink(*this);
    set.Reset();
    CharSysStrFree(pendingName);
    pendingName = nullptr;
    if (copy) {
        const ResourceEntryPtr found = CharSys_FindAnimSet(copy, CharAnimSetRef_cache(*this));
        set.Assign(found);
    }
    if (CharAnimSetRef_link(*this))
        CharSysStrFree(copy);
    else
        pendingName = copy;
}

void CharAnimSetRef::Detach() {
    CharAnimSet* loaded = CharSys_LoadedAnimSet(set);
    if (!loaded)
        return;
    char* copy = CharSysStrDup(loaded->name);
    CharSysStrFree(pendingName);
    pendingName = copy;
    CharAnimSetRef_unlink(*this);
    set.Reset();
}

void CharAnimSetRef::Resolve() {
    // An extra use of the held set keeps it for the duration.
    const ResourceEntryPtr held(set);
    Detach();
    if (pendingName)
        Rename(pendingName);
}
