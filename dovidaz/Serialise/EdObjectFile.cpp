/*
 * Moves editor objects between a program's live classes and chunked streams, together with the
 * type and class descriptions that let data from older or different layouts still be read.
 * ReadClassList fills a file-side registry or writes one out, and SerialiseObjects on the live
 * registry then walks the object lists, going from list to object to values to child lists. Stored
 * properties are read in the file's order and matched to live ones by name, and values without a
 * live counterpart are consumed and dropped. BuildClassRemap picks the classes a file describes
 * and numbers them densely. Errors collect in stream->failed, which the steps test before going
 * on.
 */
#include "dovidaz/Serialise/EdObjectFile.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"

#include <cstring>
#include <new>

namespace {

// The least bytes a stored item takes, for counts read from files.
constexpr int64_t kEdObjectFileDescriptorMin = 21;
constexpr int64_t kEdObjectFileDescriptorMinV0 = 17;
// An old record begins with a four-byte flag word, so four bytes is the smallest one ReadObjectOld
// can start on.
constexpr int64_t kEdObjectFileOldRecordMin = 4;

constexpr uint32_t kEdObjectFileOldNamed = 0x2000000u;  // old records: an existing object by name
// Used by ReadObject, and by ReadObjectOld for classes whose objects are found by name. Other old
// records are created with kEdObjectFileOldCreateFlags, which has the same bits except 0x1000.
constexpr uint32_t kEdObjectFileCreateFlags = 0x1006u;
constexpr uint32_t kEdObjectFileOldCreateFlags = 0x6u;
constexpr int32_t kEdObjectFileOldKind = 4;
constexpr int32_t kEdObjectFileMaxObjects = 32767;  // an int16 count

// Logs the reason and marks the stream failed without unwinding anything. The caller must return
// or test stream->failed itself, and chunks already opened are still closed by whoever opened
// them.
void EdObjectFile_fail(EdStream* stream, const char* what) {
    QO_WARNING("object files: %s", what);
    stream->failed = 1;
}

// Compares without regard to case. A null string equals nothing, not even another null.
bool EdObjectFile_same(const char* a, const char* b) { return a && b && QoStrICmp(a, b) == 0; }

// Memory for the records of a class read from a file: the stream's object
// allocator, else its string allocator, else the framework pool.
MemoryManager* EdObjectFile_allocator(EdStream* stream) {
    if (stream->objectAllocator)
        return stream->objectAllocator;
    // The result is null when neither allocator is set and the framework pool does not exist, so
    // callers have to test it or the copy made from it.
    return stream->stringAllocator ? stream->stringAllocator : g_frameworkPool;
}

// Gives a name a lifetime independent of the stack buffer it was read into. Returns null when
// there is no allocator or no memory. Text must not be null.
char* EdObjectFile_copy(EdStream* stream, const char* text) {
    MemoryManager* memory = EdObjectFile_allocator(stream);
    const size_t length = std::strlen(text);
    // Blocks are at least 8 bytes: "abc" needs 4 with its terminator and gets 8, while a name of
    // 10 characters gets 11.
    const int32_t size = length + 1 < 8 ? 8 : int32_t(length + 1);
    char* copy = memory ? static_cast<char*>(memory->AllocMem(size, 4)) : nullptr;
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// The record at a file index of a registry: any slot of the class table, so
// that a description may name a class described after it; whether the slot
// holds a class is checked where the record is used (GetParamsClass).
EdClassInfo* EdObjectFile_slot(EdClassRegistry* registry, int32_t index) {
    return index >= 0 && index < registry->classCapacity ? &registry->classes[index] : nullptr;
}

// The file index of a class: its registry index through the class map.
int32_t EdObjectFile_fileIndex(const EdClassInfo* record, const int32_t* classMap) {
    // A record without a registry has no index and yields -1, which EdObjectFile_slot turns back
    // into a null class when the file is read.
    const int32_t index = record && record->registry ? record->registry->IndexOfClass(record) : -1;
    if (!classMap)
        return index;
    // With a map, a class that was left out of the file gives the map's own -1, so a reference to
    // it is stored as "no class" and not as some other class's number.
    return index >= 0 && index < kEdClassCapacity ? classMap[index] : -1;
}

// ---------------------------------------------------------------------------
// Class descriptions

bool EdObjectFile_readDescriptors(EdStream* stream, EdClassInfo* record, int32_t count) {
    // Picks the smallest possible descriptor for the version. The count is checked against the
    // bytes left before anything is allocated, so 10 properties in version 1 need at least 210
    // bytes in the chunk, and a damaged count cannot start a huge loop.
    const int64_t least =
        stream->version == 0 ? kEdObjectFileDescriptorMinV0 : kEdObjectFileDescriptorMin;
    if (!EdObjectFile_CountFits(stream, count, least, "property"))
        return false;
    MemoryManager* memory = EdObjectFile_allocator(stream);
    for (int32_t i = 0; i < count; ++i) {
        void* block =
            memory ? memory->AllocMem(int32_t(sizeof(EdRef)), int32_t(alignof(EdRef))) : nullptr;
        if (!block) {
            EdObjectFile_fail(stream, "no memory for a property of a class description");
            return false;
        }
        // File-side properties live in the load's memory and are never
        // deleted: the whole region goes back after the load.
        EdRef* ref = ::new (block) EdRef();
        ref->StreamDescriptor(stream, nullptr);
        // The half-read property is left unlinked. Its block needs no release here because it
        // belongs to the load's memory.
        if (stream->failed)
            return false;
        // Properties are linked in file order, and EdObjectFile_transfer walks them in that order
        // to interpret stored bytes. Reordering or dropping one here would shift the values after
        // it.
        record->AddRef(ref);
    }
    return true;
}

// A count followed by that many descriptors. The "Types" chunk and the bare lists of versions
// before 8 share this form.
bool EdObjectFile_readCountedDescriptors(EdStream* stream, EdClassInfo* record) {
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    return !stream->failed && EdObjectFile_readDescriptors(stream, record, count);
}

// A component node of a file class; the node is the load's, not the pool's.
bool EdObjectFile_addComponent(EdStream* stream, EdClassInfo* record, const char* name,
                               EdClassInfo* componentClass) {
    MemoryManager* memory = EdObjectFile_allocator(stream);
    char* copy = EdObjectFile_copy(stream, name);
    // A non-null copy proves that the allocator is not null, because EdObjectFile_copy returns
    // null without one. That is why memory is used here without a test of its own.
    void* block = copy ? memory->AllocMem(int32_t(sizeof(EdComponentNode)), 8) : nullptr;
    if (!block) {
        EdObjectFile_fail(stream, "no memory for a component of a class description");
        return false;
    }
    EdComponentNode* node = new (block) EdComponentNode();
    node->name = copy;
    const EdClassRegistry* registry = record->registry;
    const bool described = registry && registry->IndexOfClass(componentClass) >= 0;
    // A class described further on gets its owner when it is read, not now
    // (reading it constructs its record afresh).
    node->componentClass = described ? componentClass : nullptr;
    record->AddComponentNode(node);
    // The real class is stored after linking, so the node refers to its slot even when that slot's
    // description has not been read yet.
    node->componentClass = componentClass;
    return true;
}

// Before version 12 a component is two plain strings, its name and its class name, and the class
// is looked up among the live classes. From version 12 it is a "Component" chunk with a name and
// an index into the file's own class table.
bool EdObjectFile_readComponents(EdStream* stream, EdClassInfo* record) {
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    const bool namesOnly = stream->version < 12;
    if (stream->failed ||
        !EdObjectFile_CountFits(stream, count, namesOnly ? 10 : kEdObjectFileChunkMin, "component"))
        return false;
    EdClassRegistry& live = g_edClassRegistry;
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        char name[kEdClassNameSize];
        if (namesOnly) {
            char className[kEdClassNameSize];
            stream->SerialiseStringBuf(name, kEdClassNameSize);
            stream->SerialiseStringBuf(className, kEdClassNameSize);
            if (stream->failed ||
                !EdObjectFile_addComponent(stream, record, name,
                                           live.FindClass(live.ResolveAlias(className))))
                return false;
            continue;
        }
        // Running out of "Component" chunks ends the list early. That counts as success unless the
        // stream has failed.
        if (!stream->BeginChunk("Component"))
            break;
        int32_t index = -1;
        stream->SerialiseStringBuf(name, kEdClassNameSize);
        stream->Transfer(&index, 4, 1);
        stream->EndChunk();
        if (stream->failed || !EdObjectFile_addComponent(
                                  stream, record, name, EdObjectFile_slot(record->registry, index)))
            return false;
    }
    return !stream->failed;
}

// Reads tagged parts in whatever order they are stored until no chunk is left. Closing an unknown
// tag passes over its contents, so a part with an unfamiliar tag does not stop the load.
bool EdObjectFile_readSubChunks(EdStream* stream, EdClassInfo* record) {
    while (!stream->failed) {
        const char* tag = stream->BeginChunk(nullptr);
        if (!tag)
            break;
        bool ok = true;
        if (EdObjectFile_same(tag, "Types")) {
            ok = EdObjectFile_readCountedDescriptors(stream, record);
        } else if (EdObjectFile_same(tag, "Params")) {
            int32_t index = -1;
            stream->Transfer(&index, 4, 1);
            // The slot may belong to a class described later. The pointer stays valid because
            // descriptions are constructed in place in the table, and an index outside the table
            // gives null.
            record->paramsClass = EdObjectFile_slot(record->registry, index);
        } else if (EdObjectFile_same(tag, "Components")) {
            ok = EdObjectFile_readComponents(stream, record);
        }
        stream->EndChunk();  // other tags are left unread
        if (!ok)
            return false;
    }
    return !stream->failed;
}

// Reads one description into the next free slot of the table. From version 8 the parts are tagged
// chunks, from 3 to 7 there is one bare property list, and below 3 there are two lists that end up
// joined in the same record. Returns null on failure with the table's count as it was before.
EdClassInfo* EdObjectFile_readClass(EdClassRegistry* registry, EdStream* stream) {
    char name[kEdClassNameSize];
    stream->SerialiseStringBuf(name, kEdClassNameSize);
    if (stream->failed)
        return nullptr;
    if (registry->classCount >= registry->classCapacity) {
        EdObjectFile_fail(stream, "the class table cannot hold another class description");
        return nullptr;
    }
    // The name is copied before a slot is taken, so this failure has nothing to undo.
    const char* copy = EdObjectFile_copy(stream, name);
    if (!copy) {
        EdObjectFile_fail(stream, "no memory for a class name");
        return nullptr;
    }
    // The slot position is the class's index in the file, which parameter, component and property
    // references rely on. Constructing in place resets whatever the slot held, so fields set on it
    // earlier do not survive.
    EdClassInfo* record = new (&registry->classes[registry->classCount++]) EdClassInfo();
    record->registry = registry;
    record->name = copy;
    const int32_t version = stream->version;
    bool ok = true;
    if (version == 0) {
        // Version 0 stores four more bytes after the name. They must be consumed to reach the
        // property list, and their value is not used.
        int32_t dropped = 0;
        stream->Transfer(&dropped, 4, 1);
    }
    if (version >= 8) {
        ok = EdObjectFile_readSubChunks(stream, record);
    } else {
        if (version < 3)
            ok = EdObjectFile_readCountedDescriptors(stream, record);
        ok = ok && EdObjectFile_readCountedDescriptors(stream, record);
    }
    // The slot goes back to an empty record and the count drops by one, so a half-read class is
    // not left in the table as a valid entry.
    if (!ok || stream->failed) {
        record->~EdClassInfo();
        new (record) EdClassInfo();
        --registry->classCount;
        return nullptr;
    }
    return record;
}

// Writes the tagged layout that EdObjectFile_readSubChunks reads back. Class references go through
// classMap, so they hold file numbers and not live registry indices.
void EdObjectFile_writeClass(EdClassRegistry* registry, EdStream* stream, EdClassInfo* record,
                             const int32_t* classMap) {
    stream->BeginChunk("Class");
    stream->SerialiseStringBuf(const_cast<char*>(record->name ? record->name : ""), 0);
    // This pass must apply the same test as the writing loop below. If the two differed, the
    // stored count would not match the descriptors that follow it.
    int32_t count = 0;
    for (EdRef* ref = record->properties.Head(); ref; ref = ref->Next())
        count += registry->IsRefStreamed(ref, classMap) ? 1 : 0;
    stream->BeginChunk("Types");
    stream->Transfer(&count, 4, 1);
    for (EdRef* ref = record->properties.Head(); ref; ref = ref->Next())
        if (registry->IsRefStreamed(ref, classMap))
            ref->StreamDescriptor(stream, classMap);
    stream->EndChunk();
    const EdClassInfo* params = record->GetParamsClass();
    // Hidden parameter classes get no "Params" part. WriteObject and ReadObject test the same flag
    // before handling an object's parameter part, so the three conditions have to stay in step.
    if (params && !(params->flags & kEdClassHidden)) {
        int32_t index = EdObjectFile_fileIndex(params, classMap);
        stream->BeginChunk("Params");
        stream->Transfer(&index, 4, 1);
        stream->EndChunk();
    }
    if (int32_t components = record->components.GetCount()) {
        stream->BeginChunk("Components");
        stream->Transfer(&components, 4, 1);
        for (EdComponentNode* node = record->components.Head(); node; node = node->Next()) {
            // A component class that is not in the map is stored as -1. The component keeps its
            // name, and on reading it has a null class.
            int32_t index = EdObjectFile_fileIndex(node->componentClass, classMap);
            stream->BeginChunk("Component");
            stream->SerialiseStringBuf(const_cast<char*>(node->name ? node->name : ""),
                                       kEdClassNameSize);
            stream->Transfer(&index, 4, 1);
            stream->EndChunk();
        }
        stream->EndChunk();
    }
    stream->EndChunk();
}

// ---------------------------------------------------------------------------
// Values

// A streamed property of the live class (or of a class it inherits through a
// class-typed property) of that name and kind, with the object that owns it:
// a file naming a property kept out of streams moves nothing into it.
struct EdObjectFileHit {
    EdRef* ref;
    // Null when the search ran without an object. The property's type is then still known, so the
    // stored value can be decoded and dropped.
    void* owner;
};

// Looks through the class's own properties first and only then descends into class-typed ones, so
// a direct property hides an inherited one of the same name. Among inherited matches the first in
// property order wins. On false, hit is left untouched.
bool EdObjectFile_findLive(const EdClassInfo* live, void* object, const char* name, bool classTyped,
                           EdObjectFileHit* hit, int32_t depth) {
    for (EdRef* ref = live->properties.Head(); ref; ref = ref->Next()) {
        // Properties kept out of streams neither take nor give a stored value.
        if (ref->flags & kEdRefNotStreamed)
            continue;
        // Both name and kind have to agree, so a stored number does not land in a class-typed
        // property that happens to share its name.
        if (ref->IsClassTyped() == classTyped && EdObjectFile_same(ref->name, name)) {
            *hit = EdObjectFileHit{ref, object};
            return true;
        }
    }
    // Stops the descent at the nesting limit, which also ends the search if a class contains
    // itself through its properties.
    if (depth + 1 >= kEdClassMaxDepth)
        return false;
    for (EdRef* ref = live->properties.Head(); ref; ref = ref->Next()) {
        if (ref->flags & kEdRefNotStreamed)
            continue;
        const EdClassInfo* inherited = ref->IsClassTyped() ? ref->ReferencedClass() : nullptr;
        // The owner is moved along to the nested sub-object at each step. With no object it stays
        // null, and the search goes on for the type alone.
        if (inherited &&
            EdObjectFile_findLive(inherited, object ? ref->GetFieldPtr(object) : nullptr, name,
                                  classTyped, hit, depth + 1))
            return true;
    }
    return false;
}

// A stored "ClassObject" value read and dropped: its presence byte, its class
// name and its object's chunk.
void EdObjectFile_skipClassObject(EdStream* stream) {
    uint8_t present = 0;
    stream->Transfer(&present, 1, 1);
    // Only a presence byte of 1 is followed by a name and an object. For another value nothing
    // more is consumed, matching the read side of EdTypeStream_ClassObject.
    if (present != 1 || stream->failed)
        return;
    char name[kEdClassNameSize];
    stream->SerialiseStringBuf(name, kEdClassNameSize);
    if (!stream->failed && stream->BeginChunk(nullptr))
        stream->EndChunk();
}

// One element of a basic property through the live type (the file's type
// mapped by name). With a live property the value is read into (or written
// from) the property's element, converted between the two types when they
// differ; without one it is read and dropped, or written as the type's empty
// value.
void EdObjectFile_element(EdStream* stream, EdClassRegistry* live, EdClassRegistry* file,
                          const EdType* type, EdRef* ref, void* owner, int32_t index,
                          int32_t liveCount) {
    const bool reading = stream->IsReading();
    alignas(16) uint8_t buffer[kEdElementBuffer] = {};
    if (!ref) {
        // A ClassObject cannot go through the ordinary drop path below, since its stream function
        // would create the object. Its stored parts are stepped over instead.
        if (reading && type->id == kEdTypeClassObject) {
            EdObjectFile_skipClassObject(stream);
            return;
        }
        // The scratch size is kept within the buffer, and a type with no positive size gets the
        // whole buffer.
        const int32_t size =
            type->size > 0 && type->size <= kEdElementBuffer ? type->size : kEdElementBuffer;
        type->Stream(stream, nullptr, file, buffer, size, 1, -1, 0);
        return;
    }
    // A stored array may be longer than the live one. With 5 stored and 3 live elements, elements
    // 0 to 2 are set, while 3 and 4 are read into the buffer and dropped so that the stream
    // position stays right.
    const bool held = owner && index < liveCount;
    // The current value is fetched even when reading, so bytes that the stream function leaves
    // alone are written back unchanged. When writing, this is the value that goes out.
    if (held)
        ref->GetElement(owner, ref->typeIndex, index, buffer, kEdElementBuffer);
    // Conversions use live types; the stream functions of "ClassObject" and
    // "ClassObjectRef" (which never convert) find classes in the file's table.
    const bool converting = ref->typeIndex != type->id;
    type->Stream(stream, owner, converting ? live : file, buffer, ref->ElementSize(), 1,
                 converting ? ref->typeIndex : -1, ref->packingMode);
    // The element is put back only after a successful read, so a stream that fails partway leaves
    // the live value as it was.
    if (reading && held && !stream->failed)
        ref->SetElement(owner, ref->typeIndex, index, buffer, kEdElementBuffer);
}

// Stored data of a type this program does not know: skipped (or written as
// zeros) by the file's element size, strings by their length.
void EdObjectFile_unknownType(EdStream* stream, const EdType* fileType, int32_t count) {
    if (!fileType) {
        EdObjectFile_fail(stream, "a property of a type outside the file's type list");
        return;
    }
    const bool reading = stream->IsReading();
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        if (fileType->fileSize == kEdTypeVariableSize) {
            char none[1] = {'\0'};
            // Reading passes no buffer, so the string is consumed and not kept. Writing stores an
            // empty string, which keeps the following data in place.
            stream->SerialiseStringBuf(reading ? nullptr : none, reading ? 0 : 1);
            continue;
        }
        // Without a positive size there is no way to tell where the next value starts, so the
        // stream is failed rather than read on from a wrong position.
        if (fileType->fileSize <= 0) {
            EdObjectFile_fail(stream, "a stored property whose size the file does not give");
            return;
        }
        if (reading) {
            stream->Skip(fileType->fileSize, 1);
        } else {
            uint8_t zero = 0;
            for (int32_t b = 0; b < fileType->fileSize; ++b)
                stream->Transfer(&zero, 1, 1);
        }
    }
}

