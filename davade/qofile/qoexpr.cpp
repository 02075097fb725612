/*
 * Evaluates arithmetic text by recursive descent, once for floats and once for 32-bit integers. In
 * both, Advance turns the next characters into the current token, and the parsing functions
 * consume tokens while computing the value, so no tree is built. Sum calls Product, which calls
 * Factor or Unary, which returns to Sum for a parenthesis. The entry points load the first token
 * before calling Sum and return its value, ignoring text left after a complete expression. Names
 * get their values from the caller's resolver, and malformed text gives a value rather than an
 * error.
 */
#include "davade/qofile/qoexpr.h"

#include <climits>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoutil.h"

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// Collects the name at text[*cursor] (cut to kQoEvalNameSize - 1 characters,
// the whole name consumed).
void TakeName(const char* text, int* cursor, char (&name)[kQoEvalNameSize]) {
    int n = 0;
    while (IsNameChar(text[*cursor])) {
        if (n < kQoEvalNameSize - 1)
            name[n++] = text[*cursor];
        ++*cursor;
    }
    name[n] = '\0';
}

// Before one more level of nesting: true, with the evaluation cut off (every
// further token is `other`), when the limit is reached.
template <typename Eval>
bool TooDeep(Eval& e, int32_t other) {
    if (e.depth < kQoEvalMaxDepth)
        return false;
    if (!e.cut)
        QO_WARNING("expression nested deeper than %d levels cut off: %.64s", kQoEvalMaxDepth,
                   e.text);
    // Once cut is set, Advance yields nothing but `other`, which no operator loop accepts, so the
    // levels already open unwind with what they have computed.
    e.cut = true;
    e.token = other;
    return true;
}

// ---------------------------------------------------------------------------
// Float evaluator

enum FloatToken : int32_t {
    kFPlus = 0,
    kFMinus = 1,
    kFTimes = 2,
    kFDivide = 3,
    kFOpen = 4,
    kFClose = 5,
    kFEnd = 6,
    kFValue = 7,
    kFOther = 8,  // a character that starts no token; not consumed
};

// The parser looks one token ahead: token is the one not yet consumed, and value belongs to it
// when it is kFValue. The cursor is already past it, except for kFEnd and kFOther, where it stays
// put.
struct FloatEval {
    int32_t token;
    float value;
    const char* text;
    int cursor;
    QoEvalResolver resolver;
    int depth;
    bool cut;  // nesting cut off: every further token is kFOther
};

void Advance(FloatEval& e) {
    if (e.cut) {
        e.token = kFOther;
        return;
    }
    const char* t = e.text;
    while (t[e.cursor] == ' ' || t[e.cursor] == '\t')
        ++e.cursor;
    const char c = t[e.cursor];
    switch (c) {
        case '\0':
        case ';':
            // The cursor does not move, so further calls give kFEnd again and never read past the
            // terminator.
            e.token = kFEnd;
            return;
        case '+':
            e.token = kFPlus;
            break;
        case '-':
            e.token = kFMinus;
            break;
        case '*':
            e.token = kFTimes;
            break;
        case '/':
            e.token = kFDivide;
            break;
        case '(':
            e.token = kFOpen;
            break;
        case ')':
            e.token = kFClose;
            break;
        default:
            if (IsDigit(c) || c == '.') {
                float value = 0.0f;
                // Doubles as the state: while it is 0, digits extend the whole part. For 1.5 the
                // value is 1, the point sets the scale to 0.1, and the 5 adds 0.5.
                float scale = 0.0f;  // 0 before a '.'
                for (char d; IsDigit(d = t[e.cursor]) || d == '.'; ++e.cursor) {
                    if (d == '.') {
                        scale = 0.1f;
                    } else if (scale == 0.0f) {
                        value = value * 10.0f + float(d - '0');
                    } else {
                        const float part = float(d - '0') * scale;
                        value = value + part;
                        scale = scale / 10.0f;
                    }
                }
                e.token = kFValue;
                e.value = value;
                return;
            }
            if (IsLetter(c) || c == '_') {
                char name[kQoEvalNameSize];
                TakeName(t, &e.cursor, name);
                // Set beforehand, so a name counts as 0 when there is no resolver or the resolver
                // leaves the value alone.
                e.value = 0.0f;
                if (e.resolver)
                    e.resolver(name, &e.value, nullptr);
                e.token = kFValue;
                return;
            }
            e.token = kFOther;
            return;
    }
    // Only the one-character tokens get here; the other cases have placed the cursor themselves.
    ++e.cursor;
}

