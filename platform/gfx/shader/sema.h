// The checker of the shader front end (internal): scopes, names, types,
// conversions and the typed nodes the parser builds through it, and the
// checks of the entry that end a compile.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gfx/shader/frontend.h"
#include "platform/gfx/shader/pp.h"

namespace plat::gfx::shader::detail {

// What an operation asks of the stage and profile; checked only for the code
// the entry reaches, since one text may hold the programs of both stages.
enum class Need : uint8_t {
    PixelStage,   // pixel programs only
    Derivatives,  // pixel programs of ps_2_a or ps_3_0
    Model3,       // vs_3_0 or ps_3_0
};

struct StageUse {
    Need need;
    SourcePos pos;
    std::string what;
};

// What a function body or the initial value of a static global uses.
struct Uses {
    std::vector<const VarDecl*> globals;
    std::unordered_set<const VarDecl*> globalSet;
    std::vector<const FunctionDecl*> callees;
    std::unordered_set<const FunctionDecl*> calleeSet;
    std::vector<StageUse> stageUses;
};

enum class IntrinsicPattern : uint8_t;
struct IntrinsicInfo {
    const char* name;
    Intrinsic op;
    IntrinsicPattern pattern;
    Base sampler;   // texture intrinsics: the sampler kind they read
    uint8_t coord;  // texture intrinsics: components of the coordinate
    bool hasNeed;
    Need need;
};
const IntrinsicInfo* findIntrinsic(std::string_view name);

// Whether a uniform of type `t` may be bound to a register of `set`.
bool bindingFits(const Type& t, RegisterSet set);

// Base types ordered bool < int < float for promotion.
Base higherBase(Base a, Base b);

class Checker {
public:
    Checker(Program* program, Messages* messages);

    Messages& messages() { return *messages_; }
    template <class T>
    T* make(const SourcePos& pos) {
        auto node = std::make_unique<T>();
        T* raw = node.get();
        raw->pos = pos;
        keep(std::move(node));
        return raw;
    }

    // Types by name: 1 a type (struct names included), 0 not a type name, -1 a
    // type name the subset refuses (the reason in `why`).
    int typeFromName(std::string_view name, Type* out, std::string* why) const;

    // Scopes and declarations.
    void pushScope();
    void popScope();
    void declareLocal(VarDecl* v);
    void addGlobal(VarDecl* v);
    void addStruct(StructDecl* s);
    StructDecl* findStruct(std::string_view name) const;
    // The declaration calls resolve to: an earlier one with the same
    // parameters, or `f` itself.
    FunctionDecl* declareFunction(FunctionDecl* f, bool definition);
    void beginFunction(FunctionDecl* f);
    void endFunction(FunctionDecl* f);
    void beginStatic(VarDecl* v);
    void endStatic();
    const FunctionDecl* currentFunction() const { return function_; }
    int loopDepth = 0;
    uint16_t mainFile = 0;  // index of the main text among the message files

    // Expressions.
    Expr* errorExpr(const SourcePos& pos);
    Expr* literalInt(int32_t v, const SourcePos& pos);
    Expr* literalFloat(float v, const SourcePos& pos);
    Expr* literalBool(bool v, const SourcePos& pos);
    Expr* variable(std::string_view name, const SourcePos& pos);
    Expr* unary(UnaryOp op, Expr* e, const SourcePos& pos);
    Expr* binary(BinaryOp op, Expr* l, Expr* r, const SourcePos& pos);
    Expr* assign(AssignOp op, Expr* target, Expr* value, const SourcePos& pos);
    Expr* conditional(Expr* c, Expr* a, Expr* b, const SourcePos& pos);
    Expr* comma(Expr* l, Expr* r, const SourcePos& pos);
    Expr* call(std::string_view name, std::vector<Expr*> args, const SourcePos& pos);
    Expr* construct(const Type& t, std::vector<Expr*> args, const SourcePos& pos);
    Expr* cast(const Type& t, Expr* e, const SourcePos& pos);
    Expr* index(Expr* base, Expr* idx, const SourcePos& pos);
    Expr* member(Expr* base, std::string_view name, const SourcePos& pos);
    Expr* initList(std::vector<Expr*> elements, const SourcePos& pos);