// Walks the file class's properties, because their order defines where the bytes are. The live
// class only decides where a value goes. A null object or liveClass is allowed: the data is still
// consumed in full. Class-typed properties recurse, and the depth limit stops a file whose classes
// contain each other.
int32_t EdObjectFile_transfer(EdClassRegistry* live, const EdClassInfo* fileClass, EdStream* stream,
                              void* object, const EdClassInfo* liveClass, int32_t depth) {
    if (depth >= kEdClassMaxDepth) {
        EdObjectFile_fail(stream, "class layouts nested more than 16 deep");
        return 0;
    }
    const bool reading = stream->IsReading();
    EdClassRegistry* file = fileClass->registry;
    for (const EdRef* stored = fileClass->properties.Head(); stored && !stream->failed;
         stored = stored->Next()) {
        // Skipped only when writing. When reading, a property listed in the file's description has
        // bytes in the stream, which must be consumed whatever its flags say.
        if (!reading && (stored->flags & kEdRefNotStreamed))
            continue;
        EdObjectFileHit hit = {nullptr, nullptr};
        if (liveClass)
            EdObjectFile_findLive(liveClass, object, stored->name, stored->IsClassTyped(), &hit, 0);
        if (stored->IsClassTyped()) {
            const EdClassInfo* fileSub = file ? file->ClassAt(stored->typeIndex) : nullptr;
            const EdClassInfo* liveSub = hit.ref ? hit.ref->ReferencedClass() : nullptr;
            void* subObject = hit.ref && hit.owner ? hit.ref->GetFieldPtr(hit.owner) : nullptr;
            // Before version 17 a sub-object has its own "Object" chunk, so one of an unknown
            // class can be stepped over by closing it. From 17 on the values lie inline without a
            // length, and an unknown class fails the stream because the next property cannot be
            // located.
            const bool wrapped = stream->version < 17;
            if (wrapped && !stream->BeginChunk("Object"))
                continue;
            if (fileSub)
                EdObjectFile_transfer(live, fileSub, stream, subObject, liveSub, depth + 1);
            else if (!wrapped)
                EdObjectFile_fail(stream, "a class-typed property of a class the file lacks");
            if (wrapped)
                stream->EndChunk();
            continue;
        }
        const EdType* fileType = file ? file->TypeAt(stored->typeIndex) : nullptr;
        int32_t liveType = -1;
        // Type numbers in the file may differ from the live ones, so the type is matched by name
        // through the alias table. An unmatched name leaves an index with no live type, and the
        // value goes to EdObjectFile_unknownType.
        if (fileType)
            liveType = live->FindTypeIndex(live->ResolveAlias(fileType->name));
        else if (stored->typeIndex == kEdTypeHalf)
            liveType = kEdTypeHalf;  // type lists older than the half type
        const EdType* type = live->TypeAt(liveType);
        EdRef* ref = hit.ref;
        // Elements pass through a buffer of fixed size. One that does not fit is treated as having
        // no live property, so its stored value is still consumed and the properties after it read
        // correctly.
        if (ref && (ref->ElementSize() <= 0 || ref->ElementSize() > kEdElementBuffer)) {
            QO_WARNING(
                "object files: \"%s\" does not fit the element buffer; its stored value "
                "is skipped",
                ref->name ? ref->name : "");
            ref = nullptr;
        }
        const int32_t liveCount = ref && hit.owner ? ref->GetCount(hit.owner) : 0;
        int32_t count = 1;
        // Arrays carry an int16 element count from version 16 on. Before that no count is stored
        // and a single element is moved.
        if ((stored->flags & kEdRefArray) && stream->version > 15) {
            // Only writing makes use of this value, since a read overwrites it. A live array of
            // 40000 elements is written as 32767, and without a live property an array is written
            // with no elements.
            int16_t stored16 = int16_t(liveCount > INT16_MAX ? INT16_MAX : liveCount);
            if (!ref)
                stored16 = 0;
            stream->Transfer(&stored16, 2, 1);
            // A negative stored count is taken as an empty array.
            count = stored16 < 0 ? 0 : stored16;
        }
        if (!type) {
            EdObjectFile_unknownType(stream, fileType, count);
            continue;
        }
        for (int32_t i = 0; i < count && !stream->failed; ++i)
            EdObjectFile_element(stream, live, file, type, ref, hit.owner, i, liveCount);
    }
    return stream->failed ? 0 : 1;
}

