#include "dovidaz/charsys/CharAnimSet.h"

#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"

void CharAnimSetRef::Resolve() {
    // An extra use of the held set keeps it for the duration.
    const ResourceEntryPtr held(set);
    if (const CharAnimSet* loaded = CharSys_LoadedAnimSet(set)) {
        char* copy = CharSysStrDup(loaded->name);
        CharSysStrFree(pendingName);
        pendingName = copy;
        set.Reset();
    }
    if (!pendingName)
        return;
    const ResourceEntryPtr found = CharSys_FindAnimSet(pendingName, owner ? owner->cache : nullptr);
    set.Assign(found);
    if (CharSys_LoadedAnimSet(set)) {
        CharSysStrFree(pendingName);
        pendingName = nullptr;
    }
}
