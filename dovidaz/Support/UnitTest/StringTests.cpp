/*
 * Runs one list of checks over a fixed and a dynamic string and files each outcome under
 * g_unitTestRoot. The two public test functions hand their string, names and stress function to a
 * common template, whose last check calls the stress function; that one runs a second template
 * through a table of loops. The checks edit a single string in sequence, so their order matters.
 * They all go through one macro, which times an operation, then evaluates a condition and files
 * both.
 */
#include "dovidaz/Support/UnitTest/StringTests.h"

#include "davade/qofile/qotimer.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"
#include "dovidaz/Support/Misc/StringStress.h"
#include "dovidaz/Support/UnitTest/TestAll.h"

#include <cstdint>
#include <type_traits>

namespace {

constexpr char kStringTestsSourceFile[] = "dovidaz\\Support/UnitTest/StringTests";

// What differs between the two suites: the names. Expressions are written
// with "%s" where the string's name stands ("FString1.GetLength() == 24"
// reads "DString1.GetLength() == 24" for the dynamic suite), and the stress
// loops with "%s" for "FString" or "DString".
struct StringTestsNames {
    const char* suite;       // "dovidaz.Strings.FixedString"
    const char* setGet;      // the first check's name
    const char* variable;    // "FString1"
    const char* stressTest;  // "FixedStringStressTest()"
    const char* loopPrefix;  // "FString"
};

constexpr StringTestsNames kStringTestsFixed = {"dovidaz.Strings.FixedString", "SetGet", "FString1",
                                                "FixedStringStressTest()", "FString"};
constexpr StringTestsNames kStringTestsDynamic = {
    "dovidaz.Strings.DynamicString", "Set/Get", "DString1", "DynamicStringStressTest()", "DString"};

// The stress loops of one string type.
template <class S>
struct StringTestsLoops {
    bool (*add)(S&, const char*);
    bool (*contains)(const S&, const char*);
    bool (*indexOf)(const S&, const char*);
    bool (*rIndexOf)(const S&, const char*);
    bool (*count)(const S&, const char*);
    bool (*remove)(S&, const char*);
    // Takes the text alone, so this loop does not get the string the others share.
    bool (*subStr)(const char*);
    bool (*prepend)(S&, const char*);
};

// The entries are matched by position. Several members have the same signature, so two swapped
// loops would still compile and be filed under each other's names.
constexpr StringTestsLoops<FixedString> kStringTestsFixedLoops = {
    FStringAdd,   FStringContains, FStringIndexOf, FStringRIndexOf,
    FStringCount, FStringRemove,   FStringSubStr,  FStringPrepend};
constexpr StringTestsLoops<DynamicString> kStringTestsDynamicLoops = {
    DStringAdd,   DStringContains, DStringIndexOf, DStringRIndexOf,
    DStringCount, DStringRemove,   DStringSubStr,  DStringPrepend};

// These overloads give the two string types one spelling, so that the template below can set and
// append without knowing which type it has.
void StringTestsSet(FixedString& s, const char* text) { s.Set(text); }
void StringTestsSet(DynamicString& s, const char* text) { s.SetCStr(text); }
void StringTestsAppendSelf(FixedString& s) { s.AppendString(s); }
void StringTestsAppendSelf(DynamicString& s) { s += s; }

// The seconds since `start` by the engine timer.
float StringTestsSecondsSince(uint64_t start) {
    uint64_t end = 0;
    QoTimerGetTicks(&end);
    // An end below the start counts as 0 seconds; the unsigned difference would otherwise wrap to
    // a huge number.
    return QoTimerTicksToSeconds(end >= start ? end - start : 0);
}

// Files one check as "<suite>.<name>", its expression with every "%s"
// standing for `name` (up to three times).
void StringTestsFile(const char* suite, const char* checkName, const char* expression,
                     const char* name, bool held, float seconds, int line) {
    // Names and expressions are built with DynamicString for both suites, so the fixed suite
    // depends on that class too.
    DynamicString dotted(suite);
    dotted += ".";
    dotted += checkName;
    DynamicString text;
    // The expression itself is the format, so a literal percent sign in it would have to be
    // doubled.
    text.Format(expression, name, name, name);
    TestResults_AddResult(g_unitTestRoot, text.CStr(), dotted.CStr(),
                          held ? kTestResultSuccess : kTestResultFailure, seconds,
                          kStringTestsSourceFile, line);
}

}  // namespace

