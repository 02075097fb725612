/*
 * Repeats one string operation 200 times per call to put load on both string kinds. The
 * StringStress_ functions hold the loops, and the FString and DString functions forward to them,
 * except for the SubStr pair, which loop themselves. The changing loops work on the caller's
 * string, so their effects add up and remain after the call. The searching loops take a StringBase
 * and so serve both kinds.
 */
#include "dovidaz/Support/Misc/StringStress.h"

#include "dovidaz/Support/Misc/DynamicString.h"

namespace {

// Keeps a search result alive so that the repeats are not folded away.
template <class T>
inline void StringStressKeep(T value) {
    // The empty asm takes the value as an input, so the compiler has to produce it; the "memory"
    // clobber makes it assume that the text may have changed between rounds. T must fit a
    // register.
    asm volatile("" : : "r"(value) : "memory");
}

}  // namespace

bool StringStress_Append(FixedString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Append(text);
    return true;
}

bool StringStress_Prepend(FixedString& s, const char* text) {
    // With capacity 32 and a 3-character text, an empty string takes 10 rounds (30 characters);
    // the other 190 leave it as it is.
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Prepend(text);
    return true;
}

bool StringStress_Remove(FixedString& s, const char* text) {
    // The loop goes on after a miss: "ababab" with "ab" is empty after three rounds and the other
    // 197 find nothing.
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Remove(text);
    return true;
}

bool StringStress_Append(DynamicString& s, const char* text) {
    // A 5-character text adds 1000 characters in all, so the pool needs room for the growing
    // blocks. Running out of it does not change the result, which is true regardless.
    for (int i = 0; i < kStringStressRepeats; ++i)
        s += text;
    return true;
}

bool StringStress_Prepend(DynamicString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Prepend(text);
    return true;
}

bool StringStress_Remove(DynamicString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Remove(text);
    return true;
}

bool StringStress_Contains(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i) {
        // A null text fails in the first round, since Contains is false for it.
        if (!s.Contains(text))
            return false;
    }
    return true;
}

bool StringStress_IndexOf(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        StringStressKeep(s.IndexOf(text));
    return true;
}

bool StringStress_RIndexOf(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        StringStressKeep(s.RIndexOf(text));
    return true;
}

bool StringStress_Count(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        StringStressKeep(s.Count(text));
    return true;
}

// ---------------------------------------------------------------------------
// The stress loops of the string self-tests

namespace {

// On "Test string 1 (24 chars)" these two values select "string 1 (", positions 5 to 14.
constexpr int kStringStressSubStrFrom = 5;
constexpr int kStringStressSubStrCount = 10;

}  // namespace

bool FStringAdd(FixedString& s, const char* text) { return StringStress_Append(s, text); }
bool FStringContains(const FixedString& s, const char* text) {
    return StringStress_Contains(s, text);
}
bool FStringIndexOf(const FixedString& s, const char* text) {
    return StringStress_IndexOf(s, text);
}
bool FStringRIndexOf(const FixedString& s, const char* text) {
    return StringStress_RIndexOf(s, text);
}
bool FStringCount(const FixedString& s, const char* text) { return StringStress_Count(s, text); }
bool FStringRemove(FixedString& s, const char* text) { return StringStress_Remove(s, text); }
bool FStringSubStr(const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i) {
        // SubString cuts the string it is called on, so each round needs a new one; a second cut
        // of "string 1 (" would leave only "g 1 (".
        InlineFixedString<64> fresh(text);
        fresh.SubString(kStringStressSubStrFrom, kStringStressSubStrCount);
        StringStressKeep(fresh.GetLength());
    }
    return true;
}
bool FStringPrepend(FixedString& s, const char* text) { return StringStress_Prepend(s, text); }

bool DStringAdd(DynamicString& s, const char* text) { return StringStress_Append(s, text); }
bool DStringContains(const DynamicString& s, const char* text) {
    return StringStress_Contains(s, text);
}
bool DStringIndexOf(const DynamicString& s, const char* text) {
    return StringStress_IndexOf(s, text);
}
bool DStringRIndexOf(const DynamicString& s, const char* text) {
    return StringStress_RIndexOf(s, text);
}
bool DStringCount(const DynamicString& s, const char* text) { return StringStress_Count(s, text); }
bool DStringRemove(DynamicString& s, const char* text) { return StringStress_Remove(s, text); }
bool DStringSubStr(const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i) {
        // The block goes back to the pool at the end of each round, so the rounds do not pile up
        // memory.
        DynamicString fresh(text);
        fresh.SubString(kStringStressSubStrFrom, kStringStressSubStrCount);
        StringStressKeep(fresh.GetLength());
    }
    return true;
}
bool DStringPrepend(DynamicString& s, const char* text) { return StringStress_Prepend(s, text); }
