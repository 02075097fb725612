// The shader source preprocessor: reads the uber-shader source once into a
// tree of nodes, then walks that tree under a define set to write one program.
//
// It substitutes no macros in the program text. It decides conditionals,
// passes source text and the source's own define lines through, and expands
// four pragmas that declare shader variables ("qor_declare"), count their uses
// ("qor_use"), print their declarations at anchor points ("qor_anchorPoint",
// through the writers of qoshadergen.h) and switch the echo of define lines
// ("qor_showDefine").
//
// Directives: "define" (name and one value token), "undef", "include" (a
// quoted name, found among the embedded texts, then along the search path),
// "pragma", "if", "elif", "else", "endif". "ifdef" and "ifndef" are known
// words that do nothing; other words are ignored. Conditions are C
// expressions over names, numbers, "defined(NAME)", "!", the four order
// comparisons, "==", "!=", "&&" and "||", with C precedence. A leaf is
// followed through the define table while it names a define and must end as a
// run of digits, else its evaluation fails; a failure passes up through every
// operator except "||", which takes a failed left side as 0 and gives the
// right side's value unreduced. A condition that fails counts as false.
//
// Capacities (past one, the parse or the run fails with a reported warning and
// a false result; nothing is written out of bounds): 350 defines, 512
// declarations, 8 named sizes, 100 nested conditionals, 100 expression
// levels, 255 characters for a token copied from a directive, 16 nested
// includes and 256 includes in one parse. A cycle of defines ends a leaf's
// evaluation as a failure.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kQoSppMaxDefines = 350;
constexpr int32_t kQoSppMaxDecls = 512;
constexpr int32_t kQoSppMaxNamedSizes = 8;
constexpr int32_t kQoSppNamedSizeChars = 15;  // and the terminator
constexpr int32_t kQoSppMaxConditionals = 100;
constexpr int32_t kQoSppMaxExprLevels = 100;
constexpr int32_t kQoSppMaxTokenChars = 255;
constexpr int32_t kQoSppMaxIncludeDepth = 16;
constexpr int32_t kQoSppMaxIncludes = 256;
constexpr int32_t kQoSppSearchPathChars = 256;  // terminator included
// Longest text one parse reads (main and included texts together), and the
// longest output text or pool.
constexpr int32_t kQoSppMaxSourceBytes = 4 << 20;
constexpr int32_t kQoShaderTextMax = 64 << 20;

// Character classes.
enum : uint8_t {
    kQoSppLetter = 1,    // 'A'..'Z', 'a'..'z', '_'
    kQoSppDigit = 2,     // '0'..'9'
    kQoSppOperator = 4,  // ! & ( + - < = > | and 0x80
    kQoSppBlank = 8,     // tab, space
    kQoSppLineEnd = 16,  // line feed, carriage return
};
// The class bits of a character; the table is filled on first use.
uint8_t QoSppCharClass(uint8_t c);

// Storage codes of declarations, uses and anchor points.
enum : int32_t {
    kQoStoragePixelBit = 0x1000,
    kQoStorageVertexBit = 0x2000,
    kQoStorageSharedBit = 0x4000,
    kQoStorageUniformBit = 0x20,
    kQoStorageVsLocal = 0x2002,        // "vs_local"
    kQoStorageFsLocal = 0x1004,        // "fs_local"
    kQoStorageVarying = 0x3008,        // "varying"
    kQoStorageAttribute = 0x2010,      // "attribute"
    kQoStorageUniform = 0x3020,        // "uniform"
    kQoStorageSharedUniform = 0x7020,  // "shared" "uniform"
    kQoStoragePixelUniform = 0x1020,
    kQoStorageVertexUniform = 0x2020,
};
// The storage code of a uniform declared through the declare pragma: the
// uniform bit, the shared bit, and the bit of each program it has a register
// in.
int32_t QoShaderUniformFlags(bool shared, bool inVertex, bool inFragment);

// Declared types.
enum : int32_t {
    kQoTypeUndefined = 0,
    kQoTypeFloat = 1,
    kQoTypeFloat1 = 2,
    kQoTypeFloat2 = 3,
    kQoTypeFloat3 = 4,
    kQoTypeFloat4 = 5,
    kQoTypeFloat3x3 = 6,
    kQoTypeFloat4x4 = 7,
    kQoTypeHalf = 8,
    kQoTypeHalf1 = 9,
    kQoTypeHalf2 = 10,
    kQoTypeHalf3 = 11,
    kQoTypeHalf4 = 12,
    kQoTypeHalf3x3 = 13,
    kQoTypeHalf4x4 = 14,
    kQoTypeBool = 15,
    kQoTypeInt = 16,
    kQoTypeSampler1D = 17,
    kQoTypeSampler2D = 18,
    kQoTypeSampler3D = 19,
    kQoTypeSamplerCube = 20,
    kQoTypeHook = 21,
    kQoTypeCount = 22,
};

