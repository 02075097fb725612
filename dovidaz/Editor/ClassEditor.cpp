#include "dovidaz/Editor/ClassEditor.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"

constinit ClassEditor g_classEditor;

bool ClassEditor::Init(uintptr_t* cursor, uintptr_t end, int32_t) {
    EdClassRegistry& registry = g_edClassRegistry;
    if (!registry.Init(cursor, end, kEdClassCapacity, kEdTypeCapacity, kEdAliasCapacity,
                       kEdSpareCapacity, kEdLayerCapacity))
        return false;
    registry.RegisterBuiltInTypes();
    return true;
}

int32_t ClassEditor::Serialise(EdStream* stream, ObjectCreateArgs* args) {
    if (!stream || stream->failed)
        return 0;
    EdClassRegistry& live = g_edClassRegistry;
    if (stream->IsWriting()) {
        const ObjectSelection selection = ObjectSelection::FromStream(stream);
        int32_t remap[kEdClassRemapMarks];
        live.BuildClassRemap(&selection, remap);
        live.ReadClassList(stream, remap);
        const int32_t* savedTable = live.savedIndexTable;
        const int32_t savedCount = live.savedIndexCount;
        live.savedIndexTable = remap;
        live.savedIndexCount = kEdClassRemapMarks;
        live.SerialiseObjects(stream, nullptr, args);
        live.savedIndexTable = savedTable;
        live.savedIndexCount = savedCount;
        return stream->failed ? 0 : 1;
    }
    if (!stream->IsReading())
        return 0;
    MemoryManager* memory =
        stream->objectAllocator ? stream->objectAllocator : stream->stringAllocator;
    if (!memory) {
        QO_WARNING("class editor: the stream has no memory for the file's classes");
        return 0;
    }
    // The file-side registry's tables are carved from the allocator's region
    // for the time of the load; the region goes back with the load's memory.
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    memory->LockGetTop(&cursor, &end);
    const uintptr_t start = cursor;
    EdClassRegistry file;
    const bool made = cursor && end &&
                      file.Init(&cursor, end, kEdClassCapacity, kEdTypeCapacity, kEdAliasCapacity,
                                kEdSpareCapacity, kEdLayerCapacity);
    memory->UnlockSetTop(made ? cursor : start);
    if (!made) {
        QO_WARNING("class editor: no room for the file's class tables; the section is skipped");
        return 0;
    }
    // The descriptions' names go with the tables: strings read for them from
    // the stream would otherwise stay behind in its string memory for good
    // (stub classes copy what they keep).
    MemoryManager* strings = stream->stringAllocator;
    stream->stringAllocator = memory;
    const bool listed = file.ReadClassList(stream, nullptr);
    stream->stringAllocator = strings;
    if (listed && (stream->flags & kEdStreamFlagMakeStubs))
        live.MakeStubClasses(&file);
    if (!stream->failed)
        live.SerialiseObjects(stream, &file, args);
    file.Release();
    return stream->failed ? 0 : 1;
}
