// The declaration writers of the shader preprocessor and their vocabulary.
#include "davade/shaderBuilder/qoshadergen.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace {

// Prints the declaration text of a shader for the storage an anchor names, and maps the type,
// semantic and component words that text uses. QoShaderGenWriteAnchor picks a writer by storage;
// the writer walks the context's declaration table in order, takes the entries with a use count
// above 0 and sends its pieces through a QoGenWriter. Writers can also enter names in the define
// table, where later conditions see them. The use counts have to be complete before a writer runs,
// because a declaration first used afterwards is not in the text. On failure a writer returns
// false and may leave part of its text in the output.
struct QoGenTypeInfo {
    const char* name;
    int32_t components;
};

// Indexed by type code, so the rows must stay in the order of the codes. Several tests here
// compare codes by range, which also depends on this order: numeric types first, then samplers,
// then hooks.
constexpr QoGenTypeInfo kQoGenTypes[kQoTypeCount] = {
    {"undefined", 0},   {"float", 1},    {"float", 1},     {"float2", 2},    {"float3", 3},
    {"float4", 4},      {"float3x3", 9}, {"float4x4", 16}, {"half", 1},      {"half", 1},
    {"half2", 2},       {"half3", 3},    {"half4", 4},     {"half3x3", 9},   {"half4x4", 16},
    {"bool", 1},        {"int", 1},      {"sampler1D", 0}, {"sampler2D", 0}, {"sampler3D", 0},
    {"samplerCUBE", 0}, {"hook", 0},
};

// Component names by first component (rows) and count 1..4 (columns).
constexpr const char* kQoGenComponents[4][4] = {
    {".x", ".xy", ".xyz", ".xyzw"},
    {".y", ".yz", ".yzw", "????"},
    {".z", ".zw", "????", "????"},
    {".w", "????", "????", "????"},
};

// Indexed by semantic number, in step with the Cg table below. Entry 0 stands for a declaration's
// own text and has no name here; QoShaderGenSemanticName does not read it.
constexpr const char* kQoGenHlslSemantics[kQoSemanticCount] = {
    nullptr,     "DEFAULT",       "POSITION",     "POSITION1", "VPOS",    "NORMAL",  "TANGENT",
    "BINORMAL",  "TANGENT1",      "COLORX",       "COLOR0",    "COLOR1",  "FOG",     "TEXCOORDX",
    "TEXCOORD0", "TEXCOORD1",     "TEXCOORD2",    "TEXCOORD3", "INVALID", "INVALID", "TEXCOORD6",
    "TEXCOORD7", "BLENDINDICES0", "BLENDWEIGHT0", "INDEX",
};

// Attribute names of vertex inputs in the Cg language.
constexpr const char* kQoGenCgAttributes[kQoSemanticCount] = {
    "INVALID", "INVALID", "ATTR0",  "ATTR14",  "INVALID", "ATTR1",  "ATTR3",   "INVALID", "ATTR11",
    "INVALID", "ATTR2",   "ATTR4",  "INVALID", "INVALID", "ATTR5",  "ATTR7",   "INVALID", "INVALID",
    "INVALID", "INVALID", "ATTR12", "ATTR13",  "ATTR9",   "ATTR10", "INVALID",
};

// Pairs a source word with its semantic number. Two words may share a number, as
// "semantic_binormal" and "semantic_bitangent" do, so the number cannot be turned back into the
// word that was written.
struct QoGenSemanticWord {
    const char* word;
    int32_t number;
};
constexpr QoGenSemanticWord kQoGenSemanticWords[] = {
    {"semantic_default", kQoSemanticDefault},
    {"semantic_position", kQoSemanticPosition},
    {"semantic_position1", kQoSemanticPosition1},
    {"semantic_vpos", kQoSemanticVpos},
    {"semantic_normal", kQoSemanticNormal},
    {"semantic_tangent", kQoSemanticTangent},
    {"semantic_binormal", kQoSemanticBinormal},
    {"semantic_bitangent", kQoSemanticBinormal},
    {"semantic_tangent1", kQoSemanticTangent1},
    {"semantic_colorx", kQoSemanticColorX},
    {"semantic_color0", kQoSemanticColor0},
    {"semantic_color1", kQoSemanticColor1},
    {"semantic_fog", kQoSemanticFog},
    {"semantic_texcoordx", kQoSemanticTexcoordX},
    {"semantic_texcoord0", kQoSemanticTexcoord0},
    {"semantic_texcoord1", kQoSemanticTexcoord0 + 1},
    {"semantic_texcoord2", kQoSemanticTexcoord0 + 2},
    {"semantic_texcoord3", kQoSemanticTexcoord0 + 3},
    {"semantic_texcoord4", kQoSemanticTexcoord0 + 4},
    {"semantic_texcoord5", kQoSemanticTexcoord0 + 5},
    {"semantic_texcoord6", kQoSemanticTexcoord0 + 6},
    {"semantic_texcoord7", kQoSemanticTexcoord0 + 7},
    {"semantic_blendIndices0", kQoSemanticBlendIndices0},
    {"semantic_blendWeight0", kQoSemanticBlendWeight0},
    {"semantic_index", kQoSemanticIndex},
};