float Sum(FloatEval& e);

// Reads one operand and leaves the token after it current. A minus applies to the next operand
// only, so -2*3 is (-2)*3, and 2--3 gives 5.
float Factor(FloatEval& e) {
    switch (e.token) {
        case kFMinus:
        case kFOpen: {
            if (TooDeep(e, kFOther))
                return 0.0f;
            ++e.depth;
            // Noted before Advance replaces the token.
            const bool negate = e.token == kFMinus;
            Advance(e);
            float v;
            if (negate) {
                v = -Factor(e);
            } else {
                v = Sum(e);
                // In (2+3)*4 this steps over the parenthesis, so Product finds the * and gives 20.
                // In (2+3 the token is kFEnd, which stays, and the result is 5.
                Advance(e);  // past the closing token, whatever it is
            }
            --e.depth;
            return v;
        }
        // A missing operand at the end of the text counts as 1, so 2* gives 2, 5+ gives 6 and
        // empty text gives 1.
        case kFEnd:
            return 1.0f;
        case kFValue: {
            const float v = e.value;
            Advance(e);
            return v;
        }
        // The token is left in place, so a closing parenthesis met here is still there for the
        // level that opened it: () gives 0.
        default:
            return 0.0f;
    }
}

// Works from left to right: 8/4/2 is 1, not 4.
float Product(FloatEval& e) {
    float v = Factor(e);
    while (e.token == kFTimes || e.token == kFDivide) {
        const bool times = e.token == kFTimes;
        Advance(e);
        const float rhs = Factor(e);
        v = times ? v * rhs : v / rhs;
    }
    return v;
}

