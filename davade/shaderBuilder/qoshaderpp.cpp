// The shader source preprocessor: character classes, tokens, the define,
// declaration and named-size tables, the parse into nodes, conditions, and the
// runs over the node tree.
#include "davade/shaderBuilder/qoshaderpp.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshadergen.h"

// ---------------------------------------------------------------------------
// Nodes

enum : int32_t {
    // Source text is parsed once into a list of nodes, with conditionals holding lists of their
    // own, and that tree can then be run many times with different defines. Parsing decides
    // nothing about conditions; it keeps them as expression trees. A run walks the nodes in order,
    // evaluates conditions against the define table, counts uses and, when it has an output,
    // writes text. An anchor writes the declarations counted so far, so uses that stand below it
    // must have been counted by an earlier run, which may go without output. Node kinds select the
    // struct a node is cast to.
    kQoSppNodeIf = 0,
    kQoSppNodeDefine = 1,
    kQoSppNodeUndef = 2,
    kQoSppNodeDeclare = 3,
    kQoSppNodeUse = 4,
    kQoSppNodeShowDefine = 5,
    kQoSppNodeAnchor = 6,
    kQoSppNodeText = 7,
};

// Common head of the node structs below. A node's kind must match the struct it was allocated as,
// because QoSppRunNode casts on the kind alone. Nodes live in the context's node pool and are
// released together with it.
struct QoShaderPPNode {
    int32_t kind;
    QoShaderPPNode* next;
};

namespace {

// Operators of condition trees.
enum : int32_t {
    kQoSppOpLeaf,
    kQoSppOpDefined,
    kQoSppOpNot,
    kQoSppOpAnd,
    kQoSppOpOr,
    kQoSppOpEq,
    kQoSppOpNe,
    kQoSppOpLt,
    kQoSppOpLe,
    kQoSppOpGt,
    kQoSppOpGe,
};

// A leaf's text points into the text that was parsed and has no terminator, so it must be read
// with its length and must not outlive that text.
struct QoSppExpr {
    QoSppExpr* left;
    QoSppExpr* right;
    const char* text;  // a leaf's name or number, the name of "defined"
    int32_t length;
    int32_t op;
    // Limits how deep QoSppEvaluate can recurse; make() computes it and refuses trees that are too
    // high.
    int32_t height;
};

// An "elif" is stored as another node of this type, alone in the else-list of the branch before
// it. A chain of three conditions is therefore three nodes linked through elseList, not through
// next.
struct QoSppIfNode : QoShaderPPNode {
    QoShaderPPNode* thenList;
    QoShaderPPNode* elseList;
    QoSppExpr* expr;  // null: the condition could not be read (false)
};
struct QoSppDefineNode : QoShaderPPNode {
    const char* name;
    const char* value;  // null: none
};
struct QoSppUndefNode : QoShaderPPNode {
    const char* name;
};
// Holds a declaration as it was parsed. It enters the declaration table only when a run reaches
// the node, so a declaration in a branch not taken has no effect.
struct QoSppDeclareNode : QoShaderPPNode {
    int32_t storage;
    int32_t type;
    int32_t arraySize;
    const char* name;
    int32_t semantic;
    // Set only when the semantic is not one of the known words; otherwise null.
    const char* semanticText;
    // This and the pixel register are -1 when the source gave no register word for the stage.
    int32_t vertexRegister;
    int32_t pixelRegister;
};
struct QoSppUseNode : QoShaderPPNode {
    int32_t storage;
    // Number of "*" before the name; each is one step through the define table before the
    // declaration is looked up.
    int32_t indirections;
    const char* name;
};
struct QoSppShowNode : QoShaderPPNode {
    int32_t flag;
};
struct QoSppAnchorNode : QoShaderPPNode {
    int32_t storage;
};
// A stretch of source lines with their own line ends. The text points into the pool's copy of the
// source and is not terminated.
struct QoSppTextNode : QoShaderPPNode {
    const char* text;
    int32_t length;
};

// ---------------------------------------------------------------------------
// Tokens

struct QoSppClassTable {
    uint8_t bits[256];
};

const QoSppClassTable& QoSppClasses() {
    // Built on the first call and shared from then on; C++ runs the initialiser of a local static
    // once, even when several threads arrive together.
    static const QoSppClassTable table = [] {
        QoSppClassTable t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t.bits[c] |= kQoSppLetter;
        for (int c = 'a'; c <= 'z'; ++c)
            t.bits[c] |= kQoSppLetter;
        t.bits['_'] |= kQoSppLetter;
        for (int c = '0'; c <= '9'; ++c)
            t.bits[c] |= kQoSppDigit;
        // This class is a description for callers of QoSppCharClass. The line reader tests its
        // punctuation directly and does not consult these bits.
        for (const char* p = "!&(+-<=>|"; *p; ++p)
            t.bits[uint8_t(*p)] |= kQoSppOperator;
        t.bits[0x80] |= kQoSppOperator;
        t.bits['\t'] |= kQoSppBlank;
        t.bits[' '] |= kQoSppBlank;
        t.bits['\n'] |= kQoSppLineEnd;
        t.bits['\r'] |= kQoSppLineEnd;
        return t;
    }();
    return table;
}

// QoSppTokNone means the line has no more tokens, which is how the callers detect both a missing
// word and a clean end.
enum : int32_t {
    kQoSppTokNone,
    kQoSppTokName,
    kQoSppTokNumber,
    kQoSppTokPunct,
    kQoSppTokQuoted,  // text keeps the opening quote
};

// A span of the source line without a terminator. QoSppParser::copy makes a terminated string
// where one has to be kept.
struct QoSppToken {
    const char* text;
    int32_t length;
    int32_t kind;
};

// The tokens of one line, read one at a time.
struct QoSppLineReader {
    const char* p;
    const char* end;