// Size of the slot table used for packing, and the upper bound on the context's own texture
// coordinate limit.
constexpr int32_t kQoGenSlots = 16;

// Appends pieces to the output; the first piece that does not fit makes the
// whole write fail.
struct QoGenWriter {
    QoShaderText* out;
    // Sticky: once a piece fails, later pieces are skipped, so a writer can chain its output
    // freely and ask done() once at the end.
    bool ok;

    QoGenWriter& operator<<(const char* s) {
        if (ok && !QoShaderTextAppendStr(out, s))
            ok = false;
        return *this;
    }
    QoGenWriter& operator<<(int32_t v) {
        // Large enough for the longest 32-bit number: "-2147483648" takes 11 characters and the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(v));
        return *this << text;
    }
    bool done() {
        if (!ok)
            QO_WARNING("shader generation: the output text cannot grow");
        return ok;
    }
};

// Returns false in every case, so a caller can report and leave in one statement.
bool QoGenFail(const char* what, const char* name) {
    QO_WARNING("shader generation: %s \"%s\"", what, name);
    return false;
}

// Defines "<prefix><name>" (with the value when given) in the define table.
bool QoGenDefine(QoShaderPPContext* ctx, const char* prefix, const char* name, const char* value) {
    char text[kQoSppMaxTokenChars + 32];
    // snprintf returns the length the full text would have had, so a result at or above the buffer
    // size means the name was cut. A cut name must not reach the table, where it could match
    // another define.
    const int n = std::snprintf(text, sizeof text, "%s%s", prefix, name);
    if (n < 0 || size_t(n) >= sizeof text)
        return QoGenFail("a name too long to define:", name);
    return QoShaderPPDefineName(ctx, text, value, 0);
}

// Compares the whole storage code, not single bits. Uniforms come in several codes, so their
// writer tests the uniform bit itself instead of calling this.
bool QoGenUsed(const QoShaderDecl& d, int32_t storage) {
    return d.storage == storage && d.useCount > 0;
}

// A type a structure member or a static variable can have.
bool QoGenMemberType(int32_t type) { return type >= kQoTypeFloat && type <= kQoTypeInt; }

// The array suffix "[N]" of a declaration ("" for none); false when its size
// is set elsewhere and no named size gives it.
bool QoGenArraySuffix(const QoShaderPPContext* ctx, const QoShaderDecl& d, char* text,
                      size_t capacity) {
    text[0] = '\0';
    int32_t size = d.arraySize;
    if (size == kQoArrayNone)
        return true;
    if (size == kQoArraySetElsewhere) {
        // The lookup gives 0 for an unknown name, so a named size of 0 or less counts as missing
        // too.
        size = QoShaderPPFindNamedSize(ctx, d.name);
        if (size <= 0)
            return QoGenFail("no named size for the array", d.name);
    }
    std::snprintf(text, capacity, "[%d]", int(size));
    return true;
}