// One check: the operation timed, then the condition evaluated and filed.
#define STRINGTESTS_CHECK(suite, checkName, expression, name, operation, condition)          \
    do {                                                                                     \
        uint64_t stringTestsStart = 0;                                                       \
        QoTimerGetTicks(&stringTestsStart);                                                  \
        operation;                                                                           \
        const float stringTestsSeconds = StringTestsSecondsSince(stringTestsStart);          \
        StringTestsFile(suite, checkName, expression, name, (condition), stringTestsSeconds, \
                        __LINE__);                                                           \
    } while (0)

namespace {

// Each edit leaves the text that the next check expects: "Test string 1 (24 chars)" loses "string
// ", gains "String " in front and is cut to "String". A failed edit can therefore fail the checks
// after it, until Empty sets the text anew.
template <class S>
void StringTestsRun(S& s1, const StringTestsNames& n, bool (*stressTest)()) {
    const char* const suite = n.suite;
    const char* const v = n.variable;
    bool stressed = false;
    STRINGTESTS_CHECK(suite, n.setGet, "%s == String1", v, StringTestsSet(s1, kStringTestsString1),
                      s1.EqualsCStr(kStringTestsString1));
    // Only a fixed string has this check. For DynamicString the branch is discarded at compile
    // time, so that type needs no matching GetSize.
    if constexpr (std::is_base_of_v<FixedString, S>)
        STRINGTESTS_CHECK(suite, "Size", "%s.GetSize() == 64", v, (void)0, s1.GetSize() == 64);
    // With (void)0 as the operation, the condition runs after the clock has been read, so the time
    // filed does not include the call being checked.
    STRINGTESTS_CHECK(suite, "Length", "%s.GetLength() == 24", v, (void)0, s1.GetLength() == 24);
    STRINGTESTS_CHECK(suite, "Contains", "%s.Contains(\"24 chars\")", v, (void)0,
                      s1.Contains("24 chars"));
    // The match starts at index 15, just after the bracket at 14.
    STRINGTESTS_CHECK(suite, "IndexOf", "%s.IndexOf(\"24 chars\") == 15", v, (void)0,
                      s1.IndexOf("24 chars") == 15);
    // RIndexOf gives the index of the match's last character: the eight characters from 15 on end
    // at 22.
    STRINGTESTS_CHECK(suite, "RIndexOf", "%s.RIndexOf(\"24 chars\") == 22", v, (void)0,
                      s1.RIndexOf("24 chars") == 22);
    STRINGTESTS_CHECK(suite, "StartsWith", "%s.StartsWith(\"T\")", v, (void)0, s1.StartsWith("T"));
    STRINGTESTS_CHECK(suite, "EndsWith", "%s.EndsWith(\")\")", v, (void)0, s1.EndsWith(")"));
    STRINGTESTS_CHECK(suite, "Count", "%s.Count(\"s\") == 3", v, (void)0, s1.Count("s") == 3);
    STRINGTESTS_CHECK(suite, "Remove", "%s == \"Test 1 (24 chars)\"", v, s1.Remove("string "),
                      s1.EqualsCStr("Test 1 (24 chars)"));
    STRINGTESTS_CHECK(suite, "Prepend", "%s == \"String Test 1 (24 chars)\"", v,
                      s1.Prepend("String "), s1.EqualsCStr("String Test 1 (24 chars)"));
    // SubString cuts the string in place, which is why the condition looks at the string itself.
    STRINGTESTS_CHECK(suite, "SubString", "%s == \"String\"", v, s1.SubString(0, 6),
                      s1.EqualsCStr("String"));
    STRINGTESTS_CHECK(suite, "Empty", "%s.IsEmpty()", v, StringTestsSet(s1, ""), s1.IsEmpty());
    STRINGTESTS_CHECK(suite, "Format", "%s == \"26/12/1985\"", v,
                      s1.Format("%i/%i/%i", 26, 12, 1985), s1.EqualsCStr("26/12/1985"));
    // The string is source and target at once, so the ten characters have to become exactly
    // twenty.
    STRINGTESTS_CHECK(suite, "PlusEquals", "%s == \"26/12/198526/12/1985\"", v,
                      StringTestsAppendSelf(s1), s1.EqualsCStr("26/12/198526/12/1985"));
    // The stress run is the timed operation and leaves its result in a variable for the condition
    // to read. The expression has no "%s", so the name arguments go unused.
    STRINGTESTS_CHECK(suite, "StressTest", n.stressTest, v, stressed = stressTest(), stressed);
}

// The loops share one string, so those after Add work on the text it left. Checks are filed one
// level deeper, for example as "dovidaz.Strings.FixedString.StressTest.Add".
template <class S>
void StringTestsStress(S& s1, const StringTestsNames& n, const StringTestsLoops<S>& loops) {
    DynamicString suite(n.suite);
    suite += ".StressTest";
    // Points into the suite string, which must stay alive and unchanged until the last check is
    // filed.
    const char* const s = suite.CStr();
    const char* const p = n.loopPrefix;
    const char* const text = kStringTestsTestString1;
    bool held = false;
    // Both "%s" take the prefix, so this reads "FStringAdd(FString1, TestString1)" for the fixed
    // suite. The loop runs inside the timed operation, and the condition only reads its result.
    STRINGTESTS_CHECK(s, "Add", "%sAdd(%s1, TestString1)", p, held = loops.add(s1, text), held);
    STRINGTESTS_CHECK(s, "Contains", "%sContains(%s1, \"ot talk of C\")", p,
                      held = loops.contains(s1, "ot talk of C"), held);
    STRINGTESTS_CHECK(s, "IndexOf", "%sIndexOf(%s1, \"talk\")", p, held = loops.indexOf(s1, "talk"),
                      held);
    STRINGTESTS_CHECK(s, "RIndexOf", "%sRIndexOf(%s1, \"not\")", p,
                      held = loops.rIndexOf(s1, "not"), held);
    STRINGTESTS_CHECK(s, "Count", "%sCount(%s1, \"Hethwyn\")", p, held = loops.count(s1, "Hethwyn"),
                      held);
    STRINGTESTS_CHECK(s, "Remove", "%sRemove(%s1, \"Hethwyn\")", p,
                      held = loops.remove(s1, "Hethwyn"), held);
    STRINGTESTS_CHECK(s, "SubStr", "%sSubStr(TestString1)", p, held = loops.subStr(text), held);
    STRINGTESTS_CHECK(s, "Prepend", "%sPrepend(%s1, \"Hello\")", p,
                      held = loops.prepend(s1, "Hello"), held);
}

}  // namespace

#undef STRINGTESTS_CHECK

void FixedStringTests() {
    // The capacity has to be 64, because the Size check compares against that number.
    InlineFixedString<64> fString1(kStringTestsString1);
    StringTestsRun(fString1, kStringTestsFixed, FixedStringStressTest);
}

void DynamicStringTests() {
    DynamicString dString1(kStringTestsString1);
    StringTestsRun(dString1, kStringTestsDynamic, DynamicStringStressTest);
}

bool FixedStringStressTest() {
    InlineFixedString<1024> fString1(kStringTestsTestString1);
    // The type is named because deduction would conflict: the string is an
    // InlineFixedString<1024>, while the table is made for FixedString. The string is passed as
    // its base class.
    StringTestsStress<FixedString>(fString1, kStringTestsFixed, kStringTestsFixedLoops);
    // The outcome of each loop has been filed on its own, so the result only says that the run
    // reached its end.
    return true;
}

bool DynamicStringStressTest() {
    DynamicString dString1(kStringTestsTestString1);
    // Here the string and the table agree on DynamicString, so the type can be deduced.
    StringTestsStress(dString1, kStringTestsDynamic, kStringTestsDynamicLoops);
    return true;
}
