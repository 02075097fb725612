// Lexer of the shader front end.
#include <cstring>

#include "platform/gfx/shader/pp.h"

namespace plat::gfx::shader::detail {

// Plain ASCII ranges are compared instead of calling isalpha, which depends on the locale and is
// undefined for negative char values. Bytes above 127 therefore never start an identifier.
static bool lexIsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

static bool lexIsDigit(char c) { return c >= '0' && c <= '9'; }

// Token texts are views into `text` or into strings in `store`, so both must outlive the tokens.
// The store is a deque because adding at its end leaves the strings already there in place.
Lexer::Lexer(std::string_view text, uint16_t file, Messages* messages,
             std::deque<std::string>* store)
    : text_(text), file_(file), messages_(messages), store_(store) {}

// Skips backslash-newline pairs at the current place.
void Lexer::skipSplices() {
    // The loop takes several continuations in a row, and backslash, CR, LF counts as one line, not
    // two. The `spliced_` mark tells next() that the raw text of the token has to be cleaned.
    while (i_ + 1 < text_.size() && text_[i_] == '\\' &&
           (text_[i_ + 1] == '\n' || text_[i_ + 1] == '\r')) {
        if (text_[i_ + 1] == '\r' && i_ + 2 < text_.size() && text_[i_ + 2] == '\n')
            i_ += 3;
        else
            i_ += 2;
        ++line_;
        col_ = 1;
        spliced_ = true;
    }
}

bool Lexer::atEnd() {
    // Continuations go first, so a text that ends in one is at its end.
    skipSplices();
    return i_ >= text_.size();
}

char Lexer::cur() {
    skipSplices();
    // A zero byte in the text looks the same as the end here, so loops that may run over any byte
    // test atEnd() as well.
    return i_ < text_.size() ? text_[i_] : '\0';
}

// Does nothing at the end, so callers may step without a check. It counts columns in bytes but not
// lines: a caller that steps over a line break must raise `line_` and reset `col_` itself.
void Lexer::advance() {
    skipSplices();
    if (i_ < text_.size()) {
        ++i_;
        ++col_;
    }
}

// The character k places ahead, looking through line continuations.
char Lexer::peekAt(int k) {
    // Looking ahead moves the real position, so everything it can change is saved and put back.
    // That includes `spliced_`, or a continuation that was only looked at would mark the current
    // token.
    const size_t si = i_;
    const uint32_t sl = line_, sc = col_;
    const bool ss = spliced_;
    for (int n = 0; n < k; ++n)
        advance();
    const char c = cur();
    i_ = si;
    line_ = sl;
    col_ = sc;
    spliced_ = ss;
    return c;
}

// Skips white space and comments; true when anything was skipped.
bool Lexer::skipSpace(bool* newline) {
    bool any = false;
    for (;;) {
        if (atEnd())
            return any;
        const char c = cur();
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            advance();
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line break, while a CR or an LF alone also counts as one.
            if (c == '\r' && peekAt(1) == '\n')
                advance();
            advance();
            ++line_;
            // Set after advance(), which has just added one to the column.
            col_ = 1;
            *newline = true;
        } else if (c == '/' && peekAt(1) == '/') {
            // Stops before the line break, so that the next round of the outer loop counts it. A
            // continuation at the end of the line carries the comment on to the next one, since
            // cur() looks through it.
            while (!atEnd() && cur() != '\n' && cur() != '\r')
                advance();
        } else if (c == '/' && peekAt(1) == '*') {
            // Kept so that the message for an unclosed comment points to where it opens, not to
            // the end of the text.
            const SourcePos start{line_, col_, file_};
            advance();
            advance();
            bool closed = false;
            while (!atEnd()) {
                const char d = cur();
                if (d == '*' && peekAt(1) == '/') {
                    advance();
                    advance();
                    closed = true;
                    break;
                }
                if (d == '\n' || d == '\r') {
                    if (d == '\r' && peekAt(1) == '\n')
                        advance();
                    advance();
                    ++line_;
                    col_ = 1;
                    *newline = true;
                } else {
                    advance();
                }
            }
            if (!closed)
                messages_->error(start, "unterminated comment");
        } else {
            return any;
        }
        any = true;
    }
}

