// The checked syntax tree of a shader program.
//
// The front end turns shader text into this tree after preprocessing, parsing
// and checking: every expression carries its type, every name is resolved to
// its declaration, implicit conversions are explicit cast nodes, swizzles hold
// their component indices, and intrinsic calls their intrinsic. The register
// allocator, the constant table and the code generator work from it alone.
//
// A tree is owned by its Program; nodes point at each other with plain
// pointers that live as long as the Program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gfx::shader {

enum class Stage : uint8_t { Vertex, Pixel };

// The profiles a program can be compiled for, lowest first within each stage.
enum class Profile : uint8_t { Vs11, Vs20, Vs2a, Vs30, Ps11, Ps14, Ps20, Ps2a, Ps2b, Ps30 };

// "vs_2_0" and the like; false for any other name.
bool parseProfile(const char* name, size_t length, Profile* out);
const char* profileName(Profile p);
Stage profileStage(Profile p);

// A place in the source: `file` indexes Program::files (0 is the main text),
// lines and columns count from 1 (columns in bytes).
struct SourcePos {
    uint32_t line = 1;
    uint32_t column = 1;
    uint16_t file = 0;
};

// ---------------------------------------------------------------------------
// Types

// half is float: it never appears here.
enum class Base : uint8_t {
    Void,
    Bool,
    Int,
    Float,
    Sampler,  // untyped: accepted by every texture intrinsic
    Sampler1D,
    Sampler2D,
    Sampler3D,
    SamplerCube,
    Struct,
    Error,  // the type of an expression that already failed a check
};

enum class Shape : uint8_t { Scalar, Vector, Matrix };

struct StructDecl;

struct Type {
    Base base = Base::Void;
    Shape shape = Shape::Scalar;
    uint8_t rows = 1;                        // matrices: rows; otherwise 1
    uint8_t cols = 1;                        // vectors: components (1 to 4); matrices: columns
    uint16_t arraySize = 0;                  // elements of an array (1 to 4096); 0: not an array
    const StructDecl* structDecl = nullptr;  // Base::Struct only

    static Type scalar(Base b);
    static Type vector(Base b, int n);
    static Type matrix(Base b, int rows, int cols);
    static Type error();

    bool isArray() const { return arraySize != 0; }
    bool isError() const { return base == Base::Error; }
    bool isVoid() const { return base == Base::Void && !isArray(); }
    // bool, int or float scalars, vectors and matrices (not arrays).
    bool isNumeric() const;
    bool isSampler() const;
    bool isStruct() const { return base == Base::Struct && !isArray(); }
    // A scalar or a one-component vector.
    bool isScalarLike() const;
    // Components of one element: rows x cols for numbers, the sum over the
    // members for structures, 0 for samplers and void.
    int components() const;
    Type element() const;  // the element type of an array; the type itself otherwise
};

bool operator==(const Type& a, const Type& b);
inline bool operator!=(const Type& a, const Type& b) { return !(a == b); }

// "float4", "float4x3", "sampler2D", "bool2[3]", the structure's name...
std::string typeName(const Type& t);

// ---------------------------------------------------------------------------
// Semantics and register bindings

enum class Usage : uint8_t {
    None,
    Position,
    PositionT,
    Normal,
    Tangent,
    Binormal,
    Color,
    TexCoord,
    BlendIndices,
    BlendWeight,
    Fog,
    PSize,
    VPos,
    VFace,
    Depth,
};

const char* usageName(Usage u);  // "POSITION", "TEXCOORD"...

struct Semantic {
    Usage usage = Usage::None;
    uint8_t index = 0;      // TEXCOORD7 -> 7
    bool centroid = false;  // written with the "_centroid" suffix
};

enum class RegisterSet : uint8_t { None, Float, Sampler, Bool, Int };  // c, s, b, i

struct Binding {
    RegisterSet set = RegisterSet::None;
    uint32_t index = 0;
};

// ---------------------------------------------------------------------------
// Expressions

struct VarDecl;
struct FunctionDecl;

