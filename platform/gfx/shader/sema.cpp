// Checker of the shader front end: names, types, conversions and the typed
// expression nodes.
#include <algorithm>
#include <string>

#include "platform/gfx/shader/sema.h"

namespace plat::gfx::shader::detail {

namespace {

std::string semaTypeQuote(const Type& t) { return quoted(typeName(t)); }

// Ranks bool below int and int below everything else. higherBase uses this order to pick the base
// in which mixed operands meet.
int semaBaseRank(Base b) { return b == Base::Bool ? 0 : b == Base::Int ? 1 : 2; }

// Keeps rows, columns and shape but drops the array size and the structure, so the result
// describes one plain numeric value.
Type semaWithBase(Type shape, Base b) {
    shape.base = b;
    shape.structDecl = nullptr;
    shape.arraySize = 0;
    return shape;
}

// Type names the subset does not have, with the reason given for them.
bool semaRefusedType(std::string_view name, std::string* why) {
    static constexpr const char* kPrefixes[] = {"uint",  "dword", "double",  "min16",
                                                "min10", "min12", "texture", "Texture"};
    static constexpr const char* kNames[] = {
        "vector",        "matrix",      "string",  "SamplerState", "SamplerComparisonState",
        "sampler_state", "samplerRECT", "unsigned"};
    for (const char* n : kNames)
        if (name == n) {
            *why = quoted(name) + " is not supported";
            return true;
        }
    // A prefix alone is not enough: what follows must look like a size or dimension suffix.
    // "Texture2D" leaves "2D" and is refused, while "uintCount" leaves "Count", whose 'o' fails
    // the test, and stays free for the program to use. An empty rest passes, which is how plain
    // "double" is caught.
    for (const char* p : kPrefixes) {
        const std::string_view ps(p);
        if (name.substr(0, ps.size()) != ps)
            continue;
        const std::string_view rest = name.substr(ps.size());
        bool shaped = true;
        for (char c : rest)
            shaped = shaped && ((c >= '0' && c <= '9') || c == 'x' || c == 'D' || c == 'C' ||
                                c == 'U' || c == 'B' || c == 'E' || c == 'e');
        if (shaped) {
            *why = "type " + quoted(name) + " is not supported";
            return true;
        }
    }
    return false;
}

}  // namespace

// Float registers accept any numeric element, so ints and bools may be bound there too, but Bool
// and Int registers accept only their own base. No binding fits everything. Arrays are judged by
// their element.
bool bindingFits(const Type& t, RegisterSet set) {
    const Type el = t.element();
    return set == RegisterSet::None || (set == RegisterSet::Sampler && el.isSampler()) ||
           (set == RegisterSet::Float && el.isNumeric()) ||
           (set == RegisterSet::Bool && el.base == Base::Bool) ||
           (set == RegisterSet::Int && el.base == Base::Int);
}

// On equal ranks the first argument wins.
Base higherBase(Base a, Base b) { return semaBaseRank(a) >= semaBaseRank(b) ? a : b; }

Checker::Checker(Program* program, Messages* messages) : program_(program), messages_(messages) {}

// Returns 1 with *out set for a type, 0 when the name is no type at all, and -1 with *why set for
// a type that is recognised but refused. The caller has to report *why itself, as nothing is sent
// to messages_ here.
int Checker::typeFromName(std::string_view name, Type* out, std::string* why) const {
    if (name == "void") {
        *out = Type::scalar(Base::Void);
        return 1;
    }
    struct Sampler {
        const char* name;
        Base base;
    };
    static constexpr Sampler kSamplers[] = {{"sampler", Base::Sampler},
                                            {"sampler1D", Base::Sampler1D},
                                            {"sampler2D", Base::Sampler2D},
                                            {"sampler3D", Base::Sampler3D},
                                            {"samplerCUBE", Base::SamplerCube}};
    for (const Sampler& s : kSamplers)
        if (name == s.name) {
            *out = Type::scalar(s.base);
            return 1;
        }
    struct Scalar {
        const char* name;
        Base base;
    };
    static constexpr Scalar kScalars[] = {
        {"bool", Base::Bool}, {"int", Base::Int}, {"float", Base::Float}, {"half", Base::Float}};
    // A scalar name is tried as a prefix, and a rest that is neither empty, one digit nor RxC
    // falls through to the later tests. So "int3" is a vector, while "intensity" matches "int",
    // leaves "ensity" and can still be an ordinary name.
    for (const Scalar& s : kScalars) {
        const std::string_view sn(s.name);
        if (name.substr(0, sn.size()) != sn)
            continue;
        const std::string_view rest = name.substr(sn.size());
        if (rest.empty()) {
            *out = Type::scalar(s.base);
            return 1;
        }
        // "float1" becomes a vector of one component, not a scalar. Both are scalar-like, but
        // commonShape tells them apart.
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            *out = Type::vector(s.base, rest[0] - '0');
            return 1;
        }
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' &&
            rest[2] >= '1' && rest[2] <= '4') {
            const int r = rest[0] - '0', c = rest[2] - '0';
            // Only float and half reach the matrix type, and both sides must be 3 or 4: "half3x4"
            // is accepted as float, "float2x2" and "int4x4" are refused.
            if (s.base != Base::Float || r < 3 || c < 3) {
                *why = "matrix type " + quoted(name) +
                       " is not supported (float3x3, float3x4, float4x3 and float4x4 are)";
                return -1;
            }
            *out = Type::matrix(Base::Float, r, c);
            return 1;
        }
    }
    // This runs before the structure lookup, so a refused name stays refused even if a structure
    // carries it.
    if (semaRefusedType(name, why))
        return -1;
    if (StructDecl* s = findStruct(name)) {
        *out = Type::scalar(Base::Struct);
        out->structDecl = s;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Scopes and declarations

void Checker::pushScope() { scopes_.emplace_back(); }

void Checker::popScope() {
    if (!scopes_.empty())
        scopes_.pop_back();
}

// Every variable fits the interpreter's registers.
void Checker::checkSize(const VarDecl* v) {
    // The first factor is widened so the product with the array size is made in 64 bits and cannot
    // wrap below the limit. An error here does not stop the declaration.
    const int64_t n =
        int64_t(v->type.element().components()) * (v->type.isArray() ? v->type.arraySize : 1);
    if (n > kMaxScalars)
        messages_->error(v->pos, "variable " + quoted(v->name) + " is larger than " +
                                     std::to_string(kMaxScalars) + " scalars");
}

// Clashes are looked for in the innermost scope alone, so a local may hide one from an outer scope
// or a global. On a clash the first declaration stays in force. With no scope open, one is made.
void Checker::declareLocal(VarDecl* v) {
    checkSize(v);
    if (scopes_.empty())
        pushScope();
    auto& scope = scopes_.back();
    if (scope.count(v->name)) {
        messages_->error(v->pos, quoted(v->name) + " is already declared in this scope");
        return;
    }
    scope.emplace(v->name, v);
}

// Null also when the name belongs to a variable or a function, since the three share one table and
// such an entry has no structDecl.
StructDecl* Checker::findStruct(std::string_view name) const {
    auto it = globals_.find(name);
    return it == globals_.end() ? nullptr : it->second.structDecl;
}

void Checker::addStruct(StructDecl* s) {
    // operator[] creates an empty entry for a new name, so a clash shows as an entry that already
    // has one of its parts filled. Structures, variables and functions share this single name
    // space.
    GlobalSymbol& g = globals_[s->name];
    if (g.var || g.structDecl || !g.functions.empty()) {
        messages_->error(s->pos, quoted(s->name) + " is already declared");
        return;
    }
    g.structDecl = s;
    program_->structs.push_back(s);
}

// The checks report but do not return, so a faulty variable is still entered and later uses of it
// find a declaration instead of adding "unknown name" errors. A name clash is the exception: the
// newcomer is dropped and the first holder stays.
void Checker::addGlobal(VarDecl* v) {
    checkSize(v);
    const Type& t = v->type;
    const Type el = t.element();
    // An error type ends the type checks at once, which keeps one mistake from causing several
    // messages.
    if (t.isError()) {
        // Already reported.
    } else if (el.isVoid()) {
        messages_->error(v->pos, "variable " + quoted(v->name) + " cannot be void");
    } else if (v->storage == Storage::Uniform) {
        if (v->init)
            messages_->error(v->pos, "uniform " + quoted(v->name) +
                                         " cannot have an initial value (static const can)");
        if (el.base == Base::Struct)
            messages_->error(v->pos, "uniforms of structure type are not supported");
        if (el.isSampler() && t.isArray())
            messages_->error(v->pos, "arrays of samplers are not supported");
        // bindingFits is true for no binding, so an unbound uniform passes.
        if (!bindingFits(t, v->binding.set))
            messages_->error(v->pos, "register binding does not suit " + semaTypeQuote(t) + " " +
                                         quoted(v->name));
    } else {
        if (el.isSampler())
            messages_->error(v->pos, "samplers must be uniform");
        if (v->binding.set != RegisterSet::None)
            messages_->error(v->pos, "register bindings are only for uniforms");
        if (v->isConst && !v->init)
            messages_->error(v->pos, "const " + quoted(v->name) + " needs an initial value");
    }
    GlobalSymbol& g = globals_[v->name];
    if (g.var || g.structDecl || !g.functions.empty()) {
        messages_->error(v->pos, quoted(v->name) + " is already declared");
        return;
    }
    g.var = v;
    program_->globals.push_back(v);
}

// Direction counts as well as type, so f(in float) and f(out float) are different overloads.
// Parameter names and the return type are not compared.
static bool semaSameParams(const FunctionDecl* a, const FunctionDecl* b) {
    if (a->params.size() != b->params.size())
        return false;
    for (size_t i = 0; i < a->params.size(); ++i)
        if (a->params[i]->type != b->params[i]->type || a->params[i]->dir != b->params[i]->dir)
            return false;
    return true;
}

// Returns the declaration to go on with. For a repeat of a known signature that is the earlier
// one, which is the one held in program_->functions; f is not entered a second time. After an
// error f itself comes back without being entered.
FunctionDecl* Checker::declareFunction(FunctionDecl* f, bool definition) {
    // Tested before globals_ is touched, so a refused name leaves no empty entry behind.
    if (findIntrinsic(f->name)) {
        messages_->error(f->pos, quoted(f->name) + " is an intrinsic function");
        return f;
    }
    GlobalSymbol& g = globals_[f->name];
    if (g.var || g.structDecl) {
        messages_->error(f->pos, quoted(f->name) + " is already declared");
        return f;
    }
    for (FunctionDecl* old : g.functions) {
        if (!semaSameParams(old, f))
            continue;
        if (old->returnType != f->returnType) {
            messages_->error(f->pos, "function " + quoted(f->name) +
                                         " differs from its earlier declaration only in its "
                                         "return type");
            return f;
        }
        // Repeating a prototype is harmless, before or after the body; two bodies are not.
        if (old->body && definition) {
            messages_->error(f->pos, "function " + quoted(f->name) + " already has a body");
            return f;
        }
        return old;
    }
    if (g.functions.size() >= 64) {
        messages_->error(f->pos, "too many overloads of " + quoted(f->name));
        return f;
    }
    g.functions.push_back(f);
    program_->functions.push_back(f);
    return f;
}

// Points uses_ at this function's record, so the globals, callees and stage needs met while
// checking its body are collected there. The parameters get a scope of their own. Pair it with
// endFunction, which closes that scope.
void Checker::beginFunction(FunctionDecl* f) {
    function_ = f;
    uses_ = &functionUses_[f];
    loopDepth = 0;
    pushScope();
    for (VarDecl* p : f->params)
        declareLocal(p);
}

void Checker::endFunction(FunctionDecl* f) {
    popScope();
    // The path check is skipped for a prototype, for void, and for a return type already reported
    // as wrong.
    if (f->body && !f->returnType.isVoid() && !f->returnType.isError() && !alwaysReturns(f->body))
        messages_->error(f->pos, "not every path of " + quoted(f->name) + " returns a value");
    // Has to come before uses_ is cleared, as the callees are copied out of that record.
    f->callees = uses_->callees;
    function_ = nullptr;
    uses_ = nullptr;
}

// An initial value of a static variable is checked outside any function, so what it uses is
// recorded under the variable instead. Between endStatic and the next begin call uses_ is null and
// nothing is recorded.
void Checker::beginStatic(VarDecl* v) { uses_ = &staticUses_[v]; }
void Checker::endStatic() { uses_ = nullptr; }

// A cautious test on the shape of the statements: true means no path runs off the end, false means
// one might. Conditions are not evaluated, so "if (true) return x;" alone does not count.
bool Checker::alwaysReturns(const Stmt* s) const {
    if (!s)
        return false;
    switch (s->kind) {
        case StmtKind::Return:
        // Discard ends the path too, so a branch that discards needs no return value.
        case StmtKind::Discard:
            return true;
        case StmtKind::Block: {
            // One such statement is enough, since nothing after it in the block can be reached.
            for (const Stmt* b : static_cast<const BlockStmt*>(s)->body)
                if (alwaysReturns(b))
                    return true;
            return false;
        }
        case StmtKind::If: {
            auto* i = static_cast<const IfStmt*>(s);
            // Without an else, `otherwise` is null and counts as falling through, so both branches
            // must be present and return.
            return alwaysReturns(i->then) && alwaysReturns(i->otherwise);
        }
        // Loops land here even when their body returns, because the body may run zero times.
        default:
            return false;
    }
}

// The set filters repeats and the vector keeps the order of first use, so the result does not
// depend on how the set orders pointers.
void Checker::useGlobal(const VarDecl* v) {
    if (uses_ && uses_->globalSet.insert(v).second)
        uses_->globals.push_back(v);
}

void Checker::useFunction(const FunctionDecl* f) {
    if (uses_ && uses_->calleeSet.insert(f).second)
        uses_->callees.push_back(f);
}

// Repeats are kept here, unlike in useGlobal, so that each use retains its own position and
// description.
void Checker::needs(Need n, const SourcePos& pos, std::string what) {
    if (uses_)
        uses_->stageUses.push_back(StageUse{n, pos, std::move(what)});
}

// ---------------------------------------------------------------------------
// Conversions

int Checker::conversionCost(const Type& from, const Type& to, bool* truncates) {
    *truncates = false;
    // Error types convert for nothing, so an expression already reported causes no second message.
    if (from.isError() || to.isError() || from == to)
        return 0;
    // Arrays and structures convert only to the identical type, which the test above has let
    // through.
    if (from.isArray() || to.isArray() || from.base == Base::Struct || to.base == Base::Struct)
        return -1;
    // The generic sampler pairs with a specific one in either direction at cost 1, but sampler2D
    // and sampler3D do not convert to each other.
    if (from.isSampler() && to.isSampler())
        return (from.base == Base::Sampler || to.base == Base::Sampler) ? 1 : -1;
    if (!from.isNumeric() || !to.isNumeric())
        return -1;
    int cost = from.base != to.base ? 1 : 0;
    if (from.isScalarLike())
        return cost + (to.isScalarLike() ? 0 : 2);
    if (to.isScalarLike()) {
        *truncates = true;
        return cost + 4;
    }
    if (from.shape == Shape::Vector && to.shape == Shape::Vector) {
        // Vectors may shrink but not grow: float4 to float3 costs 4, float3 to float4 is
        // impossible. Matrices follow the same rule on both sides.
        if (from.cols < to.cols)
            return -1;
        if (from.cols > to.cols) {
            *truncates = true;
            cost += 4;
        }
        return cost;
    }
    if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
        if (from.rows < to.rows || from.cols < to.cols)
            return -1;
        if (from.rows > to.rows || from.cols > to.cols) {
            *truncates = true;
            cost += 4;
        }
        return cost;
    }
    // What is left is a vector paired with a matrix, neither of them scalar-like.
    return -1;
}