// Array sizes of a declaration besides a size.
enum : int32_t {
    kQoArrayNone = -1,
    kQoArraySetElsewhere = -2,  // the named size of the declaration's name
};

// Semantic numbers of declare pragmas ("semantic_..." words).
enum : int32_t {
    kQoSemanticOwnText = 0,  // the declaration's own semantic text
    kQoSemanticDefault = 1,
    kQoSemanticPosition = 2,
    kQoSemanticPosition1 = 3,
    kQoSemanticVpos = 4,
    kQoSemanticNormal = 5,
    kQoSemanticTangent = 6,
    kQoSemanticBinormal = 7,  // also "semantic_bitangent"
    kQoSemanticTangent1 = 8,
    kQoSemanticColorX = 9,
    kQoSemanticColor0 = 10,
    kQoSemanticColor1 = 11,
    kQoSemanticFog = 12,
    kQoSemanticTexcoordX = 13,
    kQoSemanticTexcoord0 = 14,  // to 21 for texcoord7
    kQoSemanticBlendIndices0 = 22,
    kQoSemanticBlendWeight0 = 23,
    kQoSemanticIndex = 24,
    kQoSemanticCount = 25,
};

// Shader languages of the context.
enum : int32_t {
    kQoLanguageHlsl = 0,
    kQoLanguageCg = 1,
};

// ---------------------------------------------------------------------------
// Text buffers

// An output text: appending grows the capacity to (length + n) * 3 / 2.
struct QoShaderText {
    char* data;
    int32_t length;
    int32_t capacity;
};
// Appends n characters; false (the text unchanged) when it cannot grow.
bool QoShaderTextAppend(QoShaderText* text, const char* chars, int32_t n);
bool QoShaderTextAppendStr(QoShaderText* text, const char* chars);
void QoShaderTextFree(QoShaderText* text);

// An owned text buffer: a block and whether this record frees it.
struct QoOwnedText {
    void* ownerData;  // the block as allocated
    char* data;
    int32_t length;
    int32_t capacity;
    uint8_t owned;
};
// A fresh block of the capacity, owned; false (the record cleared) when none.
bool QoOwnedTextMake(QoOwnedText* text, int32_t capacity);
// Releases the block when owned; clears the record.
void QoOwnedTextFree(QoOwnedText* text);

// A bump allocator over owned blocks with a rewind mark. A block of n bytes
// starts at the cursor rounded up to a multiple of the smaller of n and 16,
// so short names pack tightly and longer blocks are 16-byte aligned. When the
// current block is full the next one (twice as large) is used; blocks are
// kept when the pool rewinds.
constexpr int32_t kQoTextPoolBlocks = 16;
struct QoTextPool {
    QoOwnedText blocks[kQoTextPoolBlocks];
    int32_t blockCount;
    int32_t current;  // block the cursor is in
    int32_t cursor;
    int32_t markBlock;
    int32_t markCursor;
    int32_t firstCapacity;  // size of the first block
};
void QoTextPoolInit(QoTextPool* pool, int32_t firstCapacity);
void* QoTextPoolAlloc(QoTextPool* pool, int32_t n);
// A zero-terminated copy of n characters, or null when the pool cannot grow.
const char* QoTextPoolIntern(QoTextPool* pool, const char* chars, int32_t n);
void QoTextPoolSetMark(QoTextPool* pool);
void QoTextPoolRewind(QoTextPool* pool);
void QoTextPoolFree(QoTextPool* pool);

// ---------------------------------------------------------------------------
// Tables of the context

struct QoShaderPPDefine {
    const char* name;
    const char* value;  // null: none
    uint8_t exported;
};

// One declaration made by a declare pragma (or by the engine constant
// registry for a uniform use without one).
struct QoShaderDecl {
    int32_t storage;
    int32_t type;
    int32_t arraySize;  // kQoArrayNone, kQoArraySetElsewhere or the size
    const char* name;
    int32_t semantic;          // 0 when semanticText holds the semantic
    const char* semanticText;  // null unless semantic is 0
    int32_t vertexRegister;    // -1 when absent
    int32_t pixelRegister;     // -1 when absent
    int32_t useCount;
    int32_t language;
};