// The property values of a body or a parameter part: through the file
// class's layout when one is given, else in the live class's order (its
// class-typed sub-objects in "Object" chunks before version 17).
void EdObjectFile_readValues(EdClassRegistry* live, EdStream* stream, const EdClassInfo* fileClass,
                             EdClassInfo* liveClass, void* object, ObjectCreateArgs* context) {
    // A file class brings its own property order, so values are matched by name. Without one the
    // data must have been written with the live class's exact property order, since nothing here
    // would notice a difference.
    if (fileClass)
        live->TransferByLayout(fileClass, stream, object, liveClass);
    else
        liveClass->StreamProperties(stream, object, context, 0, 2);
}

EdClassRegistry* EdObjectFile_registryOf(const EdClassInfo* record) {
    return record->registry ? record->registry : &g_edClassRegistry;
}

// Whether a class writes an object: objects made from scene data never go
// into files.
bool EdObjectFile_written(const EdClassInfo* record, void* object) {
    return !record->TestAttributes(object, kEdAttributeFromScene);
}

// Whether an object of a list is written: top-level objects as the stream's
// selection takes them, child objects unless made from scene data.
bool EdObjectFile_chosen(const EdStream* stream, const EdClassInfo* record, void* object,
                         const void* parent) {
    if (parent)
        return EdObjectFile_written(record, object);
    // A top-level object has to pass the stream's selection. The object counting and writing
    // passes of WriteObjectList both ask this function, so its answer must not change between
    // them.
    const ObjectSelection selection = ObjectSelection::FromStream(stream);
    return ObjectSelection::Accepts(&selection, record, object);
}

