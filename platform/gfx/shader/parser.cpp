// Parser of the shader front end: declarations, statements and expressions,
// built into typed nodes through the checker as they are read.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <string>

#include "platform/gfx/shader/sema.h"

namespace plat::gfx::shader::detail {

namespace {

// Words of HLSL the subset refuses where a declaration or statement starts.
bool parserRefusedWord(std::string_view w) {
    // Tested by topLevel() and statementInner() before they look for a type, so the message names
    // the refused word itself. The match is exact and case counts: "Switch" is not in the list.
    static constexpr const char* kWords[] = {
        "switch",  "case",      "default",     "goto",        "typedef",  "cbuffer",
        "tbuffer", "technique", "technique10", "technique11", "pass",     "asm",
        "compile", "interface", "class",       "namespace",   "template", "packoffset",
    };
    for (const char* k : kWords)
        if (w == k)
            return true;
    return false;
}

// Storage and interpolation words of HLSL the subset refuses.
bool parserRefusedSpec(std::string_view w) {
    // specs() reports such a word and steps over it, so the declaration behind it is still parsed.
    static constexpr const char* kWords[] = {
        "extern",   "volatile",      "inline",      "precise", "nointerpolation", "linear",
        "centroid", "noperspective", "groupshared", "snorm",   "unorm",           "sample",
    };
    for (const char* k : kWords)
        if (w == k)
            return true;
    return false;
}

// The qualifiers read in front of one declaration. Their order is not kept, and conflicts such as
// static with uniform are left to the caller, because what is allowed differs between globals,
// parameters, members and locals.
struct ParserSpecs {
    bool isStatic = false;
    bool isConst = false;
    bool isUniform = false;
    bool isShared = false;
    bool isIn = false;
    bool isOut = false;
    bool isInOut = false;
    bool rowMajor = false;
    bool colMajor = false;
    bool any = false;
};

// Returning the address of the flag lets specs() test for a repeated word and set it with one
// lookup. isDeclStart() uses just the null or non-null result, to recognise a qualifier.
bool* parserSpecFlag(ParserSpecs* s, std::string_view w) {
    if (w == "static")
        return &s->isStatic;
    if (w == "const")
        return &s->isConst;
    if (w == "uniform")
        return &s->isUniform;
    if (w == "shared")
        return &s->isShared;
    if (w == "in")
        return &s->isIn;
    if (w == "out")
        return &s->isOut;
    if (w == "inout")
        return &s->isInOut;
    if (w == "row_major")
        return &s->rowMajor;
    if (w == "column_major")
        return &s->colMajor;
    return nullptr;
}

// One accepted semantic. maxIndex is inclusive, so 0 admits the bare name or an index of zero.
struct ParserSemanticName {
    const char* name;
    Usage usage;
    uint8_t maxIndex;
};

// Names must be upper case and must not end in a digit: parserSemantic() folds the text to upper
// case and cuts trailing digits off before it compares.
constexpr ParserSemanticName kParserSemantics[] = {
    {"POSITION", Usage::Position, 15},
    {"POSITIONT", Usage::PositionT, 0},
    {"NORMAL", Usage::Normal, 15},
    {"TANGENT", Usage::Tangent, 15},
    {"BINORMAL", Usage::Binormal, 15},
    {"COLOR", Usage::Color, 3},
    {"TEXCOORD", Usage::TexCoord, 15},
    {"BLENDINDICES", Usage::BlendIndices, 15},
    {"BLENDWEIGHT", Usage::BlendWeight, 15},
    {"FOG", Usage::Fog, 0},
    {"PSIZE", Usage::PSize, 0},
    {"VPOS", Usage::VPos, 0},
    {"VFACE", Usage::VFace, 0},
    {"DEPTH", Usage::Depth, 0},
};

// "TEXCOORD3_centroid" and the like, without regard to case.
bool parserSemantic(std::string_view text, Semantic* out) {
    // The cut at 64 characters bounds the copy and cannot create a match: with "_CENTROID" and two
    // digits removed, a cut text still has at least 53 characters, more than any name in the
    // table.
    std::string up(text.substr(0, 64));
    for (char& c : up)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    static constexpr std::string_view kCentroid = "_CENTROID";
    bool centroid = false;
    // The suffix has to go before the digits are looked for, since it stands behind them:
    // "TEXCOORD3_CENTROID" becomes "TEXCOORD3". The strict '>' demands at least one character in
    // front of it.
    if (up.size() > kCentroid.size() &&
        std::string_view(up).substr(up.size() - kCentroid.size()) == kCentroid) {
        up.resize(up.size() - kCentroid.size());
        centroid = true;
    }
    // d ends up where the trailing digits begin. For "TEXCOORD3" the size is 9 and d is 8, which
    // gives index 3 and base "TEXCOORD"; without digits d equals the size and the index stays 0.
    size_t d = up.size();
    while (d > 0 && up[d - 1] >= '0' && up[d - 1] <= '9')
        --d;
    // Two digits at most keep the index at 99 or below, so the sum cannot overflow. It also
    // refuses "TEXCOORD003", although its value would be in range.
    if (up.size() - d > 2)
        return false;
    int index = 0;
    for (size_t k = d; k < up.size(); ++k)
        index = index * 10 + (up[k] - '0');
    const std::string_view base = std::string_view(up).substr(0, d);
    for (const ParserSemanticName& s : kParserSemantics) {
        if (base != s.name)
            continue;
        if (index > s.maxIndex)
            return false;
        // Of all the semantics, COLOR and TEXCOORD alone accept the centroid suffix.
        if (centroid && s.usage != Usage::Color && s.usage != Usage::TexCoord)
            return false;
        // The result is written after the last check, so a refused text leaves the caller's
        // Semantic as it was.
        out->usage = s.usage;
        out->index = uint8_t(index);
        out->centroid = centroid;
        return true;
    }
    return false;
}

// "c5", "s0", "b1", "i2".
bool parserRegister(std::string_view text, Binding* out) {
    // A letter and one to five digits. Five digits make 99999 at most, so v cannot wrap before the
    // range check below.
    if (text.size() < 2 || text.size() > 6)
        return false;
    RegisterSet set;
    switch (text[0]) {
        case 'c':
        case 'C':
            set = RegisterSet::Float;
            break;
        case 's':
        case 'S':
            set = RegisterSet::Sampler;
            break;
        case 'b':
        case 'B':
            set = RegisterSet::Bool;
            break;
        case 'i':
        case 'I':
            set = RegisterSet::Int;
            break;
        default:
            return false;
    }
    uint32_t v = 0;
    for (size_t k = 1; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        v = v * 10 + uint32_t(text[k] - '0');
    }
    if (v > 65535)
        return false;
    // Written on success alone; colon() relies on this when it tries a word as a register. "c5"
    // gives the Float set with index 5, "s0" the Sampler set with index 0.
    out->set = set;
    out->index = v;
    return true;
}

// A recursive descent parser that moves forward through the tokens and never backs up; where one
// token does not decide, it looks ahead with peek(n). Each routine reads its construct, passes the
// parts to c_ and returns the resulting node. After an error it returns an error node, an empty
// node or null, so that parsing can go on and report further errors.
class Parser {
public:
    // The token list and the checker are held by reference and must outlive the parser. Messages
    // are the checker's own, so errors from both sides land in one place in the order they arise.
    Parser(const std::vector<Token>& toks, Checker& c) : toks_(toks), c_(c), m_(c.messages()) {}