enum class ExprKind : uint8_t {
    Error,
    Literal,
    Variable,
    Unary,
    Binary,
    Assign,
    Conditional,
    Comma,
    Call,
    Intrinsic,
    Construct,
    Cast,
    Index,
    Member,
    Swizzle,
    InitList,
};

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;

    ExprKind kind;
    Type type;
    SourcePos pos;
    bool lvalue = false;  // may be assigned (and has no repeated swizzle component)
    uint16_t depth = 1;   // height of the expression tree, at most 256
};

// A bool, int or float scalar; `type` says which field holds the value.
struct LiteralExpr : Expr {
    LiteralExpr() : Expr(ExprKind::Literal) {}
    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
};

struct VariableExpr : Expr {
    VariableExpr() : Expr(ExprKind::Variable) {}
    const VarDecl* var = nullptr;
};

enum class UnaryOp : uint8_t {
    Negate,
    Plus,
    Not,  // component-wise, result bool
    PreIncrement,
    PreDecrement,
    PostIncrement,
    PostDecrement,
};

struct UnaryExpr : Expr {
    UnaryExpr() : Expr(ExprKind::Unary) {}
    UnaryOp op = UnaryOp::Negate;
    Expr* operand = nullptr;  // Negate and Plus: converted to the result type
};

// Component-wise. Both operands are converted to one operand type: the result
// type for arithmetic, a common type for comparisons (whose result is bool of
// that shape) and bool of the common shape for && and ||, which evaluate both
// sides (no short circuit).
enum class BinaryOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    Mod,  // remainder with the sign of the left side, for int and float
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    LogicalAnd,
    LogicalOr,
};

struct BinaryExpr : Expr {
    BinaryExpr() : Expr(ExprKind::Binary) {}
    BinaryOp op = BinaryOp::Add;
    Expr* left = nullptr;
    Expr* right = nullptr;
};

// target = value, or target = target op value for the compound forms. The
// value is converted to the target's type; the result is the target's value.
enum class AssignOp : uint8_t { Assign, Add, Sub, Mul, Div };

struct AssignExpr : Expr {
    AssignExpr() : Expr(ExprKind::Assign) {}
    AssignOp op = AssignOp::Assign;
    Expr* target = nullptr;  // an l-value
    Expr* value = nullptr;
};

// Both branches are evaluated; a bool vector condition selects per component.
// The branches are converted to the result type and the condition to bool of
// the result's shape (or stays a bool scalar).
struct ConditionalExpr : Expr {
    ConditionalExpr() : Expr(ExprKind::Conditional) {}
    Expr* condition = nullptr;
    Expr* ifTrue = nullptr;
    Expr* ifFalse = nullptr;
};

struct CommaExpr : Expr {
    CommaExpr() : Expr(ExprKind::Comma) {}
    Expr* left = nullptr;
    Expr* right = nullptr;
};

// A call of a user function. Arguments of `in` parameters are converted to the
// parameter types; those of `out` and `inout` parameters are l-values of
// exactly the parameter types, written back when the call returns.
struct CallExpr : Expr {
    CallExpr() : Expr(ExprKind::Call) {}
    const FunctionDecl* function = nullptr;
    std::vector<Expr*> args;
};

enum class Intrinsic : uint8_t {
    Abs,
    Saturate,
    Clamp,
    Min,
    Max,
    Lerp,
    Dot,
    Cross,
    Normalize,
    Length,
    Distance,
    Pow,
    Exp,
    Exp2,
    Log,
    Log2,
    Sqrt,
    Rsqrt,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Atan2,
    Floor,
    Ceil,
    Frac,
    Fmod,
    Step,
    Smoothstep,
    Sign,
    Reflect,
    Refract,
    Mul,
    Transpose,
    Ddx,
    Ddy,
    Fwidth,
    Any,
    All,
    Clip,
    Tex1D,
    Tex2D,
    Tex2DLod,
    Tex2DBias,
    Tex2DProj,
    Tex2DGrad,
    Tex3D,
    TexCube,
    TexCubeLod,
};