// Whether a class's object list goes into the top-level section: a class
// with an interface passing the stream's filters and, while a file's class
// remap is in use, one the remap keeps.
bool EdObjectFile_listed(const EdClassRegistry* registry, const EdClassFilter* filter,
                         int32_t index) {
    // SerialiseObjects calls this once to count lists and again to write them, so the result must
    // depend only on state that stays still during the save.
    const EdClassInfo* record = &registry->classes[index];
    if (!record->classInterface || !EdClassRegistry::ClassMatchesFilter(filter, record))
        return false;
    const int32_t* remap = registry->savedIndexTable;
    return !remap || (index < registry->savedIndexCount && remap[index] >= 0);
}

// "TypeList" read into a file-side registry: each type at its index in the
// list; a type without a name leaves its slot empty.
bool EdObjectFile_readTypes(EdClassRegistry* file, EdStream* stream) {
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    if (stream->failed)
        return false;
    // Checked before any slot is filled, because each type is placed at its list position and that
    // position must lie inside the table. A negative count passes here and is refused by
    // EdObjectFile_CountFits.
    if (count > file->typeCapacity) {
        QO_WARNING("object files: a type list of %d types; the table holds %d", int(count),
                   int(file->typeCapacity));
        stream->failed = 1;
        return false;
    }
    if (!EdObjectFile_CountFits(stream, count, kEdObjectFileChunkMin, "type"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!stream->BeginChunk("Type")) {
            EdObjectFile_fail(stream, "a type list without its types");
            return false;
        }
        char name[kEdClassNameSize];
        int32_t size = 0;
        stream->SerialiseStringBuf(name, kEdClassNameSize);
        stream->Transfer(&size, 4, 1);
        stream->EndChunk();
        if (stream->failed)
            return false;
        // The position is used up even though nothing is added. If type 3 has no name, the next
        // one still becomes type 4, as stored properties expect.
        if (!name[0])
            continue;
        const char* copy = EdObjectFile_copy(stream, name);
        if (!copy) {
            EdObjectFile_fail(stream, "no memory for a type name");
            return false;
        }
        // File-side types get a name and a size but no functions. Values are moved by the live
        // type of the same name, and the size serves to skip types that the program does not know.
        file->AddType(i, copy, size, nullptr, nullptr);
    }
    return true;
}

// "ClassList" read into a file-side registry.
bool EdObjectFile_readClassList(EdClassRegistry* file, EdStream* stream) {
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    if (stream->failed)
        return false;
    // Compared with the free slots and not the whole capacity, since descriptions are appended
    // after any classes already in the table.
    if (count > file->classCapacity - file->classCount) {
        QO_WARNING("object files: a class list of %d classes; the table holds %d", int(count),
                   int(file->classCapacity - file->classCount));
        stream->failed = 1;
        return false;
    }
    if (!EdObjectFile_CountFits(stream, count, kEdObjectFileChunkMin, "class"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (file->ReadClass(stream, nullptr, nullptr))
            continue;
        // ReadClass also returns null when there simply is no "Class" chunk, which does not fail
        // the stream. A list shorter than its count is turned into a failure here.
        if (!stream->failed)
            EdObjectFile_fail(stream, "a class list without its class descriptions");
        return false;
    }
    return true;
}

// A role property's value converted to the type; false without one.
bool EdObjectFile_roleValue(const EdClassInfo* record, void* object, uint32_t role, int32_t type,
                            void* out, int32_t size) {
    // The role is searched for through the class, and a conversion that yields no bytes counts as
    // no value. WriteObject ignores the result and relies on its zero defaults instead.
    EdRefHit hit;
    return record->FindRefByFlags(&hit, object, role, 1) &&
           hit.ref->GetValueAs(hit.object, type, -1, out, size) > 0;
}

}  // namespace

// ---------------------------------------------------------------------------

bool EdObjectFile_CountFits(EdStream* stream, int64_t count, int64_t leastBytes, const char* what) {
    // The product is computed in 64 bits, so a large stored count cannot wrap round to a small
    // number. An exact fit passes: 100 items of 21 bytes need 2100 bytes, and with 2099 left the
    // stream is failed.
    if (count >= 0 && count * leastBytes <= stream->ChunkBytesLeft())
        return true;
    QO_WARNING("editor streams: %s count %lld does not fit its chunk", what,
               static_cast<long long>(count));
    stream->failed = 1;
    return false;
}