    void program() {
        while (!at(Tk::End) && !m_.full()) {
            // If topLevel() stops without consuming anything, one token is dropped by force;
            // otherwise the same token would be tried again for ever. The loops over members and
            // statements use the same guard.
            const size_t before = k_;
            topLevel();
            if (k_ == before)
                take();
        }
    }

private:
    // -- tokens ------------------------------------------------------------
    const Token& peek(size_t n = 0) const { return toks_[std::min(k_ + n, toks_.size() - 1)]; }
    // The position stops at the last token, so taking at the end of the text is harmless and
    // returns that token again. The reference points into the token list and stays valid after
    // later calls, which callers use to keep names and operators.
    const Token& take() {
        const Token& t = toks_[k_];
        if (k_ + 1 < toks_.size())
            ++k_;
        return t;
    }
    bool at(Tk k) const { return peek().kind == k; }
    bool atWord(std::string_view w, size_t n = 0) const {
        return peek(n).kind == Tk::Ident && peek(n).text == w;
    }
    bool accept(Tk k) {
        if (!at(k))
            return false;
        take();
        return true;
    }
    // The tail of an "expected ..." message. It brings its own leading space, so callers append it
    // directly.
    std::string found() const {
        const Token& t = peek();
        if (t.kind == Tk::End)
            return " at the end of the text";
        return " before " + quoted(t.text);
    }
    // Errors raised by the parser pass through here and are dropped while suppress_ is set. The
    // checker does not see that flag.
    void error(const SourcePos& pos, const std::string& text) {
        if (!suppress_)
            m_.error(pos, text);
    }
    // On a mismatch nothing is consumed: the caller can carry on as if the token had been there,
    // or skip ahead with syncStatement() or syncTop().
    bool expect(Tk k, const char* what) {
        if (accept(k))
            return true;
        error(peek().pos, std::string("expected ") + what + found());
        return false;
    }
    // Lifts the muting left by an earlier error, so one broken statement does not hide errors in
    // the next. The checker is told of the same boundary.
    void newStatement() {
        suppress_ = false;
        c_.newStatement();
    }

    bool isTypeName(const Token& t) const {
        if (t.kind != Tk::Ident)
            return false;
        Type ty;
        std::string why;
        // A negative result counts as a type too: the name is known but refused. Treating it as a
        // type leads to the code that reports the reason in why, not to an unknown name.
        return c_.typeFromName(t.text, &ty, &why) != 0;
    }

    // Skips to the end of the current statement: past a ';' or a block, or up
    // to the '}' that closes the enclosing block.
    void syncStatement() {
        // depth counts the blocks opened while skipping. In "a { b; c; } d;" the semicolons inside
        // the braces do not end the skip, the '}' does, and "d" is the next token. A '}' at depth
        // 0 belongs to the enclosing block and is left for it.
        int depth = 0;
        while (!at(Tk::End)) {
            const Tk k = peek().kind;
            if (k == Tk::RBrace) {
                if (depth == 0)
                    return;
                take();
                if (--depth == 0)
                    return;
                continue;
            }
            if (k == Tk::LBrace)
                ++depth;
            if (k == Tk::Semi && depth == 0) {
                take();
                return;
            }
            take();
        }
    }

    // At file level no block is open to claim a leftover '}', so it is dropped here and does not
    // raise another error.
    void syncTop() {
        syncStatement();
        if (at(Tk::RBrace))
            take();
    }

    // -- declarations --------------------------------------------------------
    void specs(ParserSpecs* s) {
        // Reads qualifiers until the first word that is none, which may be zero words. Repeats and
        // refused words are reported but consumed, so the type is the next token for the caller.
        for (;;) {
            const Token& t = peek();
            if (t.kind != Tk::Ident)
                return;
            if (bool* flag = parserSpecFlag(s, t.text)) {
                if (*flag)
                    error(t.pos, quoted(t.text) + " is given twice");
                *flag = true;
                // Set for accepted qualifiers but not for refused ones, so a structure member with
                // a refused word gets one message and not a second about qualifiers.
                s->any = true;
                take();
            } else if (parserRefusedSpec(t.text)) {
                error(t.pos, quoted(t.text) + " is not supported");
                take();
            } else {
                return;
            }
        }
    }

    // False means that no type stands here and nothing was consumed, so the caller must
    // resynchronise. True with an error type means that the name was known but refused: the
    // declaration is parsed on, and the error type marks what it declares.
    bool parseType(Type* t) {
        const Token& tok = peek();
        if (tok.kind != Tk::Ident) {
            error(tok.pos, "expected a type" + found());
            return false;
        }
        std::string why;
        const int r = c_.typeFromName(tok.text, t, &why);
        if (r == 0) {
            error(tok.pos, "unknown type " + quoted(tok.text));
            return false;
        }
        take();
        if (r < 0) {
            error(tok.pos, why);
            *t = Type::error();
        }
        return true;
    }

    // Changes the type when a '[' follows and leaves it alone otherwise. Any failure turns it into
    // the error type, but the brackets are still consumed, so the rest of the declaration can be
    // read.
    void arraySuffix(Type* t) {
        if (!at(Tk::LBracket))
            return;
        const SourcePos p = take().pos;
        if (at(Tk::RBracket)) {
            error(p, "an array needs its size");
            take();
            *t = Type::error();
            return;
        }
        Expr* e = assignment();
        expect(Tk::RBracket, "']'");
        int64_t n = 0;
        // A size that is itself an error gets no second message.
        if (e->type.isError()) {
            *t = Type::error();
        } else if (!c_.foldInt(e, &n)) {
            error(p, "an array size must be an integer constant");
            *t = Type::error();
        } else if (n < 1 || n > kMaxArraySize) {
            error(p, "an array size must be 1 to " + std::to_string(kMaxArraySize));
            *t = Type::error();
        } else if (!t->isError()) {
            // The range was checked before this narrowing to 16 bits. An element type that is
            // already an error stays one and gets no size.
            t->arraySize = uint16_t(n);
        }
        if (at(Tk::LBracket)) {
            error(peek().pos, "arrays of arrays are not supported");
            *t = Type::error();
            // Steps over all further dimensions after the one message. Stopping at ';' keeps a
            // missing ']' from swallowing the next declaration.
            while (accept(Tk::LBracket)) {
                while (!at(Tk::RBracket) && !at(Tk::Semi) && !at(Tk::End))
                    take();
                accept(Tk::RBracket);
            }
        }
    }

