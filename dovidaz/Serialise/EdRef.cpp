/*
 * Moves property values between objects and raw byte buffers, driven by a type index, a field
 * offset, a count and flags. The constructor or StreamDescriptor fills in the declaration; the
 * value operations then find the address through GetFieldPtr and the size through ElementSize and
 * GetCount, so a derived kind that overrides one of the virtual calls changes the operations built
 * on it. GetByRole and SetByRole sit on top and pick a property by its flag bits. The string kinds
 * replace the byte copy with pooled copies or a fixed name buffer.
 */
#include "dovidaz/Serialise/EdRef.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qopath.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/charsys/CharSysMemory.h"

#include <cstring>

namespace {

bool EdRef_isDecoration(char c) { return c == '*' || c == '[' || c == ']'; }

// The bytes of a pooled string copy: its text, its zero, at least 8.
int32_t EdRef_copySize(size_t length) { return length + 1 < 8 ? 8 : int32_t(length + 1); }

char* EdRef_copyInto(MemoryManager* pool, const char* text) {
    if (!text || !pool)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(pool->AllocMem(EdRef_copySize(length), 4));
    if (!copy) {
        QO_WARNING("editor references: no memory for a copy of \"%s\"", text);
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The size given back is worked out again from the text, so a copy must keep its length while it
// is held: 3 characters give 8 bytes, 10 give 11. Text edited in place to another length could
// return a different size from the one allocated.
void EdRef_freeFrom(MemoryManager* pool, char* text) {
    if (text && pool)
        pool->FreeMem(text, EdRef_copySize(std::strlen(text)));
}

// Whether the source holds a string terminated within its size.
bool EdRef_terminated(const void* source, int32_t sourceSize) {
    return source && sourceSize > 0 && std::memchr(source, 0, size_t(sourceSize));
}

}  // namespace

EdRef::EdRef(const char* typeName, const char* refName, int32_t offset, int32_t elementCount,
             uint32_t refFlags, int32_t, int32_t packing) {
    char stripped[kEdRefTypeNameSize];
    QoStrNCpy(stripped, typeName ? typeName : "", kEdRefTypeNameSize);
    // Strips the decoration from the end, one character at a time, and turns it into flags:
    // "float*[]" loses "]" and "[" (array), then "*" (pointer), and leaves "float". At least one
    // character is kept.
    for (size_t length = std::strlen(stripped);
         length > 1 && EdRef_isDecoration(stripped[length - 1]); --length) {
        flags |= stripped[length - 1] == '*' ? kEdRefPointer : kEdRefArray;
        stripped[length - 1] = '\0';
    }
    const EdClassRegistry& registry = g_edClassRegistry;
    // Built-in types win over classes of the same name. The alias table serves only this first
    // look-up; the class look-up takes the stripped name as it was written.
    const int32_t builtIn = registry.FindTypeIndex(registry.ResolveAlias(stripped));
    if (builtIn >= 0) {
        typeIndex = builtIn;
    } else {
        typeIndex = registry.FindClassIndex(stripped);
        flags |= kEdRefClassTyped;
    }
    name = refName;
    fieldOffset = offset;
    count = elementCount;
    packingMode = packing;
    flags |= refFlags;
}

EdRef::~EdRef() = default;

// The virtual destructor lets a derived kind be deleted through this base pointer.
void EdRef_FreeInPool(EdRef* ref) { delete ref; }

bool EdRef_ReadInt(const void* source, int32_t size, int32_t* out) {
    if (!source || size < int32_t(sizeof(int32_t)))
        return false;
    // Copied bytewise because a value buffer need not be aligned for an int.
    std::memcpy(out, source, sizeof(int32_t));
    return true;
}

const EdType* EdRef::GetType() const {
    if (IsClassTyped())
        return nullptr;
    // A reference without an owner yet falls back to the global registry, the one its constructor
    // looked the type up in.
    const EdClassRegistry* registry = ownerClass ? ownerClass->registry : &g_edClassRegistry;
    return registry ? registry->TypeAt(typeIndex) : nullptr;
}

const int32_t EdPropertyKindSizes[kEdPropertyKindCount] = {1, 2, 4, 0, 4, 0, 12, 0, 0, 16, 64};

int32_t EdPropertyKind_Size(int32_t kind) {
    return kind >= 0 && kind < kEdPropertyKindCount ? EdPropertyKindSizes[kind] : 0;
}

int32_t EdRef::ElementSize() const {
    const EdType* type = GetType();
    if (!type)
        return 0;
    // For a variable-sized type the count is a byte size, not a number of elements: a count of 32
    // means one value of 32 bytes.
    if (type->size == kEdTypeVariableSize)
        return count > 0 ? count : 0;
    return type->size;
}

EdClassInfo* EdRef::ReferencedClass() const {
    if (!IsClassTyped())
        return nullptr;
    const EdClassRegistry* registry = ownerClass ? ownerClass->registry : &g_edClassRegistry;
    return registry ? registry->ClassAt(typeIndex) : nullptr;
}

int32_t EdRef::GetCount(void*) { return IsArray() ? count : 1; }

void* EdRef::GetFieldPtr(void* object) {
    // A property code has its top bit set, so it is negative as a signed offset and must not be
    // added to the object's address.
    if (!object || fieldOffset < 0)
        return nullptr;  // property codes are answered by the kinds
    uint8_t* field = static_cast<uint8_t*>(object) + fieldOffset;
    return (flags & kEdRefPointer) ? *reinterpret_cast<void**>(field) : field;
}

bool EdRef::ValueSpan(void* object, int32_t bufferSize, uint8_t** address, int32_t* bytes,
                      const char* operation) {
    *address = static_cast<uint8_t*>(GetFieldPtr(object));
    // Multiplied in 64 bits so that a large count cannot wrap and pass the buffer check:
    // 40,000,000 matrices of 64 bytes are 2,560,000,000 bytes, more than an int32 holds.
    const int64_t size = int64_t(ElementSize()) * GetCount(object);
    if (!*address || size <= 0)
        return false;
    if (size > bufferSize) {
        QO_WARNING("editor references: %s of \"%s\" skipped: %lld bytes, the buffer holds %d",
                   operation, name ? name : "", static_cast<long long>(size), int(bufferSize));
        return false;
    }
    *bytes = int32_t(size);
    return true;
}

int32_t EdRef::GetValue(void* object, int32_t, void* destination, int32_t destinationSize) {
    uint8_t* address;
    int32_t bytes;
    if (!destination || !ValueSpan(object, destinationSize, &address, &bytes, "reading"))
        return 0;
    std::memcpy(destination, address, size_t(bytes));
    return bytes;
}

int32_t EdRef::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    uint8_t* address;
    int32_t bytes;
    if (!source || !ValueSpan(object, sourceSize, &address, &bytes, "writing"))
        return 0;
    // The source may overlap the field, for instance when a value is written back from the object
    // itself, hence memmove.
    std::memmove(address, source, size_t(bytes));
    return bytes;
}

int32_t EdRef::GetElement(void* object, int32_t type, int32_t index, void* destination,
                          int32_t destinationSize) {
    if (!IsArray() || index == -1)
        return GetValue(object, type, destination, destinationSize);
    uint8_t* address = static_cast<uint8_t*>(GetFieldPtr(object));
    const int32_t size = ElementSize();
    if (!address || !destination || size <= 0 || index < 0 || index >= GetCount(object))
        return 0;
    if (size > destinationSize) {
        QO_WARNING("editor references: element of \"%s\" skipped: %d bytes, the buffer holds %d",
                   name ? name : "", int(size), int(destinationSize));
        return 0;
    }
    std::memcpy(destination, address + int64_t(index) * size, size_t(size));
    return size;
}

int32_t EdRef::SetElement(void* object, int32_t type, int32_t index, const void* source,
                          int32_t sourceSize) {
    if (!IsArray() || index == -1)
        return SetValue(object, type, source, sourceSize);
    uint8_t* address = static_cast<uint8_t*>(GetFieldPtr(object));
    const int32_t size = ElementSize();
    if (!address || !source || size <= 0 || index < 0 || index >= GetCount(object))
        return 0;
    if (size > sourceSize) {
        QO_WARNING("editor references: element of \"%s\" skipped: %d bytes, the source holds %d",
                   name ? name : "", int(size), int(sourceSize));
        return 0;
    }
    std::memmove(address + int64_t(index) * size, source, size_t(size));
    return size;
}

int32_t EdRef::GetValueAs(void* object, int32_t targetType, int32_t index, void* destination,
                          int32_t destinationSize) {
    const EdType* own = GetType();
    if (!own)
        return 0;
    // The own type needs no conversion and bypasses the scratch, so its size is bounded only by
    // the destination.
    if (targetType == typeIndex)
        return index == -1 ? GetValue(object, typeIndex, destination, destinationSize)
                           : GetElement(object, typeIndex, index, destination, destinationSize);
    const EdClassRegistry* registry = ownerClass ? ownerClass->registry : &g_edClassRegistry;
    const EdType* target = registry->TypeAt(targetType);
    // Targets without a fixed size are refused here; the loop below also needs a positive size to
    // advance and end.
    if (!own->convert || !target || target->size <= 0)
        return 0;
    alignas(16) uint8_t scratch[kEdRefScratch];
    const int32_t elementSize = ElementSize();
    if (index == -1) {
        // This reads the whole value, not just the first element, so an array of more than 128
        // bytes gives 0: three 64-byte matrices need 192. The element size passed on limits the
        // conversion to the first element.
        if (GetValue(object, typeIndex, scratch, kEdRefScratch) <= 0)
            return 0;
        return own->convert(targetType, destination, destinationSize, scratch, elementSize)
                   ? target->size
                   : 0;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t written = 0;
    const int32_t n = GetCount(object);
    // Stops before a slot that would not fit: with 12-byte targets and a 40-byte destination,
    // slots go to 0, 12 and 24, and 36 is returned because 36 + 12 exceeds 40. A failed element
    // also ends the loop, and the slots before it still count.
    for (int32_t i = 0; i < n && written + target->size <= destinationSize; ++i) {
        if (GetElement(object, typeIndex, i, scratch, kEdRefScratch) <= 0 ||
            !own->convert(targetType, out + written, destinationSize - written, scratch,
                          elementSize))
            break;
        written += target->size;
    }
    return written;
}

int32_t EdRef::GetByRole(void* object, uint32_t roles, int32_t targetType, void* destination,
                         int32_t size) {
    if (!(flags & roles))
        return 0;
    if ((roles & kEdRolePosition) && targetType != typeIndex)
        return GetValueAs(object, targetType, -1, destination, size) > 0 ? 1 : 0;
    if (roles & kEdRoleMesh)
        return 0;
    return GetValue(object, targetType, destination, size) > 0 ? 1 : 0;
}

int32_t EdRef::SetByRole(void* object, uint32_t roles, int32_t sourceType, const void* source,
                         int32_t size) {
    if (!(flags & roles))
        return 0;
    // The class-typed test is needed because a class index may have the same number as the matrix
    // type.
    if ((roles & kEdRolePosition) && typeIndex == kEdTypeMtx && !IsClassTyped()) {
        float matrix[16];
        if (!source || GetValue(object, kEdTypeMtx, matrix, int32_t(sizeof matrix)) <= 0)
            return 0;
        // Only whole words are taken, four at most: a size of 12 replaces three floats and keeps
        // matrix[15], a size of 20 is cut to 16. The rest of the matrix is written back as it was
        // read.
        const int32_t words = (size < 16 ? (size > 0 ? size : 0) : 16) / 4;
        std::memcpy(&matrix[12], source, size_t(words) * 4);
        return SetValue(object, kEdTypeMtx, matrix, int32_t(sizeof matrix)) > 0 ? 1 : 0;
    }
    return SetValue(object, sourceType, source, size) > 0 ? 1 : 0;
}

void EdRef::StreamDescriptor(EdStream* stream, const int32_t* classMap, int32_t classMapSize) {
    const bool reading = stream->IsReading();
    // A local copy, so that writing the file's class index leaves the reference's own index
    // unchanged.
    int32_t type = typeIndex;
    if (!reading && stream->version != 0 && IsClassTyped() && classMap)
        type = typeIndex >= 0 && typeIndex < classMapSize ? classMap[typeIndex] : -1;
    stream->Transfer(&type, 4, 1);
    if (reading)
        typeIndex = type;
    char* text = const_cast<char*>(name);
    stream->SerialiseNewString(&text);
    if (reading)
        name = text;
    stream->Transfer(&fieldOffset, 4, 1);
    if (stream->version != 0)
        stream->Transfer(&count, 4, 1);
    // The flags come last, so on reading it is known only from here on whether the type index
    // means a class or a built-in type.
    stream->Transfer(&flags, 4, 1);
}

// ---------------------------------------------------------------------------
// String kinds

char** EdStringRef::Slot(void* object) const {
    if (!object || fieldOffset < 0)
        return nullptr;
    return reinterpret_cast<char**>(static_cast<uint8_t*>(object) + fieldOffset);
}

int32_t EdStringRef::GetValue(void* object, int32_t, void* destination, int32_t destinationSize) {
    char** slot = Slot(object);
    if (!slot || !destination)
        return 0;
    const char* text = *slot ? *slot : "";
    // The zero is counted, so an empty or null string returns 1 and stays distinct from the 0 of a
    // failure.
    const int32_t bytes = int32_t(std::strlen(text)) + 1;
    if (bytes > destinationSize) {
        QO_WARNING("editor references: string \"%s\" skipped: %d bytes, the buffer holds %d",
                   name ? name : "", int(bytes), int(destinationSize));
        return 0;
    }
    std::memcpy(destination, text, size_t(bytes));
    return bytes;
}

int32_t EdStringRef::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    char** slot = Slot(object);
    if (!slot)
        return 0;
    // Checked before the copy is made, since copying measures the text up to its zero. A null
    // source passes and clears the field.
    if (source && !EdRef_terminated(source, sourceSize)) {
        QO_WARNING("editor references: string for \"%s\" not terminated within %d bytes",
                   name ? name : "", int(sourceSize));
        return 0;
    }
    // The copy is made first: the source may be the old string itself.
    char* copy = source ? CopyString(static_cast<const char*>(source)) : nullptr;
    FreeString(*slot);
    *slot = copy;
    // A 0 from here does not mean the field is unchanged: with a null source or a failed copy the
    // old string is already freed and the field is null.
    return copy ? 1 : 0;
}

char* CharSysEdStringRef::CopyString(const char* text) {
    return EdRef_copyInto(g_charSysMemoryManager, text);
}

void CharSysEdStringRef::FreeString(char* text) { EdRef_freeFrom(g_charSysMemoryManager, text); }

char* CharSysResourceFileNameRef::CopyString(const char* text) {
    if (!text)
        return nullptr;
    char mapped[256];
    if (!QoFileMapPlatformName(0, text, mapped, nullptr, int32_t(sizeof mapped))) {
        QO_WARNING("editor references: resource name \"%.64s\" too long", text);
        return nullptr;
    }
    // The qualified call runs the base copy directly; an unqualified one would come back to this
    // override. The copy comes from the pool that the inherited FreeString returns it to.
    return CharSysEdStringRef::CopyString(mapped);
}

int32_t SceneNodeEdStringRef::GetValue(void* object, int32_t, void* destination,
                                       int32_t destinationSize) {
    const char* buffer = static_cast<const char*>(GetFieldPtr(object));
    if (!buffer || !destination || count <= 0)
        return 0;
    // The search stops one short of the buffer size, which leaves room for the zero: a 32-byte
    // buffer with no zero in it yields 31 characters and returns 32.
    const int32_t bytes = int32_t(strnlen(buffer, size_t(count - 1))) + 1;
    if (bytes > destinationSize) {
        QO_WARNING("editor references: node name skipped: %d bytes, the buffer holds %d",
                   int(bytes), int(destinationSize));
        return 0;
    }
    std::memcpy(destination, buffer, size_t(bytes - 1));
    static_cast<char*>(destination)[bytes - 1] = '\0';
    return bytes;
}

int32_t SceneNodeEdStringRef::SetValue(void* object, int32_t, const void* source,
                                       int32_t sourceSize) {
    char* buffer = static_cast<char*>(GetFieldPtr(object));
    if (!buffer || count <= 0)
        return 0;
    if (!source) {
        buffer[0] = '\0';
        return 1;
    }
    // The terminator test must come first, because strlen would otherwise run past the source. A
    // 16-byte buffer takes at most 15 characters.
    if (!EdRef_terminated(source, sourceSize) ||
        std::strlen(static_cast<const char*>(source)) + 1 > size_t(count)) {
        QO_WARNING("editor references: node name does not fit the %d-byte name buffer", int(count));
        return 0;
    }
    std::memmove(buffer, source, std::strlen(static_cast<const char*>(source)) + 1);
    return 1;
}

// Reading and writing the node's name work in its own buffer and do not pass through here. A copy
// made here belongs to the caller and goes back through FreeString, which uses the same pool.
char* SceneNodeEdStringRef::CopyString(const char* text) {
    return EdRef_copyInto(g_frameworkPool, text);
}

void SceneNodeEdStringRef::FreeString(char* text) { EdRef_freeFrom(g_frameworkPool, text); }
