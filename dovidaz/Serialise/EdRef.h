// Editor references: the declared properties of editable classes.
//
// A reference names one property of a class: its value type (a built-in type
// or, for a class-typed property, another class), its name, where the value
// lives in an object (a byte offset, or a property code 0x80000000 + n that a
// derived kind answers through the object's accessors), its element count
// and its flags. Through its virtual operations it reads and writes its value
// in any object of its class as raw bytes.
//
// Every value operation is given the size of the caller's buffer and moves
// only what fits: a value larger than the buffer is skipped with a warning
// and the operation returns 0. An operation on a null object, or whose value
// address is null, does nothing and returns 0.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class EdClassInfo;
class EdClassRegistry;
class EdStream;
struct EdType;

// Reference flags.
enum : uint32_t {
    kEdRefClassTyped = 0x80000000u,  // the type index is a class index
    kEdRefPointer = 0x40000000u,     // the field holds a pointer to the value
    kEdRefBaseData = 0x20000000u,    // on "Base Data" properties and keyframe-list parameters
    kEdRefNotStreamed = 0x10000000u,
    kEdRefArray = 0x8000000u,
    kEdRefNotCopiedA = 0x1000000u,
    kEdRefNotCopiedB = 0x800000u,
    kEdRefFileName = 0x10000u,
    kEdRefKeyframeParam = 0x8000u,
    kEdRefRoleMask = 0x7ffu,
};

// Property roles (the low eleven flag bits).
enum : uint32_t {
    kEdRoleIdentifier = 0x1,  // the object's identifier word ("Attributes")
    kEdRoleName = 0x2,
    kEdRoleBaseName = 0x4,
    kEdRolePosition = 0x8,
    kEdRoleRotation = 0x10,
    kEdRoleScale = 0x20,
    kEdRoleRadius = 0x40,
    kEdRoleIdentifying = 0x80,
    kEdRoleLayerFile = 0x100,  // "LEDFile"
    kEdRolePlatform = 0x200,   // the platform load mask byte
    kEdRoleMesh = 0x400,
};

enum : int32_t {
    kEdRefTypeNameSize = 32,  // a type name holds at most 31 characters
    kEdRefScratch = 128,      // the scratch value of GetValueAs
};

// Byte size of each property kind a value is written with (the built-in
// type index): 0 a byte, 1 a short, 2 an int, 4 a float, 6 a colour of
// three floats, 9 four floats, 10 a matrix; the other kinds 0.
constexpr int32_t kEdPropertyKindCount = 11;
extern const int32_t EdPropertyKindSizes[kEdPropertyKindCount];
// The kind's size; 0 for a kind outside the table.
int32_t EdPropertyKind_Size(int32_t kind);

class EdRef : public CSListLink<EdRef> {
public:
    // References come from the framework pool and go back to it
    // (EdRef_FreeInPool).
    FRAMEWORK_CLASS_ALLOCATION(EdRef, g_frameworkPool)

    // The type name may end in '*' (pointer) and "[]" (array); the stripped
    // name is looked up, through the alias table, among the built-in types of
    // the global registry, else among its classes (class-typed; type index -1
    // when there is no such class). The ignored word is kept from the
    // declaration form.
    EdRef(const char* typeName, const char* refName, int32_t offset, int32_t elementCount,
          uint32_t refFlags, int32_t ignored = 0, int32_t packing = 0);
    // A reference read from a stream: no type, name, offset or count yet.
    EdRef() = default;
    virtual ~EdRef();
    EdRef(const EdRef&) = delete;
    EdRef& operator=(const EdRef&) = delete;

