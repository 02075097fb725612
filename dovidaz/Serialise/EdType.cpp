/*
 * Moves property values between memory and a stream and converts them from one type to another.
 * The registry's table gives each built-in type but Ptr a stream function, and gives numbers,
 * vectors and matrices a converter as well. EdType::Stream joins the two: it calls the stream
 * function directly when the value in memory has the type's own form, and otherwise goes through a
 * scratch buffer and a converter. Stream functions serve both directions and return what the
 * stream moved, 0 for nothing. Converters return 1, or 0 with the destination left as it was.
 */
#include "dovidaz/Serialise/EdType.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"

#include <cmath>
#include <cstring>

namespace {

// One bit for each type id, so an id must be from 0 to 31; callers check its range before the
// shift.
constexpr uint32_t EdType_bit(int32_t type) { return 1u << type; }

// The targets each numeric type converts to.
constexpr uint32_t kEdTypeNumericTargets[kEdTypeBuiltInCount] = {
    /* Char */ EdType_bit(kEdTypeShort) | EdType_bit(kEdTypeInt) | EdType_bit(kEdTypeInt64) |
        EdType_bit(kEdTypeFloat) | EdType_bit(kEdTypeHalf),
    /* Short */ EdType_bit(kEdTypeChar) | EdType_bit(kEdTypeInt) | EdType_bit(kEdTypeInt64) |
        EdType_bit(kEdTypeFloat) | EdType_bit(kEdTypeHalf),
    /* Int */ EdType_bit(kEdTypeChar) | EdType_bit(kEdTypeShort) | EdType_bit(kEdTypeInt64) |
        EdType_bit(kEdTypeFloat) | EdType_bit(kEdTypeHalf),
    /* Int64 */ EdType_bit(kEdTypeChar) | EdType_bit(kEdTypeShort) | EdType_bit(kEdTypeInt) |
        EdType_bit(kEdTypeFloat) | EdType_bit(kEdTypeHalf),
    /* Float */ EdType_bit(kEdTypeChar) | EdType_bit(kEdTypeShort) | EdType_bit(kEdTypeInt) |
        EdType_bit(kEdTypeInt64) | EdType_bit(kEdTypeHalf),
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    /* Half */ EdType_bit(kEdTypeChar) | EdType_bit(kEdTypeInt) | EdType_bit(kEdTypeInt64) |
        EdType_bit(kEdTypeFloat),
};

// One numeric value: an integer, or a float.
struct EdTypeNumber {
    // Tells which of the two fields below holds the value; the other stays 0.
    bool isFloat;
    int64_t i;
    float f;
};

// Reads a value of the given type into n, and fails when the source is too small or the type is
// not numeric. The copies through memcpy let the source lie at any address.
bool EdType_load(int32_t type, const void* source, int32_t sourceSize, EdTypeNumber* n) {
    *n = EdTypeNumber{false, 0, 0.0f};
    switch (type) {
        case kEdTypeChar:
            if (sourceSize < 1)
                return false;
            // Chars count as signed: the byte 0xFF loads as -1.
            n->i = *static_cast<const int8_t*>(source);
            return true;
        case kEdTypeShort: {
            int16_t v;
            if (sourceSize < 2)
                return false;
            std::memcpy(&v, source, 2);
            n->i = v;
            return true;
        }
        case kEdTypeInt: {
            int32_t v;
            if (sourceSize < 4)
                return false;
            std::memcpy(&v, source, 4);
            n->i = v;
            return true;
        }
        case kEdTypeInt64:
            if (sourceSize < 8)
                return false;
            std::memcpy(&n->i, source, 8);
            return true;
        case kEdTypeFloat:
            if (sourceSize < 4)
                return false;
            std::memcpy(&n->f, source, 4);
            n->isFloat = true;
            return true;
        case kEdTypeHalf: {
            uint16_t h;
            if (sourceSize < 2)
                return false;
            std::memcpy(&h, source, 2);
            n->f = QoHalfToFloat(h);
            n->isFloat = true;
            return true;
        }
        default:
            return false;
    }
}

// Truncation toward zero, clamped to [lo, hi]; NaN gives 0.
int64_t EdType_truncate(float f, int64_t lo, int64_t hi) {
    // NaN would fail both range tests below and reach the cast, whose result is then undefined.
    if (std::isnan(f))
        return 0;
    const double d = f;
    if (d <= double(lo))
        return lo;
    // For 64 bits, double(hi) rounds up to 2^63. Testing with >= catches that value too, so the
    // cast only sees numbers that fit.
    if (d >= double(hi))
        return hi;
    return int64_t(d);
}

template <class T>
T EdType_integer(const EdTypeNumber& n) {
    // The shifts build the limits of T: for one byte, -128 and 127. A float 300.0 therefore
    // becomes 127, and -1.9 becomes -1.
    if (n.isFloat)
        return T(EdType_truncate(n.f, INT64_C(-1) << (sizeof(T) * 8 - 1),
                                 int64_t((uint64_t(1) << (sizeof(T) * 8 - 1)) - 1)));
    // Unlike floats, integers are not clamped: 300 stored as a char gives 300 - 256 = 44.
    return T(n.i);  // wider integers wrap
}

bool EdType_store(int32_t type, void* destination, int32_t destinationSize, const EdTypeNumber& n) {
    // Integers beyond 24 bits may be rounded here: 16777217 becomes 16777216. A half takes this
    // same path, so an integer is turned into a float first and a half after that.
    const float asFloat = n.isFloat ? n.f : float(n.i);
    switch (type) {
        case kEdTypeChar: {
            if (destinationSize < 1)
                return false;
            const int8_t v = EdType_integer<int8_t>(n);
            std::memcpy(destination, &v, 1);
            return true;
        }
        case kEdTypeShort: {
            if (destinationSize < 2)
                return false;
            const int16_t v = EdType_integer<int16_t>(n);
            std::memcpy(destination, &v, 2);
            return true;
        }
        case kEdTypeInt: {
            if (destinationSize < 4)
                return false;
            const int32_t v = EdType_integer<int32_t>(n);
            std::memcpy(destination, &v, 4);
            return true;
        }
        case kEdTypeInt64: {
            if (destinationSize < 8)
                return false;
            const int64_t v = n.isFloat ? EdType_truncate(n.f, INT64_MIN, INT64_MAX) : n.i;
            std::memcpy(destination, &v, 8);
            return true;
        }
        case kEdTypeFloat:
            if (destinationSize < 4)
                return false;
            std::memcpy(destination, &asFloat, 4);
            return true;
        case kEdTypeHalf: {
            if (destinationSize < 2)
                return false;
            const uint16_t h = QoFloatToHalf(asFloat);
            std::memcpy(destination, &h, 2);
            return true;
        }
        default:
            return false;
    }
}

// The source type is a template argument because the converter signature names only the target;
// each numeric row of the type table has its own instance.
template <int32_t Source>
int32_t EdTypeConvert_Number(int32_t targetType, void* destination, int32_t destinationSize,
                             const void* source, int32_t sourceSize) {
    // The range test has to come before the shift in EdType_bit. No type is in its own row of
    // targets, so an Int to Int request returns 0 and copies nothing.
    if (targetType < 0 || targetType >= kEdTypeBuiltInCount ||
        !(kEdTypeNumericTargets[Source] & EdType_bit(targetType)) || !destination || !source)
        return 0;
    EdTypeNumber n;
    if (!EdType_load(Source, source, sourceSize, &n))
        return 0;
    return EdType_store(targetType, destination, destinationSize, n) ? 1 : 0;
}

// x, y, z into the translation row of a matrix, its last element 1.0.
void EdType_intoTranslation(float* matrix, const float* xyz) {
    // Only elements 12 to 15 are written; the other twelve keep what the destination held, so a
    // caller who wants a pure translation must set them first.
    matrix[12] = xyz[0];
    matrix[13] = xyz[1];
    matrix[14] = xyz[2];
    matrix[15] = 1.0f;
}

int32_t EdTypeConvert_Vec3(int32_t targetType, void* destination, int32_t destinationSize,
                           const void* source, int32_t sourceSize) {
    if (!destination || !source || sourceSize < 12)
        return 0;
    float v[3];
    // Copied out before anything is written, so source and destination may overlap.
    std::memcpy(v, source, 12);
    if (targetType == kEdTypeVec4 && destinationSize >= 16) {
        // A Vec3 is taken as a point: its fourth component becomes 1.0.
        const float out[4] = {v[0], v[1], v[2], 1.0f};
        std::memcpy(destination, out, 16);
        return 1;
    }
    if (targetType == kEdTypeMtx && destinationSize >= 64) {
        EdType_intoTranslation(static_cast<float*>(destination), v);
        return 1;
    }
    return 0;
}

int32_t EdTypeConvert_Vec4(int32_t targetType, void* destination, int32_t destinationSize,
                           const void* source, int32_t sourceSize) {
    if (!destination || !source || sourceSize < 16)
        return 0;
    float v[4];
    std::memcpy(v, source, 16);
    if (targetType == kEdTypeVec3 && destinationSize >= 12) {
        std::memcpy(destination, v, 12);
        return 1;
    }
    if (targetType == kEdTypeMtx && destinationSize >= 64) {
        // The fourth component is not used: the matrix gets 1.0 in element 15 whatever v[3] was.
        EdType_intoTranslation(static_cast<float*>(destination), v);
        return 1;
    }
    return 0;
}

int32_t EdTypeConvert_Mtx(int32_t targetType, void* destination, int32_t destinationSize,
                          const void* source, int32_t sourceSize) {
    if (targetType != kEdTypeVec3 || !destination || !source || sourceSize < 64 ||
        destinationSize < 12)
        return 0;
    // Takes elements 12 to 14, the ones EdType_intoTranslation fills, so a Vec3 put into a matrix
    // comes back unchanged.
    std::memcpy(destination, static_cast<const float*>(source) + 12, 12);
    return 1;
}

// ---------------------------------------------------------------------------
// Stream functions

int32_t EdTypeStream_Element(EdStream* stream, void*, EdClassRegistry*, void* value,
                             int32_t elementSize, int32_t, int32_t) {
    // Goes as one value of elementSize bytes, so in bit mode a set width applies once to the whole
    // element.
    return stream->Transfer(value, elementSize, 1);
}

int32_t EdTypeStream_Words(EdStream* stream, void*, EdClassRegistry*, void* value,
                           int32_t elementSize, int32_t, int32_t) {
    // Goes as separate four-byte values, so in bit mode each component is packed on its own: 3 for
    // a Colour3 of 12 bytes, 16 for a matrix of 64.
    return stream->Transfer(value, 4, elementSize / 4);
}

int32_t EdTypeStream_String(EdStream* stream, void*, EdClassRegistry*, void* value,
                            int32_t elementSize, int32_t, int32_t) {
    // For a string the element size is the capacity of its buffer, with the zero included.
    return stream->SerialiseStringBuf(static_cast<char*>(value), elementSize);
}

// A handle means nothing outside the running program, so its name is stored, and reading searches
// the loaded scenes for that name.
int32_t EdTypeStream_QoHSpecial(EdStream* stream, void*, EdClassRegistry*, void* value, int32_t,
                                int32_t, int32_t) {
    QoHSpecial* handle = static_cast<QoHSpecial*>(value);
    if (!stream->IsReading()) {
        const char* special = QoSpecialGetName(handle);
        // A null name is replaced by an empty one, because the stream would write null as the text
        // "(NULL)" and a reader would then search for that. The cast is harmless, as an output
        // stream only reads the buffer.
        return stream->SerialiseStringBuf(const_cast<char*>(special ? special : ""),
                                          kEdClassNameSize);
    }
    char text[kEdClassNameSize];
    const int32_t moved = stream->SerialiseStringBuf(text, kEdClassNameSize);
    *handle = QoHSpecial{};
    // A refused string leaves the handle cleared, and no scene is searched.
    if (moved == 0)
        return 0;
    // Slots are tried in order and the first scene that knows the name wins. The result tells what
    // was read, not whether the name was found.
    for (int32_t slot = 0; slot < kLevelEditorSceneSlots; ++slot) {
        QoScene* scene = g_levelEditor.scenes[slot].scene;
        if (scene && QoSpecialFind(scene, handle, text))
            break;
    }
    return moved;
}

// A signed unit in [-1, 1] (NaN as -1) as a byte, and back.
uint8_t EdType_signedUnitByte(float v) {
    // Written as a negated test so that NaN, which fails every comparison, ends up at -1.
    v = !(v >= -1.0f) ? -1.0f : (v > 1.0f ? 1.0f : v);
    // -1 gives 0 and 1 gives 255. Zero gives 127.5, cut to 127, which comes back as about -0.004,
    // so 0 does not survive exactly.
    return uint8_t((v + 1.0f) * 127.5f);
}
float EdType_signedUnitFromByte(uint8_t b) { return float(b) / 127.5f - 1.0f; }

uint16_t EdType_signedUnitShort(float v) {
    v = !(v >= -1.0f) ? -1.0f : (v > 1.0f ? 1.0f : v);
    // The same scheme with 65536 steps: 0 is stored as 32767 and comes back as about -0.000015.
    return uint16_t((v + 1.0f) * 32767.5f);
}
float EdType_signedUnitFromShort(uint16_t s) { return float(s) / 32767.5f - 1.0f; }

}  // namespace

