/*
 * Describes GAMEANIMDATA, the per-animation game data, to the editor's class registry: how objects
 * are created, deleted and tied to their animation entry, and which fields can be edited.
 * GameAnimData_Install registers the class and then makes it the entries' application data;
 * GameAnimDataResetForTests undoes this in reverse order.
 */
#include "game/characters/GameAnimData.h"

#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharSysClasses.h"

#include <cstddef>

// The registration takes field offsets of a class with virtual functions
// whose primary base starts at the object's address, as do the offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

void GAMEANIMDATA::Bind() { animId = owner ? owner->actionId : int16_t(-1); }

// The parent is taken to be the CharAnimEntry that will own the data; the other arguments are
// ignored.
void* GAMEANIMDATAHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) {
    return new GAMEANIMDATA(static_cast<CharAnimEntry*>(parent));
}

int32_t GAMEANIMDATAHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    if (!object)
        return 0;
    // The void pointer must have come from a GAMEANIMDATA pointer, as CreateObject's does. The
    // class has two bases, and a pointer to one of them need not have the same address.
    delete static_cast<GAMEANIMDATA*>(object);
    return 1;
}

// The owning entry's address serves as the kind, so objects of the same entry share it; null gives
// 0.
intptr_t GAMEANIMDATAHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<GAMEANIMDATA*>(object)->owner) : 0;
}

EdClassInfo* GAMEANIMDATAHelper::GetOwnerClass(void*) {
    CharAnimEntryHelper* entries = CharAnimEntryHelper::Instance();
    return entries ? entries->classInfo : nullptr;
}

EdClassInfo* GAMEANIMDATAHelper::Register(EdClassRegistry* registry) {
    GAMEANIMDATAHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "GAMEANIMDATA", kGameAnimDataClassFlags,
                                           kCharSysClassCategory, &helper);
    // Without a helper there is nothing to describe, and returning here keeps the fields below
    // from being added.
    if (!helper)
        return info;
    // The base class first: "Base Data" is typed by it.
    CharAnimAppDataHelper::Register(registry);
    using D = GAMEANIMDATA;
    // Offset 0 works because the CharAnimAppData base starts at the object's own address.
    info->AddRef(new EdRef("Character Anim App Data", "Base Data", 0, 0, 0x20000000u));
    info->AddRef(new EdRef("Int", "Flags", offsetof(D, flags), 0, 0));
    info->AddRef(new EdRef("Char", "Min Cycles", offsetof(D, minCycles), 0, 0));
    info->AddRef(new EdRef("Char", "Max Cycles", offsetof(D, maxCycles), 0, 0));
    info->AddRef(new EdRef("Float", "X Speed", offsetof(D, xSpeed), 0, 0));
    info->AddRef(new EdRef("Float", "Z Speed", offsetof(D, zSpeed), 0, 0));
    info->AddRef(new EdRef("Char", "Stop Frame", offsetof(D, stopFrame), 0, 0));
    static constexpr const char* kKeyFrameNames[kGameAnimKeyFrames] = {
        "Hit Frame (Frame 1)", "End Frame (Frame 2)", "Breakout Frame (Frame 3)",
        "Settle Frame (Frame 4)"};
    // Each key frame is one byte, so adding the index to the array's offset addresses the
    // elements. The names must stay in array order.
    for (int32_t k = 0; k < kGameAnimKeyFrames; ++k)
        info->AddRef(new EdRef("Char", kKeyFrameNames[k],
                               int32_t(offsetof(D, keyFrames) + size_t(k)), 0, 0));
    info->AddRef(new EdRef("Char", "Punch Streak Locator", offsetof(D, punchStreakLocator), 0, 0));
    return info;
}

#pragma GCC diagnostic pop

EdClassInfo* GameAnimData_Install(EdClassRegistry* registry) {
    EdClassInfo* info = GAMEANIMDATAHelper::Register(registry);
    if (info)
        CharSys_SetAnimAppDataClass(info);
    return info;
}

void GameAnimDataResetForTests() {
    GAMEANIMDATAHelper* helper = GAMEANIMDATAHelper::Instance();
    // Another class installed in the meantime is left in place. The comparison needs the helper's
    // classInfo, so the delete comes last; deleting a null helper does nothing.
    if (helper && CharSys_GetAnimAppDataClass() == helper->classInfo)
        CharSys_SetAnimAppDataClass(nullptr);
    delete helper;
}