// Every used uniform: the text holds both programs, and the compiler checks
// the one it does not enter too. Only the current program's registers bind.
bool QoGenWriteUniforms(QoShaderPPContext* ctx) {
    // Stage 0 is the vertex program; any other value is taken as the pixel program.
    const bool pixel = ctx->stage != 0;
    QoGenWriter w{ctx->output, true};
    w << (pixel ? "// Pixel shader uniforms\r\n" : "// Vertex shader uniforms\r\n");
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (!(d.storage & kQoStorageUniformBit) || d.useCount <= 0)
            continue;
        // Hooks name registers of other constants; the compiler has no such type.
        if (d.type <= kQoTypeUndefined || d.type >= kQoTypeHook)
            continue;
        char array[24];
        if (!QoGenArraySuffix(ctx, d, array, sizeof array))
            return false;
        w << "uniform " << ((d.storage & kQoStorageSharedBit) ? "shared " : "")
          << QoShaderGenTypeName(d.type) << " " << d.name << array;
        // A negative register means the uniform has no place in the current stage, and it is then
        // written without a binding. With vertex register 12 and pixel register -1, the vertex
        // text gets ": register(c12)" and the pixel text gets none.
        const int32_t reg = pixel ? d.pixelRegister : d.vertexRegister;
        // Hooks were skipped above, so a code from the first sampler upwards can only be a sampler
        // here.
        if (reg >= 0)
            w << " : register(" << (d.type >= kQoTypeSampler1D ? "s" : "c") << reg << ")";
        // The presence name goes to two places: into the text for the shader compiler, and into
        // the define table for conditions that this preprocessor evaluates later in the run.
        w << ";\r\n#define USE_uniform_" << d.name << "\r\n";
        if (!QoGenDefine(ctx, "USE_uniform_", d.name, nullptr))
            return false;
    }
    return w.done();
}

// A semantic the vertex input structure cannot carry: a placeholder that only
// the output writer resolves, or none.
bool QoGenPlaceholder(const QoShaderDecl& d, const char* name) {
    if (d.semantic == kQoSemanticDefault || d.semantic == kQoSemanticColorX ||
        d.semantic == kQoSemanticTexcoordX || d.semantic == kQoSemanticIndex)
        return true;
    // Catches numbers that have no name in the current language as well as an own text that is
    // empty or spells INVALID.
    return !name || !name[0] || std::strcmp(name, "INVALID") == 0;
}

bool QoGenWriteInputs(QoShaderPPContext* ctx) {
    QoGenWriter w{ctx->output, true};
    w << "struct VertexInput { \r\n";
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (!QoGenUsed(d, kQoStorageAttribute))
            continue;
        const char* semantic = QoShaderGenSemanticName(&d);
        // The whole write is given up, not just this input: leaving the member out would leave the
        // shader using a name that nothing defines.
        if (QoGenPlaceholder(d, semantic))
            return QoGenFail("a vertex input without a semantic it can be read by:", d.name);
        if (!QoGenMemberType(d.type) || d.arraySize != kQoArrayNone)
            return QoGenFail("a vertex input of a type an input cannot have:", d.name);
        // The member carries a leading underscore so that the define of the plain name can expand
        // to "vin._NAME" without meeting itself again.
        w << "\t#define USE_attribute_" << d.name << "\r\n\t" << QoShaderGenTypeName(d.type) << " _"
          << d.name << " : " << semantic << ";\r\n\t#define " << d.name << " vin._" << d.name
          << "\r\n";
        if (!QoGenDefine(ctx, "USE_attribute_", d.name, nullptr))
            return false;
    }
    w << "};\r\n";
    return w.done();
}

bool QoGenWriteLocals(QoShaderPPContext* ctx, int32_t storage) {
    const bool vertex = storage == kQoStorageVsLocal;
    int32_t used = 0;
    // Counted before anything is written, because the structure's opening line cannot be taken
    // back once it is in the output.
    for (int32_t i = 0; i < ctx->declCount; ++i)
        used += QoGenUsed(ctx->decls[i], storage) ? 1 : 0;
    if (used == 0)
        return true;  // the compiler refuses an empty structure
    const char* type = vertex ? "VertexLocalVars" : "FragmentLocalVars";
    const char* variable = vertex ? "vs_local_vars" : "fs_local_vars";
    QoGenWriter w{ctx->output, true};
    w << "struct " << type << " { \r\n";
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (!QoGenUsed(d, storage))
            continue;
        if (!QoGenMemberType(d.type))
            return QoGenFail("a local variable of a type a structure cannot hold:", d.name);
        char array[24];
        if (!QoGenArraySuffix(ctx, d, array, sizeof array))
            return false;
        // USE_NAME is written only as text here; QoSppUse has already put it in the define table
        // when it counted the use.
        w << "\t#define USE_" << d.name << "\r\n\t" << QoShaderGenTypeName(d.type) << " m_"
          << d.name << array << ";\r\n";
    }
    w << "};\r\nSTATIC " << type << " " << variable << ";\r\n";
    // A second walk, since these defines refer to the variable declared just above. Source code
    // keeps using the plain name and reaches the structure member through it.
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (QoGenUsed(d, storage))
            w << "#define " << d.name << " " << variable << ".m_" << d.name << "\r\n";
    }
    return w.done();
}

}  // namespace