int32_t EdTypeStream_Short(EdStream* stream, void*, EdClassRegistry*, void* value, int32_t, int32_t,
                           int32_t) {
    // Streams below version 5 hold a short as four bytes. Reading only two there would put every
    // later value out of place.
    if (stream->version >= 5)
        return stream->Transfer(value, 2, 1);
    int16_t v;
    std::memcpy(&v, value, 2);
    int32_t wide = v;
    const int32_t moved = stream->Transfer(&wide, 4, 1);
    // The copy back happens only on a successful read, so a refused one leaves the value as it
    // was.
    if (stream->IsReading() && moved) {
        v = int16_t(wide);
        std::memcpy(value, &v, 2);
    }
    return moved;
}

// Modes 5 to 7 run one path for both directions: encode the value in memory, transfer the code,
// decode it. On reading, the transfer replaces the code; on writing, the decoded value is dropped.
// Value must therefore be readable memory even on input.
int32_t EdTypeStream_Float(EdStream* stream, void*, EdClassRegistry*, void* value, int32_t, int32_t,
                           int32_t mode) {
    const bool reading = stream->IsReading();
    float v;
    std::memcpy(&v, value, 4);
    int32_t moved = 0;
    switch (mode) {
        case 0:
            return stream->Transfer(value, 4, 1);
        case 5: {
            uint16_t h = QoFloatToHalf(v);
            moved = stream->Transfer(&h, 2, 1);
            v = QoHalfToFloat(h);
            break;
        }
        case 6: {
            uint8_t b = EdType_signedUnitByte(v);
            moved = stream->Transfer(&b, 1, 1);
            v = EdType_signedUnitFromByte(b);
            break;
        }
        case 7: {
            const float c = !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
            // Modes 6 and 7 both take one byte, but 7 covers 0 to 1: 0.5 gives 127.5, cut to 127,
            // and comes back as about 0.498. NaN counts as 0.
            uint8_t b = uint8_t(c * 255.0f);
            moved = stream->Transfer(&b, 1, 1);
            v = float(b) / 255.0f;
            break;
        }
        default:
            return 0;  // other modes move nothing
    }
    // Copied back only when reading, so writing leaves the rounded value out of the caller's
    // object.
    if (reading && moved)
        std::memcpy(value, &v, 4);
    return moved;
}