bool ObjectRefList::Add(EdClassInfo* classInfo, void* object) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(ObjectRefNode)), 8) : nullptr;
    if (!block) {
        QO_WARNING("object files: no memory for a reference to a scene object");
        return false;
    }
    ObjectRefNode* node = new (block) ObjectRefNode();
    // The node holds plain pointers to the class and the object and does not own either one.
    node->ref = ObjectRef{classInfo, object, nullptr};
    refs.InsertAfter(node, nullptr);
    return true;
}

void ObjectRefList::Clear() {
    while (ObjectRefNode* node = refs.Head()) {
        // The node is unlinked before it is destroyed, so the list's head does not point at a dead
        // node on the next pass.
        refs.Remove(node);
        node->~ObjectRefNode();
        if (MemoryManager* pool = g_frameworkPool)
            pool->FreeMem(node, int32_t(sizeof(ObjectRefNode)));
    }
}

EdClassInfo* EdClassInfo::GetParamsClass() const {
    if (!paramsClass || !registry)
        return paramsClass;
    // A parameter class read from a file may point at a slot whose description never arrived. The
    // registry lookup turns such a pointer into null. A record without a registry is returned as
    // it stands.
    return registry->IndexOfClass(paramsClass) >= 0 ? paramsClass : nullptr;
}

// Uses the class's own reset function when there is one, for records whose defaults are not all
// zero, and clears the bytes otherwise. Does nothing without a record or with a size that is not
// positive.
void EdClassInfo::ResetParamsRecord() {
    if (!paramsRecord || paramsRecordSize <= 0)
        return;
    if (paramsReset)
        paramsReset(paramsRecord, paramsRecordSize);
    else
        std::memset(paramsRecord, 0, size_t(paramsRecordSize));
}

// Works both ways, by the stream's mode. Writing returns the given record, null included. Reading
// ignores record and classMap and returns the new class, or null when there is no "Class" chunk or
// the description could not be read.
EdClassInfo* EdClassRegistry::ReadClass(EdStream* stream, EdClassInfo* record,
                                        const int32_t* classMap) {
    if (!stream || stream->failed)
        return nullptr;
    if (stream->IsWriting()) {
        if (record)
            EdObjectFile_writeClass(this, stream, record, classMap);
        return record;
    }
    if (!stream->IsReading() || !stream->BeginChunk("Class"))
        return nullptr;
    EdClassInfo* read = EdObjectFile_readClass(this, stream);
    // Closed even when the description failed, so that chunk opens and closes stay paired.
    stream->EndChunk();
    return read;
}

int32_t EdClassRegistry::TransferByLayout(const EdClassInfo* fileClass, EdStream* stream,
                                          void* object, const EdClassInfo* liveClass) {
    if (!stream || !fileClass || stream->failed)
        return 0;
    return EdObjectFile_transfer(this, fileClass, stream, object, liveClass, 0);
}

namespace {

// Whether objects of the class may be listed under objects of the parent
// class: it is one of the parent's component classes.
bool EdObjectFile_isComponent(const EdClassInfo* parentClass, const EdClassInfo* childClass) {
    // The comparison is by pointer, so parent and child must both be records of the same registry.
    // ReadObjectList passes live classes for both.
    for (const EdComponentNode* c = parentClass->components.Head(); c; c = c->Next())
        if (c->componentClass == childClass)
            return true;
    return false;
}

}  // namespace

// Reads an existing object's values, then its child lists, then calls the interface's hook. The
// order matters, because children are created with this object as their parent and the hook runs
// once values and children are in. Object may be null, in which case the values are consumed and
// dropped.
int32_t EdClassInfo::ReadObjectBody(EdStream* stream, void* object, ObjectCreateArgs* context,
                                    uint32_t flags, const EdClassInfo* fileClass) {
    if (!stream || !stream->IsReading() || stream->failed)
        return 0;
    const bool wrapped = stream->version <= 16;
    if (wrapped && !stream->BeginChunk("Object"))
        return 1;  // no body stored
    EdClassRegistry* live = EdObjectFile_registryOf(this);
    EdObjectFile_readValues(live, stream, fileClass, this, object, context);
    // Without an object its children would have no parent: they stay unread.
    if (object && !(stream->flags & kEdStreamFlagNoChildren)) {
        EdClassRegistry* file = fileClass ? fileClass->registry : nullptr;
        // From version 17 child lists follow one another directly, and the loop ends when
        // ReadObjectList finds no further "OLST" chunk or the stream fails. Earlier versions wrap
        // each list in a "Component" chunk.
        if (stream->version >= 17) {
            while (live->ReadObjectList(stream, file, object, context, flags, this)) {
            }
        } else {
            while (!stream->failed && stream->BeginChunk("Component")) {
                live->ReadObjectList(stream, file, object, context, flags, this);
                stream->EndChunk();
            }
        }
    }
    if (object && classInterface && !stream->failed)
        classInterface->Hook12(reinterpret_cast<intptr_t>(stream),
                               reinterpret_cast<intptr_t>(object));
    if (wrapped)
        stream->EndChunk();
    return stream->failed ? 0 : 1;
}

// Returns true when a list chunk was consumed, even if its objects were skipped, and false when
// there is no such chunk or the stream failed. Callers loop on that result, so returning false for
// a list that was merely skipped would lose the lists after it.
bool EdClassRegistry::ReadObjectList(EdStream* stream, EdClassRegistry* fileClasses, void* parent,
                                     ObjectCreateArgs* context, uint32_t flags,
                                     const EdClassInfo* parentClass) {
    if (!stream || !stream->IsReading() || stream->failed)
        return false;
    const bool indexed = stream->version >= 17;
    if (!stream->BeginChunk(indexed ? "OLST" : "ObjectList"))
        return false;
    // A class without interface writes its list as an empty chunk.
    if (stream->ChunkBytesLeft() < 4) {
        stream->EndChunk();
        return true;
    }
    EdClassInfo* fileClass = nullptr;
    EdClassInfo* liveClass = nullptr;
    // From version 17 a list names its class by an int16 index, before that by name. With file
    // classes the index belongs to the file's table and is carried over to a live class by name
    // further down. Without them it is used directly on this registry.
    if (indexed) {
        int16_t index = -1;
        stream->Transfer(&index, 2, 1);
        if (fileClasses)
            fileClass = fileClasses->ClassAt(index);
        else
            liveClass = ClassAt(index);
    } else {
        char name[kEdClassNameSize];
        stream->SerialiseStringBuf(name, kEdClassNameSize);
        if (fileClasses)
            fileClass = fileClasses->ClassAt(fileClasses->FindClassIndex(name));
        else
            liveClass = FindClass(ResolveAlias(name));
    }
    if (fileClass)
        liveClass = FindClass(ResolveAlias(fileClass->name));
    int32_t count = 0;
    if (!stream->failed) {
        if (indexed) {
            int16_t stored = 0;
            stream->Transfer(&stored, 2, 1);
            count = stored;
        } else {
            int32_t stored = 0;
            stream->Transfer(&stored, 4, 1);
            // Only the low 16 bits count, taken as signed. A stored 0x00010003 gives 3 objects,
            // and 0x0000FFFF gives -1, which is then read as none.
            count = int16_t(uint32_t(stored) & 0xFFFFu);
        }
        // A negative count (a damaged file) holds no objects; the list's
        // chunk is skipped and the file reads on.
        if (count < 0) {
            QO_WARNING("editor streams: object count %d read as none", int(count));
            count = 0;
        }
    }
    // Applies only to child lists, where parentClass is given. A class that is not among the
    // parent's components is refused, so its objects are not created under a parent that does not
    // expect them.
    const bool foreign =
        liveClass && parentClass && !EdObjectFile_isComponent(parentClass, liveClass);
    if (stream->failed || !liveClass || !liveClass->classInterface || foreign) {
        // The list is skipped whole; objects it held are not lost unseen.
        if (!stream->failed && count > 0)
            QO_WARNING("object files: %d objects of class \"%s\" are skipped: %s", int(count),
                       fileClass && fileClass->name   ? fileClass->name
                       : liveClass && liveClass->name ? liveClass->name
                                                      : "?",
                       foreign     ? "the parent's class holds no such children"
                       : liveClass ? "the class has no class interface"
                                   : "the class is not known");
        stream->EndChunk();
        return !stream->failed;
    }
    if (EdObjectFile_same(liveClass->name, "aiscript"))
        count = 0;  // such objects are never made from object lists
    // From version 6 an object is at least a chunk, while older records may be as short as their
    // flag word. The wrong minimum would refuse good lists or let impossible counts through.
    const int64_t least = stream->version >= 6 ? kEdObjectFileChunkMin : kEdObjectFileOldRecordMin;
    if (!stream->failed && EdObjectFile_CountFits(stream, count, least, "object")) {
        for (int32_t i = 0; i < count; ++i) {
            void* object = nullptr;
            if (!ReadObject(stream, fileClasses, fileClass, liveClass, &object, parent, context,
                            flags))
                break;
            // Only top-level objects of level editor classes are noted. A child object is left out
            // because it has a parent.
            if (object && !parent && context && context->sceneList &&
                (liveClass->flags & kEdClassLevelEditor))
                context->sceneList->Add(liveClass, object);
        }
    }
    // Closing the list's chunk passes over objects left unread by an early break, so the next list
    // starts in the right place.
    stream->EndChunk();
    return !stream->failed;
}