// Returns e itself when no conversion is needed, which cast relies on to spot a cast to the same
// type. Otherwise the result is a new node, so callers must store the returned pointer and not go
// on using e.
Expr* Checker::convert(Expr* e, const Type& to, bool explicitCast) {
    if (e->type == to || e->type.isError() || to.isError())
        return e;
    bool truncates = false;
    if (conversionCost(e->type, to, &truncates) < 0) {
        messages_->error(
            e->pos, "cannot convert from " + semaTypeQuote(e->type) + " to " + semaTypeQuote(to));
        return errorExpr(e->pos);
    }
    // Dropping components is allowed either way; writing the cast out just silences the warning.
    if (truncates && !explicitCast)
        messages_->warning(e->pos,
                           "implicit truncation of " +
                               std::string(e->type.shape == Shape::Matrix ? "matrix" : "vector") +
                               " type");
    CastExpr* c = make<CastExpr>(e->pos);
    c->operand = e;
    c->type = to;
    c->implicit = !explicitCast;
    return finish(c);
}

// Finds the shape in which two operands meet. Just the shape of *out counts, as its base is taken
// from one side; callers set the real base with semaWithBase. A scalar-like side adopts the
// other's shape, and the rest shrink to the smaller size.
bool Checker::commonShape(const Type& a, const Type& b, Type* out, const SourcePos& pos) {
    if (a.isScalarLike() && b.isScalarLike()) {
        // The result stays a one-component vector only if both sides are; float1 with float gives
        // a scalar.
        const bool bothVectors = a.shape == Shape::Vector && b.shape == Shape::Vector;
        *out = bothVectors ? Type::vector(a.base, 1) : Type::scalar(a.base);
        return true;
    }
    if (a.isScalarLike()) {
        *out = b;
        return true;
    }
    if (b.isScalarLike()) {
        *out = a;
        return true;
    }
    if (a.shape == Shape::Vector && b.shape == Shape::Vector) {
        *out = Type::vector(a.base, std::min(a.cols, b.cols));
        return true;
    }
    // Each side is cut separately, so 4x3 with 3x4 gives 3x3 and both operands are then truncated
    // by convert.
    if (a.shape == Shape::Matrix && b.shape == Shape::Matrix) {
        *out = Type::matrix(a.base, std::min(a.rows, b.rows), std::min(a.cols, b.cols));
        return true;
    }
    messages_->error(pos,
                     "types " + semaTypeQuote(a) + " and " + semaTypeQuote(b) + " do not combine");
    return false;
}