    // What follows ':' in a declaration: a register binding or a semantic.
    void colon(bool allowSemantic, bool allowBinding, Semantic* sem, Binding* binding) {
        // Without a ':' the outputs keep their defaults. The two flags follow the place: globals
        // take a binding, members and return values a semantic, parameters a semantic and, when
        // uniform or a sampler, a binding as well.
        if (!at(Tk::Colon))
            return;
        take();
        const Token& t = peek();
        if (t.kind != Tk::Ident) {
            error(t.pos, "expected a semantic or register(...) after ':'" + found());
            return;
        }
        if (t.text == "register") {
            take();
            expect(Tk::LParen, "'('");
            const Token& r = peek();
            // Parsed into a local, so the caller's binding changes only if the register is both
            // well formed and allowed here.
            Binding b;
            // An identifier followed by a comma is the form that names a profile first, as in
            // register(ps_3_0, c0).
            if (r.kind == Tk::Ident && peek(1).kind == Tk::Comma) {
                error(r.pos, "register bindings for one profile are not supported");
            } else if (r.kind != Tk::Ident || !parserRegister(r.text, &b)) {
                error(r.pos, "expected a register such as c0 or s0" + found());
            } else if (!allowBinding) {
                error(t.pos, "register bindings are only for uniforms");
            } else {
                *binding = b;
            }
            // The register was only peeked at, so this loop also consumes it in the good case.
            // After an error it moves on to the ')'.
            while (!at(Tk::RParen) && !at(Tk::Semi) && !at(Tk::End))
                take();
            expect(Tk::RParen, "')'");
            return;
        }
        if (t.text == "packoffset") {
            error(t.pos, "'packoffset' is not supported");
            take();
            if (at(Tk::LParen))
                while (!at(Tk::RParen) && !at(Tk::Semi) && !at(Tk::End))
                    take();
            accept(Tk::RParen);
            return;
        }
        take();
        Binding b;
        // The short form, as in "float4 tint : c5;". It is tried where a semantic is not allowed,
        // that is for globals; on a uniform parameter a bare word is read as a semantic, and a
        // binding there needs register(...).
        if (allowBinding && !allowSemantic && parserRegister(t.text, &b)) {
            *binding = b;
            return;
        }
        if (!allowSemantic) {
            error(t.pos,
                  "semantics are only for parameters, return values and structure "
                  "members");
            return;
        }
        if (!parserSemantic(t.text, sem))
            error(t.pos, "unknown semantic " + quoted(t.text));
    }

    // One declaration per call. Functions and variables both begin with qualifiers, a type and a
    // name, so these are read first and the next token decides: '(' makes it a function, anything
    // else a variable list.
    void topLevel() {
        newStatement();
        if (accept(Tk::Semi))
            return;
        if (atWord("struct")) {
            structDecl();
            return;
        }
        // Only the attribute is consumed; what follows it is parsed by the next call.
        if (at(Tk::LBracket)) {
            attribute();
            return;
        }
        if (peek().kind == Tk::Ident && parserRefusedWord(peek().text)) {
            error(peek().pos, quoted(peek().text) + " is not supported");
            syncTop();
            return;
        }
        ParserSpecs s;
        specs(&s);
        Type t;
        if (!parseType(&t)) {
            syncTop();
            return;
        }
        if (!at(Tk::Ident)) {
            error(peek().pos, "expected a name" + found());
            syncTop();
            return;
        }
        const Token& name = take();
        if (at(Tk::LParen))
            function(s, t, name);
        else
            globals(s, t, name);
    }

    void attribute() {
        // Reported once and skipped up to the ']', with ';' as a stop in case the bracket is never
        // closed.
        error(peek().pos, "attributes such as [unroll] are not supported");
        while (!at(Tk::RBracket) && !at(Tk::Semi) && !at(Tk::End))
            take();
        accept(Tk::RBracket);
    }

    // Reads the members, then works out size and nesting depth and hands the structure to
    // c_.addStruct(). That comes last, after the members are complete. A missing name or '{'
    // returns earlier and adds nothing.
    void structDecl() {
        const SourcePos pos = take().pos;
        if (!at(Tk::Ident)) {
            error(peek().pos, "expected a structure name" + found());
            syncTop();
            return;
        }
        const Token& name = take();
        StructDecl* s = c_.make<StructDecl>(pos);
        s->name = std::string(name.text);
        s->pos = name.pos;
        if (!expect(Tk::LBrace, "'{'")) {
            syncTop();
            return;
        }
        // Gathers any error in a member. The structure is still added at the end, but with 0
        // components.
        bool bad = false;
        while (!at(Tk::RBrace) && !at(Tk::End) && !m_.full()) {
            const size_t before = k_;
            ParserSpecs sp;
            const SourcePos spPos = peek().pos;
            specs(&sp);
            if (sp.any)
                error(spPos, "structure members take no qualifiers");
            Type t;
            if (!parseType(&t)) {
                syncStatement();
                bad = true;
                if (k_ == before)
                    take();
                continue;
            }
            // One round per name of a comma list. Every member starts from the plain type t, so in
            // "float a[2], b;" the array size applies to a and b stays a float.
            for (;;) {
                if (!at(Tk::Ident)) {
                    error(peek().pos, "expected a member name" + found());
                    bad = true;
                    break;
                }
                const Token& mn = take();
                StructMember m;
                m.name = std::string(mn.text);
                m.pos = mn.pos;
                m.type = t;
                arraySuffix(&m.type);
                Binding unused;
                // Members may have a semantic but no register; a binding is reported by colon()
                // and the dummy stays untouched.
                colon(true, false, &m.semantic, &unused);
                const Type el = m.type.element();
                if (el.isVoid()) {
                    error(mn.pos, "a member cannot be void");
                    bad = true;
                } else if (el.isSampler()) {
                    error(mn.pos, "samplers cannot be structure members");
                    bad = true;
                } else if (m.type.isError()) {
                    bad = true;
                }
                // Compares with all members read so far. A duplicate is reported but still added
                // to the list.
                for (const StructMember& o : s->members)
                    if (o.name == m.name) {
                        error(mn.pos, "member " + quoted(m.name) + " is declared twice");
                        bad = true;
                    }
                s->members.push_back(std::move(m));
                if (!accept(Tk::Comma))
                    break;
            }
            if (!expect(Tk::Semi, "';'"))
                syncStatement();
            if (k_ == before)
                take();
        }
        expect(Tk::RBrace, "'}'");
        // "struct S { ... } x;" is not accepted. syncStatement() consumes the ';' in this case,
        // which is why expect() is only in the other branch.
        if (at(Tk::Ident)) {
            error(peek().pos, "declare variables of structure " + quoted(s->name) + " separately");
            syncStatement();
        } else {
            expect(Tk::Semi, "';'");
        }
        // The size is a count of scalars: float3 n and float4 c[2] make 1*3 + 2*4 = 11. 64 bits
        // keep the sum from wrapping before it is compared with the limit.
        int64_t components = 0;
        int depth = 1;
        for (const StructMember& m : s->members) {
            const int64_t n = m.type.isArray() ? m.type.arraySize : 1;
            components += n * m.type.element().components();
            // A structure without structure members has depth 1; one that holds a member of depth
            // 2 gets 3. Inner depths were settled when those structures were parsed, so no
            // recursion is needed.
            if (m.type.base == Base::Struct && m.type.structDecl)
                depth = std::max(depth, m.type.structDecl->depth + 1);
        }
        if (s->members.empty()) {
            error(s->pos, "structure " + quoted(s->name) + " has no members");
            bad = true;
        } else if (s->members.size() > 256) {
            error(s->pos, "structure " + quoted(s->name) + " has more than 256 members");
            bad = true;
        } else if (components > kMaxScalars) {
            error(s->pos, "structure " + quoted(s->name) + " is too large");
            bad = true;
        } else if (depth > kMaxStructDepth) {
            error(s->pos,
                  "structures nested deeper than " + std::to_string(kMaxStructDepth) + " levels");
            bad = true;
        }
        // A structure that is not bad has passed the kMaxScalars test, so the narrowing to int
        // keeps its value.
        s->components = bad ? 0 : int(components);
        s->depth = depth;
        c_.addStruct(s);
    }

