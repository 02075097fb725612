/*
 * Supplies the fallback behaviour a concrete serialiser inherits for the operations it does not
 * override. Most property operations do nothing, while the Alt forms pass their arguments to the
 * matching plain operation. That call is virtual, so overriding the plain operation serves both
 * forms. The option bytes are simply stored for derived serialisers and callers to use.
 */
#include "dovidaz/Serialise/ISerialiser.h"

void ISerialiser::SerialiseListValArray(const char*, int32_t*, const uint32_t*, int32_t) {}
void ISerialiser::SerialiseFixedStringAlt(const char* name, FixedString* value) {
    SerialiseFixedString(name, value);
}
void ISerialiser::SerialisePlaceable(const char*, int32_t*, const uint32_t*, int32_t) {}
void ISerialiser::SerialiseListVal(const char*, int32_t*, const void*) {}
void ISerialiser::SerialiseFlagVal(const char*, uint32_t*, const char* const*, uint32_t) {}
void ISerialiser::SerialiseBool(const char*, uint8_t*) {}
void ISerialiser::SerialiseVuVec(const char*, VuVec*) {}
void ISerialiser::SerialiseVuMtx(const char*, VuMtx*) {}
void ISerialiser::SerialiseVec3(const char*, QoVec*) {}
void ISerialiser::SerialiseColour(const char*, uint32_t*) {}
void ISerialiser::SerialiseVec4(const char*, float*) {}
void ISerialiser::SerialiseFloat(const char*, float*) {}
void ISerialiser::SerialiseInt(const char*, int32_t*) {}
void ISerialiser::SerialiseEnum(const char*, int32_t*, const char* const*) {}
void ISerialiser::SerialiseDynamicString(const char*, DynamicString*) {}
void ISerialiser::SerialiseFixedString(const char*, FixedString*) {}
void ISerialiser::SerialisePointF(const char*, PointF*) {}
// An override of SerialisePointF must not call this form unless it overrides this one as well, or
// the two would call each other without end. The same holds for the other Alt pairs.
void ISerialiser::SerialisePointFAlt(const char* name, PointF* value) {
    SerialisePointF(name, value);
}
void ISerialiser::Slot20(int32_t, int32_t, int32_t) {}
void ISerialiser::SerialiseListValArrayAlt(const char* name, int32_t* value, const uint32_t* items,
                                           int32_t count, int32_t) {
    SerialiseListValArray(name, value, items, count);
}
void ISerialiser::SerialiseListValAlt(const char* name, int32_t* value, const void* choices) {
    SerialiseListVal(name, value, choices);
}
void ISerialiser::SerialisePlaceableAlt(const char* name, int32_t* value, const uint32_t* items,
                                        int32_t count) {
    SerialisePlaceable(name, value, items, count);
}
void ISerialiser::SetOptionA(uint8_t value) { optionA = value; }
uint8_t ISerialiser::GetOptionA() { return optionA; }
void ISerialiser::SetOptionB(uint8_t value) { optionB = value; }
uint8_t ISerialiser::GetOptionB() { return optionB; }
void ISerialiser::SetGroup(const char*, int32_t) {}
void ISerialiser::SetFileVersion(float) {}
// SetFileVersion discards its argument, so setting 2.0 still reads back as 0.0 here; a serialiser
// that keeps a version overrides both.
float ISerialiser::GetFileVersion() { return 0.0f; }
void ISerialiser::Slot31() {}
// This option has no getter; code that needs it reads the public field.
void ISerialiser::SetOptionC(uint8_t value) { optionC = value; }
// None of the bodies here writes currentName, not even those given a name, so a serialiser that
// reports it has to fill it.
const char* ISerialiser::GetCurrentName() { return currentName.CStr(); }