int32_t EdTypeStream_Vec3(EdStream* stream, void*, EdClassRegistry*, void* value, int32_t, int32_t,
                          int32_t mode) {
    if (mode == 0)
        return stream->Transfer(value, 4, 3);
    if (mode < 0 || mode > 4)
        return 0;
    const bool reading = stream->IsReading();
    float v[3];
    std::memcpy(v, value, 12);
    // The codes below must go at full size, so a width set earlier is dropped; it is 0 on return.
    // Mode 0 has left by now and does use the stream's width.
    stream->bitWidth = 0;
    int32_t moved = 0;
    switch (mode) {
        case 1: {
            // Mode 1 stores the length as a float and the direction as three shorts, 10 bytes in
            // all. The vector (3, 0, 4) goes as length 5 and direction (0.6, 0, 0.8).
            const float square = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            float length = square > 0.0f ? std::sqrt(square) : 0.0f;
            uint16_t units[3];
            // Length 0 would divide by zero, so the direction is stored as zeros; the length
            // brings the result back to zero on reading.
            for (int i = 0; i < 3; ++i)
                units[i] = EdType_signedUnitShort(length > 0.0f ? v[i] / length : 0.0f);
            moved = stream->Transfer(&length, 4, 1);
            moved += stream->Transfer(units, 2, 3);
            for (int i = 0; i < 3; ++i)
                v[i] = EdType_signedUnitFromShort(units[i]) * length;
            break;
        }
        case 2: {
            uint16_t halves[3];
            for (int i = 0; i < 3; ++i)
                halves[i] = QoFloatToHalf(v[i]);
            moved = stream->Transfer(halves, 2, 3);
            for (int i = 0; i < 3; ++i)
                v[i] = QoHalfToFloat(halves[i]);
            break;
        }
        case 3: {
            uint8_t bytes[3];
            for (int i = 0; i < 3; ++i)
                bytes[i] = EdType_signedUnitByte(v[i]);
            moved = stream->Transfer(bytes, 1, 3);
            for (int i = 0; i < 3; ++i)
                v[i] = EdType_signedUnitFromByte(bytes[i]);
            break;
        }
        case 4: {
            uint8_t bytes[2] = {EdType_signedUnitByte(v[0]), EdType_signedUnitByte(v[1])};
            // Mode 4 is for unit vectors: it stores x, y and the sign of z, and works out the size
            // of z from the other two.
            uint8_t negative = v[2] < 0.0f ? 1 : 0;
            moved = stream->Transfer(bytes, 1, 2);
            // In bit mode the sign takes a single bit, making 17 bits for the vector; otherwise
            // the width has no effect and it takes a whole byte. The width goes back to 0 at once,
            // so that later values are not cut to one bit.
            stream->bitWidth = 1;
            moved += stream->Transfer(&negative, 1, 1);
            stream->bitWidth = 0;
            v[0] = EdType_signedUnitFromByte(bytes[0]);
            v[1] = EdType_signedUnitFromByte(bytes[1]);
            // Rounding, or a vector longer than 1, can bring this below zero, as x = y = 1 gives
            // -1; z is then 0. For (0.6, 0, -0.8), x comes back as 0.6 and z as about -0.8.
            const float rest = 1.0f - v[0] * v[0] - v[1] * v[1];
            const float z = rest > 0.0f ? std::sqrt(rest) : 0.0f;
            v[2] = (negative & 1) ? -z : z;
            break;
        }
    }
    if (reading && moved)
        std::memcpy(value, v, 12);
    return moved;
}