    // The caller has already taken the type and first name, because it needed them to tell a
    // variable from a function. Further names come from the loop, and each gets its own array
    // size, binding and initial value.
    void globals(const ParserSpecs& s, const Type& t, const Token& firstName) {
        if (s.isIn || s.isOut || s.isInOut)
            error(firstName.pos, "'in', 'out' and 'inout' are only for parameters");
        if (s.isStatic && s.isUniform)
            error(firstName.pos, "a variable cannot be both static and uniform");
        const Token* name = &firstName;
        for (;;) {
            VarDecl* v = c_.make<VarDecl>(name->pos);
            v->name = std::string(name->text);
            v->type = t;
            // Whatever is not static counts as uniform, plain and const globals included.
            v->storage = s.isStatic ? Storage::Static : Storage::Uniform;
            v->isConst = s.isConst;
            v->packing = s.rowMajor   ? Packing::RowMajor
                         : s.colMajor ? Packing::ColumnMajor
                                      : Packing::Default;
            if (s.rowMajor && s.colMajor)
                error(name->pos, "a matrix cannot be both row_major and column_major");
            arraySuffix(&v->type);
            Semantic unusedSem;
            colon(false, true, &unusedSem, &v->binding);
            if (accept(Tk::Assign)) {
                // Marks to the checker that the expressions up to endStatic() form the initial
                // value of this static. endStatic() also runs for uniforms, where no beginStatic()
                // came before it.
                if (v->storage == Storage::Static)
                    c_.beginStatic(v);
                Expr* init = initializer();
                v->init = c_.initialValue(v->type, init);
                c_.endStatic();
            }
            // Added after its initial value was read, so names in that value reach the checker
            // before the new variable does. Names added before a later error in the list stay
            // added.
            c_.addGlobal(v);
            if (!accept(Tk::Comma))
                break;
            if (!at(Tk::Ident)) {
                error(peek().pos, "expected a name" + found());
                syncTop();
                return;
            }
            name = &take();
        }
        if (!expect(Tk::Semi, "';'"))
            syncTop();
    }

    // Reads one parameter. Null means that it had no usable type or name; the error is reported
    // and the caller leaves it out.
    VarDecl* param() {
        ParserSpecs s;
        const SourcePos at0 = peek().pos;
        specs(&s);
        if (s.isStatic || s.isShared || s.rowMajor || s.colMajor)
            error(at0, "a parameter takes only in, out, inout, uniform and const");
        Type t;
        if (!parseType(&t)) {
            // Skips to the ',' or ')' so the remaining parameters can still be read. '{' and ';'
            // are stops too, in case the ')' is missing.
            while (!at(Tk::Comma) && !at(Tk::RParen) && !at(Tk::LBrace) && !at(Tk::Semi) &&
                   !at(Tk::End))
                take();
            return nullptr;
        }
        if (!at(Tk::Ident)) {
            error(peek().pos, "expected a parameter name" + found());
            return nullptr;
        }
        const Token& name = take();
        VarDecl* v = c_.make<VarDecl>(name.pos);
        v->name = std::string(name.text);
        v->type = t;
        v->storage = s.isUniform ? Storage::Uniform : Storage::Parameter;
        v->isConst = s.isConst;
        // "in out" written as two words means the same as inout, and a parameter without a
        // direction is an input.
        v->dir = (s.isInOut || (s.isIn && s.isOut)) ? ParamDir::InOut
                 : s.isOut                          ? ParamDir::Out
                                                    : ParamDir::In;
        arraySuffix(&v->type);
        colon(true, s.isUniform || t.isSampler(), &v->semantic, &v->binding);
        if (at(Tk::Assign)) {
            // The value is parsed and thrown away, so that the next token is again the ',' or ')'
            // that function() expects.
            error(peek().pos, "default values of parameters are not supported");
            take();
            assignment();
        }
        // The checks look at the element type, so an array of void or of samplers is caught as
        // well.
        const Type el = v->type.element();
        if (el.isVoid())
            error(name.pos, "a parameter cannot be void");
        if (s.isUniform && v->dir != ParamDir::In)
            error(name.pos, "a uniform parameter cannot be out or inout");
        if (el.isSampler() && v->dir != ParamDir::In)
            error(name.pos, "samplers can only be passed in");
        if (el.isSampler() && v->type.isArray())
            error(name.pos, "arrays of samplers are not supported");
        if (v->isConst && v->dir != ParamDir::In)
            error(name.pos, "a const parameter cannot be out or inout");
        return v;
    }