const char* QoShaderGenTypeName(int32_t type) {
    return type >= 0 && type < kQoTypeCount ? kQoGenTypes[type].name : "undefined";
}

int32_t QoShaderGenTypeComponents(int32_t type) {
    return type >= 0 && type < kQoTypeCount ? kQoGenTypes[type].components : 0;
}

// The range test comes first, so the table is indexed by rows 0..3 and columns 0..3 alone. First 1
// with count 2 gives ".yz"; first 3 with count 2 would run past w and gives the question marks.
const char* QoShaderGenComponentName(int32_t first, int32_t count) {
    if (first < 0 || first > 3 || count < 1 || count > 4)
        return "??????";
    return kQoGenComponents[first][count - 1];
}

const char* QoShaderGenSemanticName(const QoShaderDecl* decl) {
    if (!decl)
        return "INVALID";
    const int32_t s = decl->semantic;
    // Cg vertex inputs go by number alone, so an own text is not used for them: number 0 gives
    // "INVALID" in that table. Other Cg declarations take the HLSL names below.
    if (decl->language == kQoLanguageCg && decl->storage == kQoStorageAttribute)
        return s >= 0 && s < kQoSemanticCount ? kQoGenCgAttributes[s] : "INVALID";
    if (s == kQoSemanticOwnText)
        return decl->semanticText ? decl->semanticText : "INVALID";
    return s > 0 && s < kQoSemanticCount ? kQoGenHlslSemantics[s] : "INVALID";
}

int32_t QoShaderGenSemanticNumber(const char* word, int32_t n) {
    // The word is a span without a terminator. Comparing the lengths first keeps memcmp inside
    // both texts and stops a shorter word from matching the start of a longer one.
    for (const QoGenSemanticWord& w : kQoGenSemanticWords)
        if (std::strlen(w.word) == size_t(n) && std::memcmp(w.word, word, size_t(n)) == 0)
            return w.number;
    return -1;
}

