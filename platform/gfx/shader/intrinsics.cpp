// Intrinsic functions of the shader subset: their signatures and how a call
// of one is checked.
#include <algorithm>
#include <string>

#include "platform/gfx/shader/sema.h"

namespace plat::gfx::shader::detail {

// T: any float shape (scalar, vector, matrix), one for all T arguments, which
// take the common shape of the arguments given. V: a float scalar or vector.
enum class IntrinsicPattern : uint8_t {
    // The patterns from here to V2S, apart from T1Bool, convert their arguments to float before
    // the result type is set, so abs of an int3 gives a float3.
    T1,         // (T) -> T
    T2,         // (T, T) -> T
    T3,         // (T, T, T) -> T
    T1Int,      // (T) -> int of T's shape
    // The argument keeps its own base type here instead of being converted to float.
    T1Bool,     // (any number) -> bool
    T1Void,     // (T) -> void
    V1Scalar,   // (V) -> float
    V2Scalar,   // (V, V) -> float
    V1,         // (V) -> V
    V2,         // (V, V) -> V
    // The third argument takes no part in finding the common shape; it is converted to a float
    // scalar by itself.
    V2S,        // (V, V, float) -> V
    Cross,      // (float3, float3) -> float3
    Transpose,  // (matrix) -> matrix
    // The result depends on the shapes of both arguments; the Mul case of Checker::callIntrinsic
    // works it out.
    Mul,
    // The table row gives the width of the coordinate: 2 for tex2D, 4 for tex2Dlod.
    Tex,      // (sampler, coordinate) -> float4
    TexGrad,  // (sampler, coordinate, ddx, ddy) -> float4
};

namespace {

using IntrPat = IntrinsicPattern;

// The columns after the pattern are the sampler type, the coordinate width, whether the function
// needs something of the profile, and what it needs. The last column is read only when the flag
// before it is true, so Need::PixelStage in the row of abs just fills the place and does not tie
// abs to pixel shaders. Both searches over the table take the first match, so a name or an
// operation must not appear twice.
constexpr IntrinsicInfo kIntrinsicTable[] = {
    {"abs", Intrinsic::Abs, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"saturate", Intrinsic::Saturate, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"clamp", Intrinsic::Clamp, IntrPat::T3, Base::Void, 0, false, Need::PixelStage},
    {"min", Intrinsic::Min, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"max", Intrinsic::Max, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"lerp", Intrinsic::Lerp, IntrPat::T3, Base::Void, 0, false, Need::PixelStage},
    {"dot", Intrinsic::Dot, IntrPat::V2Scalar, Base::Void, 0, false, Need::PixelStage},
    {"cross", Intrinsic::Cross, IntrPat::Cross, Base::Void, 0, false, Need::PixelStage},
    {"normalize", Intrinsic::Normalize, IntrPat::V1, Base::Void, 0, false, Need::PixelStage},
    {"length", Intrinsic::Length, IntrPat::V1Scalar, Base::Void, 0, false, Need::PixelStage},
    {"distance", Intrinsic::Distance, IntrPat::V2Scalar, Base::Void, 0, false, Need::PixelStage},
    {"pow", Intrinsic::Pow, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"exp", Intrinsic::Exp, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"exp2", Intrinsic::Exp2, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"log", Intrinsic::Log, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"log2", Intrinsic::Log2, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"sqrt", Intrinsic::Sqrt, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"rsqrt", Intrinsic::Rsqrt, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"sin", Intrinsic::Sin, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"cos", Intrinsic::Cos, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"tan", Intrinsic::Tan, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"asin", Intrinsic::Asin, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"acos", Intrinsic::Acos, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"atan", Intrinsic::Atan, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"atan2", Intrinsic::Atan2, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"floor", Intrinsic::Floor, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"ceil", Intrinsic::Ceil, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"frac", Intrinsic::Frac, IntrPat::T1, Base::Void, 0, false, Need::PixelStage},
    {"fmod", Intrinsic::Fmod, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"step", Intrinsic::Step, IntrPat::T2, Base::Void, 0, false, Need::PixelStage},
    {"smoothstep", Intrinsic::Smoothstep, IntrPat::T3, Base::Void, 0, false, Need::PixelStage},
    {"sign", Intrinsic::Sign, IntrPat::T1Int, Base::Void, 0, false, Need::PixelStage},
    {"reflect", Intrinsic::Reflect, IntrPat::V2, Base::Void, 0, false, Need::PixelStage},
    {"refract", Intrinsic::Refract, IntrPat::V2S, Base::Void, 0, false, Need::PixelStage},
    {"mul", Intrinsic::Mul, IntrPat::Mul, Base::Void, 0, false, Need::PixelStage},
    {"transpose", Intrinsic::Transpose, IntrPat::Transpose, Base::Void, 0, false, Need::PixelStage},
    {"ddx", Intrinsic::Ddx, IntrPat::T1, Base::Void, 0, true, Need::Derivatives},
    {"ddy", Intrinsic::Ddy, IntrPat::T1, Base::Void, 0, true, Need::Derivatives},
    {"fwidth", Intrinsic::Fwidth, IntrPat::T1, Base::Void, 0, true, Need::Derivatives},
    {"any", Intrinsic::Any, IntrPat::T1Bool, Base::Void, 0, false, Need::PixelStage},
    {"all", Intrinsic::All, IntrPat::T1Bool, Base::Void, 0, false, Need::PixelStage},
    {"clip", Intrinsic::Clip, IntrPat::T1Void, Base::Void, 0, true, Need::PixelStage},
    {"tex1D", Intrinsic::Tex1D, IntrPat::Tex, Base::Sampler1D, 1, true, Need::PixelStage},
    {"tex2D", Intrinsic::Tex2D, IntrPat::Tex, Base::Sampler2D, 2, true, Need::PixelStage},
    {"tex2Dlod", Intrinsic::Tex2DLod, IntrPat::Tex, Base::Sampler2D, 4, true, Need::Model3},
    {"tex2Dbias", Intrinsic::Tex2DBias, IntrPat::Tex, Base::Sampler2D, 4, true, Need::PixelStage},
    {"tex2Dproj", Intrinsic::Tex2DProj, IntrPat::Tex, Base::Sampler2D, 4, true, Need::PixelStage},
    {"tex2Dgrad", Intrinsic::Tex2DGrad, IntrPat::TexGrad, Base::Sampler2D, 2, true,
     Need::Derivatives},
    {"tex3D", Intrinsic::Tex3D, IntrPat::Tex, Base::Sampler3D, 3, true, Need::PixelStage},
    {"texCUBE", Intrinsic::TexCube, IntrPat::Tex, Base::SamplerCube, 3, true, Need::PixelStage},
    {"texCUBElod", Intrinsic::TexCubeLod, IntrPat::Tex, Base::SamplerCube, 4, true, Need::Model3},
};

// Patterns not named here take one argument, so a new pattern with more must get a case, or
// Checker::callIntrinsic refuses its correct calls.
int intrinsicArgCount(IntrinsicPattern p) {
    switch (p) {
        case IntrPat::T2:
        case IntrPat::V2Scalar:
        case IntrPat::V2:
        case IntrPat::Cross:
        case IntrPat::Mul:
        case IntrPat::Tex:
            return 2;
        case IntrPat::T3:
        case IntrPat::V2S:
            return 3;
        case IntrPat::TexGrad:
            return 4;
        default:
            return 1;
    }
}

// The shape, rows and columns stay and only the element type changes: an int3x3 becomes a
// float3x3. Array size and structure are cleared so that the result is a plain numeric type.
Type intrinsicFloatOf(const Type& shape) {
    Type t = shape;
    t.base = Base::Float;
    t.arraySize = 0;
    t.structDecl = nullptr;
    return t;
}

}  // namespace

// The match is exact and case matters. The pointer leads into a constant table, so it stays valid
// for the whole run; null means that the name is not an intrinsic.
const IntrinsicInfo* findIntrinsic(std::string_view name) {
    for (const IntrinsicInfo& i : kIntrinsicTable)
        if (name == i.name)
            return &i;
    return nullptr;
}

// Checks go from general to special: argument count, numeric arguments, no matrices where only
// vectors fit, then the rules of the pattern, which also convert the arguments and set the result
// type. Height and profile needs come last, for every pattern. A failed check returns an error
// expression at the position of the call, not null.
Expr* Checker::callIntrinsic(const IntrinsicInfo& info, std::vector<Expr*>& args,
                             const SourcePos& pos) {
    const std::string name = quoted(info.name);
    const int want = intrinsicArgCount(info.pattern);
    // This has to come first, because the code below reads args[0] and args[1] without looking at
    // the size again.
    if (int(args.size()) != want) {
        messages_->error(pos, name + " takes " + std::to_string(want) + " argument" +
                                  (want == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
        return errorExpr(pos);
    }
    // The first argument of a texture function is a sampler, not a number, so the loop starts
    // after it; the Tex case checks it instead.
    const bool texture = info.pattern == IntrPat::Tex || info.pattern == IntrPat::TexGrad;
    for (size_t i = texture ? 1 : 0; i < args.size(); ++i)
        if (!args[i]->type.isNumeric()) {
            messages_->error(args[i]->pos,
                             name + " needs numbers, not " + quoted(typeName(args[i]->type)));
            return errorExpr(pos);
        }
    // The T patterns take a matrix, so abs of a float4x4 passes, while dot or normalize of one is
    // refused here.
    const bool vectorOnly = info.pattern == IntrPat::V1Scalar ||
                            info.pattern == IntrPat::V2Scalar || info.pattern == IntrPat::V1 ||
                            info.pattern == IntrPat::V2 || info.pattern == IntrPat::V2S ||
                            info.pattern == IntrPat::Cross;
    if (vectorOnly)
        for (const Expr* a : args)
            if (a->type.shape == Shape::Matrix) {
                messages_->error(a->pos, name + " needs vectors, not " + quoted(typeName(a->type)));
                return errorExpr(pos);
            }

    IntrinsicExpr* e = make<IntrinsicExpr>(pos);
    e->op = info.op;
    switch (info.pattern) {
        case IntrPat::T1:
        case IntrPat::T2:
        case IntrPat::T3:
        case IntrPat::T1Int:
        case IntrPat::T1Void:
        case IntrPat::V1Scalar:
        case IntrPat::V2Scalar:
        case IntrPat::V1:
        case IntrPat::V2:
        case IntrPat::V2S: {
            // For refract this is 2, so the float at the end cannot influence the shape of the two
            // vectors before it. For the other patterns all arguments count.
            const size_t shaped = info.pattern == IntrPat::V2S ? 2 : args.size();
            Type shape = args[0]->type;
            // The shape is built up from left to right, with `shape` as both input and result.
            // With a single argument the loop does not run and that argument's shape stands.
            for (size_t i = 1; i < shaped; ++i)
                if (!commonShape(shape, args[i]->type, &shape, pos))
                    return errorExpr(pos);
            const Type t = intrinsicFloatOf(shape);
            // Conversion waits until the loop above is done, since a later argument may still
            // change the common shape that the first one must be converted to.
            for (size_t i = 0; i < args.size(); ++i)
                e->args.push_back(convert(args[i], i < shaped ? t : Type::scalar(Base::Float)));
            // The argument is still converted to float; only the result is an int type. sign of a
            // float3 takes a float3 and gives an int3.
            if (info.pattern == IntrPat::T1Int) {
                e->type = t;
                e->type.base = Base::Int;
            } else if (info.pattern == IntrPat::T1Void) {
                e->type = Type::scalar(Base::Void);
            } else if (info.pattern == IntrPat::V1Scalar || info.pattern == IntrPat::V2Scalar) {
                e->type = Type::scalar(Base::Float);
            } else {
                e->type = t;
            }
            break;
        }
        case IntrPat::T1Bool:
            // The argument goes in unconverted, so later stages can meet an int, a bool or a
            // matrix here and must test it in its own type.
            e->args.push_back(args[0]);
            e->type = Type::scalar(Base::Bool);
            break;
        case IntrPat::Cross:
            // No common shape is sought: each argument is converted to float3 on its own, whatever
            // the width of the other.
            e->args.push_back(convert(args[0], Type::vector(Base::Float, 3)));
            e->args.push_back(convert(args[1], Type::vector(Base::Float, 3)));
            e->type = Type::vector(Base::Float, 3);
            break;
        case IntrPat::Transpose: {
            const Type& a = args[0]->type;
            if (a.shape != Shape::Matrix) {
                messages_->error(pos, name + " needs a matrix, not " + quoted(typeName(a)));
                return errorExpr(pos);
            }
            e->args.push_back(convert(args[0], intrinsicFloatOf(a)));
            // Type::matrix takes rows before columns, so passing them swapped gives the transposed
            // type: a float4x3 becomes a float3x4.
            e->type = Type::matrix(Base::Float, a.cols, a.rows);
            break;
        }
        case IntrPat::Mul: {
            // `a` and `b` are the types the arguments will be converted to. The branches below cut
            // them to a matching inner size, and set the result type from what is left.
            Type a = intrinsicFloatOf(args[0]->type);
            Type b = intrinsicFloatOf(args[1]->type);
            // A scalar on either side scales the other argument, whose shape is the result. This
            // is tested before the vector and matrix branches, so those need not deal with
            // scalars.
            if (a.isScalarLike()) {
                a = Type::scalar(Base::Float);
                e->type = b;
            } else if (b.isScalarLike()) {
                b = Type::scalar(Base::Float);
                e->type = a;
            } else if (a.shape == Shape::Vector && b.shape == Shape::Vector) {
                // Two vectors give a dot product over the shorter width: a float4 and a float3 are
                // multiplied as two float3.
                a.cols = b.cols = std::min(a.cols, b.cols);
                e->type = Type::scalar(Base::Float);
            } else if (a.shape == Shape::Vector) {  // row vector times matrix
                // The vector's width must equal the number of matrix rows. For a float3 and a
                // float4x4, inner is min(3, 4) = 3, the matrix is taken as 3x4 and the result is a
                // float4.
                const uint8_t inner = std::min(a.cols, b.rows);
                a.cols = b.rows = inner;
                e->type = Type::vector(Base::Float, b.cols);
            } else if (b.shape == Shape::Vector) {  // matrix times column vector
                // A vector keeps its width in `cols`, so b.cols is compared here although the
                // vector stands as a column. For a float4x3 and a float4, inner is min(3, 4) = 3,
                // the vector is taken as a float3 and the result is a float4.
                const uint8_t inner = std::min(a.cols, b.cols);
                a.cols = b.cols = inner;
                e->type = Type::vector(Base::Float, a.rows);
            } else {
                // The columns of the left matrix must equal the rows of the right one. A float4x4
                // times a float3x3 gives inner = 3, so the left is taken as 4x3 and the result is
                // a float4x3.
                const uint8_t inner = std::min(a.cols, b.rows);
                a.cols = b.rows = inner;
                e->type = Type::matrix(Base::Float, a.rows, b.cols);
            }
            // The sizes chosen above take effect only through these conversions; without them the
            // operands would not fit the result type.
            e->args.push_back(convert(args[0], a));
            e->args.push_back(convert(args[1], b));
            break;
        }
        case IntrPat::Tex:
        case IntrPat::TexGrad: {
            const Type& s = args[0]->type;
            // An argument of the plain sampler type goes with any of the texture functions, but a
            // typed one must match the row: texCUBE refuses a sampler2D.
            if (!s.isSampler() || (s.base != info.sampler && s.base != Base::Sampler)) {
                Type want;
                want.base = info.sampler;
                messages_->error(args[0]->pos, name + " needs a " + typeName(want) + ", not " +
                                                   quoted(typeName(s)));
                return errorExpr(pos);
            }
            e->args.push_back(args[0]);
            // Width 1 becomes a real scalar, not a vector of one. The loop below gives the same
            // type to the two gradients of tex2Dgrad, so all three of its arguments become float2.
            const Type coord =
                info.coord == 1 ? Type::scalar(Base::Float) : Type::vector(Base::Float, info.coord);
            for (size_t i = 1; i < args.size(); ++i)
                e->args.push_back(convert(args[i], coord));
            e->type = Type::vector(Base::Float, 4);
            break;
        }
    }
    // The converted arguments are read, not the ones passed in, so an error or extra height that
    // came from a conversion counts too. The height is one more than that of the highest argument:
    // heights 2 and 5 give 6.
    int d = 0;
    for (const Expr* a : e->args) {
        if (a->type.isError())
            return errorExpr(pos);
        d = std::max(d, int(a->depth));
    }
    e->depth = uint16_t(d + 1);
    // This is reached only by a call whose arguments are right, so a wrong call is not also
    // reported for what its profile lacks.
    if (info.hasNeed)
        needs(info.need, pos, info.name);
    return finish(e);
}

}  // namespace plat::gfx::shader::detail

namespace plat::gfx::shader {

// The reverse of findIntrinsic, for operations; one that has no row in the table gives an empty
// string, never null.
const char* intrinsicName(Intrinsic op) {
    for (const detail::IntrinsicInfo& i : detail::kIntrinsicTable)
        if (i.op == op)
            return i.name;
    return "";
}

}  // namespace plat::gfx::shader