    // Handles prototypes and definitions. Both are read the same way up to the token after the
    // return semantic: ';' ends a prototype, '{' starts a body.
    void function(const ParserSpecs& s, const Type& ret, const Token& name) {
        if (s.isConst || s.isUniform || s.isShared || s.isIn || s.isOut || s.isInOut ||
            s.rowMajor || s.colMajor)
            error(name.pos, "a function can only be static");
        take();  // (
        FunctionDecl* f = c_.make<FunctionDecl>(name.pos);
        f->name = std::string(name.text);
        f->returnType = ret;
        if (ret.isSampler())
            error(name.pos, "a function cannot return a sampler");
        // "(void)" is an empty list. Both tokens are needed for it: "(void x)" goes on to param(),
        // which reports the void parameter.
        if (atWord("void") && peek(1).kind == Tk::RParen) {
            take();
        } else if (!at(Tk::RParen)) {
            for (;;) {
                if (VarDecl* p = param())
                    f->params.push_back(p);
                // Reported on the 65th parameter.
                if (f->params.size() > 64) {
                    error(name.pos, "a function takes at most 64 parameters");
                    syncTop();
                    return;
                }
                if (!accept(Tk::Comma))
                    break;
            }
        }
        if (!expect(Tk::RParen, "')'")) {
            syncTop();
            return;
        }
        Binding unused;
        colon(true, false, &f->returnSemantic, &unused);
        if (accept(Tk::Semi)) {
            c_.declareFunction(f, false);
            return;
        }
        if (!at(Tk::LBrace)) {
            error(peek().pos, "expected '{' or ';'" + found());
            syncTop();
            return;
        }
        // declareFunction() may return a node other than f. That node then takes over the
        // parameters of this definition, because the body uses the names written here, which may
        // differ from those of a prototype. This has to be done before beginFunction() gets the
        // node.
        FunctionDecl* def = c_.declareFunction(f, true);
        if (def != f) {
            def->params = f->params;
            def->returnSemantic = f->returnSemantic;
            def->pos = f->pos;
        }
        c_.beginFunction(def);
        // The body block pushes no scope of its own; beginFunction() and endFunction() enclose it.
        BlockStmt* body = block(false);
        def->body = body;
        c_.endFunction(def);
    }

    // A plain value is read by assignment() and not by expression(), because in "float a = 1, b =
    // 2;" the comma separates two variables.
    Expr* initializer() {
        if (!at(Tk::LBrace))
            return assignment();
        const SourcePos pos = peek().pos;
        std::vector<Expr*> elements;
        initElements(&elements, 0);
        return c_.initList(std::move(elements), pos);
    }

    // Nested braces are flattened into one list: {{1, 2}, {3, 4}} yields the four elements 1, 2,
    // 3, 4. The caller must have seen the '{', which is taken without a test.
    void initElements(std::vector<Expr*>* out, int depth) {
        const SourcePos pos = take().pos;  // {
        // Bounds the recursion. The contents of the innermost list are left unread, so further
        // errors are muted until the next statement.
        if (depth >= kMaxNesting) {
            error(pos, "initial value lists nested too deeply");
            suppress_ = true;
            out->push_back(c_.errorExpr(pos));
            return;
        }
        // Testing for '}' at the head of the loop allows a trailing comma: "{1, 2,}" has two
        // elements. "{}" has none.
        while (!at(Tk::RBrace) && !at(Tk::End)) {
            if (at(Tk::LBrace))
                initElements(out, depth + 1);
            else
                out->push_back(assignment());
            // Counted over the whole flattened list, since nested calls append to the same vector.
            // When a nested call stops here, its callers find the limit passed as well and stop
            // too.
            if (out->size() > size_t(1) << 16) {
                error(pos, "too many initial values");
                suppress_ = true;
                return;
            }
            if (!accept(Tk::Comma))
                break;
        }
        expect(Tk::RBrace, "'}'");
    }

    // -- statements ------------------------------------------------------------
    BlockStmt* block(bool newScope) {
        BlockStmt* b = c_.make<BlockStmt>(peek().pos);
        // Returns an empty block before the scope is pushed, so pushes and pops stay in balance.
        if (!expect(Tk::LBrace, "'{'"))
            return b;
        if (newScope)
            c_.pushScope();
        while (!at(Tk::RBrace) && !at(Tk::End) && !m_.full()) {
            const size_t before = k_;
            // Null stands for a statement that was reported and skipped, and is left out of the
            // body.
            if (Stmt* s = statement())
                b->body.push_back(s);
            if (k_ == before)
                take();
        }
        expect(Tk::RBrace, "'}'");
        if (newScope)
            c_.popScope();
        return b;
    }

    // The common way in for nested statements, where the depth is counted. Null is a valid result,
    // so callers that need a node go through bodyOrEmpty().
    Stmt* statement() {
        if (stmtDepth_ >= kMaxNesting) {
            if (!stmtDepthReported_)
                error(peek().pos,
                      "statements nested deeper than " + std::to_string(kMaxNesting) + " levels");
            // Not reset afterwards, so one parse reports this at most once, however many
            // statements are too deep.
            stmtDepthReported_ = true;
            syncStatement();
            return nullptr;
        }
        ++stmtDepth_;
        newStatement();
        Stmt* s = statementInner();
        --stmtDepth_;
        return s;
    }

    // Looks ahead without consuming. A leading qualifier settles it; otherwise a type must be
    // followed by a name. So "float4 x" is a declaration, while "float4(1, 2, 3, 4);" is an
    // expression that starts with a constructor.
    bool isDeclStart() const {
        size_t n = 0;
        ParserSpecs s;
        while (peek(n).kind == Tk::Ident && parserSpecFlag(&s, peek(n).text))
            ++n;
        if (n > 0)
            return true;
        return isTypeName(peek(0)) && peek(1).kind == Tk::Ident;
    }

    Stmt* emptyStmt(const SourcePos& pos) { return c_.make<Stmt>(pos); }

    Stmt* statementInner() {
        // Attributes are reported and skipped, and the statement behind them is still parsed:
        // "[loop] for (...)" yields its for statement.
        while (at(Tk::LBracket))
            attribute();
        const Token& t = peek();
        const SourcePos pos = t.pos;
        if (t.kind == Tk::LBrace)
            return block(true);
        if (t.kind == Tk::Semi) {
            take();
            return emptyStmt(pos);
        }
        if (t.kind == Tk::Ident) {
            const std::string_view w = t.text;
            if (w == "if")
                return ifStmt();
            if (w == "for")
                return forStmt();
            if (w == "while")
                return whileStmt();
            if (w == "do")
                return doStmt();
            if (w == "break" || w == "continue") {
                take();
                // The loop statements raise c_.loopDepth around their bodies, so 0 means that no
                // loop encloses this one. The node is built even after the error.
                if (c_.loopDepth == 0)
                    error(pos, quoted(w) + " outside a loop");
                expect(Tk::Semi, "';'");
                Stmt* s = c_.make<Stmt>(pos);
                s->kind = w == "break" ? StmtKind::Break : StmtKind::Continue;
                return s;
            }
            if (w == "return") {
                take();
                Expr* v = at(Tk::Semi) ? nullptr : expression();
                if (!expect(Tk::Semi, "';'"))
                    syncStatement();
                ReturnStmt* r = c_.make<ReturnStmt>(pos);
                // v is null for a bare "return;", so the checker is asked in that case too.
                r->value = c_.returnValue(v, pos);
                return r;
            }
            if (w == "discard") {
                take();
                expect(Tk::Semi, "';'");
                // The parser does not know the stage it compiles for, so the demand is passed to
                // the checker with its position.
                c_.needs(Need::PixelStage, pos, "discard");
                Stmt* s = c_.make<Stmt>(pos);
                s->kind = StmtKind::Discard;
                return s;
            }
            if (w == "struct") {
                error(pos, "structures must be declared outside functions");
                syncStatement();
                return nullptr;
            }
            if (parserRefusedWord(w)) {
                error(pos, quoted(w) + " is not supported");
                syncStatement();
                return nullptr;
            }
            // Tested after the keywords. What is neither a keyword nor a declaration falls through
            // and is parsed as an expression.
            if (isDeclStart())
                return localDecl();
        }
        Expr* e = expression();
        if (!expect(Tk::Semi, "';'"))
            syncStatement();
        ExprStmt* s = c_.make<ExprStmt>(pos);
        s->expr = e;
        return s;
    }