// An object reference is stored as a flag byte followed by the class name and the object name,
// since an address would mean nothing to a later reader. An unset reference is just the byte 0.
int32_t EdTypeStream_ClassObjectRef(EdStream* stream, void*, EdClassRegistry*, void* value, int32_t,
                                    int32_t, int32_t) {
    ObjectRef* ref = static_cast<ObjectRef*>(value);
    char className[kEdClassNameSize];
    char objectName[kEdObjectNameSize];
    if (!stream->IsReading()) {
        uint8_t named = ref->classInfo && ref->object && ref->classInfo->name ? 1 : 0;
        int32_t moved = stream->Transfer(&named, 1, 1);
        if (!named)
            return moved;
        QoStrNCpy(className, ref->classInfo->name, kEdClassNameSize);
        // An object with no name property, or an empty name, is stored under the name "None", so
        // that two strings follow the flag in any case.
        if (!ref->classInfo->GetPropertyByRole(ref->object, kEdRoleName, kEdTypeString, objectName,
                                               kEdObjectNameSize) ||
            !objectName[0])
            QoStrNCpy(objectName, "None", kEdObjectNameSize);
        moved += stream->SerialiseStringBuf(className, kEdClassNameSize);
        moved += stream->SerialiseStringBuf(objectName, kEdObjectNameSize);
        return moved;
    }
    *ref = ObjectRef{};
    uint8_t named = 0;
    int32_t moved = stream->Transfer(&named, 1, 1);
    // Anything but 1, a refused flag included, leaves the reference empty and reads no strings.
    if (named != 1)
        return moved;
    moved += stream->SerialiseStringBuf(className, kEdClassNameSize);
    moved += stream->SerialiseStringBuf(objectName, kEdObjectNameSize);
    // failed stays set from any earlier refusal on this stream, so after one no further reference
    // is looked up, though its bytes are still read.
    if (stream->failed)
        return moved;
    EdClassRegistry& live = g_edClassRegistry;
    // Looks in the global registry, not the one passed in, and resolves aliases first, so that a
    // class stored under an alias is still found. The search happens at once: an object created
    // later in the load leaves the reference empty.
    EdClassInfo* classInfo = live.FindClass(live.ResolveAlias(className));
    void* object = classInfo ? classInfo->FindObjectByName(objectName, nullptr) : nullptr;
    if (object)
        *ref = ObjectRef{classInfo, object, nullptr};
    return moved;
}

