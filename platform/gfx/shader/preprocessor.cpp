// Preprocessor of the shader front end: directives, conditionals, includes
// and macro expansion.
//
// Expansion follows the C rules with hide sets: every token remembers the
// macros it came out of, and a macro is not expanded again inside itself.
// Arguments are expanded before they are substituted. Depth and output are
// bounded, so no text can make expansion recurse without end or grow without
// limit.
#include <cstdint>
#include <string>

#include "platform/gfx/shader/pp.h"

namespace plat::gfx::shader::detail {

namespace {

// The integer expression of #if and #elif, over tokens that are already
// expanded: numbers, names (0, or 1 for true), unary + - ! ~, the binary
// operators of C and ?:, evaluated in 64 bits with wrap-around.
struct PpEval {
    // Must hold at least one token, because pos() falls back to the last one when k has run off
    // the end. evaluate() keeps this rule by refusing an empty expansion before it builds a
    // PpEval.
    const std::vector<Token>& toks;
    Messages* messages;
    size_t k = 0;
    // Shared by unary() and conditional(), so a parenthesis costs two levels: "1" reaches depth 2
    // and "(1)" reaches 4. binary() need not count, since its own recursion raises the precedence
    // on every step and there are ten levels.
    int depth = 0;
    bool failed = false;

    // Past the last token this yields a default Token, whose kind is End, so the parsing methods
    // can test the next kind without checking k first.
    const Token& peek() const {
        static const Token kEnd;
        return k < toks.size() ? toks[k] : kEnd;
    }
    SourcePos pos() const { return k < toks.size() ? toks[k].pos : toks.back().pos; }
    // The first problem sets failed and later ones stay silent, as they would mostly be
    // consequences of it. The parse still unwinds normally and returns some value, so a caller has
    // to look at failed before using it.
    void fail(const SourcePos& p, std::string_view text) {
        if (!failed)
            messages->error(p, text);
        failed = true;
    }

