// The built-in value types of editable properties.
//
// Every plain property of an editable class has one of fifteen built-in
// types, kept in the editor class registry's type table. A type knows the
// bytes of one element, how one value travels through an editor stream and
// how a value converts into another built-in type.
//
// Value encodings in editor streams (the property's packing mode picks the
// form where there are several):
//   Char, Int, Int64, Half  one element of the element size
//   Short       2 bytes; streams older than version 5 hold it in 4
//   Float       mode 0 four bytes; 5 a half float; 6 one byte of a signed unit
//               ((v + 1) * 127.5, v clamped to [-1, 1]); 7 one byte of an
//               unsigned unit (v * 255, v clamped to [0, 1]); other modes
//               nothing
//   String      the stream's string with the property's buffer size
//   Colour3, Vec4, Mtx  3, 4 and 16 four-byte elements
//   QoHSpecial  the special's name (at most 127 characters); read back by
//               looking the name up in the level editor's scenes in slot order
//   Vec3        mode 0 three floats; 1 a float length and three 16-bit signed
//               units of the direction ((d + 1) * 32767.5); 2 three half
//               floats; 3 three byte signed units; 4 x and y as byte signed
//               units and the sign of z (1 negative) in one byte, or one bit
//               in bit mode; modes 1 to 4 set the stream's bit width to 0
//               first; other modes nothing
//   ClassObjectRef  a byte, 1 when the value names an object, then the class
//               name (at most 127 characters) and the object's name (at most
//               255; "None" when it has none)
//   ClassObject a byte, 1 when the value holds an object, then the class name
//               and the object itself (EdObjectFile.h)
//   Ptr         nothing
// Conversions follow signed integer semantics: Char and Short sign-extend,
// wider integers wrap to narrower ones, floats truncate toward zero (and are
// clamped to the target's range, NaN giving 0); Half goes through
// QoFloatToHalf and QoHalfToFloat.
#pragma once

#include <cstdint>

class EdStream;
class EdClassRegistry;
class EdClassInfo;
class EdRef;

enum : int32_t {
    kEdTypeChar = 0,
    kEdTypeShort = 1,
    kEdTypeInt = 2,
    kEdTypeInt64 = 3,
    kEdTypeFloat = 4,
    kEdTypeString = 5,
    kEdTypeColour3 = 6,
    kEdTypeQoHSpecial = 7,
    kEdTypeVec3 = 8,
    kEdTypeVec4 = 9,
    kEdTypeMtx = 10,
    kEdTypePtr = 11,
    kEdTypeClassObject = 12,
    kEdTypeClassObjectRef = 13,
    kEdTypeHalf = 14,
    kEdTypeBuiltInCount = 15,
    kEdTypeVariableSize = -1,
    kEdTypeScratch = 132,  // bytes of the scratch value of a converting stream
};

// Streams one value; returns the bytes (or bits) moved.
using EdTypeStreamFn = int32_t (*)(EdStream* stream, void* object, EdClassRegistry* registry,
                                   void* value, int32_t elementSize, int32_t typeId, int32_t mode);
// Converts one value of the function's type into the target type at
// destination; 1 when converted, 0 (destination unchanged) for a target the
// type does not convert to or a destination or source too small.
using EdTypeConvertFn = int32_t (*)(int32_t targetType, void* destination, int32_t destinationSize,
                                    const void* source, int32_t sourceSize);

// A "ClassObject" value: a class and an object of it.
struct EdClassObjectValue {
    EdClassInfo* classInfo;
    void* object;
    intptr_t spare;
};

// A reference to a property of an object ({class, object, property}); empty
// when the class or the object is null. A "ClassObjectRef" value.
struct ObjectRef {
    EdClassInfo* classInfo;
    void* object;
    EdRef* property;

    // (ObjectRef.cpp) The property's value, or that of the first property
    // of the class with one of the editor flags, converted to the type;
    // false when there is none.
    bool Get(uint32_t refFlags, int32_t type, void* out, int32_t size) const;
    // "Class.Name" ("NoName" without a name value), "None" when empty; cut
    // to size.
    void Format(char* out, int32_t size) const;
    // "Class.Name": the class by name, the object by name in it (under the
    // parent); empty when either is missing or the text has no '.'.
    void Parse(const char* text, void* parent);
    // True when the class has an interface and no object but this one has
    // the name.
    bool IsNameFree(const char* name, void* parent) const;
    // The text when it is free; else its trailing counter (two digits when
    // there is none) raised until the name is free. Fits in size - 1.
    void MakeUniqueName(const char* text, char* out, int32_t size, void* parent) const;
    // Whether a "ClassObjectRef" or "ClassObject" value of the object (class-
    // typed properties searched into) names the other's object and property,
    // or names an object that in turn refers to it. Each object is searched
    // once, so a cycle that never reaches the other ends with false.
    bool RefersTo(const ObjectRef& other) const;
};

struct EdType {
    // Streams count elements at value. With a value type of -1 or this type's
    // own, the stream function moves value once. Otherwise the value is held
    // in memory as the value type (elements of elementSize bytes): each
    // element goes through a scratch value of this type, converted on the
    // way in with this type's conversion and on the way out with the value
    // type's (taken from the registry); an element that cannot be converted
    // is still moved through the stream, so that the stream stays in step.
    int32_t Stream(EdStream* stream, void* object, EdClassRegistry* registry, void* value,
                   int32_t elementSize, int32_t count, int32_t valueType, int32_t mode) const;

    int32_t id;
    const char* name;
    int32_t size;  // bytes of one element in memory; -1 for variable-sized types
    EdTypeStreamFn stream;
    EdTypeConvertFn convert;
    int32_t fileSize;  // the size files record for the type (4 for each pointer word)
};

// The stream functions of the types whose encoding depends on the stream.
int32_t EdTypeStream_Short(EdStream* stream, void* object, EdClassRegistry* registry, void* value,
                           int32_t elementSize, int32_t typeId, int32_t mode);
int32_t EdTypeStream_Float(EdStream* stream, void* object, EdClassRegistry* registry, void* value,
                           int32_t elementSize, int32_t typeId, int32_t mode);
int32_t EdTypeStream_Vec3(EdStream* stream, void* object, EdClassRegistry* registry, void* value,
                          int32_t elementSize, int32_t typeId, int32_t mode);
int32_t EdTypeStream_ClassObjectRef(EdStream* stream, void* object, EdClassRegistry* registry,
                                    void* value, int32_t elementSize, int32_t typeId, int32_t mode);
// A "ClassObject" value (EdObjectFile.cpp): a presence byte (1 when the value
// holds a class and an object), then the class name (at most 127 characters)
// and the object as EdClassRegistry::WriteObject writes it. Reading clears
// the value, finds the class by name in the registry given (the file's while
// an object file is read), maps it by name to the live class and reads the
// object with creation flags 2; an object of a class either side lacks is
// skipped whole.
int32_t EdTypeStream_ClassObject(EdStream* stream, void* object, EdClassRegistry* registry,
                                 void* value, int32_t elementSize, int32_t typeId, int32_t mode);