// Reads one object: header, parameter part, creation, then the body. A return of 0 means there was
// no record or the stream failed. A return of 1 can still leave *out null, when the object was
// skipped by its mask or could not be created, and the caller goes on to the next record.
int32_t EdClassRegistry::ReadObject(EdStream* stream, EdClassRegistry* fileRegistry,
                                    EdClassInfo* fileClass, EdClassInfo* liveClass, void** out,
                                    void* parent, ObjectCreateArgs* context, uint32_t flags) {
    if (out)
        *out = nullptr;
    if (!stream || !stream->IsReading() || stream->failed || !liveClass)
        return 0;
    if (stream->version <= 11)
        return ReadObjectOld(stream, fileRegistry, fileClass, liveClass, out, parent, context,
                             flags);
    const bool v17 = stream->version >= 17;
    if (!stream->BeginChunk(v17 ? "MOBJ" : "Object"))
        return 0;
    int32_t identifier = 0;
    uint8_t mask = 0;
    stream->Transfer(&identifier, 4, 1);
    stream->Transfer(&mask, 1, 1);
    if (stream->failed) {
        stream->EndChunk();
        return 0;
    }
    // A mask of zero loads everywhere, otherwise one shared bit is enough. With a loadMask of
    // 0x02, a mask of 0x06 loads and a mask of 0x04 is skipped and counted. The skip returns 1 so
    // that the rest of the list is still read.
    if (mask && !(mask & loadMask)) {
        ++skippedObjects;
        stream->EndChunk();
        return 1;
    }
    EdClassInfo* liveParams = liveClass->GetParamsClass();
    const EdClassInfo* fileParams = fileClass ? fileClass->GetParamsClass() : nullptr;
    // The file's class decides whether a parameter part was stored, while the live class decides
    // where it goes. Testing the live class for a file that has its own descriptions could look
    // for a part that was never written, or miss one that was.
    const EdClassInfo* savedParams = fileClass ? fileParams : liveParams;
    void* templ = nullptr;
    if (savedParams && !(savedParams->flags & kEdClassHidden) &&
        stream->BeginChunk(v17 ? "PRM" : "Params")) {
        if (liveParams && liveClass->paramsRecord) {
            // The record belongs to the class and is reused from object to object, so its contents
            // are good only until the class's next parameters are read or written.
            templ = liveClass->paramsRecord;
            // A part that lacks a value (a damaged file) leaves the default,
            // never the value of the key read or written before.
            liveClass->ResetParamsRecord();
            const bool wrapped = !v17;
            if (!wrapped || stream->BeginChunk("Object")) {
                EdObjectFile_readValues(this, stream, fileParams, liveParams, templ, context);
                if (wrapped)
                    stream->EndChunk();
            }
        }
        stream->EndChunk();
    }
    // The parameters must be read by now, since they are the template the object is made from.
    // Templ stays null when no part was stored or the live class has no record for it.
    void* object = CreateObject(liveClass->classInterface, templ, 0, 0,
                                flags | kEdObjectFileCreateFlags, parent, context);
    if (object) {
        liveClass->ReadObjectBody(stream, object, context, flags, fileClass);
        // The object's stored values are in: its interface may attach it.
        liveClass->classInterface->Hook25(reinterpret_cast<intptr_t>(object), 0);
        if (!(flags & kEdCreateNoAnnounce))
            FrameworkSendObjectCreated(object, liveClass, parent, templ, 0, 0,
                                       flags | kEdCreateAnnounced, context);
    }
    stream->EndChunk();
    if (out)
        *out = object;
    return stream->failed ? 0 : 1;
}

// Reads records of version 11 and before. They have a flag word, an optional mask, an optional
// name and the values, with no parameter part and no child lists. The flags decide whether the
// values go into an object that already exists or into a new one.
int32_t EdClassRegistry::ReadObjectOld(EdStream* stream, EdClassRegistry*, EdClassInfo* fileClass,
                                       EdClassInfo* liveClass, void** out, void* parent,
                                       ObjectCreateArgs* context, uint32_t flags) {
    if (out)
        *out = nullptr;
    if (!stream || !stream->IsReading() || stream->failed || !liveClass)
        return 0;
    const int32_t version = stream->version;
    const bool chunked = version >= 6;
    // Before version 6 records are not chunked, so the bytes left are the only sign that another
    // one follows.
    if (chunked ? !stream->BeginChunk("Object")
                : stream->ChunkBytesLeft() < kEdObjectFileOldRecordMin)
        return 0;
    uint32_t flagWord = 0;
    uint8_t mask = 0;
    stream->Transfer(&flagWord, 4, 1);
    if (version == 6) {
        uint32_t wide = 0;
        stream->Transfer(&wide, 4, 1);
        // Version 6 stores the mask in 32 bits, with the byte at either end. 0x00000002 gives 2
        // from the low byte, and 0x02000000 has a zero low byte and gives 2 from the top one.
        mask = (wide & 0xFFu) ? uint8_t(wide) : uint8_t(wide >> 24);
    } else if (version >= 7) {
        stream->Transfer(&mask, 1, 1);
    }
    if (!stream->failed && mask && !(mask & loadMask)) {
        ++skippedObjects;
        // Below version 6 no mask is read and it stays zero, so a record is skipped only when
        // there is a chunk whose closing passes over the rest.
        if (chunked)
            stream->EndChunk();
        return 1;
    }
    const bool named = (flagWord & kEdObjectFileOldNamed) != 0;
    const bool byName = (liveClass->flags & kEdClassFindByName) != 0;
    char name[kEdObjectNameSize] = {};
    if (named || byName)
        stream->SerialiseStringBuf(name, kEdObjectNameSize);
    void* object = nullptr;
    void* templ = nullptr;
    bool create = !stream->failed;
    // Declared at function level because templ may point at it until the announcement near the
    // end.
    RigidObjectKey rigidKey = {};
    if (named) {
        // The record refers to an object that already exists. Its values are updated from the
        // file, and a name that is not found leaves object null so the values are dropped.
        object = liveClass->FindObjectByName(name, parent);
        create = false;
    } else if (byName && create) {
        // Here the name finds the template for a new object. Rigid objects without one get a key
        // built from the name, and for other classes nothing is created, though the values are
        // still consumed.
        templ = liveClass->FindObjectByName(name, parent);
        if (!templ && liveClass == g_rigidObjectHelper.classInfo) {
            rigidKey.magic = kRigidObjectKeyMagic;
            QoStrNCpy(rigidKey.entityName, name, int32_t(sizeof rigidKey.entityName));
            templ = &rigidKey;
        } else if (!templ) {
            create = false;
        }
    }
    bool created = false;
    if (create) {
        object =
            CreateObject(liveClass->classInterface, templ, kEdObjectFileOldKind, 0,
                         flags | (byName ? kEdObjectFileCreateFlags : kEdObjectFileOldCreateFlags),
                         parent, context);
        created = object != nullptr;
    }
    // The values are read even without an object, and dropped.
    if (!stream->failed)
        EdObjectFile_readValues(this, stream, fileClass, liveClass, object, context);
    if (created)
        liveClass->classInterface->Hook25(reinterpret_cast<intptr_t>(object), 0);
    // An existing object found by name was not created: only new ones are
    // announced.
    if (created && !(flags & kEdCreateNoAnnounce))
        FrameworkSendObjectCreated(object, liveClass, parent, templ, kEdObjectFileOldKind, 0,
                                   flags | kEdCreateAnnounced, context);
    if (chunked)
        stream->EndChunk();
    if (out)
        *out = object;
    return stream->failed ? 0 : 1;
}