    // The count when the array flag is set, else 1.
    virtual int32_t GetCount(void* object);
    // Null for a null object; else the object plus the field offset, and for
    // pointer references the pointer stored there.
    virtual void* GetFieldPtr(void* object);
    // Copies element size x GetCount bytes; returns the bytes copied.
    virtual int32_t GetValue(void* object, int32_t type, void* destination,
                             int32_t destinationSize);
    virtual int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize);
    // For an array, index -1 is the whole array and any other index the one
    // element (an index outside the count moves nothing); for other
    // references the whole value.
    virtual int32_t GetElement(void* object, int32_t type, int32_t index, void* destination,
                               int32_t destinationSize);
    virtual int32_t SetElement(void* object, int32_t type, int32_t index, const void* source,
                               int32_t sourceSize);

    // The value converted into the target type: index -1 converts the first
    // element (the whole value read through a 128-byte scratch), any other
    // index every element into consecutive target slots, as many as the
    // destination holds. Nothing without a conversion; the own type reads
    // plainly. Returns the bytes written.
    int32_t GetValueAs(void* object, int32_t targetType, int32_t index, void* destination,
                       int32_t destinationSize);
    // 0 when the flags share no bit with roles. With the position role asked
    // for in another type the value is read converted; with the mesh role
    // nothing is read (0); else GetValue. 1 when something was read.
    int32_t GetByRole(void* object, uint32_t roles, int32_t targetType, void* destination,
                      int32_t size);
    // 0 when the flags share no bit with roles. With the position role on a
    // "Mtx" reference only the translation row is replaced (by up to four
    // words of source); else SetValue. 1 when written.
    int32_t SetByRole(void* object, uint32_t roles, int32_t sourceType, const void* source,
                      int32_t size);
    // Exchanges the declaration: version 0 the type index, the name, the
    // offset and the flags; later versions the type index (for a class-typed
    // reference written with a class map, the map's entry for its class, -1
    // outside the map), the name, the offset, the count and the flags, each 4
    // bytes. A name read comes from the stream's string allocator.
    void StreamDescriptor(EdStream* stream, const int32_t* classMap, int32_t classMapSize = 256);

    bool IsClassTyped() const { return (flags & kEdRefClassTyped) != 0; }
    bool IsArray() const { return (flags & kEdRefArray) != 0; }
    // The built-in type of the reference (null for class-typed references and
    // indices outside the registry's type table).
    const EdType* GetType() const;
    // The type's size, or the count for variable-sized types; 0 without a type.
    int32_t ElementSize() const;
    // The class of a class-typed reference in its owner's registry; null
    // otherwise or outside the class table.
    EdClassInfo* ReferencedClass() const;

    int32_t typeIndex = -1;
    const char* name = nullptr;
    int32_t fieldOffset = 0;
    int32_t count = 0;
    uint32_t flags = 0;
    EdClassInfo* ownerClass = nullptr;
    int32_t packingMode = 0;

protected:
    // The value's address and byte count for GetValue/SetValue; false (and
    // nothing moved) without an address, an element size or a fitting buffer.
    bool ValueSpan(void* object, int32_t bufferSize, uint8_t** address, int32_t* bytes,
                   const char* operation);
};

// Returns a reference's memory to the framework pool.
void EdRef_FreeInPool(EdRef* ref);

// An int from a property's value buffer of at least 4 bytes; false for a
// null or shorter buffer (out untouched).
bool EdRef_ReadInt(const void* source, int32_t size, int32_t* out);

// A string held by pointer: a null pointer reads as an empty string; writing
// frees the old copy and stores a new one. Kinds decide where copies live.
// The field always holds the pointer, with or without kEdRefPointer.
class EdStringRef : public EdRef {
public:
    using EdRef::EdRef;
    // The string and its terminating zero.
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    // Frees the old copy, clears the field, and for a source string
    // terminated within the source size stores a copy. 1 when a copy was
    // stored.
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
    // A new copy of text, or null for null text (or no memory).
    virtual char* CopyString(const char* text) = 0;
    virtual void FreeString(char* text) = 0;

protected:
    // The field holding the string's pointer, whether or not the reference
    // is flagged as a pointer (the flag says the value is reached through
    // the pointer); null for a null object or a property code.
    char** Slot(void* object) const;
};

// Copies from the character system's pool, max(length + 1, 8) bytes.
class CharSysEdStringRef : public EdStringRef {
public:
    using EdStringRef::EdStringRef;
    char* CopyString(const char* text) override;
    void FreeString(char* text) override;
};

// A resource file name: mapped to the platform's file-name form (at most 255
// characters) before it is copied into the character system's pool.
class CharSysResourceFileNameRef : public CharSysEdStringRef {
public:
    using CharSysEdStringRef::CharSysEdStringRef;
    char* CopyString(const char* text) override;
};

// A scene node's name: the value is the node's own name buffer at the field
// offset (count bytes), not a pointer. Copies come from the framework pool.
class SceneNodeEdStringRef : public EdStringRef {
public:
    using EdStringRef::EdStringRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    // Copies the text and its zero into the name buffer; a text that does not
    // fit is skipped with a warning.
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
    char* CopyString(const char* text) override;
    void FreeString(char* text) override;
};
