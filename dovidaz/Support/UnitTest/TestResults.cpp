/*
 * Keeps test outcomes as a tree of named nodes and turns such a tree into an XML document.
 * TestResults_AddResult walks a dotted path down from the root, makes the nodes it lacks and
 * appends the leaf; TestResults_BuildReport sets up the outer elements, has TestResults_VisitNode
 * convert the nodes, then fills in the totals. Both trees are owned from the top down, so deleting
 * a node or element deletes what hangs below it, and the parent pointers only refer back.
 * XmlElement::Write appends the whole document to one string, depth first.
 */
#include "dovidaz/Support/UnitTest/TestResults.h"

#include "dovidaz/Serialise/XmlElementTags.h"
#include "dovidaz/Support/UnitTest/TestAll.h"

#include <cstring>

constinit MemoryManager* g_testResultPool = nullptr;
constinit MemoryManager* g_xmlPool = nullptr;

// ---------------------------------------------------------------------------
// Result nodes

TestResultNode::TestResultNode(const char* nodeName, TestResultNode* parentNode, int32_t nodeResult,
                               float extraWord, const char* fileName, int32_t fileLine)
    : name(nodeName),
      result(nodeResult),
      file(fileName),
      line(fileLine),
      extra(extraWord),
      parent(parentNode) {}

void TestResultNode::FreeChildren(CSListHeader<TestResultNode>* list) {
    if (list)
        list->DeleteAll();
}

// Deleting a child runs its own Destroy, so the teardown goes down the whole subtree. The node
// itself stays in its parent's list, and a second call, as from the destructor, finds only empty
// members.
void TestResultNode::Destroy() {
    FreeChildren(&children);
    name.Destroy();
    message.Destroy();
    detail.Destroy();
    file.Destroy();
}

TestResultNode* TestResultNode::FindChild(const char* childName) const {
    const int n = childName ? int(std::strlen(childName)) : 0;
    // Lengths are compared first, and an empty name skips memcmp since CStr may be null for it.
    // Null and empty childName both match the first nameless node.
    for (TestResultNode* c = children.Head(); c; c = c->Next())
        if (c->name.GetLength() == n &&
            (n == 0 || std::memcmp(c->name.CStr(), childName, size_t(n)) == 0))
            return c;
    return nullptr;
}

TestResultNode* UnitTestReport::RemoveEntry(CSListHeader<TestResultNode>* list,
                                            TestResultNode* entry) {
    if (!list || !entry || !list->Contains(entry))
        return nullptr;
    TestResultNode* next = entry->Next();
    list->Remove(entry);
    delete entry;
    return next;
}

void UnitTestReport::SetName(TestResultNode* record, const DynamicString* pooled) {
    if (!record)
        return;
    record->result = 0;
    record->line = 0;
    record->extra = 0.0f;
    record->name.SetCStr(pooled ? pooled->CStr() : nullptr);
}

void UnitTestReport::SetNamePair(TestResultNode* record, DynamicString* first,
                                 DynamicString* second) {
    if (record) {
        record->message.SetCStr(first ? first->CStr() : nullptr);
        record->detail.SetCStr(second ? second->CStr() : nullptr);
    }
    // Freed even when record is null, and only after both copies, so one string passed as first
    // and second still fills both fields.
    if (first)
        first->Clear();
    if (second)
        second->Clear();
}

TestResultNode* UnitTestReport::AddCase(TestResultNode* report, DynamicString* pooled) {
    TestResultNode* entry = nullptr;
    if (report) {
        const char* text = pooled && pooled->CStr() ? pooled->CStr() : "";
        entry = new TestResultNode(text, report, kTestResultSuccess, 0.0f, "", 0);
        if (entry)
            report->children.InsertAfter(entry, nullptr);
    }
    if (pooled)
        pooled->Clear();
    return entry;
}