// Writes the layout that ReadObject expects from version 17 on: header, parameter part, values,
// then a list for each component class. There is no "Object" wrapper, so a stream written this way
// has to be labelled with such a version.
void EdClassRegistry::WriteObject(EdStream* stream, EdClassInfo* record, void* object,
                                  ObjectCreateArgs* context) {
    if (!stream || !stream->IsWriting() || !record || !object)
        return;
    stream->BeginChunk("MOBJ");
    // The zeros are meaningful defaults. A class without these role properties writes identifier 0
    // and mask 0, and a zero mask makes ReadObject load the object everywhere.
    int32_t identifier = 0;
    uint8_t mask = 0;
    EdObjectFile_roleValue(record, object, kEdRoleIdentifier, kEdTypeInt, &identifier, 4);
    EdObjectFile_roleValue(record, object, kEdRolePlatform, kEdTypeChar, &mask, 1);
    stream->Transfer(&identifier, 4, 1);
    stream->Transfer(&mask, 1, 1);
    EdClassInfo* params = record->GetParamsClass();
    if (params && !(params->flags & kEdClassHidden)) {
        stream->BeginChunk("PRM");
        if (record->paramsRecord && record->classInterface) {
            // The interface fills the class's shared record from this object just before it is
            // streamed. Without this step the record would still hold the previous object's
            // parameters.
            record->classInterface->WriteObjectKey(object, record->paramsRecord,
                                                   record->paramsRecordSize);
            params->StreamProperties(stream, record->paramsRecord, context, 0, 1);
        }
        stream->EndChunk();
    }
    record->StreamProperties(stream, object, context, 0, 2);
    EdClassRegistry* owner = EdObjectFile_registryOf(record);
    for (EdComponentNode* node = record->components.Head(); node; node = node->Next())
        if (node->componentClass)
            owner->WriteObjectList(stream, node->componentClass, object, context);
    stream->EndChunk();
}

void EdClassRegistry::WriteObjectList(EdStream* stream, EdClassInfo* record, void* parent,
                                      ObjectCreateArgs* context) {
    if (!stream || !stream->IsWriting() || !record)
        return;
    stream->BeginChunk("OLST");
    EdClassInterface* ci = record->classInterface;
    if (ci) {
        int32_t index = IndexOfClass(record);
        // The list must carry the same number as the class's description in the file. An index
        // outside the saved table, or a class the remap left out, becomes -1.
        if (savedIndexTable)
            index = index >= 0 && index < savedIndexCount ? savedIndexTable[index] : -1;
        int32_t total = 0;
        // Objects are counted in a pass of their own because the count is stored ahead of them.
        // The writing loop walks the same sequence with the same test and stops at total, so the
        // two agree even after the limit cuts the number down.
        for (void* o = ci->NextObject(nullptr, parent); o; o = ci->NextObject(o, parent))
            total += EdObjectFile_chosen(stream, record, o, parent) ? 1 : 0;
        if (total > kEdObjectFileMaxObjects) {
            QO_WARNING("object files: \"%s\" has %d objects; the first %d are written",
                       record->name ? record->name : "", int(total), int(kEdObjectFileMaxObjects));
            total = kEdObjectFileMaxObjects;
        }
        int16_t index16 = int16_t(index);
        int16_t count16 = int16_t(total);
        stream->Transfer(&index16, 2, 1);
        stream->Transfer(&count16, 2, 1);
        int32_t written = 0;
        for (void* o = ci->NextObject(nullptr, parent); o && written < total;
             o = ci->NextObject(o, parent)) {
            if (!EdObjectFile_chosen(stream, record, o, parent))
                continue;
            WriteObject(stream, record, o, context);
            ++written;
            if (!parent && context && context->sceneList && (record->flags & kEdClassLevelEditor))
                context->sceneList->Add(record, o);
        }
    }
    stream->EndChunk();
}

// Writes or reads the whole top-level section. From version 4 it is a count followed by lists that
// identify their own class. Older sections carry no class in the list, so the class comes from
// walking the file's class table in order, and fileClasses is required for them.
int32_t EdClassRegistry::SerialiseObjects(EdStream* stream, EdClassRegistry* fileClasses,
                                          ObjectCreateArgs* context) {
    if (!stream || stream->failed)
        return 0;
    if (stream->IsWriting()) {
        const EdClassFilter filter = {stream->layerFilter, stream->textFilter, stream->classFilter};
        int32_t count = 0;
        for (int32_t i = 0; i < classCount; ++i)
            count += EdObjectFile_listed(this, &filter, i) ? 1 : 0;
        stream->Transfer(&count, 4, 1);
        for (int32_t i = 0; i < classCount; ++i)
            if (EdObjectFile_listed(this, &filter, i))
                WriteObjectList(stream, &classes[i], nullptr, context);
        return stream->failed ? 0 : 1;
    }
    if (!stream->IsReading())
        return 0;
    if (stream->version >= 4) {
        int32_t count = 0;
        stream->Transfer(&count, 4, 1);
        if (stream->failed || !EdObjectFile_CountFits(stream, count, kEdObjectFileChunkMin, "list"))
            return 0;
        for (int32_t i = 0; i < count; ++i)
            if (!ReadObjectList(stream, fileClasses, nullptr, context, 0))
                break;
        return stream->failed ? 0 : 1;
    }
    if (!fileClasses) {
        QO_WARNING("object files: a version %d object section needs the file's classes",
                   int(stream->version));
        // Reported as success although nothing was read: the stream itself is still sound.
        return 1;
    }
    for (int32_t c = 0; c < fileClasses->classCount && !stream->failed; ++c) {
        EdClassInfo* fileClass = &fileClasses->classes[c];
        EdClassInfo* liveClass = FindClass(ResolveAlias(fileClass->name));
        if (!liveClass || !liveClass->classInterface)
            continue;
        if (!stream->BeginChunk("ObjectList"))
            break;
        int32_t count = 0;
        stream->Transfer(&count, 4, 1);
        if (!stream->failed &&
            EdObjectFile_CountFits(stream, count, kEdObjectFileOldRecordMin, "object")) {
            for (int32_t i = 0; i < count; ++i) {
                void* object = nullptr;
                if (!ReadObjectOld(stream, fileClasses, fileClass, liveClass, &object, nullptr,
                                   context, 0))
                    break;
                if (object && context && context->sceneList &&
                    (liveClass->flags & kEdClassLevelEditor))
                    context->sceneList->Add(liveClass, object);
            }
        }
        stream->EndChunk();
    }
    return stream->failed ? 0 : 1;
}

