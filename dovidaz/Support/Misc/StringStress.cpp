#include "dovidaz/Support/Misc/StringStress.h"

namespace {

// Keeps a search result alive so that the repeats are not folded away.
template <class T>
inline void Keep(T value) {
    asm volatile("" : : "r"(value) : "memory");
}

}  // namespace

bool StringStress_Append(FixedString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Append(text);
    return true;
}

bool StringStress_Prepend(FixedString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Prepend(text);
    return true;
}

bool StringStress_Remove(FixedString& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        s.Remove(text);
    return true;
}

bool StringStress_Contains(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i) {
        if (!s.Contains(text))
            return false;
    }
    return true;
}

bool StringStress_IndexOf(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        Keep(s.IndexOf(text));
    return true;
}

bool StringStress_RIndexOf(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        Keep(s.RIndexOf(text));
    return true;
}

bool StringStress_Count(const StringBase& s, const char* text) {
    for (int i = 0; i < kStringStressRepeats; ++i)
        Keep(s.Count(text));
    return true;
}