struct QoShaderPPNamedSize {
    char name[kQoSppNamedSizeChars + 1];
    int32_t value;
};

// A text the program holds, found by "include" before the search path.
struct QoShaderPPEmbedded {
    const char* name;
    const char* text;
    int32_t length;
};

struct QoShaderPPNode;

// The preprocessor context (a part of the shader builder). Large: keep it in
// a heap block. QoShaderPPInit before use, QoShaderPPRelease after.
struct QoShaderPPContext {
    QoShaderPPDefine defines[kQoSppMaxDefines];
    int32_t defineCount;
    QoShaderDecl decls[kQoSppMaxDecls];
    int32_t declCount;
    QoShaderPPNamedSize namedSizes[kQoSppMaxNamedSizes];
    int32_t namedSizeCount;
    QoTextPool definePool;  // define names and values
    QoTextPool declPool;    // declaration names
    int32_t echoOff;        // source define lines are not written while set
    // Target fields, set by the shader builder.
    uint8_t optionA;
    uint8_t optionB;
    int32_t level;
    int32_t language;
    int32_t stage;  // 0 vertex, 1 pixel
    int32_t maxTexcoords;
    int32_t maxColours;
    char centroidSuffix[16];
    QoShaderText* output;  // null during a dry run
    // The parsed tree: its nodes and the texts they point into.
    QoTextPool nodePool;
    QoShaderPPNode* root;
    char searchPath[kQoSppSearchPathChars];
    const QoShaderPPEmbedded* embedded;
    int32_t embeddedCount;
};

// Clears the context, makes its pools and sets the targets to level 6, HLSL,
// 8 texture coordinates and 2 colours.
void QoShaderPPInit(QoShaderPPContext* ctx);
// Frees the pools; the tree is gone.
void QoShaderPPRelease(QoShaderPPContext* ctx);

// The include search path: folders separated by ';' (cut to 255 characters).
void QoShaderPPSetSearchPath(QoShaderPPContext* ctx, const char* path);
// The embedded texts (the caller keeps the table alive).
void QoShaderPPSetEmbedded(QoShaderPPContext* ctx, const QoShaderPPEmbedded* table, int32_t count);

// Define table. A define of an existing name replaces its value (an equal
// value is not interned again) and flag. False when the table is full or the
// pool cannot grow.
bool QoShaderPPDefineName(QoShaderPPContext* ctx, const char* name, const char* value,
                          int32_t exported);
// Exact, case-sensitive linear search; null when absent.
QoShaderPPDefine* QoShaderPPFindDefine(QoShaderPPContext* ctx, const char* name);
// The last entry takes the removed one's place; an absent name changes nothing.
void QoShaderPPRemoveDefine(QoShaderPPContext* ctx, const char* name);
// Count 0 and the define pool rewound to its mark.
void QoShaderPPClearDefines(QoShaderPPContext* ctx);

// Named sizes: add appends (false when full or the name longer than 15
// characters); find gives the first equal name's value, 0 when absent.
bool QoShaderPPAddNamedSize(QoShaderPPContext* ctx, const char* name, int32_t value);
int32_t QoShaderPPFindNamedSize(const QoShaderPPContext* ctx, const char* name);

// The first declaration with both this storage code and name, or null.
QoShaderDecl* QoShaderPPFindDecl(QoShaderPPContext* ctx, const char* name, int32_t storage);
// Every declaration's use count back to 0.
void QoShaderPPResetUses(QoShaderPPContext* ctx);

// Parses a source into the root node list (replacing any earlier tree).
// False, with a reported warning and no tree, when a capacity is exceeded or
// the node pool cannot grow.
bool QoShaderPPParse(QoShaderPPContext* ctx, const char* text, int32_t length);

// Runs a node list (the root when list is null) and its sublists; with a null
// output it only updates defines and declaration uses. False when a capacity
// is exceeded, a pool or the output cannot grow, or a declaration writer
// fails; the output is then incomplete.
bool QoShaderPPRun(QoShaderPPContext* ctx, const QoShaderPPNode* list, QoShaderText* output);

// Parses one condition (the text after "#if") and evaluates it: true when it
// succeeds, with its value in *value. For tests and tools.
bool QoShaderPPEvaluateText(QoShaderPPContext* ctx, const char* text, int32_t* value);