    static bool number(std::string_view s, int64_t* out) {
        // Integer suffixes carry no meaning here because all values share one 64-bit type. "10uL"
        // becomes "10" before parseInteger() sees it.
        while (!s.empty() &&
               (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L'))
            s.remove_suffix(1);
        uint64_t v = 0;
        // The full unsigned range is accepted and then reinterpreted as signed, so
        // 0xFFFFFFFFFFFFFFFF reads as -1.
        if (parseInteger(s, UINT64_MAX, &v) != 1)
            return false;
        *out = int64_t(v);
        return true;
    }

    // Reads a number, a name or a parenthesised expression. live is false inside an operand whose
    // value is not needed; it is handed down so that such an operand is still parsed but cannot
    // report a division by zero or a bad shift.
    int64_t primary(bool live) {
        const Token& t = peek();
        if (t.kind == Tk::Number) {
            ++k;
            int64_t v = 0;
            if (!number(t.text, &v))
                fail(t.pos, "invalid number " + quoted(t.text) + " in #if");
            return v;
        }
        if (t.kind == Tk::Ident) {
            ++k;
            // Names seen here survived macro expansion, so they are mostly names without a
            // definition. They count as 0, which lets "#if FEATURE" be false when FEATURE was not
            // defined.
            return t.text == "true" ? 1 : 0;
        }
        if (t.kind == Tk::LParen) {
            ++k;
            const int64_t v = conditional(live);
            if (peek().kind != Tk::RParen)
                fail(pos(), "expected ')' in #if");
            else
                ++k;
            return v;
        }
        fail(pos(), t.kind == Tk::End ? "missing value in #if" : "unexpected token in #if");
        return 0;
    }

    int64_t unary(bool live) {
        // The limit protects the call stack from input such as a long run of '-' or '('. The early
        // return leaves depth raised, which does no harm since failed already makes the result
        // unusable.
        if (++depth > kMaxNesting) {
            fail(pos(), "#if expression nested too deeply");
            return 0;
        }
        int64_t v;
        const Tk kind = peek().kind;
        if (kind == Tk::Minus || kind == Tk::Plus || kind == Tk::Not || kind == Tk::Tilde) {
            ++k;
            const int64_t a = unary(live);
            // Negating through uint64_t makes INT64_MIN wrap to itself; negating it as a signed
            // value would be undefined behaviour.
            v = kind == Tk::Minus  ? int64_t(0 - uint64_t(a))
                : kind == Tk::Plus ? a
                : kind == Tk::Not  ? int64_t(a == 0)
                                   : ~a;
        } else {
            v = primary(live);
        }
        --depth;
        return v;
    }

    // Precedence climbing: takes operators of at least minPrec and leaves weaker ones to the
    // caller. The right operand is parsed with p + 1, which makes equal operators group to the
    // left: in 10 - 4 - 3 the inner call stops at the second '-', so a becomes 6 and then 3.
    int64_t binary(int minPrec, bool live) {
        int64_t a = unary(live);
        for (;;) {
            const Token op = peek();
            const int p = binaryPrecedence(op.kind);
            if (p == 0 || p < minPrec || failed)
                return a;
            ++k;
            // The right side of && after a zero, or of || after a non-zero value, is parsed for
            // its syntax but marked dead. Thus "0 && 1 / 0" gives 0 without an error, while "1 &&
            // 1 / 0" reports the division.
            const bool rightLive =
                live && !(op.kind == Tk::AndAnd && a == 0) && !(op.kind == Tk::OrOr && a != 0);
            const int64_t b = binary(p + 1, rightLive);
            // Sums, differences, products and left shifts work on these unsigned copies, where
            // overflow wraps, and are then converted back. Doing them on the signed values would
            // be undefined on overflow.
            const uint64_t ua = uint64_t(a), ub = uint64_t(b);
            switch (op.kind) {
                case Tk::Star:
                    a = int64_t(ua * ub);
                    break;
                case Tk::Plus:
                    a = int64_t(ua + ub);
                    break;
                case Tk::Minus:
                    a = int64_t(ua - ub);
                    break;
                case Tk::Slash:
                case Tk::Percent:
                    if (b == 0) {
                        if (rightLive)
                            fail(op.pos, "division by zero in #if");
                        a = 0;
                    } else if (a == INT64_MIN && b == -1) {
                        // INT64_MIN / -1 does not fit in 64 bits and can trap on some processors,
                        // so the wrapped results are given directly: the quotient is INT64_MIN
                        // again and the remainder is 0.
                        a = op.kind == Tk::Slash ? a : 0;
                    } else {
                        a = op.kind == Tk::Slash ? a / b : a % b;
                    }
                    break;
                case Tk::Shl:
                case Tk::Shr:
                    // C++ leaves shifts of a 64-bit value by a negative count or by 64 and more
                    // undefined, so these never reach the operators below. In a dead operand the
                    // result is quietly 0.
                    if (b < 0 || b > 63) {
                        if (rightLive)
                            fail(op.pos, "invalid shift count in #if");
                        a = 0;
                    } else {
                        // Left shifts use the unsigned copy, right shifts the signed value, so the
                        // sign is kept: -8 >> 1 is -4.
                        a = op.kind == Tk::Shl ? int64_t(ua << b) : (a >> b);
                    }
                    break;
                case Tk::Lt:
                    a = a < b;
                    break;
                case Tk::Gt:
                    a = a > b;
                    break;
                case Tk::Le:
                    a = a <= b;
                    break;
                case Tk::Ge:
                    a = a >= b;
                    break;
                case Tk::Eq:
                    a = a == b;
                    break;
                case Tk::Ne:
                    a = a != b;
                    break;
                case Tk::Amp:
                    a = a & b;
                    break;
                case Tk::Caret:
                    a = a ^ b;
                    break;
                case Tk::Pipe:
                    a = a | b;
                    break;
                case Tk::AndAnd:
                    a = (a != 0) && (b != 0);
                    break;
                case Tk::OrOr:
                    a = (a != 0) || (b != 0);
                    break;
                default:
                    break;
            }
        }
    }

    // Level of ?: and the entry point for a whole expression. Both branches are parsed, but just
    // the chosen one is live, so "1 ? 2 : 1 / 0" gives 2 without an error. Because each branch
    // calls conditional() again, a ? b : c ? d : e groups to the right.
    int64_t conditional(bool live) {
        if (++depth > kMaxNesting) {
            fail(pos(), "#if expression nested too deeply");
            return 0;
        }
        int64_t v = binary(1, live);
        if (!failed && peek().kind == Tk::Question) {
            ++k;
            const int64_t a = conditional(live && v != 0);
            if (peek().kind != Tk::Colon) {
                fail(pos(), "expected ':' in #if");
            } else {
                ++k;
                const int64_t b = conditional(live && v == 0);
                v = v != 0 ? a : b;
            }
        }
        --depth;
        return v;
    }
};

}  // namespace

bool isValidName(std::string_view s) {
    if (s.empty())
        return false;
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        // The ranges are spelled out so that the answer does not depend on the locale and bytes
        // above 127 are refused. "x1" passes and "1x" does not.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && k > 0))
            return false;
    }
    return true;
}

Preprocessor::Preprocessor(const Source& source, Messages* messages)
    : source_(source), messages_(messages) {
    // The hide functions walk a set by following next until they meet id 0, and a default Token
    // has hide 0, so this node must come first and stay empty.
    hide_.push_back(HideNode{0, 0, 0});  // node 0: the empty set
}

// Ids start at 1 and stay with a name for the life of the object, so a macro that is undefined and
// defined again keeps its id and existing hide sets still apply to it. The key is a view, so the
// text behind name must live as long as the table.
uint32_t Preprocessor::intern(std::string_view name) {
    auto it = names_.find(name);
    if (it != names_.end())
        return it->second;
    const uint32_t id = uint32_t(names_.size() + 1);
    names_.emplace(name, id);
    return id;
}

// A set is a chain of nodes and its id is the index of the newest one; the walk goes from there
// towards the empty set.
bool Preprocessor::hideHas(uint32_t set, uint32_t name) const {
    for (; set != 0; set = hide_[set].next)
        if (hide_[set].name == name)
            return true;
    return false;
}

// Sets are immutable: adding a name puts one node in front of the old chain, so many tokens can
// share a tail. Adding the same names in another order gives another id, so unequal ids do not
// mean unequal sets.
uint32_t Preprocessor::hideAdd(uint32_t set, uint32_t name) {
    if (hideHas(set, name))
        return set;
    // The memo returns the earlier node when the same name is added to the same set again, which
    // keeps hide_ from growing with each expanded token. Set 3 and name 5 give the key
    // 0x300000005.
    const uint64_t key = (uint64_t(set) << 32) | name;
    auto it = hideMemo_.find(key);
    if (it != hideMemo_.end())
        return it->second;
    hide_.push_back(HideNode{name, set, hide_[set].size + 1});
    const uint32_t id = uint32_t(hide_.size() - 1);
    hideMemo_.emplace(key, id);
    return id;
}

// Adds the members of a on top of b. With an empty a the result is b itself and no node is made.
// Indexes are used throughout because hideAdd() may reallocate hide_.
uint32_t Preprocessor::hideUnion(uint32_t a, uint32_t b) {
    uint32_t out = b;
    for (; a != 0; a = hide_[a].next)
        out = hideAdd(out, hide_[a].name);
    return out;
}

uint32_t Preprocessor::hideIntersect(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (; a != 0; a = hide_[a].next)
        if (hideHas(b, hide_[a].name))
            out = hideAdd(out, hide_[a].name);
    return out;
}

// Charges tokens to one total that is not reset between macros, and also bounds the number of hide
// nodes. False means that stop_ is set and the caller must give up; the error is reported once, by
// whichever call sets stop_.
bool Preprocessor::budget(size_t tokens, const SourcePos& pos) {
    expanded_ += tokens;
    if (expanded_ <= kMaxTokens && hide_.size() <= kMaxTokens)
        return true;
    if (!stop_)
        messages_->error(
            pos, "macro expansion gives more than " + std::to_string(kMaxTokens) + " tokens");
    stop_ = true;
    return false;
}

// The lexer works on a view of text, so the caller must keep it alive. The byte total counts a
// file again each time it is included, which bounds the scanning work as well as the text size.
bool Preprocessor::pushFile(std::string_view text, std::string_view name) {
    sourceBytes_ += text.size();
    const uint16_t index = messages_->addFile(name);
    if (files_.empty())
        mainFile_ = index;
    if (sourceBytes_ > kMaxSourceBytes) {
        messages_->error(SourcePos{1, 1, index},
                         "source text longer than " + std::to_string(kMaxSourceBytes) + " bytes");
        stop_ = true;
        return false;
    }
    // Recording the current number of open conditionals lets doElse(), doEndif() and endOfFile()
    // tell the ones this file opened from those of its includers.
    files_.push_back(File{Lexer(text, index, messages_, &store_), conds_.size()});
    return true;
}

// Defines an object-like macro from the caller's name and value. It needs mainFile_ for its
// positions, so run() calls it after pushFile(). An empty value gives a macro that expands to
// nothing.
void Preprocessor::defineFromCaller(const Define& d) {
    const SourcePos at{1, 1, mainFile_};
    if (!isValidName(d.name) || d.name == "defined") {
        messages_->error(at, "invalid macro name " + quoted(d.name) + " in the defines");
        return;
    }
    Macro m;
    m.id = intern(d.name);
    Lexer lx(d.value, mainFile_, messages_, &store_);
    for (Token t = lx.next(); t.kind != Tk::End; t = lx.next()) {
        if (t.kind == Tk::Hash || t.kind == Tk::HashHash) {
            messages_->error(at, "'#' and '##' are not supported in macros");
            return;
        }
        // A value may span several lines, so the line-start flag is replaced here; every token
        // counts as separated from the one before it.
        t.flags = kTokSpaceBefore;
        m.body.push_back(t);
    }
    // A later define of the same name replaces the earlier one without the warning that doDefine()
    // gives.
    macros_[d.name] = std::move(m);
}

bool Preprocessor::run(std::vector<Token>* out) {
    // The caller's Messages may already hold errors, so success is judged by whether the count has
    // changed.
    const int errorsBefore = messages_->errors();
    SourcePos endPos{1, 1, 0};
    if (pushFile(source_.text, source_.name)) {
        endPos.file = mainFile_;
        for (size_t n = 0; n < source_.defineCount; ++n)
            defineFromCaller(source_.defines[n]);
        TokenSource top;
        top.fromFiles = true;
        Token t;
        while (!stop_ && pull(top, &t)) {
            // A macro's replacement goes back to the front of top.pending and is pulled again by
            // this loop, which is how the result gets rescanned for further macros. A token
            // reaches out when expandMacro() declines it.
            if (t.kind == Tk::Ident && expandMacro(top, t, 0))
                continue;
            if (out->size() >= kMaxTokens) {
                messages_->error(t.pos, "more than " + std::to_string(kMaxTokens) +
                                            " tokens after preprocessing");
                stop_ = true;
                break;
            }
            out->push_back(t);
            endPos = t.pos;
        }
    }
    // The End token is appended on failure too, so a parser can rely on it. It takes the position
    // of the last token kept, or the start of the text if there was none.
    Token end;
    end.kind = Tk::End;
    end.pos = endPos;
    out->push_back(end);
    return messages_->errors() == errorsBefore;
}

// Pushed-back and expanded tokens come before new text. A source that does not read from files
// ends with its list, so a macro call inside an argument cannot swallow tokens that follow the
// argument.
bool Preprocessor::pull(TokenSource& src, Token* t) {
    if (!src.pending.empty()) {
        *t = src.pending.front();
        src.pending.pop_front();
        return true;
    }
    return src.fromFiles && nextFileToken(t);
}

bool Preprocessor::active() const { return conds_.empty() || conds_.back().active; }

// Delivers the next token outside skipped branches, running directives on the way. expandMacro()
// reaches this too while collecting arguments, so files_, conds_ and macros_ may all change during
// one macro call.
bool Preprocessor::nextFileToken(Token* t) {
    for (;;) {
        if (stop_ || files_.empty())
            return false;
        if (messages_->full()) {
            stop_ = true;
            return false;
        }
        // The top file is looked up anew on each round because a directive may have pushed a file
        // and the end of one pops it.
        const Token tok = files_.back().lexer.next();
        if (tok.kind == Tk::End) {
            endOfFile();
            continue;
        }
        // Directives are run before the check for a skipped branch; otherwise the #else or #endif
        // that ends the branch would be skipped with it.
        if (tok.kind == Tk::Hash && (tok.flags & kTokLineStart)) {
            directive();
            continue;
        }
        if (!active())
            continue;
        *t = tok;
        return true;
    }
}

void Preprocessor::endOfFile() {
    // Conditionals the file left open are dropped here, so an unclosed #if in an included file
    // cannot swallow the rest of its includer.
    while (conds_.size() > files_.back().condBase) {
        messages_->error(conds_.back().pos, "#if without #endif");
        conds_.pop_back();
    }
    files_.pop_back();
}

// Collects tokens up to the next line start or the end of the file and puts that last token back.
// The End token must be returned as well, since nextFileToken() needs it to close the file.
void Preprocessor::readLine(std::vector<Token>* line) {
    Lexer& lx = files_.back().lexer;
    for (;;) {
        const Token t = lx.next();
        if (t.kind == Tk::End || (t.flags & kTokLineStart)) {
            lx.unget(t);
            return;
        }
        line->push_back(t);
    }
}

void Preprocessor::directive() {
    std::vector<Token> line;
    readLine(&line);
    if (line.empty())
        return;  // a lone '#'
    const Token& name = line[0];
    const std::vector<Token> rest(line.begin() + 1, line.end());
    if (name.kind != Tk::Ident) {
        if (active())
            messages_->error(name.pos, "expected a directive name after '#'");
        return;
    }
    const std::string_view d = name.text;
    // Conditionals are handled even in a skipped branch, so that nested #if and #endif pairs stay
    // matched. The directives after the active() check below have no effect there.
    if (d == "if" || d == "ifdef" || d == "ifndef") {
        doIf(name, rest, d == "if" ? 0 : d == "ifdef" ? 1 : 2);
        return;
    }
    if (d == "elif") {
        doElse(name, &rest);
        return;
    }
    if (d == "else" || d == "endif") {
        if (!rest.empty() && active())
            messages_->warning(rest[0].pos, "extra tokens after #" + std::string(d));
        if (d == "else")
            doElse(name, nullptr);
        else
            doEndif(name);
        return;
    }
    if (!active())
        return;
    if (d == "define") {
        doDefine(name, rest);
    } else if (d == "undef") {
        if (rest.empty() || rest[0].kind != Tk::Ident) {
            messages_->error(name.pos, "expected a macro name after #undef");
            return;
        }
        if (rest.size() > 1)
            messages_->warning(rest[1].pos, "extra tokens after #undef");
        macros_.erase(rest[0].text);
    } else if (d == "include") {
        doInclude(name, rest);
    } else if (d == "pragma") {
        // Pragmas have no effect.
    } else {
        messages_->error(name.pos, "unknown directive '#" + std::string(d.substr(0, 64)) + "'");
    }
}

// Builds the macro completely before touching macros_, so any error leaves an earlier definition
// of the name in place.
void Preprocessor::doDefine(const Token& at, const std::vector<Token>& line) {
    if (line.empty() || line[0].kind != Tk::Ident) {
        messages_->error(at.pos, "expected a macro name after #define");
        return;
    }
    const Token& name = line[0];
    if (name.text == "defined") {
        messages_->error(name.pos, "'defined' cannot be a macro name");
        return;
    }
    Macro m;
    m.id = intern(name.text);
    size_t k = 1;
    // A '(' makes a parameter list if it touches the name: "#define F(x) x" takes an argument,
    // while "#define F (x)" is a plain macro whose body is "(x)".
    if (k < line.size() && line[k].kind == Tk::LParen && !(line[k].flags & kTokSpaceBefore)) {
        m.functionLike = true;
        ++k;
        bool closed = false;
        if (k < line.size() && line[k].kind == Tk::RParen) {
            ++k;
            closed = true;
        }
        // Each round reads one parameter and what follows it. "(a, )" fails on the ')' where a
        // name is due, and "(a b)" leaves the loop with closed still false.
        while (!closed && k < line.size()) {
            const Token& p = line[k];
            if (p.kind == Tk::Ellipsis) {
                messages_->error(p.pos,
                                 "macros with a variable number of arguments are not "
                                 "supported");
                return;
            }
            if (p.kind != Tk::Ident) {
                messages_->error(p.pos, "expected a parameter name in #define");
                return;
            }
            for (std::string_view q : m.params)
                if (q == p.text) {
                    messages_->error(p.pos, "parameter " + quoted(p.text) + " given twice");
                    return;
                }
            m.params.push_back(p.text);
            ++k;
            if (k < line.size() && line[k].kind == Tk::Comma) {
                ++k;
            } else if (k < line.size() && line[k].kind == Tk::RParen) {
                ++k;
                closed = true;
            } else {
                break;
            }
        }
        if (!closed) {
            messages_->error(name.pos,
                             "expected ')' to end the parameters of macro " + quoted(name.text));
            return;
        }
    }
    for (; k < line.size(); ++k) {
        Token t = line[k];
        if (t.kind == Tk::Hash || t.kind == Tk::HashHash) {
            messages_->error(t.pos, "'#' and '##' are not supported in macros");
            return;
        }
        t.flags = uint8_t(t.flags & ~kTokLineStart);
        m.body.push_back(t);
    }
    auto it = macros_.find(name.text);
    if (it != macros_.end()) {
        const Macro& old = it->second;
        // Definitions are compared by token text and not by spacing, so repeating "a+b" as "a + b"
        // gives no warning. A different one is warned about and then takes effect.
        bool same = old.functionLike == m.functionLike && old.params == m.params &&
                    old.body.size() == m.body.size();
        for (size_t n = 0; same && n < m.body.size(); ++n)
            same = old.body[n].text == m.body[n].text;
        if (!same)
            messages_->warning(name.pos, "macro " + quoted(name.text) + " redefined");
        it->second = std::move(m);
    } else {
        macros_.emplace(name.text, std::move(m));
    }
}

void Preprocessor::doInclude(const Token& at, const std::vector<Token>& line) {
    std::string name;
    bool angled = false;
    bool ok = false;
    if (!line.empty() && line[0].kind == Tk::String && line[0].text.size() >= 2 &&
        line[0].text.back() == '"') {
        name = std::string(line[0].text.substr(1, line[0].text.size() - 2));
        ok = line.size() == 1;
    } else if (!line.empty() && line[0].kind == Tk::Lt) {
        angled = true;
        size_t k = 1;
        // A name in angle brackets arrives as ordinary tokens and is joined again. Any run of
        // white space between two tokens becomes one blank, and blanks after '<' are dropped: "<
        // my  file.h>" gives "my file.h".
        for (; k < line.size() && line[k].kind != Tk::Gt; ++k) {
            if (k > 1 && (line[k].flags & kTokSpaceBefore))
                name += ' ';
            name.append(line[k].text);
        }
        ok = k + 1 == line.size() && !name.empty();
    }
    if (!ok) {
        messages_->error(at.pos, "expected a file name in quotes or angle brackets after #include");
        return;
    }
    // files_ also holds the main file, so kMaxIncludeDepth files can be open on top of it. Going
    // deeper skips just this #include, whereas passing the total count below ends the run.
    if (files_.size() > size_t(kMaxIncludeDepth)) {
        messages_->error(at.pos, "#include nested deeper than " + std::to_string(kMaxIncludeDepth) +
                                     " levels (an include loop?)");
        return;
    }
    if (includes_ >= kMaxIncludes) {
        messages_->error(
            at.pos, "more than " + std::to_string(kMaxIncludes) + " #include directives followed");
        stop_ = true;
        return;
    }
    ++includes_;
    if (!source_.includes) {
        messages_->error(at.pos, "cannot include " + quoted(name) + ": no include handler");
        return;
    }
    std::string text;
    if (!source_.includes->open(name, angled, &text)) {
        messages_->error(at.pos, "cannot open include file " + quoted(name));
        return;
    }
    // The lexer and its tokens keep views into these strings. Adding at the end of a deque does
    // not move the existing elements; in a vector, growth could move short strings and leave the
    // views dangling.
    store_.push_back(std::move(text));
    store_.push_back(name);
    const std::string& body = store_[store_.size() - 2];
    // The new file goes on top of the stack and is read from the next token on; the includer
    // resumes after its #include line when the file ends. A failure needs no check here, since
    // pushFile() has set stop_.
    pushFile(body, store_.back());
}

// Works in three steps: replaces each "defined" test by 1 or 0, expands macros, then evaluates.
// The first step must precede expansion, or the name being tested would itself be expanded.
bool Preprocessor::evaluate(const Token& at, const std::vector<Token>& line, bool* value) {
    static const char* const kOne = "1";
    static const char* const kZero = "0";
    std::vector<Token> toks;
    for (size_t k = 0; k < line.size(); ++k) {
        const Token& t = line[k];
        if (t.kind != Tk::Ident || t.text != "defined") {
            toks.push_back(t);
            continue;
        }
        size_t n = k + 1;
        const bool paren = n < line.size() && line[n].kind == Tk::LParen;
        if (paren)
            ++n;
        if (n >= line.size() || line[n].kind != Tk::Ident ||
            (paren && (n + 1 >= line.size() || line[n + 1].kind != Tk::RParen))) {
            messages_->error(t.pos, "'defined' needs a macro name");
            return false;
        }
        Token r = t;
        r.kind = Tk::Number;
        r.text = macros_.count(line[n].text) ? kOne : kZero;
        toks.push_back(r);
        // Leaves k on the last token used, and the loop steps past it. For "defined(X)" at index
        // 0, n is 2 and k becomes 3, the ')'.
        k = paren ? n + 1 : n;
    }
    if (toks.empty()) {
        messages_->error(at.pos, "#" + std::string(at.text) + " without an expression");
        return false;
    }
    const std::vector<Token> expanded = expandList(toks, 0);
    // Macros may expand to nothing, so a line that had tokens can still end up without an
    // expression.
    if (expanded.empty() || stop_) {
        if (!stop_)
            messages_->error(at.pos, "#" + std::string(at.text) + " without an expression");
        return false;
    }
    PpEval e{expanded, messages_};
    const int64_t v = e.conditional(true);
    // The expression has to use up the line: in "1 2" evaluation stops after the 1 and the 2 is
    // reported.
    if (!e.failed && e.k < expanded.size())
        e.fail(expanded[e.k].pos, "unexpected token in #if");
    *value = v != 0;
    return !e.failed;
}

void Preprocessor::doIf(const Token& at, const std::vector<Token>& line, int kind) {
    Cond c;
    c.pos = at.pos;
    c.parentActive = active();
    c.elseSeen = false;
    bool v = false;
    // Inside a skipped branch the condition is not looked at, so nothing in it can cause an error,
    // but the Cond is pushed all the same for the matching #endif.
    if (c.parentActive) {
        if (kind == 0) {
            if (!evaluate(at, line, &v))
                v = false;
        } else if (line.empty() || line[0].kind != Tk::Ident) {
            messages_->error(at.pos, "expected a macro name after #" + std::string(at.text));
        } else {
            // kind is 1 for #ifdef and 2 for #ifndef. With X defined, #ifdef compares true == true
            // and keeps the branch; #ifndef compares true == false and skips it.
            v = (macros_.count(line[0].text) != 0) == (kind == 1);
        }
    }
    c.active = c.parentActive && v;
    c.taken = c.active;
    conds_.push_back(c);
}

// #elif (with its line) or #else (without).
void Preprocessor::doElse(const Token& at, const std::vector<Token>* elifLine) {
    const std::string name = elifLine ? "#elif" : "#else";
    // Entries below condBase belong to the files that include this one, and an #else in here must
    // not switch them.
    if (conds_.size() <= files_.back().condBase) {
        messages_->error(at.pos, name + " without #if");
        return;
    }
    if (conds_.back().elseSeen) {
        messages_->error(at.pos, name + " after #else");
        return;
    }
    Cond& c = conds_.back();
    if (!elifLine) {
        c.elseSeen = true;
        c.active = c.parentActive && !c.taken;
        c.taken = true;
        return;
    }
    // Once a branch was kept, later #elif expressions are not evaluated, so "#if 1" followed by
    // "#elif 1 / 0" is no error.
    if (!c.parentActive || c.taken) {
        c.active = false;
        return;
    }
    bool v = false;
    if (!evaluate(at, *elifLine, &v))
        v = false;
    conds_.back().active = v;
    conds_.back().taken = v;
}

void Preprocessor::doEndif(const Token& at) {
    if (conds_.size() <= files_.back().condBase) {
        messages_->error(at.pos, "#endif without #if");
        return;
    }
    conds_.pop_back();
}

// True means that t is used up: its replacement is at the front of src.pending, or it was dropped
// after an error. False means that the caller keeps t as a plain token. With A defined as B and B
// as A, A gives B hiding {A}, then A hiding {A, B}, which is declined and ends the loop.
bool Preprocessor::expandMacro(TokenSource& src, const Token& t, int depth) {
    auto it = macros_.find(t.text);
    if (it == macros_.end() || hideHas(t.hide, it->second.id))
        return false;
    // Two kinds of nesting are bounded: depth grows when arguments contain calls, and the hide set
    // grows when a replacement contains further macros.
    if (depth >= kMaxMacroDepth || hide_[t.hide].size >= uint32_t(kMaxMacroDepth)) {
        if (!stop_)
            messages_->error(t.pos, "macro expansion nested deeper than " +
                                        std::to_string(kMaxMacroDepth) + " levels");
        stop_ = true;
        return true;
    }
    // A copy: directives read while the arguments are collected may change the table.
    const Macro m = it->second;
    std::vector<Token> result;
    uint32_t hs;
    if (!m.functionLike) {
        hs = hideAdd(t.hide, m.id);
        result = m.body;
    } else {
        Token open;
        if (!pull(src, &open))
            return false;
        // A function-like macro's name without a '(' after it is an ordinary name, so the token
        // read ahead goes back. That token may be on a later line, as calls can span lines.
        if (open.kind != Tk::LParen) {
            src.pending.push_front(open);
            return false;
        }
        // Starts with one empty argument, so "F()" passes one empty argument to a macro with one
        // parameter. For a macro without parameters it is removed again below.
        std::vector<std::vector<Token>> args(1);
        size_t collected = 0;
        int level = 0;
        Token close;
        for (;;) {
            Token a;
            if (stop_)
                return true;
            if (!pull(src, &a)) {
                messages_->error(t.pos, "unterminated call of macro " + quoted(t.text));
                return true;
            }
            if (a.kind == Tk::LParen) {
                // Commas inside nested parentheses do not separate arguments: "F((a, b), c)" has
                // two.
                ++level;
            } else if (a.kind == Tk::RParen) {
                if (level == 0) {
                    close = a;
                    break;
                }
                --level;
            } else if (a.kind == Tk::Comma && level == 0) {
                args.emplace_back();
                continue;
            }
            if (++collected > kMaxTokens) {
                budget(collected, t.pos);
                return true;
            }
            args.back().push_back(a);
        }
        if (m.params.empty() && args.size() == 1 && args[0].empty())
            args.clear();
        if (args.size() != m.params.size()) {
            messages_->error(t.pos, "macro " + quoted(t.text) + " takes " +
                                        std::to_string(m.params.size()) + " arguments, not " +
                                        std::to_string(args.size()));
            return true;
        }
        // The name and the ')' may come from different expansions, so only macros that both came
        // out of stay hidden, plus this one. With {A, B} on the name and {A} on the ')', the
        // result hides A and m.
        hs = hideAdd(hideIntersect(t.hide, close.hide), m.id);
        std::vector<std::vector<Token>> expandedArgs(args.size());
        std::vector<bool> done(args.size(), false);
        for (const Token& b : m.body) {
            size_t p = m.params.size();
            if (b.kind == Tk::Ident)
                for (size_t q = 0; q < m.params.size(); ++q)
                    if (m.params[q] == b.text) {
                        p = q;
                        break;
                    }
            if (p == m.params.size()) {
                result.push_back(b);
                continue;
            }
            // An argument is expanded when its parameter first appears in the body and the result
            // is reused after that; one the body does not use is not expanded at all.
            if (!done[p]) {
                expandedArgs[p] = expandList(args[p], depth + 1);
                done[p] = true;
                if (stop_)
                    return true;
            }
            // Charged before copying, because a body that repeats a parameter multiplies its
            // argument. These tokens count again in the whole result: for the body "x x" and 100
            // tokens, 200 here and 200 below.
            if (!budget(expandedArgs[p].size(), t.pos))
                return true;
            bool first = true;
            for (Token x : expandedArgs[p]) {
                if (first)
                    x.flags = uint8_t((x.flags & ~kTokSpaceBefore) | (b.flags & kTokSpaceBefore));
                first = false;
                result.push_back(x);
            }
        }
    }
    if (!budget(result.size(), t.pos))
        return true;
    // Pushing to the front from last to first leaves the replacement in its proper order, ahead of
    // the tokens still waiting. Each token takes the position of the call, so later messages point
    // to where the macro was used.
    for (size_t n = result.size(); n-- > 0;) {
        Token r = result[n];
        r.hide = hideUnion(r.hide, hs);
        r.pos = t.pos;
        r.flags = uint8_t(r.flags & ~kTokLineStart);
        if (n == 0)
            r.flags = uint8_t((r.flags & ~kTokSpaceBefore) | (t.flags & kTokSpaceBefore));
        src.pending.push_front(r);
    }
    return true;
}

// Expands a closed list of tokens, either one macro argument or the line of an #if. When stop_
// gets set the result may be incomplete, so callers check stop_ before they use it.
std::vector<Token> Preprocessor::expandList(const std::vector<Token>& in, int depth) {
    std::vector<Token> out;
    if (depth >= kMaxMacroDepth) {
        if (!stop_ && !in.empty())
            messages_->error(in[0].pos, "macro expansion nested deeper than " +
                                            std::to_string(kMaxMacroDepth) + " levels");
        stop_ = true;
        return out;
    }
    TokenSource s;
    s.pending.assign(in.begin(), in.end());
    Token t;
    while (!stop_ && pull(s, &t)) {
        if (t.kind == Tk::Ident && expandMacro(s, t, depth))
            continue;
        out.push_back(t);
    }
    return out;
}

}  // namespace plat::gfx::shader::detail
