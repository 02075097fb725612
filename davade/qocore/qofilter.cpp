#include "davade/qocore/qofilter.h"

#include "davade/qocore/qostr.h"

constinit QoFilterWordList g_qoFilterWordList = {nullptr, 0};

namespace {

// Pairs of a letter and a character that may stand for it, two at a time.
constexpr char16_t kLookAlikes[] = u"a@a4e3i1l1o0t7";
constexpr char16_t kSeparators[] = u"!$%^&*()_+-={}[]@~#?<>,. ";
static_assert(sizeof kSeparators / sizeof kSeparators[0] == 26);

// Both sets lie in the ASCII range; per character a separator flag and the
// letters ('a' = bit 0) the character may stand for.
struct CharTable {
    bool separator[128] = {};
    uint32_t pairs[128] = {};
};

constexpr uint32_t LetterBit(int c) { return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : 0u; }

constexpr CharTable MakeCharTable() {
    CharTable t;
    for (const char16_t* p = kSeparators; *p; ++p)
        t.separator[*p] = true;
    for (const char16_t* p = kLookAlikes; *p; p += 2)
        t.pairs[p[1]] |= LetterBit(p[0]);
    return t;
}
constexpr CharTable kChars = MakeCharTable();

// True when the stand-in s may be the letter l.
inline bool StandsFor(int s, int l) {
    return s >= 0 && s < 128 && (kChars.pairs[s] & LetterBit(l)) != 0;
}

inline bool FilterIsSeparator(int c) { return c > 0 && c < 128 && kChars.separator[c]; }

inline bool CharMatch(int a, int b) { return a == b || StandsFor(a, b) || StandsFor(b, a); }

struct AsGiven {
    static int Get(char16_t c) { return c; }
};
// Lower-cases as QoWStrToLower does, one character at a time.
struct Lowered {
    static int Get(char16_t c) { return QoToLower(c); }
};

// The filter's scan; Char gives the text's characters as compared.
template <class Char>
const char16_t* FindWord(const char16_t* text, const char16_t* word, int* outLength, int boundary) {
    if (!text || !word || !text[0])
        return nullptr;
    bool atBoundary = true;
    for (int s = 0; text[s]; ++s) {
        if (atBoundary || !boundary) {
            int t = s;
            bool matched = true;
            // An empty word has no last character that could run on.
            bool whole = word[0] == 0;
            for (const char16_t* w = word; *w; ++w) {
                if (!text[t] || !CharMatch(Char::Get(text[t]), *w)) {
                    matched = false;
                    break;
                }
                ++t;
                whole = false;
                // Separators and repeats of the letter run on; the repeats
                // not when the word itself doubles the letter, which the next
                // character of the word then takes.
                const bool repeats = w[1] != *w;
                for (; text[t]; ++t) {
                    const int c = Char::Get(text[t]);
                    if (FilterIsSeparator(c))
                        whole = true;
                    else if (!(repeats && c == *w))
                        break;
                }
            }
            if (matched && (!boundary || whole || !text[t])) {
                if (outLength)
                    *outLength = t - s;
                return text + s;
            }
        }
        atBoundary = FilterIsSeparator(Char::Get(text[s]));
    }
    return nullptr;
}

}  // namespace

bool QoFilterCharMatch(int textChar, int wordChar) { return CharMatch(textChar, wordChar); }

bool QoFilterIsSeparator(int c) { return FilterIsSeparator(c); }

const char16_t* QoFilterFindWord(const char16_t* text, const char16_t* word, int* outLength,
                                 int boundary) {
    return FindWord<AsGiven>(text, word, outLength, boundary);
}

const char16_t* QoStringFilterMatch(const char16_t* text, int* outLength) {
    char16_t** words = g_qoFilterWordList.words;
    if (!text || !words)
        return nullptr;
    const char16_t* best = nullptr;
    int bestLength = 0;
    for (int32_t i = 0; i < g_qoFilterWordList.count && words[i]; ++i) {
        const char16_t* word = words[i];
        int boundary = 0;
        if (word[0] == u'!') {
            boundary = 1;
            ++word;
        }
        if (!word[0])
            continue;  // an empty word would match every text
        int length = 0;
        const char16_t* at = FindWord<Lowered>(text, word, &length, boundary);
        if (at && (!best || at < best)) {
            best = at;
            bestLength = length;
        }
    }
    if (best && outLength)
        *outLength = bestLength;
    return best;
}

void QoFilterResetForTests() { g_qoFilterWordList = {nullptr, 0}; }
