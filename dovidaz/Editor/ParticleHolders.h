// The property references of particle and part holders: "Type" (String),
// "StateAtInit" and "State" (Int).
//   get  Type: the holder's type name ("None" without a holder); State and
//        StateAtInit: the two ints.
//   set  Type: at most 31 characters into the type name, then the type
//        index is looked up again (-1 when not found); State and
//        StateAtInit: the two ints.
// The two kinds differ in the table the type is looked up in: the particle
// types (Particles_FindType) or the part definitions (Parts_FindByName).
#pragma once

#include "dovidaz/Serialise/EdRef.h"

class PlaceableHolder;
class ParticlesHolder;
class PartsHolder;

class EdRefHolder : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;

protected:
    virtual int32_t FindType(const char* typeName) = 0;
};

class EdRefParticlesHolder : public EdRefHolder {
public:
    using HolderType = ParticlesHolder;
    using EdRefHolder::EdRefHolder;

protected:
    int32_t FindType(const char* typeName) override;
};

class EdRefPartsHolder : public EdRefHolder {
public:
    using HolderType = PartsHolder;
    using EdRefHolder::EdRefHolder;

protected:
    int32_t FindType(const char* typeName) override;
};

// The property codes the holder references answer.
enum : int32_t {
    kEdRefHolderType = int32_t(0x80000001u),
    kEdRefHolderStateAtInit = int32_t(0x80000002u),
    kEdRefHolderState = int32_t(0x80000003u),
};
