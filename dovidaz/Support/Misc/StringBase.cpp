/*
 * Searches, folds and compares the counted text behind m_buffer, and finds the positions where an
 * extension begins. The searches take their bounds from the header's length and leave the byte
 * compare to MatchAt. Equality runs through EqualsCStr, the one place where the process-wide case
 * flag changes a result; searches and path positions ignore it.
 */
#include "dovidaz/Support/Misc/StringBase.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofilefolder.h"

namespace {

constinit bool g_caseSensitive = false;

// True when the k characters of s equal text[at..at+k).
inline bool MatchAt(const char* text, int at, const char* s, int k) {
    // With k = 0 nothing is compared and the result is true, so each caller decides for itself
    // what an empty s means.
    return std::memcmp(text + at, s, size_t(k)) == 0;
}

}  // namespace

void StringBase::SetCaseSensitive(bool on) { g_caseSensitive = on; }
bool StringBase::GetCaseSensitive() { return g_caseSensitive; }

int StringBase::IndexOf(const char* s) const {
    if (!s)
        return -1;
    const int length = GetLength();
    const int k = CLength(s);
    const char* text = CStr();
    // Start positions run over the text, so an empty s matches at 0 of a
    // non-empty text only.
    for (int i = 0; i < length && i + k <= length; ++i) {
        if (MatchAt(text, i, s, k))
            return i;
    }
    return -1;
}

int StringBase::RIndexOf(const char* s) const {
    if (!s)
        return -1;
    const int length = GetLength();
    const int k = CLength(s);
    const char* text = CStr();
    // e is the end position: s's last character against text[e].
    for (int e = length - 1; e >= 0; --e) {
        // For "24 chars" in the 24-character sample text, e = 22 gives first = 22 - 8 + 1 = 15. An
        // empty s has first = e + 1 and matches at once, at the last character.
        const int first = e - k + 1;
        if (first >= 0 && MatchAt(text, first, s, k))
            return e;
    }
    return -1;
}

int StringBase::Count(const char* s) const {
    if (!s)
        return 0;
    const int length = GetLength();
    const int k = CLength(s);
    const char* text = CStr();
    int count = 0;
    // Stepping by one, not by k, is what counts overlaps. For an empty s the loop also counts the
    // position past the end (4 for "aaa"), so the return uses length instead.
    for (int i = 0; i + k <= length; ++i) {
        if (MatchAt(text, i, s, k))
            ++count;
    }
    // An empty s matches at every position i < length: once per character.
    return k == 0 ? length : count;
}

bool StringBase::StartsWith(const char* s) const {
    // The first occurrence is at 0 exactly when s matches at 0.
    const int k = CLength(s);
    // A null s has k = 0 and would pass the length tests, hence the check of s itself.
    return s && GetLength() > 0 && k <= GetLength() && MatchAt(CStr(), 0, s, k);
}

bool StringBase::EndsWith(const char* s) const {
    const int k = CLength(s);
    const int length = GetLength();
    // k > 0 turns away a null and an empty s alike; k <= length keeps length - k from going
    // negative.
    return k > 0 && k <= length && MatchAt(CStr(), length - k, s, k);
}

void StringBase::ToUpper() {
    const int length = GetLength();
    char* text = m_buffer ? Chars() : nullptr;
    for (int i = 0; i < length; ++i)
        text[i] = char(QoToUpper(int8_t(text[i])));
}

void StringBase::ToLower() {
    const int length = GetLength();
    char* text = m_buffer ? Chars() : nullptr;
    for (int i = 0; i < length; ++i)
        text[i] = char(QoToLower(int8_t(text[i])));
}

bool StringBase::EqualsCStr(const char* text) const {
    const int c = g_caseSensitive ? QoStrCmp(CStr(), text) : QoStrICmp(CStr(), text);
    return c == 0;
}

bool StringBase::Equals(const StringBase& other) const {
    if (GetLength() != other.GetLength())
        return false;
    return EqualsCStr(other.CStr());
}

void StringBase::SetFileFolder() const { QoFileSetFolder(CStr()); }

bool StringBase::FileExists() const { return QoFileExists(CStr()) != 0; }

int StringBase::CommonPrefix(const char* base) const {
    const int length = GetLength();
    const char* text = CStr();
    int i = 0;
    if (base) {
        while (i < length && base[i] && base[i] == text[i])
            ++i;
    }
    return i;
}

int StringBase::SeparatorsFrom(const char* base, int from) {
    int count = 0;
    if (base) {
        // "data\gui\" from position 5 gives 1. The start must lie within base, as a CommonPrefix
        // result does.
        for (const char* p = base + from; *p; ++p) {
            if (*p == '\\' || *p == '/')
                ++count;
        }
    }
    return count;
}

int StringBase::LastOf(char c) const {
    const char* text = CStr();
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (text[i] == c)
            return i;
    }
    return -1;
}

int StringBase::ExtensionDot() const {
    const int dot = RIndexOf(".");
    // In "name.." the last '.' is at 5, behind another one, so the result is -1. ".hidden" gives
    // 0, and dot > 0 keeps the look back from leaving the text.
    return dot > 0 && CStr()[dot - 1] == '.' ? -1 : dot;
}

int StringBase::ExtensionStart() const {
    const int dot = LastOf('.');
    return dot < 0 || dot == GetLength() - 1 ? -1 : dot + 1;
}