// Fills remap, which must have room for kEdClassRemapMarks entries, and returns the number of
// classes kept. A class is kept when a class passing the filter uses it, either through its
// description or through one of its accepted objects.
int32_t EdClassRegistry::BuildClassRemap(const ObjectSelection* selection, int32_t* remap) {
    if (!remap)
        return 0;
    uint8_t marks[kEdClassRemapMarks] = {};
    // A null selection filters nothing by layer, category or class.
    const EdClassFilter filter = {selection ? selection->layer : -1,
                                  selection ? selection->categoryPrefix : nullptr,
                                  selection ? selection->classInfo : nullptr};
    // One more than a class may use, so that going past it shows.
    constexpr int32_t kCapacity = kEdClassRemapPerClass + 1;
    int32_t used[kCapacity];
    for (int32_t i = 0; i < classCount; ++i) {
        EdClassInfo* record = &classes[i];
        if (!ClassMatchesFilter(&filter, record))
            continue;
        int32_t count = 0;
        record->CollectClasses(used, &count, kCapacity);
        if (EdClassInterface* ci = record->classInterface)
            for (void* o = ci->NextObject(nullptr, nullptr); o && count < kCapacity;
                 o = ci->NextObject(o, nullptr))
                if (ObjectSelection::Accepts(selection, record, o))
                    record->CollectObjectClasses(o, used, &count, kCapacity);
        // A count of exactly kEdClassRemapPerClass is accepted. The spare place in used lets one
        // class too many be seen as such, where a full array alone could not tell "just fits" from
        // "overflowed".
        bool fits = count <= kEdClassRemapPerClass;
        for (int32_t k = 0; k < count && fits; ++k)
            fits = used[k] >= 0 && used[k] < kEdClassRemapMarks;
        if (!fits) {
            QO_WARNING(
                "object files: \"%s\" uses more classes than a file describes; it is "
                "left out of the file",
                record->name ? record->name : "");
            // None of this class's uses are marked, so its description cannot refer to classes
            // that were cut off. It may still be kept if another class uses it.
            continue;
        }
        for (int32_t k = 0; k < count; ++k)
            marks[used[k]] = 1;
    }
    int32_t marked = 0;
    // Kept classes are numbered in ascending registry order. With marks 1, 0, 1, 1 the remap
    // begins 0, -1, 1, 2 and the result is 3.
    for (int32_t i = 0; i < kEdClassRemapMarks; ++i)
        remap[i] = i < classCount && marks[i] ? marked++ : -1;
    return marked;
}

// Works both ways, types before classes, because class descriptions refer to types by number.
// Reading fills this registry, which should be one kept for the file, since its slots are taken in
// the file's order.
int32_t EdClassRegistry::ReadClassList(EdStream* stream, const int32_t* remap) {
    if (!stream || stream->failed)
        return 0;
    if (stream->IsWriting()) {
        int32_t count = typeCount;
        stream->BeginChunk("TypeList");
        stream->Transfer(&count, 4, 1);
        for (int32_t i = 0; i < typeCount; ++i) {
            const EdType* type = TypeAt(i);
            // An empty type slot is written with an empty name so the types after it keep their
            // numbers. EdObjectFile_readTypes leaves the same slot empty again.
            const EdType none = {i, "", 0, nullptr, nullptr, 0};
            WriteTypeChunk(stream, type ? type : &none);
        }
        stream->EndChunk();
        auto used = [&](int32_t i) { return !remap || (i < kEdClassRemapMarks && remap[i] >= 0); };
        count = 0;
        for (int32_t i = 0; i < classCount; ++i)
            count += used(i) ? 1 : 0;
        stream->BeginChunk("ClassList");
        stream->Transfer(&count, 4, 1);
        // Ascending order matters here: a class's position in the list has to equal its number in
        // remap, which BuildClassRemap hands out in the same order.
        for (int32_t i = 0; i < classCount; ++i)
            if (used(i))
                ReadClass(stream, &classes[i], remap);
        stream->EndChunk();
        return stream->failed ? 0 : 1;
    }
    if (!stream->IsReading())
        return 0;
    if (stream->BeginChunk("TypeList")) {
        // The result can be ignored because a failure stays in stream->failed, which is tested
        // before the class list is read.
        EdObjectFile_readTypes(this, stream);
        stream->EndChunk();
    } else {
        RegisterBuiltInTypes();  // a file without a type list uses the built-in types
    }
    if (!stream->failed && stream->BeginChunk("ClassList")) {
        EdObjectFile_readClassList(this, stream);
        stream->EndChunk();
    }
    return stream->failed ? 0 : 1;
}

// The stored value is a presence byte, a class name and the object's own chunk. When reading, the
// value is emptied first, so an early return leaves no object in it. The returned sum covers the
// presence byte and the name, not the object's record.
int32_t EdTypeStream_ClassObject(EdStream* stream, void*, EdClassRegistry* registry, void* value,
                                 int32_t, int32_t, int32_t) {
    EdClassObjectValue* held = static_cast<EdClassObjectValue*>(value);
    EdClassRegistry& live = g_edClassRegistry;
    if (!stream->IsReading()) {
        // A value lacking its class, its object or the class's name is written as absent, because
        // a reader could not rebuild it.
        uint8_t present = held->classInfo && held->object && held->classInfo->name ? 1 : 0;
        int32_t moved = stream->Transfer(&present, 1, 1);
        if (!present)
            return moved;
        moved +=
            stream->SerialiseStringBuf(const_cast<char*>(held->classInfo->name), kEdClassNameSize);
        EdObjectFile_registryOf(held->classInfo)
            ->WriteObject(stream, held->classInfo, held->object, nullptr);
        return moved;
    }
    *held = EdClassObjectValue{};
    uint8_t present = 0;
    int32_t moved = stream->Transfer(&present, 1, 1);
    if (present != 1 || stream->failed)
        return moved;
    char name[kEdClassNameSize];
    moved += stream->SerialiseStringBuf(name, kEdClassNameSize);
    if (stream->failed)
        return moved;
    // The name is looked up in the file's table first and carried from there to a live class
    // through the aliases, so a renamed class is still found.
    EdClassRegistry* own = registry ? registry : &live;
    EdClassInfo* fileClass = own->FindClass(name);
    EdClassInfo* liveClass =
        fileClass ? live.FindClass(live.ResolveAlias(fileClass->name)) : nullptr;
    if (!liveClass || !liveClass->classInterface) {
        // The object cannot be made: its chunk is passed over.
        if (stream->BeginChunk(nullptr))
            stream->EndChunk();
        return moved;
    }
    // When the names came from the live table there is no separate file layout, and passing null
    // makes the values read in the live class's own order.
    EdClassRegistry* file = own != &live ? own : nullptr;
    void* object = nullptr;
    // The object is created without parent or context and is not announced, since it is held by
    // the property's value and not by a scene list.
    live.ReadObject(stream, file, file ? fileClass : nullptr, liveClass, &object, nullptr, nullptr,
                    kEdCreateNoAnnounce);
    if (object)
        *held = EdClassObjectValue{liveClass, object, 0};
    return moved;
}