    // Skips blanks and returns the longest token that starts there. "a<=12" gives the name "a",
    // the punctuation "<=" and the number "12". At the end of the line it returns QoSppTokNone,
    // and does so again on each later call.
    QoSppToken next() {
        const QoSppClassTable& cls = QoSppClasses();
        while (p < end && (cls.bits[uint8_t(*p)] & kQoSppBlank))
            ++p;
        QoSppToken t{p, 0, kQoSppTokNone};
        if (p >= end)
            return t;
        const uint8_t c = uint8_t(*p);
        const char* start = p;
        if (cls.bits[c] & kQoSppLetter) {
            ++p;
            while (p < end && (cls.bits[uint8_t(*p)] & (kQoSppLetter | kQoSppDigit)))
                ++p;
            t.kind = kQoSppTokName;
        } else if (cls.bits[c] & kQoSppDigit) {
            // Digits alone make a number. "12ab" reads as the number 12 followed by the name "ab",
            // and "1.5" as the number 1 followed by the end of the line, since a point starts no
            // token.
            while (p < end && (cls.bits[uint8_t(*p)] & kQoSppDigit))
                ++p;
            t.kind = kQoSppTokNumber;
        } else if (c == '!' || c == '<' || c == '>' || c == '=') {
            // A following "=" joins in, so "<=", ">=", "==" and "!=" are single tokens, while "=
            // =" stays two.
            p += (p + 1 < end && p[1] == '=') ? 2 : 1;
            t.kind = kQoSppTokPunct;
        } else if (c == '&' || c == '|') {
            p += (p + 1 < end && uint8_t(p[1]) == c) ? 2 : 1;
            t.kind = kQoSppTokPunct;
        } else if (c == '(' || c == ')' || c == '*' || c == ',' || c == '[' || c == ']') {
            ++p;
            t.kind = kQoSppTokPunct;
        } else if (c == '"') {
            ++p;
            // Stops at the line end as well, so a missing closing quote cannot run into the next
            // line.
            while (p < end && *p != '"' && !(cls.bits[uint8_t(*p)] & kQoSppLineEnd))
                ++p;
            t.kind = kQoSppTokQuoted;
            t.text = start;
            // Measured before the closing quote is stepped over: "a.h" in quotes yields length 4,
            // the opening quote and three characters.
            t.length = int32_t(p - start);
            if (p < end && *p == '"')
                ++p;
            return t;
        } else {
            // Moving to the end makes this final for the line. It is what lets a trailing "//
            // note" or the line break itself finish a directive without being reported as extra
            // tokens.
            p = end;  // any other character ends the tokens of the line
            return t;
        }
        t.text = start;
        t.length = int32_t(p - start);
        return t;
    }
};

bool QoSppEqual(const QoSppToken& t, const char* text) {
    const size_t n = std::strlen(text);
    // An end token has length 0, so without the test of its kind it would equal an empty text.
    return t.kind != kQoSppTokNone && size_t(t.length) == n && std::memcmp(t.text, text, n) == 0;
}

bool QoSppStartsWith(const QoSppToken& t, const char* text) {
    const size_t n = std::strlen(text);
    return size_t(t.length) >= n && std::memcmp(t.text, text, n) == 0;
}

// The decimal digits from the position to the end of the span (0 when the
// position is at or past the end); saturates at the largest int.
int32_t QoSppNumber(const char* text, int32_t length, int32_t position) {
    int64_t value = 0;
    for (int32_t i = position; i < length; ++i) {
        // Stops at the first character that is not a digit, so "vreg12" read from position 4 gives
        // 12, and "vreg" gives 0.
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
        // Clamped after each digit, so the 64-bit value stays at or below ten times the largest
        // int plus 9 and cannot overflow however many digits follow.
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return int32_t(value);
}

bool QoSppAllDigits(const char* text, int32_t length) {
    // An empty span is not a number. This makes a define with an empty value fail in a condition,
    // not count as 0.
    if (length <= 0)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Define table by spans

QoShaderPPDefine* QoSppFindDefineN(QoShaderPPContext* ctx, const char* name, int32_t n) {
    for (int32_t i = 0; i < ctx->defineCount; ++i) {
        const char* d = ctx->defines[i].name;
        // The name is a span, so a match needs the first n characters equal and the table's name
        // to end right there. Looking for "FOG" does not find "FOG_ON".
        if (d[0] == name[0] && std::strncmp(d, name, size_t(n)) == 0 && d[n] == '\0')
            return &ctx->defines[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Conditions

bool QoSppEvaluate(QoShaderPPContext* ctx, const QoSppExpr* e, int32_t* value) {
    *value = 0;
    if (!e)
        return false;
    int32_t a = 0;
    int32_t b = 0;
    switch (e->op) {
        case kQoSppOpLeaf: {
            const char* text = e->text;
            int32_t length = e->length;
            // Followed through the table while it names a define; a cycle ends
            // as a failure once every define has been passed.
            for (int32_t steps = 0;; ++steps) {
                // With A defined as B and B as 3, the leaf A passes through B and ends at the text
                // "3", which names no define and is read as a number.
                const QoShaderPPDefine* d = QoSppFindDefineN(ctx, text, length);
                if (!d)
                    break;
                // A define without a value cannot be compared. The step limit ends cycles: with
                // two defines that name each other, the fourth lookup gives up.
                if (!d->value || steps > ctx->defineCount)
                    return false;
                text = d->value;
                length = int32_t(std::strlen(text));
            }
            // A name that is not defined arrives here unchanged and fails. It does not count as 0
            // as it would in C, so "!X" has no value either when X is undefined.
            if (!QoSppAllDigits(text, length))
                return false;
            *value = QoSppNumber(text, length, 0);
            return true;
        }
        case kQoSppOpDefined:
            *value = QoSppFindDefineN(ctx, e->text, e->length) ? 1 : 0;
            return true;
        case kQoSppOpNot:
            if (!QoSppEvaluate(ctx, e->left, &a))
                return false;
            *value = a == 0 ? 1 : 0;
            return true;
        case kQoSppOpOr:
            // The right side decides when the left is 0 or cannot be read. "X > 2 || defined(Y)"
            // therefore still works while X is undefined. The result is the operand's own value,
            // not 1, so "2 || 0" gives 2.
            if (QoSppEvaluate(ctx, e->left, &a) && a != 0) {
                *value = a;
                return true;
            }
            return QoSppEvaluate(ctx, e->right, value);
        default:
            break;
    }
    // Both sides are evaluated for "&&" as well, and one that cannot be read makes the whole fail.
    // "defined(X) && X > 2" fails while X is undefined, which an \"if\" takes as false.
    const bool okA = QoSppEvaluate(ctx, e->left, &a);
    const bool okB = QoSppEvaluate(ctx, e->right, &b);
    if (!okA || !okB)
        return false;
    switch (e->op) {
        case kQoSppOpAnd:
            *value = (a != 0 && b != 0) ? 1 : 0;
            break;
        case kQoSppOpEq:
            *value = a == b ? 1 : 0;
            break;
        case kQoSppOpNe:
            *value = a != b ? 1 : 0;
            break;
        case kQoSppOpLt:
            *value = a < b ? 1 : 0;
            break;
        case kQoSppOpLe:
            *value = a <= b ? 1 : 0;
            break;
        case kQoSppOpGt:
            *value = a > b ? 1 : 0;
            break;
        case kQoSppOpGe:
            *value = a >= b ? 1 : 0;
            break;
        default:
            return false;
    }
    return true;
}

// Reads a condition from the rest of a line: recursive descent in C's order
// ("!" and "defined", the order comparisons, "==" and "!=", "&&", "||").
struct QoSppExprParser {
    // The reader's position is one token ahead of the parse: tok is the token being looked at and
    // has not been used yet. The three flags are sticky, and once one is set make() builds nothing
    // more, so the parse unwinds with null.
    QoSppLineReader line;
    QoTextPool* pool;
    QoSppToken tok;
    // Counts open "!" and groups, which bounds the recursion of the parser itself. The height kept
    // in the nodes bounds the recursion of the evaluation.
    int32_t depth;
    bool malformed;
    bool tooDeep;
    bool noRoom;

    void advance() { tok = line.next(); }

    // Nodes come from the given pool and are not freed singly. An operand must not be null where
    // the operator needs one; the callers check that before calling.
    QoSppExpr* make(int32_t op, QoSppExpr* left, QoSppExpr* right, const QoSppToken* t) {
        if (malformed || tooDeep || noRoom)
            return nullptr;
        auto* e = static_cast<QoSppExpr*>(QoTextPoolAlloc(pool, sizeof(QoSppExpr)));
        if (!e) {
            noRoom = true;
            return nullptr;
        }
        // Height: operators above the leaves (a leaf is 0).
        *e = QoSppExpr{left, right, t ? t->text : nullptr, t ? t->length : 0, op, 0};
        // A missing child counts as -1, which gives a leaf 1 + -1 = 0. The tree for "a && b" has
        // height 1, and "a && b && c" has height 2 because chains grow to the left.
        const int32_t hl = left ? left->height : -1;
        const int32_t hr = right ? right->height : -1;
        e->height = 1 + (hl > hr ? hl : hr);
        // Needed besides enter(): a long chain of "||" nests no groups, yet each operator adds a
        // level that QoSppEvaluate has to recurse through.
        if (e->height > kQoSppMaxExprLevels)
            tooDeep = true;
        return e;
    }

    // On failure the count is left raised. That does no harm, since tooDeep already ends the whole
    // parse.
    bool enter() {
        if (++depth > kQoSppMaxExprLevels) {
            tooDeep = true;
            return false;
        }
        return true;
    }

    // "!" and groups nest: each counts one level.
    QoSppExpr* unary() {
        QoSppExpr* e = nullptr;
        if (QoSppEqual(tok, "!")) {
            if (!enter())
                return nullptr;
            advance();
            QoSppExpr* operand = unary();
            e = operand ? make(kQoSppOpNot, operand, nullptr, nullptr) : nullptr;
            --depth;
        } else if (QoSppEqual(tok, "defined")) {
            advance();
            if (!QoSppEqual(tok, "(")) {
                malformed = true;
            } else {
                advance();
                // Copied before advance() overwrites tok; the node needs the name, not the bracket
                // after it.
                const QoSppToken name = tok;
                if (name.kind != kQoSppTokName) {
                    malformed = true;
                } else {
                    advance();
                    if (!QoSppEqual(tok, ")")) {
                        malformed = true;
                    } else {
                        advance();
                        e = make(kQoSppOpDefined, nullptr, nullptr, &name);
                    }
                }
            }
        } else if (QoSppEqual(tok, "(")) {
            if (!enter())
                return nullptr;
            advance();
            // A group starts again at the lowest precedence and adds no node of its own, so "(a)"
            // and "a" give the same tree.
            e = orExpr();
            if (e && QoSppEqual(tok, ")"))
                advance();  // the group is closed; it is transparent
            else
                malformed = true;
            --depth;
        } else if (tok.kind == kQoSppTokName || tok.kind == kQoSppTokNumber) {
            const QoSppToken leaf = tok;
            advance();
            e = make(kQoSppOpLeaf, nullptr, nullptr, &leaf);
        } else {
            malformed = true;
        }
        return malformed ? nullptr : e;
    }

    int32_t orderOp() const {
        if (QoSppEqual(tok, "<"))
            return kQoSppOpLt;
        if (QoSppEqual(tok, "<="))
            return kQoSppOpLe;
        if (QoSppEqual(tok, ">"))
            return kQoSppOpGt;
        if (QoSppEqual(tok, ">="))
            return kQoSppOpGe;
        return -1;
    }

    // Reads operators of equal rank from left to right: "3 > 2 > 1" becomes "(3 > 2) > 1", which
    // is 1 > 1 and so 0.
    QoSppExpr* relational() {
        QoSppExpr* e = unary();
        for (int32_t op; e && (op = orderOp()) >= 0;) {
            advance();
            QoSppExpr* r = unary();
            e = r ? make(op, e, r, nullptr) : nullptr;
        }
        return e;
    }

    // Takes whole order comparisons as operands, so "a == b < c" reads as "a == (b < c)".
    QoSppExpr* equality() {
        QoSppExpr* e = relational();
        while (e && (QoSppEqual(tok, "==") || QoSppEqual(tok, "!="))) {
            const int32_t op = QoSppEqual(tok, "==") ? kQoSppOpEq : kQoSppOpNe;
            advance();
            QoSppExpr* r = relational();
            e = r ? make(op, e, r, nullptr) : nullptr;
        }
        return e;
    }

    QoSppExpr* andExpr() {
        QoSppExpr* e = equality();
        while (e && QoSppEqual(tok, "&&")) {
            advance();
            QoSppExpr* r = equality();
            e = r ? make(kQoSppOpAnd, e, r, nullptr) : nullptr;
        }
        return e;
    }

    // The lowest rank and the entry for a whole condition or group: "a || b && c" joins b and c
    // first.
    QoSppExpr* orExpr() {
        QoSppExpr* e = andExpr();
        while (e && QoSppEqual(tok, "||")) {
            advance();
            QoSppExpr* r = andExpr();
            e = r ? make(kQoSppOpOr, e, r, nullptr) : nullptr;
        }
        return e;
    }

    // The whole line as one condition; null when it does not read as one.
    QoSppExpr* parse() {
        advance();
        QoSppExpr* e = orExpr();
        // Tokens left over mean the line was more than one condition, as in "A B". The part that
        // did read is then discarded too.
        if (tok.kind != kQoSppTokNone)
            malformed = true;
        return (malformed || tooDeep || noRoom) ? nullptr : e;
    }
};

// ---------------------------------------------------------------------------
// Parse

struct QoSppOpenIf {
    // Two nodes are kept because they serve different steps: "else" and "elif" hang on the current
    // one, while "endif" continues after the one that opened the conditional.
    QoSppIfNode* ifNode;   // the node that opened the conditional
    QoSppIfNode* current;  // the "if" or the latest "elif"
    bool inElse;
};

struct QoSppParser {
    QoShaderPPContext* ctx;
    QoShaderPPNode* root;
    // Address of the link that the next node is written to. It may be the root, a node's next, or
    // the then-list or else-list of a conditional, so append() needs no special case for the start
    // of a list.
    QoShaderPPNode** insert;
    // The text node that the next line may extend. It must be null whenever the insertion point
    // has moved, or text would join a node in another branch.
    QoSppTextNode* lastText;
    // Shared by the main text and what it includes, so a conditional opened in one text can be
    // closed in another.
    QoSppOpenIf open[kQoSppMaxConditionals];
    int32_t openCount;
    int32_t includeDepth;
    int32_t includes;
    int64_t sourceBytes;
    const char* file;  // name of the text being read, for messages
    int32_t lineNumber;
    bool failed;

    void fail(const char* what) {
        // Reports the first failure alone. The flag also stops the line loops in source(), for the
        // text being read and for those that include it.
        if (!failed)
            QO_WARNING("shader source %s(%d): %s", file, lineNumber, what);
        failed = true;
    }

    void* alloc(size_t size) {
        void* block = QoTextPoolAlloc(&ctx->nodePool, int32_t(size));
        if (!block) {
            fail("no room for the parsed source");
            return nullptr;
        }
        // Callers depend on zeroed blocks: a new node's next, lists and condition start as null,
        // and text read into a block one byte larger is terminated.
        std::memset(block, 0, size);
        return block;
    }

    template <typename T>
    T* node(int32_t kind) {
        T* n = static_cast<T*>(alloc(sizeof(T)));
        if (n)
            n->kind = kind;
        return n;
    }

    // Links the node and moves the insertion point behind it. Code that wants to continue inside
    // the node, as directiveIf does, must set insert after this call.
    void append(QoShaderPPNode* n) {
        *insert = n;
        insert = &n->next;
        lastText = nullptr;
    }

    // A zero-terminated copy of a token taken from a directive; null (and the
    // parse failed) past 255 characters.
    const char* copy(const QoSppToken& t, int32_t skip = 0) {
        // A skip of 1 drops the opening quote that a quoted token keeps; the length limit applies
        // to what remains.
        const int32_t n = t.length - skip;
        if (n > kQoSppMaxTokenChars) {
            fail("a token longer than 255 characters");
            return nullptr;
        }
        const char* c = QoTextPoolIntern(&ctx->nodePool, t.text + skip, n);
        if (!c)
            fail("no room for the parsed source");
        return c;
    }

    void addText(const char* line, int32_t length) {
        // Lines that follow each other directly in memory become one node, so a block of plain
        // text costs one node and one append to the output in a run.
        if (lastText && lastText->text + lastText->length == line) {
            lastText->length += length;
            return;
        }
        auto* n = node<QoSppTextNode>(kQoSppNodeText);
        if (!n)
            return;
        n->text = line;
        n->length = length;
        append(n);
        lastText = n;
    }

    // The reader is passed by value, so the caller's position does not move.
    QoSppExpr* condition(QoSppLineReader rest) {
        QoSppExprParser p{rest, &ctx->nodePool, {}, 0, false, false, false};
        QoSppExpr* e = p.parse();
        // Only depth and lack of room fail the parse. A condition that merely does not read as one
        // leaves a null tree, and its branch counts as false in each run.
        if (p.tooDeep)
            fail("a condition nested deeper than 100 levels");
        else if (p.noRoom)
            fail("no room for the parsed source");
        return e;
    }

    void directiveIf(QoSppLineReader rest) {
        if (openCount == kQoSppMaxConditionals) {
            fail("more than 100 nested conditionals");
            return;
        }
        auto* n = node<QoSppIfNode>(kQoSppNodeIf);
        if (!n)
            return;
        // Parsed even inside branches that may not be taken, because nothing is decided until a
        // run.
        n->expr = condition(rest);
        append(n);
        open[openCount++] = QoSppOpenIf{n, n, false};
        // Has to follow append(), which points insert behind the node; the lines up to the next
        // branch belong in the then-list.
        insert = &n->thenList;
    }

    void directiveElif(QoSppLineReader rest) {
        if (openCount == 0 || open[openCount - 1].inElse) {
            QO_DEBUG_MSG("shader source %s(%d): \"elif\" without its \"if\" ignored", file,
                         lineNumber);
            return;
        }
        QoSppOpenIf& top = open[openCount - 1];
        auto* n = node<QoSppIfNode>(kQoSppNodeIf);
        if (!n)
            return;
        n->expr = condition(rest);
        // Linked by hand and not through append(), so the node's next stays null. QoSppRunNode
        // recognises a chain by exactly this: an else-list holding one conditional with nothing
        // after it.
        top.current->elseList = n;
        top.current = n;
        insert = &n->thenList;
        lastText = nullptr;
    }

    void directiveElse() {
        if (openCount == 0 || open[openCount - 1].inElse) {
            QO_DEBUG_MSG("shader source %s(%d): \"else\" without its \"if\" ignored", file,
                         lineNumber);
            return;
        }
        QoSppOpenIf& top = open[openCount - 1];
        // Later "elif" or "else" lines for the same conditional are ignored from here on, which
        // keeps the else-list from being replaced.
        top.inElse = true;
        insert = &top.current->elseList;
        lastText = nullptr;
    }

    void directiveEndif() {
        if (openCount == 0) {
            QO_DEBUG_MSG("shader source %s(%d): \"endif\" without its \"if\" ignored", file,
                         lineNumber);
            return;
        }
        // Goes back to the node that opened the conditional, however many "elif" nodes were hung
        // below it, so what follows stands beside the whole chain.
        insert = &open[--openCount].ifNode->next;
        lastText = nullptr;
    }

    void directiveDefine(QoSppLineReader rest) {
        const QoSppToken name = rest.next();
        if (name.kind != kQoSppTokName)
            return;
        // The value is a single token: "#define A B C" keeps B. A missing value is stored as null,
        // which differs from an empty one.
        const QoSppToken value = rest.next();
        auto* n = node<QoSppDefineNode>(kQoSppNodeDefine);
        if (!n)
            return;
        n->name = copy(name);
        n->value = value.kind != kQoSppTokNone ? copy(value) : nullptr;
        // copy() may have failed after the node was made. The node then stays unlinked, so the
        // tree holds no node with a missing name.
        if (!failed)
            append(n);
    }

    void directiveUndef(QoSppLineReader rest) {
        const QoSppToken name = rest.next();
        if (name.kind != kQoSppTokName)
            return;
        auto* n = node<QoSppUndefNode>(kQoSppNodeUndef);
        if (!n)
            return;
        n->name = copy(name);
        if (!failed)
            append(n);
    }

    void directiveInclude(QoSppLineReader rest);
    void pragma(QoSppLineReader rest);
    // kept: the text is already in the node pool.
    void source(const char* text, int32_t length, const char* name, bool kept = false);
};

// The five storage words of uses, declarations and anchors; 0 for another.
int32_t QoSppStorageWord(const QoSppToken& t) {
    // Words are matched whole and with their case. Callers take 0 as "not a storage word", so no
    // storage code may be 0.
    if (QoSppEqual(t, "vs_local"))
        return kQoStorageVsLocal;
    if (QoSppEqual(t, "fs_local"))
        return kQoStorageFsLocal;
    if (QoSppEqual(t, "varying"))
        return kQoStorageVarying;
    if (QoSppEqual(t, "attribute"))
        return kQoStorageAttribute;
    if (QoSppEqual(t, "uniform"))
        return kQoStorageUniform;
    return 0;
}

struct QoSppTypeWord {
    const char* word;
    int32_t code;
};
// The bare digits are words too: a type may be written as "3" and then means float3. The reader
// returns it as a number token, but the lookup compares text alone.
const QoSppTypeWord kQoSppTypeWords[] = {
    {"1", kQoTypeFloat},
    {"float", kQoTypeFloat},
    {"float1", kQoTypeFloat1},
    {"2", kQoTypeFloat2},
    {"float2", kQoTypeFloat2},
    {"3", kQoTypeFloat3},
    {"float3", kQoTypeFloat3},
    {"4", kQoTypeFloat4},
    {"float4", kQoTypeFloat4},
    {"float3x3", kQoTypeFloat3x3},
    {"float4x4", kQoTypeFloat4x4},
    {"half", kQoTypeHalf},
    {"half1", kQoTypeHalf1},
    {"half2", kQoTypeHalf2},
    {"half3", kQoTypeHalf3},
    {"half4", kQoTypeHalf4},
    {"half3x3", kQoTypeHalf3x3},
    {"half4x4", kQoTypeHalf4x4},
    {"bool", kQoTypeBool},
    {"int", kQoTypeInt},
    {"sampler1D", kQoTypeSampler1D},
    {"sampler", kQoTypeSampler2D},
    {"sampler2D", kQoTypeSampler2D},
    {"sampler3D", kQoTypeSampler3D},
    {"samplerCUBE", kQoTypeSamplerCube},
    {"hook", kQoTypeHook},
};

int32_t QoSppTypeCode(const QoSppToken& t) {
    for (const QoSppTypeWord& w : kQoSppTypeWords)
        if (QoSppEqual(t, w.word))
            return w.code;
    return -1;
}

void QoSppParser::pragma(QoSppLineReader rest) {
    const QoSppToken word = rest.next();
    QoSppToken t = rest.next();
    if (!QoSppEqual(t, "("))
        return;
    if (QoSppEqual(word, "qor_use")) {
        const int32_t storage = QoSppStorageWord(rest.next());
        if (!storage || !QoSppEqual(rest.next(), ","))
            return;
        int32_t indirections = 0;
        // The loop ends on the first token that is not "*", which must be the name. "**A" gives
        // two indirections and the name A.
        while (QoSppEqual(t = rest.next(), "*"))
            ++indirections;
        if (t.kind != kQoSppTokName || !QoSppEqual(rest.next(), ")"))
            return;
        auto* n = node<QoSppUseNode>(kQoSppNodeUse);
        if (!n)
            return;
        n->storage = storage;
        n->indirections = indirections;
        n->name = copy(t);
        if (!failed)
            append(n);
    } else if (QoSppEqual(word, "qor_declare")) {
        t = rest.next();
        int32_t storage = 0;
        bool shared = false;
        if (QoSppEqual(t, "shared")) {
            shared = true;
            t = rest.next();
            if (!QoSppEqual(t, "uniform"))
                return;
        }
        storage = QoSppStorageWord(t);
        if (!storage)
            return;
        // Shared without register words means both programs. Register words below may narrow this
        // down, and the shared mark is passed on when they do.
        if (shared)
            storage = QoShaderUniformFlags(true, true, true);
        int32_t vreg = -1;
        int32_t freg = -1;
        t = rest.next();
        if (storage & kQoStorageUniformBit) {
            // Takes up to two register words in either order: "vreg12 freg3" gives 12 and 3.
            // Another name in this place drops the declaration. The loop leaves t on the token
            // after the words, which must be the comma.
            for (int32_t i = 0; i < 2 && t.kind == kQoSppTokName; ++i) {
                if (QoSppStartsWith(t, "vreg"))
                    vreg = QoSppNumber(t.text, t.length, 4);
                else if (QoSppStartsWith(t, "freg"))
                    freg = QoSppNumber(t.text, t.length, 4);
                else
                    return;
                t = rest.next();
            }
            // Register words make the code say which programs the uniform has
            // a place in; without any it belongs to both.
            if (vreg >= 0 || freg >= 0)
                storage = QoShaderUniformFlags(shared, vreg >= 0, freg >= 0);
        }
        if (!QoSppEqual(t, ","))
            return;
        const int32_t type = QoSppTypeCode(rest.next());
        if (type < 0)
            return;
        int32_t arraySize = kQoArrayNone;
        t = rest.next();
        // "[]" leaves the size to a named size that is looked up when the declaration is written;
        // "[4]" stores 4. Anything else between the brackets drops the declaration.
        if (QoSppEqual(t, "[")) {
            t = rest.next();
            if (QoSppEqual(t, "]")) {
                arraySize = kQoArraySetElsewhere;
            } else if (t.kind == kQoSppTokNumber && QoSppEqual(rest.next(), "]")) {
                arraySize = QoSppNumber(t.text, t.length, 0);
            } else {
                return;
            }
            t = rest.next();
        }
        if (!QoSppEqual(t, ","))
            return;
        const QoSppToken name = rest.next();
        if (name.kind != kQoSppTokName || !QoSppEqual(rest.next(), ","))
            return;
        const QoSppToken semantic = rest.next();
        if (semantic.kind == kQoSppTokNone || !QoSppEqual(rest.next(), ")"))
            return;
        auto* n = node<QoSppDeclareNode>(kQoSppNodeDeclare);
        if (!n)
            return;
        n->storage = storage;
        n->type = type;
        n->arraySize = arraySize;
        n->name = copy(name);
        n->semantic = QoShaderGenSemanticNumber(semantic.text, semantic.length);
        // An unknown word is kept as the declaration's own text, so a semantic can be spelled
        // directly, for example TEXCOORD3.
        if (n->semantic < 0) {
            n->semantic = kQoSemanticOwnText;
            n->semanticText = copy(semantic);
        }
        n->vertexRegister = vreg;
        n->pixelRegister = freg;
        if (!failed)
            append(n);
    } else if (QoSppEqual(word, "qor_anchorPoint")) {
        const int32_t storage = QoSppStorageWord(rest.next());
        if (!storage || !QoSppEqual(rest.next(), ")"))
            return;
        auto* n = node<QoSppAnchorNode>(kQoSppNodeAnchor);
        if (!n)
            return;
        n->storage = storage;
        append(n);
    } else if (QoSppEqual(word, "qor_showDefine")) {
        t = rest.next();
        // Anything but the two words gives -1 and drops the line, so a misspelt flag leaves the
        // echo as it was.
        const int32_t flag = QoSppEqual(t, "true") ? 1 : QoSppEqual(t, "false") ? 0 : -1;
        if (flag < 0 || !QoSppEqual(rest.next(), ")"))
            return;
        auto* n = node<QoSppShowNode>(kQoSppNodeShowDefine);
        if (!n)
            return;
        n->flag = flag;
        append(n);
    }
}

// Folds the ASCII letters by hand, so the result does not depend on the locale. Used for embedded
// names only; files are opened under the name as written.
bool QoSppNameEqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = uint8_t(*a);
        int cb = uint8_t(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

// Looks for the name among the embedded texts first and then in the folders of the search path,
// and parses the first match in place at the insertion point. An embedded text therefore hides a
// file of the same name.
void QoSppParser::directiveInclude(QoSppLineReader rest) {
    const QoSppToken t = rest.next();
    // A length of 1 is the opening quote alone, an empty name.
    if (t.kind != kQoSppTokQuoted || t.length < 2)
        return;
    const char* name = copy(t, 1);
    if (!name)
        return;
    // While the main text is read the depth is 1, so a chain of 16 includes passes and one more
    // fails. This also ends a text that includes itself.
    if (includeDepth > kQoSppMaxIncludeDepth) {  // the main text is depth 1
        fail("includes nested deeper than 16");
        return;
    }
    if (includes == kQoSppMaxIncludes) {
        fail("more than 256 includes");
        return;
    }
    // Each inclusion counts, also a repeated one, since it is parsed and stored again each time.
    ++includes;
    for (int32_t i = 0; i < ctx->embeddedCount; ++i) {
        const QoShaderPPEmbedded& e = ctx->embedded[i];
        if (e.name && e.text && e.length >= 0 && QoSppNameEqualNoCase(e.name, name)) {
            source(e.text, e.length, name);
            return;
        }
    }
    // Along the search path, folder by folder.
    const char* folder = ctx->searchPath;
    for (;;) {
        const char* stop = std::strchr(folder, ';');
        const size_t folderLength = stop ? size_t(stop - folder) : std::strlen(folder);
        char path[2 * kQoSppSearchPathChars];
        const int written = folderLength == 0 ? std::snprintf(path, sizeof path, "%s", name)
                                              : std::snprintf(path, sizeof path, "%.*s/%s",
                                                              int(folderLength), folder, name);
        // A path that does not fit the buffer is passed over, so a cut name is not opened by
        // mistake.
        if (written > 0 && size_t(written) < sizeof path) {
            const int32_t handle = QoFileOpen(path, kQoFileModeRead);
            if (handle) {
                const int64_t size = QoFileGetLength(handle);
                // Tested before the memory is asked for. The total runs over the main text and all
                // its includes, so many small files meet the same limit as one large one.
                if (size < 0 || sourceBytes + size > kQoSppMaxSourceBytes) {
                    QoFileClose(handle);
                    fail("more source text than 4 MiB");
                    return;
                }
                sourceBytes += size;
                // Read straight into the node pool, which is why source() is told that the text is
                // kept and makes no second copy.
                char* data = static_cast<char*>(alloc(size_t(size) + 1));
                int64_t got = 0;
                // A read may deliver less than was asked for, so it is repeated until the size is
                // reached or nothing more comes.
                while (data && got < size) {
                    const int32_t n = QoFileRead(handle, data + got, int32_t(size - got));
                    if (n <= 0)
                        break;
                    got += n;
                }
                QoFileClose(handle);
                if (!data)
                    return;
                if (got == size) {
                    source(data, int32_t(size), name, true);
                    return;
                }
                // A file that ends early does not fail the parse; the remaining folders are still
                // tried.
                QO_WARNING("shader source: \"%s\" could not be read", path);
            }
        }
        if (!stop)
            break;
        folder = stop + 1;
    }
    // The parse goes on without the text, so an include that matters in no used branch does not
    // stop the shader.
    QO_WARNING("shader source %s(%d): include \"%s\" not found, skipped", file, lineNumber, name);
}

// Reads one text line by line into the tree at the insertion point.
void QoSppParser::source(const char* text, int32_t length, const char* name, bool kept) {
    // The tree points into the text: keep a copy of it for the tree's life.
    const char* copyText = text;
    if (!kept) {
        if (sourceBytes + length > kQoSppMaxSourceBytes) {
            fail("more source text than 4 MiB");
            return;
        }
        sourceBytes += length;
        char* block = static_cast<char*>(alloc(size_t(length) + 1));
        if (!block)
            return;
        std::memcpy(block, text, size_t(length));
        copyText = block;
    }
    // Saved here and put back at the end, so messages after an include name the outer text and its
    // line again.
    const char* savedFile = file;
    const int32_t savedLine = lineNumber;
    file = name;
    lineNumber = 0;
    ++includeDepth;
    const QoSppClassTable& cls = QoSppClasses();
    const char* end = copyText + length;
    for (const char* line = copyText; line < end && !failed;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        // The line keeps its line break, which is how plain text reaches the output unchanged. A
        // last line without a break ends at the end of the text.
        const char* next = nl ? nl + 1 : end;
        ++lineNumber;
        const char* p = line;
        while (p < next && (cls.bits[uint8_t(*p)] & kQoSppBlank))
            ++p;
        // A directive may be indented. This test also catches a line made up of blanks alone,
        // which is plain text.
        if (p == next || *p != '#') {
            addText(line, int32_t(next - line));
            line = next;
            continue;
        }
        lastText = nullptr;
        // The readers below are given a copy of the position after the directive word, and the
        // line's end bounds them.
        QoSppLineReader rest{p + 1, next};
        const QoSppToken word = rest.next();
        if (QoSppEqual(word, "define"))
            directiveDefine(rest);
        else if (QoSppEqual(word, "undef"))
            directiveUndef(rest);
        else if (QoSppEqual(word, "include"))
            directiveInclude(rest);
        else if (QoSppEqual(word, "pragma"))
            pragma(rest);
        else if (QoSppEqual(word, "if"))
            directiveIf(rest);
        else if (QoSppEqual(word, "elif"))
            directiveElif(rest);
        else if (QoSppEqual(word, "else"))
            directiveElse();
        else if (QoSppEqual(word, "endif"))
            directiveEndif();
        // "ifdef", "ifndef" and other words do nothing.
        line = next;
    }
    --includeDepth;
    file = savedFile;
    lineNumber = savedLine;
    // Text after an include must open a new node and not extend one that belongs to the included
    // text.
    lastText = nullptr;
}

// ---------------------------------------------------------------------------
// Runs

bool QoSppRunList(QoShaderPPContext* ctx, const QoShaderPPNode* list);

bool QoSppWrite(QoShaderPPContext* ctx, const char* text) {
    if (QoShaderTextAppendStr(ctx->output, text))
        return true;
    QO_WARNING("shader generation: the output text cannot grow");
    return false;
}

bool QoSppAddDecl(QoShaderPPContext* ctx, const QoShaderDecl& decl, QoShaderDecl** made) {
    if (ctx->declCount == kQoSppMaxDecls) {
        QO_WARNING("shader generation: more than 512 declarations (\"%s\")", decl.name);
        return false;
    }
    // Names are copied into the declaration pool because the caller's strings may sit in the node
    // pool, which the next parse frees while the declarations stay in the table.
    QoShaderDecl d = decl;
    d.name = QoTextPoolIntern(&ctx->declPool, decl.name, int32_t(std::strlen(decl.name)));
    d.semanticText = decl.semanticText ? QoTextPoolIntern(&ctx->declPool, decl.semanticText,
                                                          int32_t(std::strlen(decl.semanticText)))
                                       : nullptr;
    if (!d.name || (decl.semanticText && !d.semanticText)) {
        QO_WARNING("shader generation: no room for the declaration names");
        return false;
    }
    // Set here for all callers: a declaration starts unused and takes the language the context has
    // at that moment. A later change of the language does not reach it.
    d.useCount = 0;
    d.language = ctx->language;
    // The count is raised only after the entry is complete, so a failure above leaves the table as
    // it was.
    ctx->decls[ctx->declCount] = d;
    if (made)
        *made = &ctx->decls[ctx->declCount];
    ++ctx->declCount;
    return true;
}

// A uniform use without a declaration: the registry constant of that name
// for the stages that have it, at its registers, shared when the engine
// uploads it for every shader.
bool QoSppRegistryDecl(QoShaderPPContext* ctx, const char* name, QoShaderDecl** made) {
    *made = nullptr;
    const QoShaderConstRecord* r = QoShaderConstFindName(name);
    // An unknown name is not a failure; made stays null and the use simply counts for nothing.
    if (!r)
        return true;
    // A record can carry a different name in each stage. A stage is taken only where its own name
    // matches, and the other stage then gets no bit and register -1.
    const bool vertex = (r->stages & kQoShaderConstVertex) && r->vertexName &&
                        std::strcmp(r->vertexName, name) == 0;
    const bool pixel =
        (r->stages & kQoShaderConstPixel) && r->pixelName && std::strcmp(r->pixelName, name) == 0;
    QoShaderDecl d{};
    d.storage = kQoStorageUniformBit | (vertex ? kQoStorageVertexBit : 0) |
                (pixel ? kQoStoragePixelBit : 0) | (r->global ? kQoStorageSharedBit : 0);
    d.type = r->type;
    d.arraySize = r->arrayCount;
    d.name = name;
    d.semantic = kQoSemanticOwnText;
    d.semanticText = r->semanticName;
    d.vertexRegister = vertex ? r->vertexRegister : -1;
    d.pixelRegister = pixel ? r->pixelRegister : -1;
    return QoSppAddDecl(ctx, d, made);
}

// Resolves the name, finds or makes its declaration, raises the use count and defines USE_NAME. It
// works with or without an output, which is what allows a run that only counts.
bool QoSppUse(QoShaderPPContext* ctx, const QoSppUseNode* n) {
    const char* name = n->name;
    // For "*A" with A defined as B the use goes to B. Each step needs a define with a value.
    for (int32_t i = 0; i < n->indirections; ++i) {
        const QoShaderPPDefine* d = QoShaderPPFindDefine(ctx, name);
        if (!d || !d->value)
            return true;  // names nothing: the use counts for nothing
        name = d->value;
    }
    // Tried in a fixed order: the storage that was asked for, then the pixel and vertex uniform
    // codes. A use written as another storage can therefore land on a uniform of that name.
    QoShaderDecl* decl = QoShaderPPFindDecl(ctx, name, n->storage);
    if (!decl)
        decl = QoShaderPPFindDecl(ctx, name, kQoStoragePixelUniform);
    if (!decl)
        decl = QoShaderPPFindDecl(ctx, name, kQoStorageVertexUniform);
    if (!decl && (n->storage & kQoStorageUniformBit)) {
        // Shared uniforms are found as well as the others.
        decl = QoShaderPPFindDecl(ctx, name, n->storage | kQoStorageSharedBit);
        if (!decl)
            decl = QoShaderPPFindDecl(ctx, name, kQoStoragePixelUniform | kQoStorageSharedBit);
        if (!decl)
            decl = QoShaderPPFindDecl(ctx, name, kQoStorageVertexUniform | kQoStorageSharedBit);
        // Only uniform uses reach the registry. A constant found there is added to the table, so
        // the next use finds it by an ordinary lookup.
        if (!decl && !QoSppRegistryDecl(ctx, name, &decl))
            return false;
    }
    if (!decl)
        return true;
    ++decl->useCount;
    char presence[kQoSppMaxTokenChars + 16];
    const int written = std::snprintf(presence, sizeof presence, "USE_%s", decl->name);
    if (written < 0 || size_t(written) >= sizeof presence) {
        QO_WARNING("shader generation: the name \"%s\" is too long", decl->name);
        return false;
    }
    // Defined under the resolved name: a use of "*A" that ends at B defines USE_B, not USE_A.
    return QoShaderPPDefineName(ctx, presence, nullptr, 0);
}

bool QoSppRunNode(QoShaderPPContext* ctx, const QoShaderPPNode* node) {
    switch (node->kind) {
        case kQoSppNodeIf: {
            // A branch that is one conditional alone (an "elif" chain is such an
            // else-list) is walked here, not by recursion.
            const auto* n = static_cast<const QoSppIfNode*>(node);
            // Follows a long "elif" chain in constant stack depth; only branches with something
            // beside the conditional recurse through QoSppRunList.
            for (;;) {
                int32_t value = 0;
                const bool ok = QoSppEvaluate(ctx, n->expr, &value);
                // A condition that could not be read or evaluated takes the else-list, the same as
                // one with the value 0.
                const QoShaderPPNode* branch = (ok && value != 0) ? n->thenList : n->elseList;
                if (branch && branch->kind == kQoSppNodeIf && !branch->next) {
                    n = static_cast<const QoSppIfNode*>(branch);
                    continue;
                }
                return QoSppRunList(ctx, branch);
            }
        }
        case kQoSppNodeDefine: {
            const auto* n = static_cast<const QoSppDefineNode*>(node);
            // Entered in the table in each run, whether or not the line is echoed, because later
            // conditions depend on it.
            if (!QoShaderPPDefineName(ctx, n->name, n->value, 0))
                return false;
            if (ctx->echoOff == 0 && ctx->output)
                return QoSppWrite(ctx, "#define ") && QoSppWrite(ctx, n->name) &&
                       QoSppWrite(ctx, " ") && QoSppWrite(ctx, n->value ? n->value : "") &&
                       QoSppWrite(ctx, "\r\n");
            return true;
        }
        case kQoSppNodeUndef: {
            const auto* n = static_cast<const QoSppUndefNode*>(node);
            if (ctx->output)
                return QoSppWrite(ctx, "#undef ") && QoSppWrite(ctx, n->name) &&
                       QoSppWrite(ctx, "\r\n");
            return true;
        }
        case kQoSppNodeDeclare: {
            const auto* n = static_cast<const QoSppDeclareNode*>(node);
            // The first declaration of a name under one storage code wins, and a second run over
            // the same tree adds nothing. The same name under another code is a separate entry.
            if (QoShaderPPFindDecl(ctx, n->name, n->storage))
                return true;
            QoShaderDecl d{};
            d.storage = n->storage;
            d.type = n->type;
            d.arraySize = n->arraySize;
            d.name = n->name;
            d.semantic = n->semantic;
            d.semanticText = n->semanticText;
            d.vertexRegister = n->vertexRegister;
            d.pixelRegister = n->pixelRegister;
            return QoSppAddDecl(ctx, d, nullptr);
        }
        case kQoSppNodeUse:
            return QoSppUse(ctx, static_cast<const QoSppUseNode*>(node));
        case kQoSppNodeShowDefine:
            // The flag says whether to show defines while the context stores the opposite, so that
            // a zeroed context echoes them.
            ctx->echoOff = static_cast<const QoSppShowNode*>(node)->flag ? 0 : 1;
            return true;
        case kQoSppNodeAnchor:
            if (ctx->output)
                return QoShaderGenWriteAnchor(ctx,
                                              static_cast<const QoSppAnchorNode*>(node)->storage);
            return true;
        case kQoSppNodeText:
            if (ctx->output) {
                const auto* n = static_cast<const QoSppTextNode*>(node);
                if (!QoShaderTextAppend(ctx->output, n->text, n->length)) {
                    QO_WARNING("shader generation: the output text cannot grow");
                    return false;
                }
            }
            return true;
        default:
            return true;
    }
}

// Stops at the first node that fails. Defines, use counts and output made up to then are kept.
bool QoSppRunList(QoShaderPPContext* ctx, const QoShaderPPNode* list) {
    for (const QoShaderPPNode* n = list; n; n = n->next)
        if (!QoSppRunNode(ctx, n))
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public operations

uint8_t QoSppCharClass(uint8_t c) { return QoSppClasses().bits[c]; }

// Clears the whole context before setting up its pools, so a context that was already in use
// should go through QoShaderPPRelease first. The defaults are level 6, HLSL, eight texture
// coordinates and two colours.
void QoShaderPPInit(QoShaderPPContext* ctx) {
    std::memset(static_cast<void*>(ctx), 0, sizeof *ctx);
    QoTextPoolInit(&ctx->definePool, 4096);
    QoTextPoolInit(&ctx->declPool, 4096);
    QoTextPoolInit(&ctx->nodePool, 65536);
    ctx->level = 6;
    ctx->language = kQoLanguageHlsl;
    ctx->maxTexcoords = 8;
    ctx->maxColours = 2;
}

void QoShaderPPRelease(QoShaderPPContext* ctx) {
    QoTextPoolFree(&ctx->definePool);
    QoTextPoolFree(&ctx->declPool);
    QoTextPoolFree(&ctx->nodePool);
    // The table entries point into the pools just freed, so the counts must drop to 0 with them.
    // Named sizes hold their text themselves and stay.
    ctx->defineCount = 0;
    ctx->declCount = 0;
    ctx->root = nullptr;
}

void QoShaderPPSetSearchPath(QoShaderPPContext* ctx, const char* path) {
    // The path is copied, and cut if it is longer than the buffer; null clears it.
    std::snprintf(ctx->searchPath, sizeof ctx->searchPath, "%s", path ? path : "");
}

void QoShaderPPSetEmbedded(QoShaderPPContext* ctx, const QoShaderPPEmbedded* table, int32_t count) {
    // The table is not copied and must stay valid for as long as the context may parse. A null
    // table or a negative count gives a count of 0.
    ctx->embedded = table;
    ctx->embeddedCount = table && count > 0 ? count : 0;
}

bool QoShaderPPDefineName(QoShaderPPContext* ctx, const char* name, const char* value,
                          int32_t exported) {
    if (!name || !name[0])
        return false;
    // A known name is changed in place, so a name occurs once in the table and a define can be
    // given a new value even when the table is full.
    QoShaderPPDefine* d = QoShaderPPFindDefine(ctx, name);
    if (!d) {
        if (ctx->defineCount == kQoSppMaxDefines) {
            QO_WARNING("shader generation: more than 350 defines (\"%s\")", name);
            return false;
        }
        const char* interned = QoTextPoolIntern(&ctx->definePool, name, int32_t(std::strlen(name)));
        if (!interned) {
            QO_WARNING("shader generation: no room for the define names");
            return false;
        }
        d = &ctx->defines[ctx->defineCount++];
        *d = QoShaderPPDefine{interned, nullptr, 0};
    }
    if (!value) {
        d->value = nullptr;
    } else if (!d->value || std::strcmp(d->value, value) != 0) {
        const char* interned =
            QoTextPoolIntern(&ctx->definePool, value, int32_t(std::strlen(value)));
        if (!interned) {
            QO_WARNING("shader generation: no room for the define values");
            return false;
        }
        d->value = interned;
    }
    d->exported = exported ? 1 : 0;
    return true;
}

QoShaderPPDefine* QoShaderPPFindDefine(QoShaderPPContext* ctx, const char* name) {
    if (!name)
        return nullptr;
    // A define with a null value is found as well; callers that need a value have to check for it
    // themselves.
    for (int32_t i = 0; i < ctx->defineCount; ++i)
        if (std::strcmp(ctx->defines[i].name, name) == 0)
            return &ctx->defines[i];
    return nullptr;
}

// The last entry moves into the gap, so the order changes and a pointer obtained earlier from
// QoShaderPPFindDefine may then refer to another define.
void QoShaderPPRemoveDefine(QoShaderPPContext* ctx, const char* name) {
    QoShaderPPDefine* d = QoShaderPPFindDefine(ctx, name);
    if (!d)
        return;
    *d = ctx->defines[--ctx->defineCount];
}

void QoShaderPPClearDefines(QoShaderPPContext* ctx) {
    // Count and pool go together: the names and values sit in that pool and their room is used
    // again by the next define. Declarations have their own pool and are not touched.
    ctx->defineCount = 0;
    QoTextPoolRewind(&ctx->definePool);
}

bool QoShaderPPAddNamedSize(QoShaderPPContext* ctx, const char* name, int32_t value) {
    // A name that is too long is refused and not cut, since a cut name would not match its
    // declaration.
    if (!name || ctx->namedSizeCount == kQoSppMaxNamedSizes ||
        std::strlen(name) > size_t(kQoSppNamedSizeChars))
        return false;
    // Names are not checked for repeats; the lookup returns the first one added.
    QoShaderPPNamedSize& s = ctx->namedSizes[ctx->namedSizeCount++];
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.value = value;
    return true;
}

// Gives 0 for an unknown name, which the array writer treats as no size.
int32_t QoShaderPPFindNamedSize(const QoShaderPPContext* ctx, const char* name) {
    if (!name)
        return 0;
    for (int32_t i = 0; i < ctx->namedSizeCount; ++i)
        if (std::strcmp(ctx->namedSizes[i].name, name) == 0)
            return ctx->namedSizes[i].value;
    return 0;
}

QoShaderDecl* QoShaderPPFindDecl(QoShaderPPContext* ctx, const char* name, int32_t storage) {
    if (!name)
        return nullptr;
    // The storage must match in full. A uniform with the shared bit is not found under the plain
    // code, which is why QoSppUse asks for both.
    for (int32_t i = 0; i < ctx->declCount; ++i)
        if (ctx->decls[i].storage == storage && std::strcmp(ctx->decls[i].name, name) == 0)
            return &ctx->decls[i];
    return nullptr;
}

// Sets the counts back but keeps the declarations, so the next run can count afresh, for example
// for another set of defines.
void QoShaderPPResetUses(QoShaderPPContext* ctx) {
    for (int32_t i = 0; i < ctx->declCount; ++i)
        ctx->decls[i].useCount = 0;
}

bool QoShaderPPParse(QoShaderPPContext* ctx, const char* text, int32_t length) {
    // The old tree goes first, even when the new text turns out to be unusable. A node pointer
    // from an earlier parse must not be used after this call.
    QoTextPoolFree(&ctx->nodePool);
    ctx->root = nullptr;
    if (!text || length < 0)
        return false;
    QoSppParser p{};
    p.ctx = ctx;
    // The first node is to land in the root, so this has to be set before any text is read.
    p.insert = &p.root;
    p.file = "main";
    p.source(text, length, "main");
    if (p.failed) {
        QoTextPoolFree(&ctx->nodePool);
        return false;
    }
    // Handed over only after success; a failed parse leaves a null root, and a run over that does
    // nothing and succeeds.
    ctx->root = p.root;
    return true;
}

// Runs the given list, or the whole tree when it is null. With a null output it evaluates
// conditions, records defines and declarations and counts uses, but writes nothing. Defines and
// use counts carry over from one run to the next unless the caller resets them.
bool QoShaderPPRun(QoShaderPPContext* ctx, const QoShaderPPNode* list, QoShaderText* output) {
    QoShaderText* saved = ctx->output;
    ctx->output = output;
    ctx->echoOff = 0;  // each run starts with its define lines echoed
    const bool ok = QoSppRunList(ctx, list ? list : ctx->root);
    // Put back on failure too, so the context does not keep pointing at the caller's buffer.
    ctx->output = saved;
    return ok;
}

bool QoShaderPPEvaluateText(QoShaderPPContext* ctx, const char* text, int32_t* value) {
    *value = 0;
    if (!text)
        return false;
    QoTextPool pool;
    // A pool of its own keeps the context's parsed tree untouched. It can be freed before
    // returning because only the number leaves this function, not the tree.
    QoTextPoolInit(&pool, 1024);
    QoSppExprParser p{{text, text + std::strlen(text)}, &pool, {}, 0, false, false, false};
    const QoSppExpr* e = p.parse();
    // Names are looked up in the context's define table: with A defined as 3, "A > 2" gives 1. The
    // result is false when the text is no condition or has no value, and the value is then not
    // meaningful.
    const bool ok = e && QoSppEvaluate(ctx, e, value);
    QoTextPoolFree(&pool);
    return ok;
}

// Composes a uniform's storage code from its parts. Lookups compare codes exactly, so code that
// builds one should come through here to get the same bits.
int32_t QoShaderUniformFlags(bool shared, bool inVertex, bool inFragment) {
    return kQoStorageUniformBit | (shared ? kQoStorageSharedBit : 0) |
           (inVertex ? kQoStorageVertexBit : 0) | (inFragment ? kQoStoragePixelBit : 0);
}