TestResultNode* TestResults_AddResult(TestResultNode* root, const char* testName,
                                      const char* dottedPath, int32_t result, float extraWord,
                                      const char* file, int32_t line) {
    if (!root)
        return nullptr;
    TestResultNode* node = root;
    const char* p = dottedPath ? dottedPath : "";
    // Maths.Vector.Add gives components of 5, 6 and 3 characters, and the last has no dot after
    // it, which ends the loop. An empty or null path gives one empty component, so the leaf lands
    // under a nameless node.
    for (;;) {
        const char* dot = std::strchr(p, '.');
        const size_t n = dot ? size_t(dot - p) : std::strlen(p);
        DynamicString component(p, int(n));
        const char* componentText = component.CStr() ? component.CStr() : "";
        TestResultNode* child = node->FindChild(componentText);
        if (!child) {
            child = new TestResultNode(componentText, node, kTestResultSuccess, 0.0f, "", 0);
            if (!child)
                return nullptr;
            node->children.InsertAfter(child, nullptr);
        }
        node = child;
        if (!dot)
            break;
        p = dot + 1;
    }
    // Made anew without a search, so filing the same name twice leaves two leaves in filing order.
    TestResultNode* leaf = new TestResultNode(testName, node, result, extraWord, file, line);
    if (leaf)
        node->children.InsertAfter(leaf, nullptr);
    return leaf;
}

// ---------------------------------------------------------------------------
// XML elements

XmlElement::~XmlElement() {
    children.DeleteAll();
    attributes.DeleteAll();
}

void XmlElement::AddAttribute(XmlAttribute* attribute) {
    if (attribute)
        attributes.InsertAfter(attribute, nullptr);
}

bool XmlElement::AddAttribute(const char* attributeName, const char* attributeValue) {
    XmlAttribute* a = new XmlAttribute(attributeName, attributeValue);
    AddAttribute(a);
    return a != nullptr;
}

void XmlElement::AddChild(XmlElement* child) {
    if (!child)
        return;
    child->parent = this;
    children.InsertAfter(child, nullptr);
}

void XmlElement::OpenTag(DynamicString* text) const {
    XmlTagOpenBegin(text, name.CStr());
    for (const XmlAttribute* a = attributes.Head(); a; a = a->Next())
        XmlTagAttribute(text, a->name.CStr(), a->value.CStr());
    XmlTagOpenEnd(text, isEmpty != 0);
}

void XmlElement::Write(DynamicString* text) const {
    OpenTag(text);
    *text += "\r";
    // Children of an element marked empty are not written, yet they stay owned and are freed with
    // it.
    if (isEmpty)
        return;
    for (const XmlElement* c = children.Head(); c; c = c->Next())
        c->Write(text);
    if (!noClosingTag)
        XmlEndTag(text, name.CStr());
}

// ---------------------------------------------------------------------------
// The report document

XmlElement* TestResults_BuildReport(TestResultNode* root) {
    if (!root)
        return nullptr;
    XmlElement* testResults = new XmlElement("test-results");
    XmlElement* testSuite = new XmlElement("test-suite");
    XmlElement* results = new XmlElement("results");
    // Nothing is linked yet, so the three are deleted one by one; deleting a null one does
    // nothing.
    if (!testResults || !testSuite || !results) {
        delete testResults;
        delete testSuite;
        delete results;
        return nullptr;
    }
    TestReportCounters counters = {};
    for (TestResultNode* c = root->children.Head(); c; c = c->Next())
        TestResults_VisitNode(c, results, &counters);

    // One buffer serves every number, as each attribute copies the text into its own string. The
    // totals are known only after the walk; attributes have a list of their own and still come out
    // ahead of the children.
    DynamicString number;
    testResults->AddAttribute("name", root->name.CStr());
    number.SetConcatInt("", counters.testCases);
    testResults->AddAttribute("total", number.CStr());
    number.SetConcatInt("", counters.failures);
    testResults->AddAttribute("errors", number.CStr());
    testResults->AddAttribute("failures", number.CStr());
    number.SetConcatInt("", counters.ignored);
    testResults->AddAttribute("ignored", number.CStr());
    testSuite->AddAttribute("name", root->name.CStr());
    testSuite->AddAttribute("success", "true");

    testSuite->AddChild(results);
    testResults->AddChild(testSuite);
    return testResults;
}

// The trees have to be deleted first, since their blocks go back through these pointers.
void TestResultsResetForTests() {
    g_testResultPool = nullptr;
    g_xmlPool = nullptr;
}