// Packs in two passes. The first places varyings whose semantic asks for something specific, the
// second fits the default ones into the room left in the slots. The slot members are written last,
// when the final width of each slot is known.
bool QoShaderGenWriteVertexOutput(QoShaderPPContext* ctx, QoShaderText* out) {
    const bool lowLevel = ctx->level == 1 || ctx->level == 2;
    int32_t maxTexcoords = ctx->maxTexcoords < 0 ? 0 : ctx->maxTexcoords;
    if (maxTexcoords > kQoGenSlots)
        maxTexcoords = kQoGenSlots;
    // Components taken in each slot, 0 to 4. The same number is the index of the next free
    // component.
    int32_t used[kQoGenSlots] = {};
    int32_t colours = 0;
    QoGenWriter w{out, true};
    w << "struct VertexOutput { \r\n";

    // Varyings with their own interpolator, colours, and whole texture
    // coordinates.
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (!QoGenUsed(d, kQoStorageVarying))
            continue;
        // Defined before the semantic is looked at, so the presence name exists even for a varying
        // that the switch passes over.
        w << "\t#define USE_" << d.name << "\r\n";
        if (!QoGenDefine(ctx, "USE_", d.name, nullptr))
            return false;
        int32_t semantic = d.semantic;
        const int32_t count = QoShaderGenTypeComponents(d.type);
        // With two colours allowed, a third COLORX varying goes on as TEXCOORDX and needs a free
        // slot like any other of that kind.
        if (semantic == kQoSemanticColorX && colours >= ctx->maxColours)
            semantic = kQoSemanticTexcoordX;  // the colours are used up
        switch (semantic) {
            case kQoSemanticPosition:
            case kQoSemanticPosition1:
                w << "\t#define " << d.name << " vout._" << d.name << "\r\n\tfloat4 _" << d.name
                  << (semantic == kQoSemanticPosition ? ": POSITION;\r\n" : ": POSITION1;\r\n");
                break;
            case kQoSemanticVpos:
                w << "\t#define " << d.name << " vout._" << d.name << "\r\n\tfloat4 _" << d.name
                  << ": VPOS;\r\n";
                break;
            case kQoSemanticFog:
                w << "\t#define " << d.name << " vout._" << d.name << "\r\n\tfloat _" << d.name
                  << ": FOG;\r\n";
                break;
            case kQoSemanticColorX:
                if (count < 1 || count > 4)
                    return QoGenFail("a colour varying of more than four components:", d.name);
                w << "\t#define " << d.name << " vout._" << d.name << "\r\n\t"
                  << QoShaderGenTypeName(d.type) << " _" << d.name << ": COLOR" << colours
                  << ";\r\n";
                ++colours;
                break;
            case kQoSemanticTexcoordX: {
                if (count < 1 || count > 4)
                    return QoGenFail("a packed varying of more than four components:", d.name);
                int32_t slot = 0;
                while (slot < maxTexcoords && used[slot] != 0)
                    ++slot;
                if (slot == maxTexcoords)
                    return QoGenFail("no texture coordinate left for the varying", d.name);
                // Records the real width, not 4. A float2 leaves two components open, and the
                // second pass may give them to a default varying.
                used[slot] = count;
                w << "\t#define " << d.name << " vout.texcoord" << slot
                  << QoShaderGenComponentName(0, count) << "\r\n";
                break;
            }
            default:
                continue;  // packed in the second pass, or not written
        }
        // The name is defined as itself, which makes "defined(NAME)" true and lets a "*NAME" use
        // arrive at the same declaration.
        if (!QoGenDefine(ctx, "", d.name, d.name))
            return false;
    }

    // Default varyings share slots: on levels 1 and 2 a value smaller than
    // four components never completes a slot.
    for (int32_t i = 0; i < ctx->declCount; ++i) {
        const QoShaderDecl& d = ctx->decls[i];
        if (!QoGenUsed(d, kQoStorageVarying) || d.semantic != kQoSemanticDefault)
            continue;
        const int32_t count = QoShaderGenTypeComponents(d.type);
        if (count < 1 || count > 4)
            return QoGenFail("a packed varying of more than four components:", d.name);
        int32_t slot = 0;
        for (; slot < kQoGenSlots; ++slot) {
            // First fit. For float3, float2, float on a higher level: slot 0 takes .xyz, slot 1
            // takes .xy, and the float returns to slot 0 as .w. On level 1 or 2 that last step
            // would complete slot 0, so the float becomes slot 1's .z instead.
            if (4 - used[slot] >= count && (!lowLevel || count == 4 || used[slot] + count != 4))
                break;
        }
        if (slot == kQoGenSlots)
            return QoGenFail("no interpolator left for the varying", d.name);
        // The old fill is the first component and must be read before it is raised: a fill of 2
        // and a float2 give ".zw".
        const int32_t first = used[slot];
        used[slot] += count;
        w << "\t#define " << d.name << " vout.texcoord" << slot
          << QoShaderGenComponentName(first, count) << "\r\n";
        if (!QoGenDefine(ctx, "", d.name, d.name))
            return false;
    }

    static const char* const kSlotTypes[5] = {"", "float1", "float2", "float3", "float4"};
    for (int32_t slot = 0; slot < kQoGenSlots; ++slot) {
        if (used[slot] <= 0)
            continue;
        // On levels 1 and 2 a slot in use is declared with its full four components, whatever its
        // fill.
        if (lowLevel)
            used[slot] = 4;
        w << "\t" << kSlotTypes[used[slot]] << " texcoord" << slot << ": TEXCOORD" << slot
          << ctx->centroidSuffix << ";\r\n";
    }
    w << "};\r\n";
    return w.done();
}

bool QoShaderGenWriteAnchor(QoShaderPPContext* ctx, int32_t storage) {
    // A run without output only collects uses and defines, so there is nothing to write and
    // nothing can fail.
    if (!ctx->output)
        return true;
    // Tested by bit before the switch, because uniform codes also carry stage and shared bits that
    // no single case would match.
    if (storage & kQoStorageUniformBit)
        return QoGenWriteUniforms(ctx);
    switch (storage) {
        case kQoStorageAttribute:
            return QoGenWriteInputs(ctx);
        case kQoStorageVarying:
            return QoShaderGenWriteVertexOutput(ctx, ctx->output);
        case kQoStorageVsLocal:
        case kQoStorageFsLocal:
            return QoGenWriteLocals(ctx, storage);
        default:
            return true;
    }
}
