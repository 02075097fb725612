// Types, profiles and semantics of the shader tree.
#include <cstring>
#include <string>

#include "platform/gfx/shader/ast.h"

namespace plat::gfx::shader {

namespace {

// Gives the shader tree its lookup and value helpers for profiles, types and semantics. One table
// ties each profile to its spelling and is scanned in both directions. Types are plain values: the
// factories start from a default Type and set only what differs, the predicates then classify the
// result, and typeName turns it back into source spelling. Arrays are kept apart from their
// elements, so the predicates reject an array until element() has removed its size.
struct TypesProfileName {
    Profile profile;
    const char* name;
};

// A profile without a row here cannot be parsed, and profileName gives an empty string for it.
constexpr TypesProfileName kTypesProfiles[] = {
    {Profile::Vs11, "vs_1_1"}, {Profile::Vs20, "vs_2_0"}, {Profile::Vs2a, "vs_2_a"},
    {Profile::Vs30, "vs_3_0"}, {Profile::Ps11, "ps_1_1"}, {Profile::Ps14, "ps_1_4"},
    {Profile::Ps20, "ps_2_0"}, {Profile::Ps2a, "ps_2_a"}, {Profile::Ps2b, "ps_2_b"},
    {Profile::Ps30, "ps_3_0"},
};

}  // namespace

// The length is compared first, so `name` needs no terminator and a prefix such as "vs_2" does not
// match "vs_2_0". Case matters, and `*out` keeps its value when nothing matches.
bool parseProfile(const char* name, size_t length, Profile* out) {
    for (const TypesProfileName& p : kTypesProfiles)
        if (std::strlen(p.name) == length && std::memcmp(p.name, name, length) == 0) {
            *out = p.profile;
            return true;
        }
    return false;
}

const char* profileName(Profile p) {
    for (const TypesProfileName& n : kTypesProfiles)
        if (n.profile == p)
            return n.name;
    return "";
}

// Depends on the order of the enumerators: a vertex profile declared after Vs30 would be taken for
// a pixel one.
Stage profileStage(Profile p) { return p <= Profile::Vs30 ? Stage::Vertex : Stage::Pixel; }

Type Type::scalar(Base b) {
    Type t;
    t.base = b;
    return t;
}

Type Type::vector(Base b, int n) {
    Type t;
    t.base = b;
    t.shape = Shape::Vector;
    t.cols = uint8_t(n);
    return t;
}

// Rows come first, as in the spelling: float4x3 has rows 4 and cols 3.
Type Type::matrix(Base b, int rows, int cols) {
    Type t;
    t.base = b;
    t.shape = Shape::Matrix;
    t.rows = uint8_t(rows);
    t.cols = uint8_t(cols);
    return t;
}

Type Type::error() { return scalar(Base::Error); }

bool Type::isNumeric() const {
    return !isArray() && (base == Base::Bool || base == Base::Int || base == Base::Float);
}

bool Type::isSampler() const {
    return !isArray() &&
           (base == Base::Sampler || base == Base::Sampler1D || base == Base::Sampler2D ||
            base == Base::Sampler3D || base == Base::SamplerCube);
}

// A one-component vector such as float1 counts as a scalar, but a 1x1 matrix does not.
bool Type::isScalarLike() const {
    return isNumeric() && (shape == Shape::Scalar || (shape == Shape::Vector && cols == 1));
}

// Counts one element and ignores arraySize: float4x3 gives 12, and so does an array of them.
// Samplers, void and a struct without a declaration give 0.
int Type::components() const {
    if (base == Base::Struct)
        return structDecl ? structDecl->components : 0;
    if (base == Base::Bool || base == Base::Int || base == Base::Float)
        return rows * cols;
    return 0;
}

Type Type::element() const {
    Type t = *this;
    t.arraySize = 0;
    return t;
}

// Structs match by declaration pointer, not by members, and float differs from float1 because
// their shapes differ.
bool operator==(const Type& a, const Type& b) {
    return a.base == b.base && a.shape == b.shape && a.rows == b.rows && a.cols == b.cols &&
           a.arraySize == b.arraySize && a.structDecl == b.structDecl;
}

std::string typeName(const Type& t) {
    std::string s;
    switch (t.base) {
        case Base::Void:
            s = "void";
            break;
        case Base::Bool:
            s = "bool";
            break;
        case Base::Int:
            s = "int";
            break;
        case Base::Float:
            s = "float";
            break;
        case Base::Sampler:
            s = "sampler";
            break;
        case Base::Sampler1D:
            s = "sampler1D";
            break;
        case Base::Sampler2D:
            s = "sampler2D";
            break;
        case Base::Sampler3D:
            s = "sampler3D";
            break;
        case Base::SamplerCube:
            s = "samplerCUBE";
            break;
        case Base::Struct:
            s = t.structDecl ? t.structDecl->name : "struct";
            break;
        case Base::Error:
            s = "<error>";
            break;
    }
    // Each dimension is written as one digit, so it must stay below 10. A 4 by 3 float matrix in
    // an array of 2 becomes "float4x3[2]".
    if (t.base == Base::Bool || t.base == Base::Int || t.base == Base::Float) {
        if (t.shape == Shape::Vector) {
            s += char('0' + t.cols);
        } else if (t.shape == Shape::Matrix) {
            s += char('0' + t.rows);
            s += 'x';
            s += char('0' + t.cols);
        }
    }
    if (t.isArray())
        s += "[" + std::to_string(t.arraySize) + "]";
    return s;
}

const char* usageName(Usage u) {
    switch (u) {
        case Usage::None:
            return "";
        case Usage::Position:
            return "POSITION";
        case Usage::PositionT:
            return "POSITIONT";
        case Usage::Normal:
            return "NORMAL";
        case Usage::Tangent:
            return "TANGENT";
        case Usage::Binormal:
            return "BINORMAL";
        case Usage::Color:
            return "COLOR";
        case Usage::TexCoord:
            return "TEXCOORD";
        case Usage::BlendIndices:
            return "BLENDINDICES";
        case Usage::BlendWeight:
            return "BLENDWEIGHT";
        case Usage::Fog:
            return "FOG";
        case Usage::PSize:
            return "PSIZE";
        case Usage::VPos:
            return "VPOS";
        case Usage::VFace:
            return "VFACE";
        case Usage::Depth:
            return "DEPTH";
    }
    // Reached only by a value that is none of the enumerators above.
    return "";
}

}  // namespace plat::gfx::shader