    // The value an initialised declaration of type `t` takes.
    Expr* initialValue(const Type& t, Expr* init);
    // A condition of if, for, while or do: a bool scalar.
    Expr* condition(Expr* e);
    Expr* returnValue(Expr* e, const SourcePos& pos);
    void needs(Need n, const SourcePos& pos, std::string what);
    // Integer constant value of an expression (array sizes, constant indices).
    bool foldInt(const Expr* e, int64_t* out, int depth = 0) const;
    // Resets the once-per-statement report of too deep expressions.
    void newStatement() { depthReported_ = false; }

    // Converts `e` to `to` (an implicit conversion, or an explicit cast).
    Expr* convert(Expr* e, const Type& to, bool explicitCast = false);
    // -1 when `from` cannot become `to` implicitly, else the cost of doing so.
    static int conversionCost(const Type& from, const Type& to, bool* truncates);

    // Finds the entry, checks it and what it reaches, fills the program's
    // uniforms, statics and signatures. False on errors.
    bool finishProgram(std::string_view entry);

private:
    struct GlobalSymbol {
        VarDecl* var = nullptr;
        StructDecl* structDecl = nullptr;
        std::vector<FunctionDecl*> functions;
    };

    void keep(std::unique_ptr<Expr> e) { program_->exprNodes.push_back(std::move(e)); }
    void keep(std::unique_ptr<Stmt> s) { program_->stmtNodes.push_back(std::move(s)); }
    void keep(std::unique_ptr<VarDecl> v) { program_->varNodes.push_back(std::move(v)); }
    void keep(std::unique_ptr<StructDecl> s) { program_->structNodes.push_back(std::move(s)); }
    void keep(std::unique_ptr<FunctionDecl> f) { program_->functionNodes.push_back(std::move(f)); }

    Expr* finish(Expr* e);  // computes the depth; too deep gives an error node
    void checkSize(const VarDecl* v);
    bool commonShape(const Type& a, const Type& b, Type* out, const SourcePos& pos);
    bool describeNotWritable(const Expr* e, std::string* why) const;
    void useGlobal(const VarDecl* v);
    void useFunction(const FunctionDecl* f);
    Expr* callUser(std::vector<FunctionDecl*>& overloads, std::string_view name,
                   std::vector<Expr*>& args, const SourcePos& pos);
    Expr* callIntrinsic(const IntrinsicInfo& info, std::vector<Expr*>& args, const SourcePos& pos);
    Expr* swizzle(Expr* base, std::string_view letters, const SourcePos& pos);
    bool alwaysReturns(const Stmt* s) const;

    // Entry checks.
    void checkSignature(const Type& t, const Semantic& sem, bool hasSemantic, bool output,
                        int param, std::vector<uint8_t>& path, const SourcePos& pos,
                        const std::string& what, int depth);
    void addSignature(const Type& t, const Semantic& sem, bool output, int param,
                      const std::vector<uint8_t>& path, const SourcePos& pos,
                      const std::string& what);

    Program* program_;
    Messages* messages_;
    std::unordered_map<std::string_view, GlobalSymbol> globals_;
    std::vector<std::unordered_map<std::string_view, VarDecl*>> scopes_;
    std::unordered_map<const FunctionDecl*, Uses> functionUses_;
    std::unordered_map<const VarDecl*, Uses> staticUses_;
    FunctionDecl* function_ = nullptr;
    Uses* uses_ = nullptr;
    bool depthReported_ = false;
};

// Parses the tokens into the checker's program.
void parseProgram(const std::vector<Token>& tokens, Checker& checker);

}  // namespace plat::gfx::shader::detail