// The text of the token that started at `start`; a token that a line
// continuation splits is copied without it.
std::string_view Lexer::tokenText(size_t start, bool spliced) {
    // The common case: the token stands unbroken in the text and needs no copy.
    if (!spliced)
        return text_.substr(start, i_ - start);
    std::string clean;
    // The range can also end with a continuation that follows the token, because the search for
    // the token's end steps over it; it is dropped in the same way.
    for (size_t k = start; k < i_; ++k) {
        if (text_[k] == '\\' && k + 1 < i_ && (text_[k + 1] == '\n' || text_[k + 1] == '\r')) {
            // The loop's own step passes one more character, so 2 here removes backslash, CR and
            // LF.
            k += (text_[k + 1] == '\r' && k + 2 < i_ && text_[k + 2] == '\n') ? 2 : 1;
            continue;
        }
        clean.push_back(text_[k]);
    }
    store_->push_back(std::move(clean));
    return store_->back();
}

// There is room for one token: a second call before next() replaces the first. The token comes
// back with its flags and position as they were.
void Lexer::unget(const Token& t) {
    back_ = t;
    hasBack_ = true;
}

// A token put back comes first. Otherwise space is skipped, flags and position are set, the first
// character picks the kind, and the text is cut out last. At the end of the text every further
// call gives Tk::End again.
Token Lexer::next() {
    if (hasBack_) {
        hasBack_ = false;
        return back_;
    }
    Token t;
    bool newline = false;
    const bool space = skipSpace(&newline);
    if (newline)
        lineStart_ = true;
    t.flags = uint8_t((lineStart_ ? kTokLineStart : 0) | (space ? kTokSpaceBefore : 0));
    t.pos = SourcePos{line_, col_, file_};
    if (atEnd()) {
        t.kind = Tk::End;
        // The end also counts as a line start, so a reader that stops at the next line stops here
        // too.
        t.flags |= kTokLineStart;
        return t;
    }
    lineStart_ = false;
    // Cleared after the space is skipped, so that only continuations from the token's start
    // onwards cause a copy.
    spliced_ = false;
    const size_t start = i_;
    const char c = cur();
    advance();

    auto one = [&](Tk k) { t.kind = k; };
    auto maybe = [&](char second, Tk two, Tk single) {
        if (cur() == second) {
            advance();
            t.kind = two;
        } else {
            t.kind = single;
        }
    };

    if (lexIsIdentStart(c)) {
        while (lexIsIdentStart(cur()) || lexIsDigit(cur()))
            advance();
        t.kind = Tk::Ident;
    } else if (lexIsDigit(c) || (c == '.' && lexIsDigit(cur()))) {
        // Takes letters, digits, dots and a sign after an e, as preprocessing numbers in C do:
        // "1.5e-3f" is one token, but so is "1.2.3". Whether it is a valid number is not decided
        // here.
        char prev = c;
        for (;;) {
            const char d = cur();
            if (lexIsIdentStart(d) || lexIsDigit(d) || d == '.') {
                advance();
            } else if ((d == '+' || d == '-') && (prev == 'e' || prev == 'E')) {
                advance();
            } else {
                break;
            }
            prev = d;
        }
        t.kind = Tk::Number;
    } else {
        switch (c) {
            case '"':
                // A backslash does not escape a quote. A string left open stops at the line break
                // and is still Tk::String, with no message from here, so its text may lack the
                // closing quote.
                while (!atEnd() && cur() != '"' && cur() != '\n' && cur() != '\r')
                    advance();
                if (cur() == '"')
                    advance();
                t.kind = Tk::String;
                break;
            case '(':
                one(Tk::LParen);
                break;
            case ')':
                one(Tk::RParen);
                break;
            case '{':
                one(Tk::LBrace);
                break;
            case '}':
                one(Tk::RBrace);
                break;
            case '[':
                one(Tk::LBracket);
                break;
            case ']':
                one(Tk::RBracket);
                break;
            case ';':
                one(Tk::Semi);
                break;
            case ',':
                one(Tk::Comma);
                break;
            case ':':
                one(Tk::Colon);
                break;
            case '?':
                one(Tk::Question);
                break;
            case '~':
                one(Tk::Tilde);
                break;
            case '.':
                // All three dots must be there; ".." gives two Tk::Dot tokens.
                if (cur() == '.' && peekAt(1) == '.') {
                    advance();
                    advance();
                    t.kind = Tk::Ellipsis;
                } else {
                    t.kind = Tk::Dot;
                }
                break;
            case '+':
                if (cur() == '+') {
                    advance();
                    t.kind = Tk::Inc;
                } else {
                    maybe('=', Tk::AddAssign, Tk::Plus);
                }
                break;
            case '-':
                if (cur() == '-') {
                    advance();
                    t.kind = Tk::Dec;
                } else {
                    maybe('=', Tk::SubAssign, Tk::Minus);
                }
                break;
            case '*':
                maybe('=', Tk::MulAssign, Tk::Star);
                break;
            case '/':
                maybe('=', Tk::DivAssign, Tk::Slash);
                break;
            case '%':
                maybe('=', Tk::ModAssign, Tk::Percent);
                break;
            case '^':
                maybe('=', Tk::XorAssign, Tk::Caret);
                break;
            case '=':
                maybe('=', Tk::Eq, Tk::Assign);
                break;
            case '!':
                maybe('=', Tk::Ne, Tk::Not);
                break;
            case '#':
                maybe('#', Tk::HashHash, Tk::Hash);
                break;
            case '&':
                if (cur() == '&') {
                    advance();
                    t.kind = Tk::AndAnd;
                } else {
                    maybe('=', Tk::AndAssign, Tk::Amp);
                }
                break;
            case '|':
                if (cur() == '|') {
                    advance();
                    t.kind = Tk::OrOr;
                } else {
                    maybe('=', Tk::OrAssign, Tk::Pipe);
                }
                break;
            case '<':
                if (cur() == '<') {
                    advance();
                    // The second character is already taken, so this tells "<<=" from "<<".
                    maybe('=', Tk::ShlAssign, Tk::Shl);
                } else {
                    maybe('=', Tk::Le, Tk::Lt);
                }
                break;
            case '>':
                if (cur() == '>') {
                    advance();
                    maybe('=', Tk::ShrAssign, Tk::Shr);
                } else {
                    maybe('=', Tk::Ge, Tk::Gt);
                }
                break;
            default:
                // One byte for each token, so a character of several UTF-8 bytes outside strings
                // and comments gives several of them.
                one(Tk::Other);
                break;
        }
    }
    // Must follow all the advance() calls above, since the text runs from `start` to the current
    // place.
    t.text = tokenText(start, spliced_);
    return t;
}