int32_t EdType::Stream(EdStream* stream_, void* object, EdClassRegistry* registry, void* value,
                       int32_t elementSize, int32_t count, int32_t valueType, int32_t mode) const {
    // A type without a stream function, such as Ptr, moves nothing.
    if (!stream)
        return 0;
    // The value already has this type's form, or -1 says to take it so; it is streamed in place
    // without a scratch copy.
    if (valueType == -1 || valueType == id)
        return stream(stream_, object, registry, value, elementSize, id, mode);
    // Types of variable or large size are limited to the scratch buffer, which is all the stream
    // function may fill.
    const int32_t ownSize = size > 0 && size < kEdTypeScratch ? size : kEdTypeScratch;
    const EdType* held = registry ? registry->TypeAt(valueType) : nullptr;
    uint8_t* at = static_cast<uint8_t*>(value);
    int32_t moved = 0;
    for (int32_t i = 0; i < count; ++i, at += elementSize) {
        // Cleared for each element, so that a refused read converts zeros, not the value of the
        // element before.
        alignas(16) uint8_t scratch[kEdTypeScratch] = {};
        if (stream_->IsReading()) {
            moved += stream(stream_, object, registry, scratch, ownSize, id, mode);
            // Reading converts from this type to the held one: a Float property kept as an Int
            // reads 2.7 and stores 2. Without a converter the bytes are still consumed and the
            // element keeps its value.
            if (convert)
                convert(valueType, at, elementSize, scratch, ownSize);
        } else {
            // Writing goes the other way, so it needs the converter of the held type, not of this
            // one. If there is none, the zeros in scratch are written, which keeps the stream's
            // layout intact.
            if (held && held->convert)
                held->convert(id, scratch, ownSize, at, elementSize);
            moved += stream(stream_, object, registry, scratch, ownSize, id, mode);
        }
    }
    return moved;
}