    // Consumes the closing ';' itself, which forStmt() counts on. After an error it returns the
    // node with the variables read so far, not null.
    DeclStmt* localDecl() {
        const SourcePos pos = peek().pos;
        ParserSpecs s;
        specs(&s);
        if (s.isStatic)
            error(pos, "local variables cannot be static");
        if (s.isUniform || s.isShared || s.isIn || s.isOut || s.isInOut || s.rowMajor || s.colMajor)
            error(pos, "a local variable takes only const");
        DeclStmt* d = c_.make<DeclStmt>(pos);
        Type t;
        if (!parseType(&t)) {
            syncStatement();
            return d;
        }
        for (;;) {
            if (!at(Tk::Ident)) {
                error(peek().pos, "expected a name" + found());
                syncStatement();
                return d;
            }
            const Token& name = take();
            VarDecl* v = c_.make<VarDecl>(name.pos);
            v->name = std::string(name.text);
            v->type = t;
            v->storage = Storage::Local;
            v->isConst = s.isConst;
            arraySuffix(&v->type);
            if (at(Tk::Colon)) {
                error(peek().pos, "local variables take no semantic or register");
                take();
                if (at(Tk::Ident))
                    take();
            }
            // The initial value is parsed before declareLocal() below, so in "float x = x;" the
            // right-hand x is looked up while the new one is not yet declared.
            if (accept(Tk::Assign))
                v->init = c_.initialValue(v->type, initializer());
            const Type el = v->type.element();
            if (el.isVoid())
                error(name.pos, "a variable cannot be void");
            else if (el.isSampler())
                error(name.pos, "samplers must be uniform");
            else if (v->isConst && !v->init)
                error(name.pos, "const " + quoted(v->name) + " needs an initial value");
            c_.declareLocal(v);
            d->vars.push_back(v);
            if (!accept(Tk::Comma))
                break;
        }
        if (!expect(Tk::Semi, "';'"))
            syncStatement();
        return d;
    }

    Expr* parenCondition() {
        // Nothing is consumed when the '(' is missing, so the caller goes on to parse the body
        // from the same token.
        if (!expect(Tk::LParen, "'('"))
            return c_.errorExpr(peek().pos);
        Expr* e = c_.condition(expression());
        expect(Tk::RParen, "')'");
        return e;
    }

    // Puts an empty statement in place of null, so the bodies and branches set from here are valid
    // nodes even after an error.
    Stmt* bodyOrEmpty(const SourcePos& pos) {
        Stmt* s = statement();
        return s ? s : emptyStmt(pos);
    }

    Stmt* ifStmt() {
        IfStmt* s = c_.make<IfStmt>(take().pos);
        s->condition = parenCondition();
        s->then = bodyOrEmpty(s->pos);
        // An inner if tests for "else" before the outer one gets back here, so an else belongs to
        // the nearest if.
        if (atWord("else")) {
            take();
            s->otherwise = bodyOrEmpty(s->pos);
        }
        return s;
    }

    Stmt* whileStmt() {
        WhileStmt* s = c_.make<WhileStmt>(take().pos);
        s->condition = parenCondition();
        // Raised for the body only, since that is where break and continue may appear; the
        // condition is parsed before.
        ++c_.loopDepth;
        s->body = bodyOrEmpty(s->pos);
        --c_.loopDepth;
        return s;
    }

    Stmt* doStmt() {
        DoStmt* s = c_.make<DoStmt>(take().pos);
        ++c_.loopDepth;
        s->body = bodyOrEmpty(s->pos);
        --c_.loopDepth;
        if (!atWord("while")) {
            error(peek().pos, "expected 'while'" + found());
            syncStatement();
            // The node is still returned, so it gets an error expression as its condition.
            s->condition = c_.errorExpr(s->pos);
            return s;
        }
        take();
        s->condition = parenCondition();
        expect(Tk::Semi, "';'");
        return s;
    }

    Stmt* forStmt() {
        ForStmt* s = c_.make<ForStmt>(take().pos);
        if (!expect(Tk::LParen, "'('")) {
            syncStatement();
            s->body = emptyStmt(s->pos);
            return s;
        }
        // The scope opens before the first clause and closes after the body, so "int i" is visible
        // in the condition, the step and the body but not behind the loop. The early return above
        // comes before the push and needs no pop.
        c_.pushScope();
        // All three cases end behind the first ';': localDecl() takes it, accept() takes it when
        // the clause is empty, and expect() takes it after an expression.
        if (isDeclStart()) {
            s->init = localDecl();
        } else if (!accept(Tk::Semi)) {
            ExprStmt* init = c_.make<ExprStmt>(peek().pos);
            init->expr = expression();
            s->init = init;
            expect(Tk::Semi, "';'");
        }
        // An omitted condition or step leaves its field as the node was created, so "for (;;)"
        // sets neither.
        if (!at(Tk::Semi))
            s->condition = c_.condition(expression());
        expect(Tk::Semi, "';'");
        if (!at(Tk::RParen))
            s->step = expression();
        expect(Tk::RParen, "')'");
        ++c_.loopDepth;
        s->body = bodyOrEmpty(s->pos);
        --c_.loopDepth;
        c_.popScope();
        return s;
    }