const char* intrinsicName(Intrinsic op);  // as written in the source: "tex2Dlod"

// Arguments are converted to the parameter types the intrinsic was resolved
// to: float for the mathematical ones (of one shape), the sampler as given,
// texture coordinates to the float vector the intrinsic reads. For Mul the
// operands are converted so that their inner sizes agree (the larger one is
// truncated); the result follows from their shapes.
struct IntrinsicExpr : Expr {
    IntrinsicExpr() : Expr(ExprKind::Intrinsic) {}
    Intrinsic op = Intrinsic::Abs;
    std::vector<Expr*> args;
};

// float4(a, b, c): the components of the arguments, in order, fill the
// result. Each argument is numeric and converted to the result's base type.
struct ConstructExpr : Expr {
    ConstructExpr() : Expr(ExprKind::Construct) {}
    std::vector<Expr*> args;
};

// Conversion of `operand` to `type`: a change of base type, the splat of a
// scalar, the truncation of a vector or matrix to its leading components
// (a vector's first component for a scalar), or several at once. An explicit
// cast of a scalar to a structure, (S)0, gives every scalar of it that value.
struct CastExpr : Expr {
    CastExpr() : Expr(ExprKind::Cast) {}
    Expr* operand = nullptr;
    bool implicit = true;
};

// An element of an array, a component of a vector or a row of a matrix; the
// index is an int scalar.
struct IndexExpr : Expr {
    IndexExpr() : Expr(ExprKind::Index) {}
    Expr* base = nullptr;
    Expr* index = nullptr;
};

struct MemberExpr : Expr {
    MemberExpr() : Expr(ExprKind::Member) {}
    Expr* base = nullptr;  // of a structure type
    int member = 0;        // index into StructDecl::members
};

// Components of a scalar or vector; a scalar has only component 0.
struct SwizzleExpr : Expr {
    SwizzleExpr() : Expr(ExprKind::Swizzle) {}
    Expr* base = nullptr;
    uint8_t count = 0;
    uint8_t comps[4] = {0, 0, 0, 0};
};

// { a, b, ... } as the initial value of a declaration: the components of the
// numeric elements, in order, fill the declared type's scalars in order
// (array elements, then structure members, then components), each converted
// to the base type of the scalar it fills.
struct InitListExpr : Expr {
    InitListExpr() : Expr(ExprKind::InitList) {}
    std::vector<Expr*> elements;
};

// ---------------------------------------------------------------------------
// Statements

enum class StmtKind : uint8_t {
    Block,
    Declaration,
    Expression,
    If,
    For,
    While,
    Do,
    Break,
    Continue,
    Return,
    Discard,
    Empty,
};

struct Stmt {
    explicit Stmt(StmtKind k = StmtKind::Empty) : kind(k) {}
    virtual ~Stmt() = default;

    StmtKind kind;
    SourcePos pos;
};

struct BlockStmt : Stmt {
    BlockStmt() : Stmt(StmtKind::Block) {}
    std::vector<Stmt*> body;
};

struct DeclStmt : Stmt {
    DeclStmt() : Stmt(StmtKind::Declaration) {}
    std::vector<VarDecl*> vars;  // each with its initial value or none
};

struct ExprStmt : Stmt {
    ExprStmt() : Stmt(StmtKind::Expression) {}
    Expr* expr = nullptr;
};

// Conditions of if, for, while and do are bool scalars.
struct IfStmt : Stmt {
    IfStmt() : Stmt(StmtKind::If) {}
    Expr* condition = nullptr;
    Stmt* then = nullptr;
    Stmt* otherwise = nullptr;  // may be null
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(StmtKind::For) {}
    Stmt* init = nullptr;       // a DeclStmt, an ExprStmt or null
    Expr* condition = nullptr;  // null: always true
    Expr* step = nullptr;       // may be null
    Stmt* body = nullptr;
};

struct WhileStmt : Stmt {
    WhileStmt() : Stmt(StmtKind::While) {}
    Expr* condition = nullptr;
    Stmt* body = nullptr;
};

