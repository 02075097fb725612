// The particle-type editor: each type of the particle-type table (entries 1
// and up) is an object of the class "Particle Type", whose properties read
// and write the type record's fields through EdRefPtlType.
#pragma once

#include "dovidaz/Serialise/EdRef.h"

// A field of a particle-type record (the field offset is the offset in the
// record).
//   get  Name: the name text (at most 16 characters); a Colour3: three
//        floats, each colour byte / 255; others: the field's bytes.
//   set  Name: nothing (0); a Colour3: each float x 255, truncated to a
//        byte (clamped to 0..255 first); others: the field's bytes. Every
//        set but Name ends with the refresh of the types derived from the
//        changed one.
class EdRefPtlType : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};
