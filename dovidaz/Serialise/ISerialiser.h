// The serialiser interface: what an object's property declarations are
// handed to.
//
// An object declares each property once (ISerialise::Serialise) by calling
// one operation of the property's kind with its name and the address of the
// field holding it. What the call does belongs to the serialiser: the text
// tree reader fills the field from a file, the property-list builder records
// it or copies an edited value back. An operation a serialiser does not
// implement leaves the field untouched; so do the forwarding operations whose
// target is not implemented.
//
// Value encodings every serialiser shares:
//   Colour    one word: alpha in bits 24-31, red 0-7, green 8-15, blue 16-23
//   Bool      one byte, 0 false, anything else true
//   Enum      index of the value in the caller's null-terminated name table
//   FlagVal   a 32-bit set, bit i standing for the i-th name of the table;
//             the mask gives the bits that count
//   VuVec     x, y, z, w; QoVec x, y, z; VuMtx sixteen floats row by row
//   PointF    x, y
//
// Names (and the group names) are held by pointer: callers pass constants.
#pragma once

#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class DynamicString;
struct QoVec;
struct VuMtx;
struct VuVec;

// Two floats x, y.
struct PointF {
    float x, y;
};

enum : int32_t {
    kSerialiserPlain = 0,         // the text tree reader and plain serialisers
    kSerialiserPropertyList = 1,  // the property-list builder
};

class ISerialiser {
public:
    ISerialiser(const ISerialiser&) = delete;
    ISerialiser& operator=(const ISerialiser&) = delete;

    virtual bool IsWriting() = 0;
    virtual bool IsReading() = 0;
    // Items are 32-bit words; count is how many.
    virtual void SerialiseListValArray(const char* name, int32_t* value, const uint32_t* items,
                                       int32_t count);
    // Forwards to SerialiseFixedString.
    virtual void SerialiseFixedStringAlt(const char* name, FixedString* value);
    virtual void SerialisePlaceable(const char* name, int32_t* value, const uint32_t* items,
                                    int32_t count);
    virtual void SerialiseListVal(const char* name, int32_t* value, const void* choices);
    virtual void SerialiseFlagVal(const char* name, uint32_t* bits, const char* const* flagNames,
                                  uint32_t mask);
    virtual void SerialiseBool(const char* name, uint8_t* value);
    virtual void SerialiseVuVec(const char* name, VuVec* value);
    virtual void SerialiseVuMtx(const char* name, VuMtx* value);
    virtual void SerialiseVec3(const char* name, QoVec* value);
    virtual void SerialiseColour(const char* name, uint32_t* value);
    // Four floats in memory order x, y, z, w.
    virtual void SerialiseVec4(const char* name, float* value);
    virtual void SerialiseFloat(const char* name, float* value);
    virtual void SerialiseInt(const char* name, int32_t* value);
    virtual void SerialiseEnum(const char* name, int32_t* value, const char* const* valueNames);
    virtual void SerialiseDynamicString(const char* name, DynamicString* value);
    virtual void SerialiseFixedString(const char* name, FixedString* value);
    virtual void SerialisePointF(const char* name, PointF* value);
    // Forwards to SerialisePointF.
    virtual void SerialisePointFAlt(const char* name, PointF* value);
    // Nothing; no serialiser gives it a body.
    virtual void Slot20(int32_t a, int32_t b, int32_t c);
    // Forwards to SerialiseListValArray; the last argument is dropped.
    virtual void SerialiseListValArrayAlt(const char* name, int32_t* value, const uint32_t* items,
                                          int32_t count, int32_t extra);
    // Forwards to SerialiseListVal.
    virtual void SerialiseListValAlt(const char* name, int32_t* value, const void* choices);
    // Forwards to SerialisePlaceable.
    virtual void SerialisePlaceableAlt(const char* name, int32_t* value, const uint32_t* items,
                                       int32_t count);
    virtual void SetOptionA(uint8_t value);
    virtual uint8_t GetOptionA();
    virtual void SetOptionB(uint8_t value);
    virtual uint8_t GetOptionB();
    // Opens a group (depth 0) or a sub-group (depth 1) of the properties
    // declared after it.
    virtual void SetGroup(const char* groupName, int32_t depth);
    virtual void SetFileVersion(float version);
    // 0.0 for a serialiser that keeps no version.
    virtual float GetFileVersion();
    // Nothing; no serialiser gives it a body.
    virtual void Slot31();
    virtual void SetOptionC(uint8_t value);
    // The current name's characters.
    virtual const char* GetCurrentName();

    int32_t kind;
    uint8_t optionA = 0;
    uint8_t optionB = 0;
    uint8_t optionC = 0;
    InlineFixedString<32> currentName;

protected:
    explicit ISerialiser(int32_t serialiserKind = kSerialiserPlain) : kind(serialiserKind) {}
    // Derived serialisers bring their own virtual destructor.
    ~ISerialiser() = default;
};
