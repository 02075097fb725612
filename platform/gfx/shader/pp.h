// Tokens, the lexer and the preprocessor of the shader front end (internal).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/shader/frontend.h"

namespace plat::gfx::shader::detail {

enum class Tk : uint8_t {
    End,
    Ident,
    Number,  // a preprocessing number: digits, letters, '.', and signs after an exponent
    String,  // "..." (only #include reads it)
    Other,   // a character that starts no token
    LParen,
    RParen,
    LBrace,
    RBrace,
    LBracket,
    RBracket,
    Semi,
    Comma,
    Dot,
    Colon,
    Question,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Inc,
    Dec,
    Assign,
    AddAssign,
    SubAssign,
    MulAssign,
    DivAssign,
    ModAssign,
    AndAssign,
    OrAssign,
    XorAssign,
    ShlAssign,
    ShrAssign,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    AndAnd,
    OrOr,
    Not,
    Amp,
    Pipe,
    Caret,
    Tilde,
    Shl,
    Shr,
    Hash,
    HashHash,
    Ellipsis,
};

constexpr uint8_t kTokLineStart = 1;    // first token of its line
constexpr uint8_t kTokSpaceBefore = 2;  // white space or a comment before it

struct Token {
    Tk kind = Tk::End;
    uint8_t flags = 0;
    uint32_t hide = 0;  // the preprocessor's hide set: macros not to expand again
    SourcePos pos;
    std::string_view text;
};

// Splits one text into tokens. Line continuations (a backslash ending a line)
// join lines; CR LF, LF and a lone CR end a line; comments are white space.
class Lexer {
public:
    Lexer(std::string_view text, uint16_t file, Messages* messages, std::deque<std::string>* store);
    Token next();
    void unget(const Token& t);  // one token of look-back

private:
    char cur();
    char peekAt(int k);
    void advance();
    bool atEnd();
    void skipSplices();
    bool skipSpace(bool* newline);
    std::string_view tokenText(size_t start, bool spliced);

    std::string_view text_;
    size_t i_ = 0;
    uint32_t line_ = 1;
    uint32_t col_ = 1;
    uint16_t file_;
    bool lineStart_ = true;
    bool spliced_ = false;
    bool hasBack_ = false;
    Token back_;
    Messages* messages_;
    std::deque<std::string>* store_;
};

// Runs the directives of a source and expands its macros into one token
// stream that ends with an End token.
class Preprocessor {
public:
    Preprocessor(const Source& source, Messages* messages);
    // False when an error was reported. The tokens refer to texts this object
    // keeps, so it must outlive them.
    bool run(std::vector<Token>* out);

private:
    struct Macro {
        uint32_t id = 0;  // interned name
        bool functionLike = false;
        std::vector<std::string_view> params;
        std::vector<Token> body;
    };
    struct Cond {
        SourcePos pos;
        bool active;  // tokens of the current branch are kept
        bool taken;   // some branch has been kept
        bool elseSeen;
        bool parentActive;
    };
    struct File {
        Lexer lexer;
        size_t condBase;
    };
    struct HideNode {
        uint32_t name;
        uint32_t next;
        uint32_t size;
    };
    struct TokenSource {
        std::deque<Token> pending;
        bool fromFiles = false;
    };

    bool pull(TokenSource& src, Token* t);
    bool nextFileToken(Token* t);
    void endOfFile();
    bool active() const;
    void readLine(std::vector<Token>* line);
    void directive();
    void doDefine(const Token& at, const std::vector<Token>& line);
    void doInclude(const Token& at, const std::vector<Token>& line);
    void doIf(const Token& at, const std::vector<Token>& line, int kind);
    void doElse(const Token& at, const std::vector<Token>* elifLine);
    void doEndif(const Token& at);
    bool evaluate(const Token& at, const std::vector<Token>& line, bool* value);
    bool expandMacro(TokenSource& src, const Token& t, int depth);
    std::vector<Token> expandList(const std::vector<Token>& in, int depth);
    bool pushFile(std::string_view text, std::string_view name);
    void defineFromCaller(const Define& d);
    uint32_t intern(std::string_view name);
    uint32_t hideAdd(uint32_t set, uint32_t name);
    uint32_t hideUnion(uint32_t a, uint32_t b);
    uint32_t hideIntersect(uint32_t a, uint32_t b);
    bool hideHas(uint32_t set, uint32_t name) const;
    bool budget(size_t tokens, const SourcePos& pos);

    const Source& source_;
    Messages* messages_;
    std::deque<std::string> store_;
    std::vector<File> files_;
    std::vector<Cond> conds_;
    std::unordered_map<std::string_view, Macro> macros_;
    std::unordered_map<std::string_view, uint32_t> names_;
    std::vector<HideNode> hide_;
    std::unordered_map<uint64_t, uint32_t> hideMemo_;
    size_t expanded_ = 0;
    size_t sourceBytes_ = 0;
    int includes_ = 0;
    uint16_t mainFile_ = 0;
    bool stop_ = false;
};

// A name as the language writes it: a letter or '_', then letters, digits
// and '_'.
bool isValidName(std::string_view s);

// A name or text for messages: in single quotes, at most 64 bytes, other
// bytes than printable ASCII written as \xNN.
std::string quoted(std::string_view s);

// An integer in C notation without a suffix: decimal, 0x hexadecimal or 0
// octal. 1 when read, 0 when it is not such a number, -1 when it is above
// `limit`.
int parseInteger(std::string_view s, uint64_t limit, uint64_t* out);

// Precedence of a binary operator of C, from 10 (* / %) down to 1 (||); 0 for
// any other token.
int binaryPrecedence(Tk k);

}  // namespace plat::gfx::shader::detail
