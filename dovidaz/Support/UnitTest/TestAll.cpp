/*
 * Runs a table of maths checks and the string self-tests on one memory pool, gathers the outcomes
 * in a tree and writes that tree out as XML. UnitTests_RunAll points the pool settings at the test
 * pool through UnitTests_Init, times and files each check, and hands the tree to
 * UnitTests_WriteReport, which opens the file only once the text is known to be whole. The element
 * tree comes from TestResults_BuildReport, which calls back into TestResults_VisitNode for the
 * nodes below the root. The result tree must be deleted while the pool settings it was made under
 * still stand.
 */
#include "dovidaz/Support/UnitTest/TestAll.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "dovidaz/Support/UnitTest/StringTests.h"

#include <cstring>

constinit TestResultNode* g_unitTestRoot = nullptr;
constinit MemoryManager* g_unitTestPool = nullptr;

namespace {

// The checks.
bool TestAllVectorsEqual(const VuVec& a, const VuVec& b) {
    // Compares exactly and leaves the fourth component out; the table's small whole numbers have
    // exact float values, so no tolerance is needed.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
VuVec TestAllVec(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}
bool TestAllAddOne() {
    VuVec sum = TestAllVec(0, 0, 0);
    TestAllVec(1, 1, 0).Sum(TestAllVec(1, 0, 2), &sum);
    return TestAllVectorsEqual(sum, TestAllVec(2, 1, 1));
}
bool TestAllAddTwo() {
    VuVec sum = TestAllVec(0, 0, 0);
    TestAllVec(0, 0, 0).Sum(TestAllVec(1, 2, 3), &sum);
    return TestAllVectorsEqual(sum, TestAllVec(1, 2, 3));
}
bool TestAllSubtract() {
    VuVec difference = TestAllVec(0, 0, 0);
    // The argument is taken away from the receiver: (1 - 1, 1 - 0, 0 - 2) gives (0, 1, -2).
    TestAllVec(1, 1, 0).Difference(TestAllVec(1, 0, 2), &difference);
    return TestAllVectorsEqual(difference, TestAllVec(0, 1, -2));
}
bool TestAllFalse() { return false; }
bool TestAllTrue() { return true; }

struct TestAllCase {
    // A literal rather than __LINE__, so moving rows about leaves the filed numbers as they are.
    int32_t line;
    const char* suite;
    const char* expression;
    bool (*check)();
};
const TestAllCase kTestAllCases[] = {
    {19, "Maths.Vector.Add", "VuVec(1, 1, 0) + VuVec(1, 0, 2) == VuVec(2, 1, 1)", TestAllAddOne},
    {20, "Maths.Vector.Add", "VuVec(0, 0, 0) + VuVec(1, 2, 3) == VuVec(1, 2, 3)", TestAllAddTwo},
    {21, "Maths.Vector.Subtract", "VuVec(1, 1, 0) - VuVec(1, 0, 2) == VuVec(0, 1, -2)",
     TestAllSubtract},
    {22, "Maths.Matrix.Multiply", "false", TestAllFalse},
    {23, "Maths.Matrix.Inverse", "true", TestAllTrue},
};

// A text element: a CDATA section written as the element "![CDATA[" + text +
// "]]" without a closing tag. Element names are written escaped, so no ">"
// (and no "]]>") of the text reaches the report.
XmlElement* TestAllTextElement(const char* text) {
    DynamicString name;
    name.SetConcat("![CDATA[", text);
    name += "]]";
    XmlElement* e = new XmlElement(name.CStr());
    // A null result is passed on; AddChild ignores it, and the enclosing element is then written
    // without text.
    if (e)
        e->noClosingTag = 1;
    return e;
}

void TestAllDeleteRoot() {
    delete g_unitTestRoot;
    g_unitTestRoot = nullptr;
}

}  // namespace

bool UnitTests_Init(MemoryManager* pool) {
    // The old tree goes first, while the pools it came from are still set.
    TestAllDeleteRoot();
    g_testResultPool = pool;
    g_xmlPool = pool;
    // Has to precede the root, whose name is a string from this manager.
    SetStringMemoryManager(pool);
    g_unitTestRoot =
        new TestResultNode(kUnitTestsRootName, nullptr, kTestResultSuccess, 0.0f, "", 0);
    return g_unitTestRoot != nullptr;
}

void UnitTests_RunAll() {
    MemoryManager* pool = g_unitTestPool ? g_unitTestPool : g_frameworkPool;
    if (!pool) {
        QO_WARNING("UnitTests_RunAll: no pool to test with");
        return;
    }
    MemoryManager* const savedStrings = GetStringMemoryManager();
    MemoryManager* const savedResults = g_testResultPool;
    MemoryManager* const savedXml = g_xmlPool;
    if (UnitTests_Init(pool)) {
        for (const TestAllCase& c : kTestAllCases) {
            uint64_t start = 0;
            uint64_t end = 0;
            QoTimerGetTicks(&start);
            const bool held = c.check();
            QoTimerGetTicks(&end);
            // Ticks are unsigned: a start of 10 and an end of 7 would wrap to a huge span, so a
            // clock that stepped back counts as 0 seconds.
            const float seconds = QoTimerTicksToSeconds(end >= start ? end - start : 0);
            TestResults_AddResult(g_unitTestRoot, c.expression, c.suite,
                                  held ? kTestResultSuccess : kTestResultFailure, seconds,
                                  kUnitTestsSourceFile, c.line);
        }
        FixedStringTests();
        DynamicStringTests();
        UnitTests_WriteReport(g_unitTestRoot, kUnitTestsReportPath);
    }
    // Runs after a failed UnitTests_Init as well, and before the restores below, so that nodes and
    // strings go back to the test pool.
    TestAllDeleteRoot();
    SetStringMemoryManager(savedStrings);
    g_testResultPool = savedResults;
    g_xmlPool = savedXml;
}

DynamicString UnitTestReport_GetText(TestResultNode* root) {
    DynamicString text;
    XmlElement* document = TestResults_BuildReport(root);
    if (!document)
        return text;
    text.SetConcat(kUnitTestReportDeclaration, "\r");
    document->Write(&text);
    delete document;
    return text;
}

bool UnitTests_WriteReport(TestResultNode* root, const char* path) {
    const DynamicString text = UnitTestReport_GetText(root);
    if (text.IsEmpty()) {
        QO_WARNING("UnitTests_WriteReport: no memory for the report of %s", path ? path : "");
        return false;
    }
    // A whole document ends with its closing tag; a text cut at the string
    // length limit or broken off for want of memory does not.
    static constexpr char kClose[] = "</test-results>\r";
    const int32_t n = text.GetLength();
    const int32_t closeLength = int32_t(sizeof kClose - 1);
    // The closing text is 16 characters long. The length test comes first because a shorter text
    // would put the compared address before its start.
    if (n < closeLength ||
        std::memcmp(text.CStr() + n - closeLength, kClose, size_t(closeLength)) != 0) {
        QO_WARNING("UnitTests_WriteReport: the report of %s could not be made whole; not written",
                   path ? path : "");
        return false;
    }
    const int32_t file = QoFileOpen(path, kQoFileModeWrite);
    if (!file)
        return false;
    // A short write counts as failure, and the file is closed either way.
    const bool written = QoFileWrite(file, text.CStr(), n) == n;
    QoFileClose(file);
    return written;
}

// Recurses depth first, sharing one set of counters. Only childless nodes add to testCases, while
// successes also counts suites: two suites holding one pass, two failures and one skip give
// testCases 4, successes 3, failures 2 and ignored 1.
void TestResults_VisitNode(TestResultNode* node, XmlElement* parent, TestReportCounters* counters) {
    if (!node || !parent || !counters)
        return;
    const bool isCase = node->children.GetCount() == 0;
    XmlElement* element = new XmlElement(isCase ? "test-case" : "test-suite");
    if (!element)
        return;
    if (isCase)
        counters->testCases++;
    element->AddAttribute("name", node->name.CStr());
    switch (node->result) {
        case kTestResultSuccess:
            element->AddAttribute("executed", "true");
            element->AddAttribute("success", "true");
            counters->successes++;
            break;
        case kTestResultFailure: {
            element->AddAttribute("executed", "true");
            element->AddAttribute("success", "false");
            counters->failures++;
            XmlElement* failure = new XmlElement("failure");
            if (!failure)
                break;
            // The message only switches this part on; the text written is the place, such as File:
            // a.cpp Line: 2.
            if (!node->message.IsEmpty()) {
                XmlElement* message = new XmlElement("message");
                if (message) {
                    DynamicString where;
                    where.SetConcat("File: ", node->file.CStr());
                    where += " Line: ";
                    where += int(node->line);
                    message->AddChild(TestAllTextElement(where.CStr()));
                    failure->AddChild(message);
                }
            }
            if (!node->detail.IsEmpty()) {
                XmlElement* trace = new XmlElement("stack-trace");
                if (trace) {
                    trace->AddChild(TestAllTextElement(node->detail.CStr()));
                    failure->AddChild(trace);
                }
            }
            element->AddChild(failure);
            break;
        }
        case kTestResultNotExecuted:
            element->AddAttribute("executed", "false");
            counters->ignored++;
            break;
        // An unknown result adds no executed or success attribute and no count beyond testCases.
        default:
            break;
    }
    DynamicString time;
    time.Format("%f", double(node->extra));
    element->AddAttribute("time", time.CStr());
    if (!isCase) {
        XmlElement* results = new XmlElement("results");
        // Without this element the children are neither written nor counted.
        if (results) {
            for (TestResultNode* c = node->children.Head(); c; c = c->Next())
                TestResults_VisitNode(c, results, counters);
            element->AddChild(results);
        }
    }
    parent->AddChild(element);
}

void UnitTestsResetForTests() {
    TestAllDeleteRoot();
    g_unitTestPool = nullptr;
}
