// Text form of a checked shader tree, for tests.
//
// Expressions are written fully parenthesised; implicit conversions show as
// convert<type>(x) and explicit ones as (type)x, so a test sees exactly what
// the checker made of the text.
#include <cstdio>
#include <string>

#include "platform/gfx/shader/ast.h"

namespace plat::gfx::shader {

namespace {

// Turns a Program into text in one fixed order: structures, globals, reached functions, inputs,
// outputs, then the uniform names. dumpProgram drives it: dumpStmt appends whole indented lines to
// a shared string, while the other helpers return pieces that their callers join. dumpExpr and
// dumpArgs call each other, hence the early declaration of dumpArgs. The tree is read and left
// unchanged. Apart from optional parts such as an initial value, an else branch or a function
// body, child pointers have to be non-null.
std::string dumpSemantic(const Semantic& s) {
    if (s.usage == Usage::None)
        return "";
    std::string out = " : ";
    out += usageName(s.usage);
    out += std::to_string(s.index);
    if (s.centroid)
        out += "_centroid";
    return out;
}

// The letter is picked by the numeric value of the set, so the string has to keep the order of
// RegisterSet. A set of value 1 with index 4 gives " : register(c4)"; an unbound variable gives
// nothing.
std::string dumpBinding(const Binding& b) {
    static constexpr char kSets[] = "?csbi";
    if (b.set == RegisterSet::None)
        return "";
    return " : register(" + std::string(1, kSets[int(b.set)]) + std::to_string(b.index) + ")";
}

// There is no default case, so a compiler that warns about unhandled enum values can point here
// when an operator is added. A value with no case ends at "?".
const char* dumpBinaryOp(BinaryOp op) {
    switch (op) {
        case BinaryOp::Add:
            return "+";
        case BinaryOp::Sub:
            return "-";
        case BinaryOp::Mul:
            return "*";
        case BinaryOp::Div:
            return "/";
        case BinaryOp::Mod:
            return "%";
        case BinaryOp::Less:
            return "<";
        case BinaryOp::Greater:
            return ">";
        case BinaryOp::LessEqual:
            return "<=";
        case BinaryOp::GreaterEqual:
            return ">=";
        case BinaryOp::Equal:
            return "==";
        case BinaryOp::NotEqual:
            return "!=";
        case BinaryOp::LogicalAnd:
            return "&&";
        case BinaryOp::LogicalOr:
            return "||";
    }
    return "?";
}

const char* dumpAssignOp(AssignOp op) {
    switch (op) {
        case AssignOp::Assign:
            return "=";
        case AssignOp::Add:
            return "+=";
        case AssignOp::Sub:
            return "-=";
        case AssignOp::Mul:
            return "*=";
        case AssignOp::Div:
            return "/=";
    }
    return "?";
}

std::string dumpArgs(const std::vector<Expr*>& args);

// Works from the leaves up: operands are turned into text first and each operator adds its own
// parentheses, so a + b * c comes out as (a + (b * c)). Precedence never has to be worked out from
// the output.
std::string dumpExpr(const Expr* e) {
    switch (e->kind) {
        case ExprKind::Error:
            return "<error>";
        case ExprKind::Literal: {
            auto* l = static_cast<const LiteralExpr*>(e);
            // The expression's type decides which field of the literal is read: b for bool, i for
            // int, and f for everything else.
            if (e->type.base == Base::Bool)
                return l->b ? "true" : "false";
            if (e->type.base == Base::Int)
                return std::to_string(l->i);
            char buf[32];
            // Nine significant digits are enough to tell any two float values apart, so 0.1 shows
            // as 0.100000001 and a test notices a change in the last bit.
            std::snprintf(buf, sizeof buf, "%.9g", double(l->f));
            std::string s = buf;
            // A whole number such as 2 prints without a point and gets ".0", which keeps it
            // distinct from the int literal 2. The letters e and n leave 1e+10, inf and nan as
            // they are.
            if (s.find_first_of(".en") == std::string::npos)
                s += ".0";
            return s;
        }
        case ExprKind::Variable:
            return static_cast<const VariableExpr*>(e)->var->name;
        case ExprKind::Unary: {
            auto* u = static_cast<const UnaryExpr*>(e);
            const std::string x = dumpExpr(u->operand);
            // The parentheses also keep signs apart: a double negation is (-(-x)), while a
            // pre-decrement is (--x).
            switch (u->op) {
                case UnaryOp::Negate:
                    return "(-" + x + ")";
                case UnaryOp::Plus:
                    return "(+" + x + ")";
                case UnaryOp::Not:
                    return "(!" + x + ")";
                case UnaryOp::PreIncrement:
                    return "(++" + x + ")";
                case UnaryOp::PreDecrement:
                    return "(--" + x + ")";
                case UnaryOp::PostIncrement:
                    return "(" + x + "++)";
                case UnaryOp::PostDecrement:
                    return "(" + x + "--)";
            }
            return x;
        }
        case ExprKind::Binary: {
            auto* b = static_cast<const BinaryExpr*>(e);
            return "(" + dumpExpr(b->left) + " " + dumpBinaryOp(b->op) + " " + dumpExpr(b->right) +
                   ")";
        }
        case ExprKind::Assign: {
            auto* a = static_cast<const AssignExpr*>(e);
            return "(" + dumpExpr(a->target) + " " + dumpAssignOp(a->op) + " " +
                   dumpExpr(a->value) + ")";
        }
        case ExprKind::Conditional: {
            auto* c = static_cast<const ConditionalExpr*>(e);
            return "(" + dumpExpr(c->condition) + " ? " + dumpExpr(c->ifTrue) + " : " +
                   dumpExpr(c->ifFalse) + ")";
        }
        case ExprKind::Comma: {
            auto* c = static_cast<const CommaExpr*>(e);
            return "(" + dumpExpr(c->left) + ", " + dumpExpr(c->right) + ")";
        }
        // Just the name is written, so calls to two overloads of a function differ in the text by
        // their arguments alone.
        case ExprKind::Call: {
            auto* c = static_cast<const CallExpr*>(e);
            return c->function->name + dumpArgs(c->args);
        }
        case ExprKind::Intrinsic: {
            auto* c = static_cast<const IntrinsicExpr*>(e);
            return intrinsicName(c->op) + dumpArgs(c->args);
        }
        case ExprKind::Construct:
            return typeName(e->type) + dumpArgs(static_cast<const ConstructExpr*>(e)->args);
        case ExprKind::Cast: {
            auto* c = static_cast<const CastExpr*>(e);
            if (c->implicit)
                return "convert<" + typeName(e->type) + ">(" + dumpExpr(c->operand) + ")";
            // No outer parentheses are needed, as an operator below brings its own: (float)(a +
            // b).
            return "(" + typeName(e->type) + ")" + dumpExpr(c->operand);
        }
        case ExprKind::Index: {
            auto* i = static_cast<const IndexExpr*>(e);
            return dumpExpr(i->base) + "[" + dumpExpr(i->index) + "]";
        }
        // The member is stored as a position in the structure's member list, so the base must have
        // a structure type with its declaration set. The name is looked up there.
        case ExprKind::Member: {
            auto* m = static_cast<const MemberExpr*>(e);
            return dumpExpr(m->base) + "." + m->base->type.structDecl->members[m->member].name;
        }
        case ExprKind::Swizzle: {
            auto* s = static_cast<const SwizzleExpr*>(e);
            std::string out = dumpExpr(s->base) + ".";
            // Components are numbers from 0 to 3 that index "xyzw"; count 3 with 2, 1, 0 prints
            // zyx. A larger number would read outside the letters.
            for (int k = 0; k < s->count; ++k)
                out += "xyzw"[s->comps[k]];
            return out;
        }
        case ExprKind::InitList: {
            std::string out = "{";
            const auto& el = static_cast<const InitListExpr*>(e)->elements;
            for (size_t k = 0; k < el.size(); ++k)
                out += (k ? ", " : "") + dumpExpr(el[k]);
            return out + "}";
        }
    }
    return "?";
}

std::string dumpArgs(const std::vector<Expr*>& args) {
    std::string out = "(";
    for (size_t k = 0; k < args.size(); ++k)
        out += (k ? ", " : "") + dumpExpr(args[k]);
    return out + ")";
}

// Shared by globals, locals and parameters. The parts come in a fixed order: storage, const,
// direction, packing, type, name, array size, semantic, binding, initial value. A part that is
// absent adds no text.
std::string dumpVar(const VarDecl* v) {
    std::string out;
    if (v->storage == Storage::Uniform)
        out += "uniform ";
    if (v->storage == Storage::Static)
        out += "static ";
    if (v->isConst)
        out += "const ";
    // The direction counts for parameters alone, and plain "in" is left out as the default. An
    // entry parameter whose storage has become Uniform therefore shows "uniform" and no direction.
    if (v->storage == Storage::Parameter && v->dir != ParamDir::In)
        out += v->dir == ParamDir::Out ? "out " : "inout ";
    if (v->packing == Packing::RowMajor)
        out += "row_major ";
    if (v->packing == Packing::ColumnMajor)
        out += "column_major ";
    // The element type is named first because the array size belongs after the name, as in float4
    // a[3].
    Type el = v->type.element();
    out += typeName(el) + " " + v->name;
    if (v->type.isArray())
        out += "[" + std::to_string(v->type.arraySize) + "]";
    out += dumpSemantic(v->semantic) + dumpBinding(v->binding);
    if (v->init)
        out += " = " + dumpExpr(v->init);
    return out;
}

// Appends one or more complete lines to out, two spaces per indent level. A function body starts
// at indent 1, so its braces are two spaces in and its statements four. Nested statements are
// passed indent + 1, including a block under an if, whose braces are thus deeper than the if.
void dumpStmt(const Stmt* s, int indent, std::string* out) {
    const std::string pad(size_t(indent) * 2, ' ');
    switch (s->kind) {
        case StmtKind::Block:
            *out += pad + "{\n";
            for (const Stmt* b : static_cast<const BlockStmt*>(s)->body)
                dumpStmt(b, indent + 1, out);
            *out += pad + "}\n";
            return;
        case StmtKind::Declaration:
            // A declaration of several variables is split, one line for each.
            for (const VarDecl* v : static_cast<const DeclStmt*>(s)->vars)
                *out += pad + dumpVar(v) + "\n";
            return;
        case StmtKind::Expression:
            *out += pad + dumpExpr(static_cast<const ExprStmt*>(s)->expr) + "\n";
            return;
        case StmtKind::If: {
            auto* i = static_cast<const IfStmt*>(s);
            *out += pad + "if " + dumpExpr(i->condition) + "\n";
            dumpStmt(i->then, indent + 1, out);
            if (i->otherwise) {
                *out += pad + "else\n";
                dumpStmt(i->otherwise, indent + 1, out);
            }
            return;
        }
        // The "while" and "step" lines carry two extra spaces, which puts them in the same column
        // as the initial statement and the body. A missing condition is written as true; a missing
        // initial statement or step has no line. The step is listed before the body although it
        // runs after it.
        case StmtKind::For: {
            auto* f = static_cast<const ForStmt*>(s);
            *out += pad + "for\n";
            if (f->init)
                dumpStmt(f->init, indent + 1, out);
            *out += pad + "  while " + (f->condition ? dumpExpr(f->condition) : "true") + "\n";
            if (f->step)
                *out += pad + "  step " + dumpExpr(f->step) + "\n";
            dumpStmt(f->body, indent + 1, out);
            return;
        }
        case StmtKind::While: {
            auto* w = static_cast<const WhileStmt*>(s);
            *out += pad + "while " + dumpExpr(w->condition) + "\n";
            dumpStmt(w->body, indent + 1, out);
            return;
        }
        case StmtKind::Do: {
            auto* d = static_cast<const DoStmt*>(s);
            *out += pad + "do\n";
            dumpStmt(d->body, indent + 1, out);
            *out += pad + "while " + dumpExpr(d->condition) + "\n";
            return;
        }
        case StmtKind::Break:
            *out += pad + "break\n";
            return;
        case StmtKind::Continue:
            *out += pad + "continue\n";
            return;
        case StmtKind::Discard:
            *out += pad + "discard\n";
            return;
        case StmtKind::Empty:
            *out += pad + ";\n";
            return;
        case StmtKind::Return: {
            auto* r = static_cast<const ReturnStmt*>(s);
            *out += pad + "return" + (r->value ? " " + dumpExpr(r->value) : "") + "\n";
            return;
        }
    }
}

// Shows where a value enters or leaves the entry. The numbers after the parameter are member
// positions, outermost first: a float2 in member 0 of member 2 of parameter 1 ends in "float2
// param 1.2.0".
std::string dumpSignature(const SignatureElement& e) {
    std::string out = usageName(e.semantic.usage) + std::to_string(e.semantic.index) +
                      (e.semantic.centroid ? "_centroid " : " ");
    // A single component is always named as a scalar, whether it was declared as a scalar or as a
    // vector of one.
    Type t = e.components == 1 ? Type::scalar(e.base) : Type::vector(e.base, e.components);
    out += typeName(t);
    // A negative parameter number stands for the return value.
    out += e.param < 0 ? " return" : " param " + std::to_string(e.param);
    for (int k = 0; k < e.pathLength; ++k)
        out += "." + std::to_string(e.path[k]);
    if (e.carriesNothing)
        out += " (nothing)";
    return out;
}

}  // namespace

// Relies on the reachable flags and the signature and uniform lists that Checker::finishProgram
// fills in, so it is meant for a program that has been through that step.
std::string dumpProgram(const Program& program) {
    std::string out;
    for (const StructDecl* s : program.structs) {
        out += "struct " + s->name + "\n";
        for (const StructMember& m : s->members)
            out += "  " + typeName(m.type.element()) + " " + m.name +
                   (m.type.isArray() ? "[" + std::to_string(m.type.arraySize) + "]" : "") +
                   dumpSemantic(m.semantic) + "\n";
    }
    // Globals the entry does not use are still listed, with a mark, whereas functions it does not
    // reach are left out below.
    for (const VarDecl* v : program.globals)
        out += dumpVar(v) + (v->reachable ? "" : " (unused)") + "\n";
    for (const FunctionDecl* f : program.functions) {
        if (!f->reachable)
            continue;
        out += "function " + typeName(f->returnType) + " " + f->name + "(";
        for (size_t k = 0; k < f->params.size(); ++k)
            out += (k ? ", " : "") + dumpVar(f->params[k]);
        out += ")" + dumpSemantic(f->returnSemantic) + "\n";
        if (f->body)
            dumpStmt(f->body, 1, &out);
    }
    for (const SignatureElement& e : program.inputs)
        out += "input " + dumpSignature(e) + "\n";
    for (const SignatureElement& e : program.outputs)
        out += "output " + dumpSignature(e) + "\n";
    // This line is written even when there are no uniforms, so the text always ends with it. Names
    // keep the order of the program's list.
    out += "uniforms";
    for (const VarDecl* v : program.uniforms)
        out += " " + v->name;
    out += "\n";
    return out;
}

}  // namespace plat::gfx::shader