// ---------------------------------------------------------------------------
// Expressions

Expr* Checker::errorExpr(const SourcePos& pos) {
    auto node = std::make_unique<Expr>(ExprKind::Error);
    Expr* e = node.get();
    e->pos = pos;
    e->type = Type::error();
    keep(std::move(node));
    return e;
}

Expr* Checker::finish(Expr* e) {
    if (e->depth <= kMaxNesting)
        return e;
    // depthReported_ limits this to one message; further nodes over the limit turn into error
    // nodes silently.
    if (!depthReported_)
        messages_->error(
            e->pos, "expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
    depthReported_ = true;
    return errorExpr(e->pos);
}

// One more than the deepest child: children of depth 3 and 5 give 6. Null children are skipped,
// which leaves 1 when there are none.
static uint16_t semaDepth(std::initializer_list<const Expr*> kids) {
    int d = 0;
    for (const Expr* k : kids)
        if (k)
            d = std::max(d, int(k->depth));
    return uint16_t(d + 1);
}

// The type of a literal tells which of i, f and b holds its value. foldInt reads the field by that
// type, so the two must be set together.
Expr* Checker::literalInt(int32_t v, const SourcePos& pos) {
    LiteralExpr* e = make<LiteralExpr>(pos);
    e->type = Type::scalar(Base::Int);
    e->i = v;
    return e;
}

Expr* Checker::literalFloat(float v, const SourcePos& pos) {
    LiteralExpr* e = make<LiteralExpr>(pos);
    e->type = Type::scalar(Base::Float);
    e->f = v;
    return e;
}

Expr* Checker::literalBool(bool v, const SourcePos& pos) {
    LiteralExpr* e = make<LiteralExpr>(pos);
    e->type = Type::scalar(Base::Bool);
    e->b = v;
    return e;
}

Expr* Checker::variable(std::string_view name, const SourcePos& pos) {
    VarDecl* v = nullptr;
    // Searches from the innermost scope outwards and stops at the first hit, so inner names hide
    // outer ones. globals_ is looked at only if no scope has the name.
    for (size_t s = scopes_.size(); s-- > 0 && !v;) {
        auto it = scopes_[s].find(name);
        if (it != scopes_[s].end())
            v = it->second;
    }
    if (!v) {
        auto it = globals_.find(name);
        if (it != globals_.end())
            v = it->second.var;
        if (!v) {
            if (it != globals_.end() && !it->second.functions.empty())
                messages_->error(pos, quoted(name) + " is a function; call it with ()");
            else if (it != globals_.end() && it->second.structDecl)
                messages_->error(pos, quoted(name) + " is a structure, not a value");
            else if (findIntrinsic(name))
                messages_->error(pos, quoted(name) + " is an intrinsic function; call it with ()");
            else
                messages_->error(pos, "unknown name " + quoted(name));
            return errorExpr(pos);
        }
        // Reached for globals alone; locals and parameters need no record.
        useGlobal(v);
    }
    VariableExpr* e = make<VariableExpr>(pos);
    e->var = v;
    e->type = v->type;
    // This flag is where writability starts: index, member and swizzle pass it on from their base,
    // so a part of a uniform or const stays read-only too.
    e->lvalue = v->storage != Storage::Uniform && !v->isConst && !v->type.isSampler();
    return e;
}

// Returns true when e cannot be written, with the reason in *why. It follows swizzles, indexes and
// members down to the root, so that writing c[1].x for a uniform c names c as the cause.
bool Checker::describeNotWritable(const Expr* e, std::string* why) const {
    if (e->lvalue)
        return false;
    for (const Expr* x = e;;) {
        if (x->kind == ExprKind::Swizzle) {
            auto* s = static_cast<const SwizzleExpr*>(x);
            // A swizzle of a writable base loses its flag for repeated components alone, so here
            // the swizzle itself is the cause, as in v.xx.
            if (s->base->lvalue) {
                *why = "a swizzle with a repeated component cannot be written";
                return true;
            }
            x = s->base;
        } else if (x->kind == ExprKind::Index) {
            x = static_cast<const IndexExpr*>(x)->base;
        } else if (x->kind == ExprKind::Member) {
            x = static_cast<const MemberExpr*>(x)->base;
        } else if (x->kind == ExprKind::Variable) {
            const VarDecl* v = static_cast<const VariableExpr*>(x)->var;
            if (v->storage == Storage::Uniform)
                *why = "uniform " + quoted(v->name) + " cannot be written";
            else if (v->isConst)
                *why = "const " + quoted(v->name) + " cannot be written";
            else
                *why = quoted(v->name) + " cannot be written";
            return true;
        } else {
            *why = "this expression cannot be written";
            return true;
        }
    }
}

Expr* Checker::unary(UnaryOp op, Expr* e, const SourcePos& pos) {
    if (e->type.isError())
        return e;
    if (!e->type.isNumeric()) {
        messages_->error(pos, "operator needs a number, not " + semaTypeQuote(e->type));
        return errorExpr(pos);
    }
    UnaryExpr* u = make<UnaryExpr>(pos);
    u->op = op;
    switch (op) {
        case UnaryOp::Negate:
        case UnaryOp::Plus:
            // Arithmetic happens in int or above, so negating a bool gives an int.
            u->type = semaWithBase(e->type, higherBase(Base::Int, e->type.base));
            u->operand = convert(e, u->type);
            break;
        case UnaryOp::Not:
            // Not works component by component: for an int3 the operand is converted to bool3,
            // which is also the result type.
            u->type = semaWithBase(e->type, Base::Bool);
            u->operand = convert(e, u->type);
            break;
        default: {
            std::string why;
            // Increment and decrement write back to their operand, so it is checked like the
            // target of an assignment.
            if (describeNotWritable(e, &why)) {
                messages_->error(pos, "'++' and '--' need a writable value: " + why);
                return errorExpr(pos);
            }
            if (e->type.base == Base::Bool) {
                messages_->error(pos, "'++' and '--' need an int or float value");
                return errorExpr(pos);
            }
            u->type = e->type;
            // No conversion here: a cast would put a new node in front of the variable to be
            // written.
            u->operand = e;
            break;
        }
    }
    u->depth = semaDepth({u->operand});
    return finish(u);
}

Expr* Checker::binary(BinaryOp op, Expr* l, Expr* r, const SourcePos& pos) {
    if (l->type.isError() || r->type.isError())
        return errorExpr(pos);
    if (!l->type.isNumeric() || !r->type.isNumeric()) {
        messages_->error(pos, "operator needs numbers, not " + semaTypeQuote(l->type) + " and " +
                                  semaTypeQuote(r->type));
        return errorExpr(pos);
    }
    Type shape;
    // Only the shape is settled here; a clash such as float3 with float4x4 has already been
    // reported by commonShape.
    if (!commonShape(l->type, r->type, &shape, pos))
        return errorExpr(pos);
    Type operand, result;
    switch (op) {
        case BinaryOp::Add:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod:
            // int3 * float4 meets in float3: the left side is converted to float and the right is
            // cut with a warning. Two bools are added as int.
            operand =
                semaWithBase(shape, higherBase(Base::Int, higherBase(l->type.base, r->type.base)));
            result = operand;
            break;
        case BinaryOp::LogicalAnd:
        case BinaryOp::LogicalOr:
            operand = semaWithBase(shape, Base::Bool);
            result = operand;
            break;
        default:
            // The remaining operators compare in the higher base and give bool per component, so
            // int3 < float compares as float3 and yields bool3.
            operand = semaWithBase(shape, higherBase(l->type.base, r->type.base));
            result = semaWithBase(shape, Base::Bool);
            break;
    }
    BinaryExpr* b = make<BinaryExpr>(pos);
    b->op = op;
    b->left = convert(l, operand);
    b->right = convert(r, operand);
    b->type = result;
    b->depth = semaDepth({b->left, b->right});
    return finish(b);
}

Expr* Checker::assign(AssignOp op, Expr* target, Expr* value, const SourcePos& pos) {
    if (target->type.isError() || value->type.isError())
        return errorExpr(pos);
    std::string why;
    if (describeNotWritable(target, &why)) {
        messages_->error(pos, "cannot assign: " + why);
        return errorExpr(pos);
    }
    // Plain assignment also suits structures and bools; the compound forms need an int or float to
    // calculate with.
    if (op != AssignOp::Assign && (!target->type.isNumeric() || target->type.base == Base::Bool)) {
        messages_->error(pos, "compound assignment needs an int or float target, not " +
                                  semaTypeQuote(target->type));
        return errorExpr(pos);
    }
    AssignExpr* a = make<AssignExpr>(pos);
    a->op = op;
    a->target = target;
    // Just the value is converted, as the target has to remain the writable node itself.
    a->value = convert(value, target->type);
    a->type = target->type;
    a->depth = semaDepth({a->target, a->value});
    return finish(a);
}

Expr* Checker::conditional(Expr* c, Expr* a, Expr* b, const SourcePos& pos) {
    if (c->type.isError() || a->type.isError() || b->type.isError())
        return errorExpr(pos);
    if (!c->type.isNumeric() || !a->type.isNumeric() || !b->type.isNumeric()) {
        messages_->error(pos, "the condition and the operands of '?:' must be numbers");
        return errorExpr(pos);
    }
    Type shape, shape2;
    // The condition takes part in the shape, so a bool3 condition with two scalars yields a vector
    // of 3. Its base stays out of the result, which comes from the two branches.
    if (!commonShape(a->type, b->type, &shape, pos) || !commonShape(c->type, shape, &shape2, pos))
        return errorExpr(pos);
    const Type result = semaWithBase(shape2, higherBase(a->type.base, b->type.base));
    ConditionalExpr* e = make<ConditionalExpr>(pos);
    // A scalar condition stays scalar and picks a whole branch; a vector one is brought to the
    // common shape to choose per component.
    e->condition = convert(
        c, c->type.isScalarLike() ? Type::scalar(Base::Bool) : semaWithBase(shape2, Base::Bool));
    e->ifTrue = convert(a, result);
    e->ifFalse = convert(b, result);
    e->type = result;
    e->depth = semaDepth({e->condition, e->ifTrue, e->ifFalse});
    return finish(e);
}

Expr* Checker::comma(Expr* l, Expr* r, const SourcePos& pos) {
    if (l->type.isError() || r->type.isError())
        return errorExpr(pos);
    CommaExpr* e = make<CommaExpr>(pos);
    e->left = l;
    e->right = r;
    e->type = r->type;
    e->depth = semaDepth({l, r});
    return finish(e);
}

Expr* Checker::call(std::string_view name, std::vector<Expr*> args, const SourcePos& pos) {
    for (Expr* a : args)
        if (a->type.isError())
            return errorExpr(pos);
    // User functions come before intrinsics. declareFunction refuses intrinsic names, so the two
    // do not compete.
    auto it = globals_.find(name);
    if (it != globals_.end() && !it->second.functions.empty())
        return callUser(it->second.functions, name, args, pos);
    // Tried before the variable and structure test, so a global that shares an intrinsic's name
    // does not block the call.
    if (const IntrinsicInfo* info = findIntrinsic(name))
        return callIntrinsic(*info, args, pos);
    if (it != globals_.end() && (it->second.var || it->second.structDecl))
        messages_->error(pos, quoted(name) + " is not a function");
    else
        messages_->error(pos, "unknown function " + quoted(name));
    return errorExpr(pos);
}

// Sums conversionCost over the arguments and takes the cheapest overload. For f(1), f(float) costs
// 1 and f(float3) costs 3, so f(float) wins; f(bool) and f(float) both cost 1, which is ambiguous.
Expr* Checker::callUser(std::vector<FunctionDecl*>& overloads, std::string_view name,
                        std::vector<Expr*>& args, const SourcePos& pos) {
    FunctionDecl* best = nullptr;
    int bestCost = -1;
    bool ambiguous = false;
    std::string why;
    for (FunctionDecl* f : overloads) {
        if (f->params.size() != args.size()) {
            why = quoted(name) + " takes " + std::to_string(f->params.size()) + " arguments, not " +
                  std::to_string(args.size());
            continue;
        }
        int total = 0;
        bool ok = true;
        for (size_t i = 0; i < args.size() && ok; ++i) {
            const VarDecl* p = f->params[i];
            // A parameter that is written back needs the exact type and a writable argument,
            // because no conversion is made for it. It adds nothing to the cost.
            if (p->dir != ParamDir::In) {
                if (args[i]->type != p->type || !args[i]->lvalue) {
                    why = "argument " + std::to_string(i + 1) + " of " + quoted(name) +
                          " must be a writable " + semaTypeQuote(p->type);
                    ok = false;
                }
                continue;
            }
            bool trunc = false;
            const int c = conversionCost(args[i]->type, p->type, &trunc);
            if (c < 0) {
                why = "argument " + std::to_string(i + 1) + " of " + quoted(name) +
                      " cannot be converted from " + semaTypeQuote(args[i]->type) + " to " +
                      semaTypeQuote(p->type);
                ok = false;
            }
            total += c;
        }
        if (!ok)
            continue;
        if (!best || total < bestCost) {
            best = f;
            bestCost = total;
            // A cheaper overload clears a tie seen earlier among dearer ones.
            ambiguous = false;
        } else if (total == bestCost) {
            ambiguous = true;
        }
    }
    if (!best) {
        // `why` holds the reason of the last overload that failed, so it is shown only when there
        // is just one.
        messages_->error(pos, overloads.size() == 1
                                  ? why
                                  : "no overload of " + quoted(name) + " takes these arguments");
        return errorExpr(pos);
    }
    if (ambiguous) {
        messages_->error(pos, "the call of " + quoted(name) + " is ambiguous");
        return errorExpr(pos);
    }
    CallExpr* c = make<CallExpr>(pos);
    c->function = best;
    c->type = best->returnType;
    // Arguments for In parameters are converted; the others go in unchanged and so stay writable.
    for (size_t i = 0; i < args.size(); ++i)
        c->args.push_back(best->params[i]->dir == ParamDir::In
                              ? convert(args[i], best->params[i]->type)
                              : args[i]);
    int d = 0;
    for (const Expr* a : c->args)
        d = std::max(d, int(a->depth));
    c->depth = uint16_t(d + 1);
    // Recorded once the overload is settled, so rejected candidates do not show up as callees.
    useFunction(best);
    return finish(c);
}

Expr* Checker::construct(const Type& t, std::vector<Expr*> args, const SourcePos& pos) {
    int total = 0;
    for (Expr* a : args) {
        if (a->type.isError())
            return errorExpr(pos);
        if (!a->type.isNumeric()) {
            messages_->error(
                a->pos, "constructor arguments must be numbers, not " + semaTypeQuote(a->type));
            return errorExpr(pos);
        }
        total += a->type.components();
    }
    // The components must add up exactly: float3(v.xy, 1) has 2 + 1 = 3 and passes, while
    // float4(1) is refused, as a constructor does not spread a scalar.
    if (total != t.components()) {
        messages_->error(pos, semaTypeQuote(t) + " needs " + std::to_string(t.components()) +
                                  " components, not " + std::to_string(total));
        return errorExpr(pos);
    }
    ConstructExpr* c = make<ConstructExpr>(pos);
    c->type = t;
    int d = 0;
    for (Expr* a : args) {
        // Only the base changes; each argument keeps its own shape, so a float4 built from two
        // int2 holds two float2 arguments.
        c->args.push_back(convert(a, semaWithBase(a->type, t.base)));
        d = std::max(d, int(c->args.back()->depth));
    }
    c->depth = uint16_t(d + 1);
    return finish(c);
}

Expr* Checker::cast(const Type& t, Expr* e, const SourcePos& pos) {
    if (e->type.isError())
        return e;
    // Handled apart because conversionCost refuses structures.
    if (t.isStruct() && e->type.isScalarLike()) {
        // (S)0: every scalar of the structure takes the value.
        CastExpr* c = make<CastExpr>(pos);
        c->operand = e;
        c->type = t;
        c->implicit = false;
        c->depth = semaDepth({e});
        return finish(c);
    }
    if (!t.isNumeric() && t != e->type) {
        messages_->error(pos, "cannot cast to " + semaTypeQuote(t));
        return errorExpr(pos);
    }
    // The true marks the cast as written out, so dropping components gives no warning.
    Expr* c = convert(e, t, true);
    if (c == e && !e->type.isError()) {
        // A cast to the same type still makes a value that cannot be written.
        CastExpr* same = make<CastExpr>(pos);
        same->operand = e;
        same->type = t;
        same->implicit = false;
        same->depth = semaDepth({e});
        return finish(same);
    }
    return c;
}

// Works out an integer constant if it can. False is no error, it only means the value is not known
// here, and index then leaves out its range check. The result is 64 bits wide and may lie outside
// int.
bool Checker::foldInt(const Expr* e, int64_t* out, int depth) const {
    // The recursion also goes from one static const to the next through their initial values, a
    // chain that the nesting of a single expression does not bound.
    if (depth > kMaxNesting)
        return false;
    switch (e->kind) {
        case ExprKind::Literal: {
            auto* l = static_cast<const LiteralExpr*>(e);
            // Written as a negated range so NaN, which fails both comparisons, is refused as well;
            // converting such values to an integer would be undefined. Values in range drop their
            // fraction, 2.7 giving 2.
            if (e->type.base == Base::Float && !(l->f > -2147483648.0f && l->f < 2147483648.0f))
                return false;
            *out = e->type.base == Base::Int    ? l->i
                   : e->type.base == Base::Bool ? int64_t(l->b)
                                                : int64_t(l->f);
            return true;
        }
        case ExprKind::Cast: {
            auto* c = static_cast<const CastExpr*>(e);
            return e->type.isScalarLike() && c->operand->type.isScalarLike() &&
                   foldInt(c->operand, out, depth + 1);
        }
        case ExprKind::Variable: {
            const VarDecl* v = static_cast<const VariableExpr*>(e)->var;
            // A variable counts only if it is static, const and scalar with an initial value,
            // since otherwise its value could change.
            return v->storage == Storage::Static && v->isConst && v->init &&
                   v->type.isScalarLike() && foldInt(v->init, out, depth + 1);
        }
        case ExprKind::Unary: {
            auto* u = static_cast<const UnaryExpr*>(e);
            int64_t a;
            if (u->op != UnaryOp::Negate && u->op != UnaryOp::Plus)
                return false;
            if (!foldInt(u->operand, &a, depth + 1))
                return false;
            *out = u->op == UnaryOp::Negate ? -a : a;
            return true;
        }
        case ExprKind::Binary: {
            auto* b = static_cast<const BinaryExpr*>(e);
            int64_t x, y;
            // Float sums are left alone because the operands lose their fractions on the way: 0.5
            // + 0.5 would come out as 0.
            if (!e->type.isScalarLike() || e->type.base != Base::Int ||
                !foldInt(b->left, &x, depth + 1) || !foldInt(b->right, &y, depth + 1))
                return false;
            // Operands stay within 32 bits, so no step below overflows 64 bits.
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
                return false;
            switch (b->op) {
                case BinaryOp::Add:
                    *out = x + y;
                    return true;
                case BinaryOp::Sub:
                    *out = x - y;
                    return true;
                case BinaryOp::Mul:
                    *out = x * y;
                    return true;
                case BinaryOp::Div:
                    if (y == 0)
                        return false;
                    *out = x / y;
                    return true;
                case BinaryOp::Mod:
                    if (y == 0)
                        return false;
                    *out = x % y;
                    return true;
                default:
                    return false;
            }
        }
        default:
            return false;
    }
}

Expr* Checker::index(Expr* base, Expr* idx, const SourcePos& pos) {
    if (base->type.isError() || idx->type.isError())
        return errorExpr(pos);
    const Type& t = base->type;
    Type result;
    int size = 0;
    if (t.isArray()) {
        result = t.element();
        size = t.arraySize;
    } else if (t.isNumeric() && t.shape == Shape::Vector) {
        result = Type::scalar(t.base);
        size = t.cols;
    } else if (t.isNumeric() && t.shape == Shape::Matrix) {
        // Indexing a matrix gives a row: for a float4x3 m, m[3] is a float3 and m[4] is out of
        // range.
        result = Type::vector(t.base, t.cols);
        size = t.rows;
    } else {
        messages_->error(pos, semaTypeQuote(t) + " cannot be indexed");
        return errorExpr(pos);
    }
    if (!idx->type.isScalarLike()) {
        messages_->error(idx->pos, "an index must be a scalar, not " + semaTypeQuote(idx->type));
        return errorExpr(pos);
    }
    int64_t k;
    // Only an index known now is tested; one that foldInt cannot work out passes unchecked.
    if (foldInt(idx, &k) && (k < 0 || k >= size)) {
        messages_->error(idx->pos,
                         "index " + std::to_string(k) + " is outside " + semaTypeQuote(t));
        return errorExpr(pos);
    }
    IndexExpr* e = make<IndexExpr>(pos);
    e->base = base;
    e->index = convert(idx, Type::scalar(Base::Int));
    e->type = result;
    e->lvalue = base->lvalue;
    e->depth = semaDepth({e->base, e->index});
    return finish(e);
}

Expr* Checker::member(Expr* base, std::string_view name, const SourcePos& pos) {
    if (base->type.isError())
        return base;
    const Type& t = base->type;
    if (t.isStruct()) {
        const StructDecl* s = t.structDecl;
        for (size_t m = 0; m < s->members.size(); ++m)
            if (s->members[m].name == name) {
                MemberExpr* e = make<MemberExpr>(pos);
                e->base = base;
                // The member is kept as its position in the structure, so later steps need no
                // lookup by name.
                e->member = int(m);
                e->type = s->members[m].type;
                e->lvalue = base->lvalue;
                e->depth = semaDepth({base});
                return finish(e);
            }
        messages_->error(pos, quoted(s->name) + " has no member " + quoted(name));
        return errorExpr(pos);
    }
    // Scalars are let through as well: swizzle treats them as having one component, so s.xxx makes
    // a vector of 3.
    if (t.isNumeric() && t.shape != Shape::Matrix)
        return swizzle(base, name, pos);
    if (t.isNumeric())
        messages_->error(pos, "matrix swizzles such as '._m00' are not supported");
    else
        messages_->error(pos, semaTypeQuote(t) + " has no members");
    return errorExpr(pos);
}

// Turns the letters into component numbers, so "bgr" becomes 2, 1, 0. There may be one to four
// letters, all from xyzw or all from rgba.
Expr* Checker::swizzle(Expr* base, std::string_view letters, const SourcePos& pos) {
    static constexpr char kXyzw[] = "xyzw";
    static constexpr char kRgba[] = "rgba";
    const int dim = base->type.shape == Shape::Vector ? base->type.cols : 1;
    SwizzleExpr* e = make<SwizzleExpr>(pos);
    bool ok = !letters.empty() && letters.size() <= 4;
    int set = -1;
    for (size_t k = 0; ok && k < letters.size(); ++k) {
        const char* hit = nullptr;
        int s = 0;
        for (const char* a : {kXyzw, kRgba}) {
            for (int n = 0; n < 4; ++n)
                if (a[n] == letters[k]) {
                    hit = a + n;
                    break;
                }
            if (hit)
                break;
            ++s;
        }
        // `set` remembers which alphabet the first letter came from; in "xg" the g belongs to the
        // other one and the swizzle is invalid.
        if (!hit || (set >= 0 && set != s)) {
            ok = false;
            break;
        }
        set = s;
        const int comp = int(hit - (s == 0 ? kXyzw : kRgba));
        // For a float2, z is component 2 and 2 >= 2, so it is refused with a message of its own.
        if (comp >= dim) {
            messages_->error(pos, "swizzle " + quoted(letters) + " reads past the end of " +
                                      semaTypeQuote(base->type));
            return errorExpr(pos);
        }
        e->comps[k] = uint8_t(comp);
    }
    if (!ok) {
        messages_->error(pos, "invalid swizzle " + quoted(letters));
        return errorExpr(pos);
    }
    e->count = uint8_t(letters.size());
    e->base = base;
    // A single letter gives a true scalar, not a vector of one.
    e->type =
        e->count == 1 ? Type::scalar(base->type.base) : Type::vector(base->type.base, e->count);
    bool repeated = false;
    for (int a = 0; a < e->count; ++a)
        for (int b = a + 1; b < e->count; ++b)
            repeated = repeated || e->comps[a] == e->comps[b];
    // Reading v.xx is fine, but writing it would store two values in one component.
    e->lvalue = base->lvalue && !repeated;
    e->depth = semaDepth({base});
    return finish(e);
}

// Only checks that the elements are numbers. The list gets its type in initialValue, once the
// declared type is known.
Expr* Checker::initList(std::vector<Expr*> elements, const SourcePos& pos) {
    InitListExpr* e = make<InitListExpr>(pos);
    int d = 0;
    for (Expr* x : elements) {
        if (x->type.isError())
            return errorExpr(pos);
        if (!x->type.isNumeric()) {
            messages_->error(x->pos,
                             "initial values must be numbers, not " + semaTypeQuote(x->type));
            return errorExpr(pos);
        }
        d = std::max(d, int(x->depth));
    }
    e->elements = std::move(elements);
    e->depth = uint16_t(d + 1);
    return finish(e);
}

Expr* Checker::initialValue(const Type& t, Expr* init) {
    if (init->type.isError() || t.isError())
        return init;
    if (init->kind != ExprKind::InitList)
        return convert(init, t);
    auto* list = static_cast<InitListExpr*>(init);
    if (t.element().isSampler() || t.element().isVoid()) {
        messages_->error(init->pos, semaTypeQuote(t) + " cannot take a list of values");
        return errorExpr(init->pos);
    }
    int64_t have = 0;
    // Components are counted, not elements, so {v.xyz, 1} fills a float4 with 3 + 1, and a float4
    // array of 2 needs 8. The elements are not converted here and keep their own types.
    for (const Expr* x : list->elements)
        have += x->type.components();
    const int64_t need = int64_t(t.components()) * (t.isArray() ? t.arraySize : 1);
    if (have != need) {
        messages_->error(init->pos, "the list holds " + std::to_string(have) + " values but " +
                                        semaTypeQuote(t) + " needs " + std::to_string(need));
        return errorExpr(init->pos);
    }
    list->type = t;
    return list;
}

Expr* Checker::condition(Expr* e) {
    if (e->type.isError())
        return e;
    // Needed because convert would accept a float3 with just a truncation warning.
    if (!e->type.isScalarLike()) {
        messages_->error(e->pos, "a condition must be a scalar, not " + semaTypeQuote(e->type));
        return errorExpr(e->pos);
    }
    return convert(e, Type::scalar(Base::Bool));
}

// Gives the value to store in the return statement. Null stands for no value: in a void function,
// even if one was written, and after the error for a missing one.
Expr* Checker::returnValue(Expr* e, const SourcePos& pos) {
    if (!function_)
        return e;
    const Type& rt = function_->returnType;
    if (rt.isVoid()) {
        if (e)
            messages_->error(pos, "a void function cannot return a value");
        return nullptr;
    }
    if (!e) {
        messages_->error(pos, quoted(function_->name) + " must return a value");
        return nullptr;
    }
    return convert(e, rt);
}

}  // namespace plat::gfx::shader::detail