// Each operand is a whole product, so 2+3*4 is 14, and equal ranks go from left to right: 7-2-1 is
// 4.
float Sum(FloatEval& e) {
    float v = Product(e);
    while (e.token == kFPlus || e.token == kFMinus) {
        const bool plus = e.token == kFPlus;
        Advance(e);
        const float rhs = Product(e);
        v = plus ? v + rhs : v - rhs;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Integer evaluator

enum IntToken : int32_t {
    kIPlus = 0,
    kIMinus = 1,
    kITimes = 2,
    kIDivide = 3,
    kIRemainder = 4,
    kIOpen = 5,
    kIClose = 6,
    kIEnd = 7,
    kIValue = 8,
    kIOr = 9,
    kIAnd = 10,
    kINot = 11,
    kIXor = 12,
    kILogicalOr = 13,
    kILogicalAnd = 14,
    kILogicalNot = 15,
    kIEqual = 16,
    kINotEqual = 17,
    kILess = 18,
    kIGreater = 19,
    kILessEqual = 20,
    kIGreaterEqual = 21,
    kIOther = 22,  // a character that starts no token; not consumed
};

// Used like FloatEval, with the value and the resolver's result as integers.
struct IntEval {
    int32_t token;
    int32_t value;
    const char* text;
    int cursor;
    QoEvalResolver resolver;
    int depth;
    bool cut;
};

void Advance(IntEval& e) {
    if (e.cut) {
        e.token = kIOther;
        return;
    }
    const char* t = e.text;
    while (t[e.cursor] == ' ' || t[e.cursor] == '\t')
        ++e.cursor;
    const char c = t[e.cursor];
    // Looks one character ahead, except at the terminator, beyond which nothing may be read.
    const char next = c ? t[e.cursor + 1] : '\0';
    // Two-character tokens before their one-character forms.
    struct Pair {
        char first, second;
        int32_t token;
    };
    static constexpr Pair kPairs[] = {{'|', '|', kILogicalOr}, {'&', '&', kILogicalAnd},
                                      {'=', '=', kIEqual},     {'!', '=', kINotEqual},
                                      {'<', '=', kILessEqual}, {'>', '=', kIGreaterEqual}};
    for (const Pair& p : kPairs) {
        if (c == p.first && next == p.second) {
            e.token = p.token;
            e.cursor += 2;
            return;
        }
    }
    switch (c) {
        case '\0':
        case ';':
            e.token = kIEnd;
            return;
        case '+':
            e.token = kIPlus;
            break;
        case '-':
            e.token = kIMinus;
            break;
        case '*':
            e.token = kITimes;
            break;
        case '/':
            e.token = kIDivide;
            break;
        case '%':
            e.token = kIRemainder;
            break;
        case '(':
            e.token = kIOpen;
            break;
        case ')':
            e.token = kIClose;
            break;
        case '|':
            e.token = kIOr;
            break;
        case '&':
            e.token = kIAnd;
            break;
        case '~':
            e.token = kINot;
            break;
        case '^':
            e.token = kIXor;
            break;
        case '!':
            e.token = kILogicalNot;
            break;
        // A single = compares as well, so 2=2 gives 1 just as 2==2 does.
        case '=':
            e.token = kIEqual;
            break;
        case '<':
            e.token = kILess;
            break;
        case '>':
            e.token = kIGreater;
            break;
        // Hexadecimal: $1F is 31. The value builds up unsigned, so $FFFFFFFF becomes -1 and digits
        // beyond eight push out the highest ones; a $ without digits is 0.
        case '$': {
            uint32_t v = 0;
            ++e.cursor;
            for (; QoIsHexDigit(t[e.cursor]); ++e.cursor)
                v = v * 16u + uint32_t(QoHexDigitValue(t[e.cursor]));
            e.token = kIValue;
            e.value = int32_t(v);
            return;
        }
        default:
            if (IsDigit(c)) {
                // Unsigned so that a long number wraps instead of overflowing: 4294967295 becomes
                // -1.
                uint32_t v = 0;
                for (; IsDigit(t[e.cursor]); ++e.cursor)
                    v = v * 10u + uint32_t(t[e.cursor] - '0');
                e.token = kIValue;
                e.value = int32_t(v);
                return;
            }
            // Here a name has to begin with a letter; the float evaluator also accepts an
            // underscore first.
            if (IsLetter(c)) {
                char name[kQoEvalNameSize];
                TakeName(t, &e.cursor, name);
                e.value = 0;
                if (e.resolver)
                    e.resolver(name, nullptr, &e.value);
                e.token = kIValue;
                return;
            }
            e.token = kIOther;
            return;
    }
    ++e.cursor;
}

int32_t Sum(IntEval& e);

// The integer counterpart of Factor, with the same rules for a missing operand and for
// parentheses. The prefix operators nest, so !!5 is !(!5), which gives 1.
int32_t Unary(IntEval& e) {
    switch (e.token) {
        case kIMinus:
        case kINot:
        case kILogicalNot:
        case kIOpen: {
            if (TooDeep(e, kIOther))
                return 0;
            ++e.depth;
            const int32_t op = e.token;
            Advance(e);
            int32_t v;
            if (op == kIOpen) {
                v = Sum(e);
                Advance(e);  // past the closing token, whatever it is
            } else {
                const int32_t operand = Unary(e);
                // Negated as unsigned because the lowest value has no positive counterpart; it
                // stays as it is.
                v = op == kIMinus ? int32_t(0u - uint32_t(operand))
                    : op == kINot ? ~operand
                                  : int32_t(operand == 0);
            }
            --e.depth;
            return v;
        }
        case kIEnd:
            return 1;
        case kIValue: {
            const int32_t v = e.value;
            Advance(e);
            return v;
        }
        default:
            return 0;
    }
}

int32_t Divide(int32_t a, int32_t b, bool remainder) {
    // Both cases are undefined in C++ and can trap, for the remainder as well as the quotient.
    // They give 0, so 5/0 and 5%0 are both 0.
    if (b == 0 || (a == INT32_MIN && b == -1))
        return 0;
    return remainder ? a % b : a / b;
}

// Comparisons rank with multiplication and go from left to right with it: 2*3==6 is 1, while
// 1+2==2 is 1+(2==2), which gives 2.
int32_t Product(IntEval& e) {
    int32_t v = Unary(e);
    for (;;) {
        const int32_t op = e.token;
        if (!(op == kITimes || op == kIDivide || op == kIRemainder ||
              (op >= kIEqual && op <= kIGreaterEqual)))
            return v;
        Advance(e);
        const int32_t rhs = Unary(e);
        switch (op) {
            case kITimes:
                // Unsigned arithmetic keeps the low 32 bits, since signed overflow would be
                // undefined.
                v = int32_t(uint32_t(v) * uint32_t(rhs));
                break;
            case kIDivide:
                v = Divide(v, rhs, false);
                break;
            case kIRemainder:
                v = Divide(v, rhs, true);
                break;
            case kIEqual:
                v = v == rhs;
                break;
            case kINotEqual:
                v = v != rhs;
                break;
            case kILess:
                v = v < rhs;
                break;
            case kIGreater:
                v = v > rhs;
                break;
            case kILessEqual:
                v = v <= rhs;
                break;
            default:
                v = v >= rhs;
                break;
        }
    }
}

// The bitwise and logical operators share one rank with + and -, so 1|2+4 is (1|2)+4, which gives
// 7. Parentheses are needed for any other grouping.
int32_t Sum(IntEval& e) {
    int32_t v = Product(e);
    for (;;) {
        const int32_t op = e.token;
        if (!(op == kIPlus || op == kIMinus || op == kIOr || op == kIAnd || op == kIXor ||
              op == kILogicalOr || op == kILogicalAnd))
            return v;
        Advance(e);
        const int32_t rhs = Product(e);
        switch (op) {
            case kIPlus:
                v = int32_t(uint32_t(v) + uint32_t(rhs));
                break;
            case kIMinus:
                v = int32_t(uint32_t(v) - uint32_t(rhs));
                break;
            case kIOr:
                v = v | rhs;
                break;
            case kIAnd:
                v = v & rhs;
                break;
            case kIXor:
                v = v ^ rhs;
                break;
            case kILogicalOr:
                // Both sides have been evaluated by now, so there is no short circuit, and the
                // resolver is asked for names on the right even when the left side decides.
                v = v != 0 || rhs != 0;
                break;
            default:
                v = v != 0 && rhs != 0;
                break;
        }
    }
}

}  // namespace

float QoEvalFloat(const char* text) { return QoEvalFloatWith(text, nullptr); }

float QoEvalFloatWith(const char* text, QoEvalResolver resolver) {
    // Null text is taken as empty and so gives 1. Starting with kFEnd is only a placeholder,
    // because Advance has to load the first token before Sum looks at it.
    FloatEval e{kFEnd, 0.0f, text ? text : "", 0, resolver, 0, false};
    Advance(e);
    return Sum(e);
}

int32_t QoEvalInt(const char* text) { return QoEvalIntWith(text, nullptr); }

int32_t QoEvalIntWith(const char* text, QoEvalResolver resolver) {
    // Null text gives 1 here too, through the kIEnd case of Unary.
    IntEval e{kIEnd, 0, text ? text : "", 0, resolver, 0, false};
    Advance(e);
    return Sum(e);
}