void EdClassRegistry::RegisterBuiltInTypes() {
    struct Row {
        const char* name;
        int32_t size;
        EdTypeStreamFn stream;
        EdTypeConvertFn convert;
        int32_t fileSize;
    };
    // A row's index is its type id, so the rows must stay in the order of the kEdType constants;
    // moving one would give a type the functions of another.
    const Row rows[kEdTypeBuiltInCount] = {
        {"Char", 1, EdTypeStream_Element, EdTypeConvert_Number<kEdTypeChar>, 1},
        {"Short", 2, EdTypeStream_Short, EdTypeConvert_Number<kEdTypeShort>, 2},
        {"Int", 4, EdTypeStream_Element, EdTypeConvert_Number<kEdTypeInt>, 4},
        {"Int64", 8, EdTypeStream_Element, EdTypeConvert_Number<kEdTypeInt64>, 8},
        {"Float", 4, EdTypeStream_Float, EdTypeConvert_Number<kEdTypeFloat>, 4},
        {"String", kEdTypeVariableSize, EdTypeStream_String, nullptr, kEdTypeVariableSize},
        {"Colour3", 12, EdTypeStream_Words, nullptr, 12},
        {"QoHSpecial", int32_t(sizeof(QoHSpecial)), EdTypeStream_QoHSpecial, nullptr, 12},
        {"Vec3", 12, EdTypeStream_Vec3, EdTypeConvert_Vec3, 12},
        {"Vec4", 16, EdTypeStream_Words, EdTypeConvert_Vec4, 16},
        {"Mtx", 64, EdTypeStream_Words, EdTypeConvert_Mtx, 64},
        {"Ptr", int32_t(sizeof(void*)), nullptr, nullptr, 4},
        {"ClassObject", int32_t(sizeof(EdClassObjectValue)), EdTypeStream_ClassObject, nullptr, 12},
        {"ClassObjectRef", int32_t(sizeof(ObjectRef)), EdTypeStream_ClassObjectRef, nullptr, 12},
        {"Half", 2, EdTypeStream_Element, EdTypeConvert_Number<kEdTypeHalf>, 2},
    };
    for (int32_t id = 0; id < kEdTypeBuiltInCount; ++id) {
        const Row& row = rows[id];
        // The file size is set only when the type got the id asked for; otherwise the entry at
        // that id belongs to something else and is left alone.
        if (AddType(id, row.name, row.size, row.stream, row.convert) == id)
            types[id].fileSize = row.fileSize;
    }
    AddAlias("QoVec", "Vec3");
    AddAlias("VuVec", "Vec4");
    AddAlias("QoMtx", "Mtx");
    AddAlias("VuMtx", "Mtx");
}