// Makes text fit for a message of one line: at most 64 bytes are shown, and bytes outside
// printable ASCII are written in hex, a line feed as \x0a.
std::string quoted(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (char c : s.substr(0, 64)) {
        if (c >= 32 && c < 127) {
            out += c;
        } else {
            out += "\\x";
            // Without the cast a byte above 127 could be negative and index before the table.
            out += kHex[(unsigned char)c >> 4];
            out += kHex[c & 15];
        }
    }
    out += "'";
    return out;
}

// Returns 1 for a number within `limit`, -1 for one above it and 0 for text that is not an
// integer. "010" is octal and gives 8; "08", "0x" and "1u" give 0. With 0 `out` is left alone, and
// with -1 its value means nothing.
int parseInteger(std::string_view s, uint64_t limit, uint64_t* out) {
    int base = 10;
    size_t b = 0;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        b = 2;
    } else if (s.size() > 1 && s[0] == '0') {
        base = 8;
        b = 1;
    }
    if (b >= s.size())
        return 0;
    uint64_t v = 0;
    // Scanning goes on after an overflow, so a bad character further on still gives 0, not -1.
    bool over = false;
    for (size_t i = b; i < s.size(); ++i) {
        const char c = s[i];
        // Larger than any base, so a character that is no digit fails the test below.
        int d = 99;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d >= base)
            return 0;
        // Tests before multiplying, so `v` cannot wrap. With limit 255 and v = 25, the digit 5
        // gives 250 / 10 = 25 and passes, while 6 gives 249 / 10 = 24 and is over. `limit` must be
        // at least the largest digit, 15 for hex, or the subtraction wraps.
        if (v > (limit - uint64_t(d)) / uint64_t(base))
            over = true;
        else
            v = v * uint64_t(base) + uint64_t(d);
    }
    *out = v;
    return over ? -1 : 1;
}

// A higher number binds tighter: in "a + b * c" the star has 10 and the plus 9. Zero means not a
// binary operator of this table, which includes assignments, the comma and the question mark.
int binaryPrecedence(Tk k) {
    switch (k) {
        case Tk::Star:
        case Tk::Slash:
        case Tk::Percent:
            return 10;
        case Tk::Plus:
        case Tk::Minus:
            return 9;
        case Tk::Shl:
        case Tk::Shr:
            return 8;
        case Tk::Lt:
        case Tk::Gt:
        case Tk::Le:
        case Tk::Ge:
            return 7;
        case Tk::Eq:
        case Tk::Ne:
            return 6;
        case Tk::Amp:
            return 5;
        case Tk::Caret:
            return 4;
        case Tk::Pipe:
            return 3;
        case Tk::AndAnd:
            return 2;
        case Tk::OrOr:
            return 1;
        default:
            return 0;
    }
}

}  // namespace plat::gfx::shader::detail