    // -- expressions -----------------------------------------------------------
    bool enter() {
        // A refused call does not raise the count, so leave() must be called only after enter()
        // returned true.
        if (exprDepth_ >= kMaxNesting)
            return false;
        ++exprDepth_;
        return true;
    }
    void leave() { --exprDepth_; }
    // Consumes nothing. The enclosing levels would now each miss their ')' or operand, so their
    // errors are muted until the next statement.
    Expr* tooDeep() {
        error(peek().pos,
              "expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
        suppress_ = true;
        return c_.errorExpr(peek().pos);
    }

    // The comma operator, grouped from the left. Argument and initial value lists call
    // assignment() directly, since a comma separates their elements.
    Expr* expression() {
        if (!enter())
            return tooDeep();
        Expr* e = assignment();
        while (at(Tk::Comma)) {
            const SourcePos p = take().pos;
            Expr* r = assignment();
            e = c_.comma(e, r, p);
        }
        leave();
        return e;
    }

    // Groups from the right by calling itself for the right-hand side: in "a = b = c", "b = c" is
    // built first and then assigned to a.
    Expr* assignment() {
        Expr* lhs = conditional();
        AssignOp op;
        switch (peek().kind) {
            case Tk::Assign:
                op = AssignOp::Assign;
                break;
            case Tk::AddAssign:
                op = AssignOp::Add;
                break;
            case Tk::SubAssign:
                op = AssignOp::Sub;
                break;
            case Tk::MulAssign:
                op = AssignOp::Mul;
                break;
            case Tk::DivAssign:
                op = AssignOp::Div;
                break;
            case Tk::ModAssign:
            case Tk::AndAssign:
            case Tk::OrAssign:
            case Tk::XorAssign:
            case Tk::ShlAssign:
            case Tk::ShrAssign: {
                const Token& t = take();
                error(t.pos, quoted(t.text) + " is not supported");
                // The right-hand side is read and dropped, so parsing resumes behind the whole
                // unsupported assignment.
                if (!enter())
                    return tooDeep();
                assignment();
                leave();
                return c_.errorExpr(t.pos);
            }
            default:
                return lhs;
        }
        const SourcePos p = take().pos;
        // This recursion does not pass through expression(), so it has to count its own depth;
        // otherwise a long chain of '=' could exhaust the stack.
        if (!enter())
            return tooDeep();
        Expr* rhs = assignment();
        leave();
        return c_.assign(op, lhs, rhs, p);
    }

    Expr* conditional() {
        Expr* cond = binary(1);
        if (!at(Tk::Question))
            return cond;
        const SourcePos p = take().pos;
        if (!enter())
            return tooDeep();
        Expr* a = expression();
        expect(Tk::Colon, "':'");
        // Calling conditional() again groups from the right: "a ? b : c ? d : e" reads as a ? b :
        // (c ? d : e). An '=' behind it is left for assignment().
        Expr* b = conditional();
        leave();
        return c_.conditional(cond, a, b, p);
    }

    // Precedence climbing: takes operators that bind at least as tightly as minPrec and leaves the
    // others to the caller. conditional() starts at 1, which lets in every operator, as 0 marks a
    // token that is none.
    Expr* binary(int minPrec) {
        Expr* lhs = unary();
        for (;;) {
            const Token& op = peek();
            const int prec = binaryPrecedence(op.kind);
            if (prec == 0 || prec < minPrec)
                return lhs;
            take();
            // The + 1 groups equal operators from the left. In "a - b - c" the inner call reads b
            // and stops at the second '-', so a - b is built first and c is subtracted from it.
            Expr* rhs = binary(prec + 1);
            BinaryOp b;
            switch (op.kind) {
                case Tk::Star:
                    b = BinaryOp::Mul;
                    break;
                case Tk::Slash:
                    b = BinaryOp::Div;
                    break;
                case Tk::Percent:
                    b = BinaryOp::Mod;
                    break;
                case Tk::Plus:
                    b = BinaryOp::Add;
                    break;
                case Tk::Minus:
                    b = BinaryOp::Sub;
                    break;
                case Tk::Lt:
                    b = BinaryOp::Less;
                    break;
                case Tk::Gt:
                    b = BinaryOp::Greater;
                    break;
                case Tk::Le:
                    b = BinaryOp::LessEqual;
                    break;
                case Tk::Ge:
                    b = BinaryOp::GreaterEqual;
                    break;
                case Tk::Eq:
                    b = BinaryOp::Equal;
                    break;
                case Tk::Ne:
                    b = BinaryOp::NotEqual;
                    break;
                case Tk::AndAnd:
                    b = BinaryOp::LogicalAnd;
                    break;
                case Tk::OrOr:
                    b = BinaryOp::LogicalOr;
                    break;
                default:
                    // Both operands have been read by now, so the loop can go on behind them with
                    // an error node as the left side.
                    error(op.pos,
                          "bitwise operators such as " + quoted(op.text) + " are not supported");
                    lhs = c_.errorExpr(op.pos);
                    continue;
            }
            lhs = c_.binary(b, lhs, rhs, op.pos);
        }
    }

    Expr* unary() {
        const Token& t = peek();
        // '~' leaves this value in place, but it is not used then: the Tilde test below returns
        // before op is read.
        UnaryOp op = UnaryOp::Negate;
        bool prefix = true;
        switch (t.kind) {
            case Tk::Minus:
                op = UnaryOp::Negate;
                break;
            case Tk::Plus:
                op = UnaryOp::Plus;
                break;
            case Tk::Not:
                op = UnaryOp::Not;
                break;
            case Tk::Inc:
                op = UnaryOp::PreIncrement;
                break;
            case Tk::Dec:
                op = UnaryOp::PreDecrement;
                break;
            case Tk::Tilde:
                break;
            default:
                prefix = false;
                break;
        }
        if (prefix) {
            const Token& opTok = take();
            if (!enter())
                return tooDeep();
            // The operand includes its postfix parts, so "-a.x" negates a.x. Stacked prefixes such
            // as "- -x" recurse here, which is why the depth is counted.
            Expr* e = unary();
            leave();
            if (opTok.kind == Tk::Tilde) {
                error(opTok.pos, "bitwise operators such as '~' are not supported");
                return c_.errorExpr(opTok.pos);
            }
            return c_.unary(op, e, opTok.pos);
        }
        // A cast needs exactly '(' type ')'. "(float3)v" matches; "(float3(1, 2, 3))" does not, as
        // a '(' follows the type, and is read as a constructor in parentheses.
        if (t.kind == Tk::LParen && isTypeName(peek(1)) && peek(2).kind == Tk::RParen) {
            const SourcePos p = take().pos;
            Type ty;
            parseType(&ty);
            take();  // )
            if (!enter())
                return tooDeep();
            // The operand is a unary expression, so "(float)a * b" casts a and then multiplies. It
            // is read even when the type is an error, to get past it.
            Expr* e = unary();
            leave();
            if (ty.isError())
                return c_.errorExpr(p);
            return c_.cast(ty, e, p);
        }
        return postfix(primary());
    }

    // Applies suffixes from left to right, each to the result of the one before: "a[1].x" indexes
    // first and then selects x.
    Expr* postfix(Expr* e) {
        for (;;) {
            const Tk k = peek().kind;
            if (k == Tk::LBracket) {
                const SourcePos p = take().pos;
                Expr* i = expression();
                expect(Tk::RBracket, "']'");
                e = c_.index(e, i, p);
            } else if (k == Tk::Dot) {
                const SourcePos p = take().pos;
                if (!at(Tk::Ident)) {
                    error(peek().pos, "expected a member name after '.'" + found());
                    return c_.errorExpr(p);
                }
                e = c_.member(e, take().text, p);
            } else if (k == Tk::Inc || k == Tk::Dec) {
                const SourcePos p = take().pos;
                e = c_.unary(k == Tk::Inc ? UnaryOp::PostIncrement : UnaryOp::PostDecrement, e, p);
            } else if (k == Tk::LParen) {
                // primary() has already consumed the '(' of calls by name, so one found here
                // follows something else, as in "f(1)(2)". It is left unread and follow-on errors
                // are muted.
                error(peek().pos, "only named functions can be called");
                suppress_ = true;
                return c_.errorExpr(peek().pos);
            } else {
                return e;
            }
        }
    }

    // Reads the list with both parentheses. When *ok is false the list may be incomplete, and
    // callers drop it for an error expression.
    std::vector<Expr*> arguments(bool* ok) {
        std::vector<Expr*> args;
        take();  // (
        *ok = enter();
        if (!*ok) {
            tooDeep();
            return args;
        }
        if (!at(Tk::RParen)) {
            for (;;) {
                args.push_back(assignment());
                if (args.size() > 64) {
                    error(args.back()->pos, "more than 64 arguments");
                    suppress_ = true;
                    *ok = false;
                    // Leaves by break and not by return, so that leave() below still balances
                    // enter().
                    break;
                }
                if (!accept(Tk::Comma))
                    break;
            }
        }
        leave();
        if (!expect(Tk::RParen, "')'"))
            *ok = false;
        return args;
    }

    Expr* number(const Token& t) {
        std::string_view s = t.text;
        // Hex has to be recognised first, because its digits include e and f: "0x1F" would
        // otherwise pass for a float, as "1e3" and "2h" rightly do.
        const bool hex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        bool isFloat = false;
        if (!hex)
            for (char c : s)
                isFloat = isFloat || c == '.' || c == 'e' || c == 'E' || c == 'f' || c == 'F' ||
                          c == 'h' || c == 'H';
        if (!isFloat) {
            uint64_t v = 0;
            // The limit makes the later cast to int32_t exact. A sign is a separate token handled
            // by unary(), so "-2147483648" is refused because its digits alone exceed the limit.
            const int r = parseInteger(s, 0x7FFFFFFFu, &v);
            if (r < 0) {
                error(t.pos, "integer " + quoted(s) + " is too large");
                return c_.errorExpr(t.pos);
            }
            if (r == 0) {
                error(t.pos, "invalid number " + quoted(s));
                return c_.errorExpr(t.pos);
            }
            return c_.literalInt(int32_t(v), t.pos);
        }
        std::string_view body = s;
        const char last = body.back();
        // Removes one suffix letter: "1.5f" becomes "1.5". From "1.5ff" an f remains, the
        // conversion stops in front of it, and the end test reports the number as invalid.
        if (last == 'f' || last == 'F' || last == 'h' || last == 'H')
            body.remove_suffix(1);
        float f = 0.0f;
        // std::from_chars also accepts a minus sign and words such as "inf" and "nan"; demanding a
        // digit or '.' first keeps these out.
        const bool digitsFirst =
            !body.empty() && ((body[0] >= '0' && body[0] <= '9') || body[0] == '.');
        auto r = std::from_chars(body.data(), body.data() + body.size(), f);
        if (digitsFirst && r.ec == std::errc::result_out_of_range &&
            r.ptr == body.data() + body.size()) {
            double d = 0.0;
            std::from_chars(body.data(), body.data() + body.size(), d);
            if (!(d < double(FLT_MAX) && d > -double(FLT_MAX))) {
                error(t.pos, "number " + quoted(s) + " is out of range");
                return c_.errorExpr(t.pos);
            }
            f = float(d);
        } else if (!digitsFirst || r.ec != std::errc() || r.ptr != body.data() + body.size()) {
            error(t.pos, "invalid number " + quoted(s));
            return c_.errorExpr(t.pos);
        }
        return c_.literalFloat(f, t.pos);
    }

    Expr* primary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tk::Number:
                take();
                return number(t);
            case Tk::LParen: {
                take();
                Expr* e = expression();
                expect(Tk::RParen, "')'");
                return e;
            }
            case Tk::Ident: {
                if (t.text == "true" || t.text == "false") {
                    take();
                    return c_.literalBool(t.text == "true", t.pos);
                }
                Type ty;
                std::string why;
                // Types are looked up before functions and variables, so a type name followed by
                // '(' is read as a constructor.
                const int r = c_.typeFromName(t.text, &ty, &why);
                take();
                if (r != 0) {
                    if (r < 0)
                        error(t.pos, why);
                    if (!at(Tk::LParen)) {
                        // A refused type has had its message already, so this one is only for
                        // usable types.
                        if (r > 0)
                            error(t.pos, "expected '(' after type " + quoted(t.text));
                        return c_.errorExpr(t.pos);
                    }
                    bool ok = true;
                    std::vector<Expr*> args = arguments(&ok);
                    // The arguments of a refused type were still read, so parsing resumes behind
                    // the ')'.
                    if (r < 0 || !ok)
                        return c_.errorExpr(t.pos);
                    if (!ty.isNumeric()) {
                        error(t.pos, quoted(t.text) + " has no constructor");
                        return c_.errorExpr(t.pos);
                    }
                    return c_.construct(ty, std::move(args), t.pos);
                }
                if (at(Tk::LParen)) {
                    bool ok = true;
                    std::vector<Expr*> args = arguments(&ok);
                    if (!ok)
                        return c_.errorExpr(t.pos);
                    // Calls and variables differ only in the '(' that follows. The name is passed
                    // as text and resolved by the checker.
                    return c_.call(t.text, std::move(args), t.pos);
                }
                return c_.variable(t.text, t.pos);
            }
            case Tk::String:
                take();
                error(t.pos, "strings are not supported");
                return c_.errorExpr(t.pos);
            case Tk::Other:
                take();
                error(t.pos, "unexpected character " + quoted(t.text));
                return c_.errorExpr(t.pos);
            default:
                // The token is not consumed, as it may be the ')' or ';' that a caller waits for.
                // The two cases above do consume theirs, since no rule here wants them.
                error(t.pos, "expected an expression" + found());
                suppress_ = true;
                return c_.errorExpr(t.pos);
        }
    }

    const std::vector<Token>& toks_;
    // Index of the current token. It grows in take() alone and stays below toks_.size().
    size_t k_ = 0;
    Checker& c_;
    Messages& m_;
    // Expressions and statements are counted apart, each against kMaxNesting. Both bounds limit
    // the recursion, and so the stack, that the source text can cause.
    int exprDepth_ = 0;
    int stmtDepth_ = 0;
    bool stmtDepthReported_ = false;
    // Set after errors that leave tokens unread, where each enclosing level would complain again;
    // cleared by newStatement().
    bool suppress_ = false;
};

}  // namespace

// The results are left in the checker and its messages. The list must not be empty and must end
// with a Tk::End token: the skipping loops stop there, and take() does not move past the last
// token.
void parseProgram(const std::vector<Token>& tokens, Checker& checker) {
    Parser p(tokens, checker);
    p.program();
}

}  // namespace plat::gfx::shader::detail
