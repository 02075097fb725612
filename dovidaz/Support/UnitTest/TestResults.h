// The unit tests' result tree and its XML report document.
//
// Results are filed under dotted suite paths ("Maths.Vector.Add"): each path
// component is a node, the test itself a leaf under the last one. The report
// is a tree of XmlElements written out as text, one tag per line, each line
// ended by a carriage return only.
//
// Nodes come from g_testResultPool, elements and attributes from g_xmlPool,
// their strings from the string memory manager; with no pool, or a pool
// without room, a new-expression yields null and the callers skip the node.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstdint>

extern MemoryManager* g_testResultPool;
extern MemoryManager* g_xmlPool;

// A result: 0 success, 1 failure, 2 not executed.
enum : int32_t { kTestResultSuccess = 0, kTestResultFailure = 1, kTestResultNotExecuted = 2 };

class TestResultNode : public CSListLink<TestResultNode> {
public:
    FRAMEWORK_CLASS_ALLOCATION(TestResultNode, g_testResultPool)

    // message and detail empty.
    TestResultNode(const char* nodeName, TestResultNode* parentNode, int32_t nodeResult,
                   float extraWord, const char* fileName, int32_t fileLine);
    // Destroy.
    ~TestResultNode() { Destroy(); }
    TestResultNode(const TestResultNode&) = delete;
    TestResultNode& operator=(const TestResultNode&) = delete;

    void SetMessage(const char* text) { message.SetCStr(text); }
    void SetDetail(const char* text) { detail.SetCStr(text); }
    // Tears the node down: its children go (FreeChildren), then the four
    // strings are freed.
    void Destroy();
    // Tears down every node of the list (its own children and strings) and
    // gives each back to the test-result pool with its exact size; the list
    // is left empty. Null does nothing.
    static void FreeChildren(CSListHeader<TestResultNode>* list);
    // The first child with that name (compared exactly), or null.
    TestResultNode* FindChild(const char* childName) const;

    CSListHeader<TestResultNode> children;
    DynamicString name;
    int32_t result;
    DynamicString message;
    DynamicString detail;
    DynamicString file;
    int32_t line;
    float extra;  // the run time in seconds
    TestResultNode* parent;
};

// The result-tree node under the name the string self-tests know it by.
using UnitTestNode = TestResultNode;

// The report's routines over its entries (result nodes) and the pooled
// strings the string self-tests hand it: a pooled string is a DynamicString
// whose block (a 16-bit header, the text and its terminator) is freed with
// the size (length + 18) rounded down to 16, the length being the header
// without bit 0x8000.
struct UnitTestReport {
    // Unlinks the entry from the list (its neighbours, or the list's head
    // and tail, relinked; the count one less), frees its strings and then
    // the entry with its exact size. The entry that followed it; null for
    // the last, and for a null list or entry or one the list does not hold
    // (nothing changes then).
    static TestResultNode* RemoveEntry(CSListHeader<TestResultNode>* list, TestResultNode* entry);
    // Clears the record's result, line and time words and copies the pooled
    // string's text into its name (empty for a null or empty string). The
    // pooled string is kept.
    static void SetName(TestResultNode* record, const DynamicString* pooled);
    // Copies the two texts into the record's message and detail, then frees
    // both pooled strings.
    static void SetNamePair(TestResultNode* record, DynamicString* first, DynamicString* second);
    // A test case (result 0, no file) named by a copy of the pooled string's
    // text, appended to the report's children; then the pooled string is
    // freed. The case, or null when none could be made (the string is freed
    // all the same).
    static TestResultNode* AddCase(TestResultNode* report, DynamicString* pooled);
};

class XmlAttribute : public CSListLink<XmlAttribute> {
public:
    FRAMEWORK_CLASS_ALLOCATION(XmlAttribute, g_xmlPool)

    XmlAttribute(const char* attributeName, const char* attributeValue)
        : name(attributeName), value(attributeValue) {}

    DynamicString name;
    DynamicString value;
};

class XmlElement : public CSListLink<XmlElement> {
public:
    FRAMEWORK_CLASS_ALLOCATION(XmlElement, g_xmlPool)

    // Empty lists, both flags 0, no parent.
    explicit XmlElement(const char* elementName) : name(elementName) {}
    // Deletes the children and the attributes.
    ~XmlElement();
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    // Appends the attribute (null is ignored).
    void AddAttribute(XmlAttribute* attribute);
    // A new attribute with that name and value, appended; false when none
    // could be made.
    bool AddAttribute(const char* attributeName, const char* attributeValue);
    // Appends the child with this element as its parent (null is ignored).
    void AddChild(XmlElement* child);

    // "<name", each attribute as ` name="value"`, "/" when isEmpty, ">"; the
    // name and the attributes escaped (XmlElementTags.h).
    void OpenTag(DynamicString* text) const;
    // The opening tag and "\r"; unless isEmpty every child in order; unless
    // isEmpty or noClosingTag the closing tag "</name>\r".
    void Write(DynamicString* text) const;

    DynamicString name;
    uint8_t isEmpty = 0;
    uint8_t noClosingTag = 0;
    XmlElement* parent = nullptr;
    CSListHeader<XmlElement> children;
    CSListHeader<XmlAttribute> attributes;
};

// The four report counters, zeroed before the walk.
struct TestReportCounters {
    int32_t testCases;
    int32_t successes;
    int32_t failures;
    int32_t ignored;
};

// Files a result: every component of the dotted path is found among the
// current node's children or made (result 0, no file), then the leaf (test
// name, result, extra word, file, line) is appended to the last. The leaf, or
// null when a node could not be made.
TestResultNode* TestResults_AddResult(TestResultNode* root, const char* testName,
                                      const char* dottedPath, int32_t result, float extraWord,
                                      const char* file, int32_t line);

// The report document: "test-results" (name, total, errors, failures,
// ignored) holding "test-suite" (name, success) holding "results", into
// which every child of the root is walked (TestResults_VisitNode, TestAll.h).
// Null when the elements could not be made.
XmlElement* TestResults_BuildReport(TestResultNode* root);

// Both pools forgotten.
void TestResultsResetForTests();