struct DoStmt : Stmt {
    DoStmt() : Stmt(StmtKind::Do) {}
    Stmt* body = nullptr;
    Expr* condition = nullptr;
};

struct ReturnStmt : Stmt {
    ReturnStmt() : Stmt(StmtKind::Return) {}
    Expr* value = nullptr;  // converted to the function's return type; null for void
};

// ---------------------------------------------------------------------------
// Declarations

enum class Storage : uint8_t {
    Uniform,  // a global without static, or a uniform parameter of the entry
    Static,   // a static global: private to one run, set from its initial value or zero
    Local,
    Parameter,
};

enum class ParamDir : uint8_t { In, Out, InOut };

// Matrix packing asked for with row_major or column_major (uniforms only).
enum class Packing : uint8_t { Default, RowMajor, ColumnMajor };

struct VarDecl {
    std::string name;
    Type type;
    SourcePos pos;
    Storage storage = Storage::Local;
    bool isConst = false;
    ParamDir dir = ParamDir::In;
    Packing packing = Packing::Default;
    Semantic semantic;       // parameters only
    Binding binding;         // uniforms only: register(...) or the bare cN form
    Expr* init = nullptr;    // statics and locals
    bool reachable = false;  // globals: used by code the entry reaches
};

struct StructMember {
    std::string name;
    Type type;
    Semantic semantic;
    SourcePos pos;
};

struct StructDecl {
    std::string name;
    SourcePos pos;
    std::vector<StructMember> members;
    int components = 0;  // scalars in one value
    int depth = 1;       // 1 + the deepest member structure's depth (at most 8)
};

struct FunctionDecl {
    std::string name;
    Type returnType;
    Semantic returnSemantic;
    SourcePos pos;
    std::vector<VarDecl*> params;
    BlockStmt* body = nullptr;  // null while only declared
    bool reachable = false;
    std::vector<const FunctionDecl*> callees;  // distinct, in order of first call
};

// One value the entry reads or writes, by its semantic. `param` is the entry
// parameter it belongs to (-1 for the return value); `path` holds the member
// indices that lead from that parameter's (or return value's) structure to
// the value. An element that `carriesNothing` stands in a structure shared by
// both programs with a semantic the stage has not got in that direction (a
// POSITION read by a pixel program reads 0; a VPOS written by a vertex program
// goes nowhere).
struct SignatureElement {
    Semantic semantic;
    Base base = Base::Float;
    uint8_t components = 4;
    bool carriesNothing = false;
    int16_t param = -1;
    uint8_t pathLength = 0;
    uint8_t path[8] = {};
};

struct Program {
    Stage stage = Stage::Vertex;
    Profile profile = Profile::Vs20;
    std::vector<std::string> files;  // names of the main text and the included ones

    std::vector<StructDecl*> structs;      // in declaration order
    std::vector<VarDecl*> globals;         // uniforms and statics, in declaration order
    std::vector<FunctionDecl*> functions;  // in declaration order
    const FunctionDecl* entry = nullptr;

    // Uniforms the entry reaches: globals in declaration order, then the
    // entry's uniform parameters. Globals with a register binding stay in
    // `globals` even when they are not reached.
    std::vector<const VarDecl*> uniforms;
    // Static globals the entry reaches, in declaration order: their initial
    // values are computed in this order before the entry runs.
    std::vector<const VarDecl*> statics;
    std::vector<SignatureElement> inputs;
    std::vector<SignatureElement> outputs;

    // Node storage.
    std::vector<std::unique_ptr<Expr>> exprNodes;
    std::vector<std::unique_ptr<Stmt>> stmtNodes;
    std::vector<std::unique_ptr<VarDecl>> varNodes;
    std::vector<std::unique_ptr<StructDecl>> structNodes;
    std::vector<std::unique_ptr<FunctionDecl>> functionNodes;
};

// The tree as indented text, one declaration or statement a line, for tests.
std::string dumpProgram(const Program& program);

}  // namespace plat::gfx::shader
