// The framework's unit-test runner: a fixed list of maths checks and the
// string self-tests (StringTests.h), timed, filed in a result tree under
// "DoviDAZ Unit Tests" and written as an XML report to
// "UnitTestReports\NewTests.xml".
#pragma once

#include "dovidaz/Support/UnitTest/TestResults.h"

#include <cstdint>

constexpr char kUnitTestsRootName[] = "DoviDAZ Unit Tests";
constexpr char kUnitTestsSourceFile[] = "dovidaz\\Support/UnitTest/TestAll";
constexpr char kUnitTestsReportPath[] = "UnitTestReports\\NewTests.xml";
// The report's first line, ended by a carriage return alone.
constexpr char kUnitTestReportDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"ASCII\" standalone=\"no\"?>";

// The root of the result tree made by UnitTests_Init; null before.
extern TestResultNode* g_unitTestRoot;
// The pool UnitTests_RunAll tests with; null: the framework pool.
extern MemoryManager* g_unitTestPool;

// Makes `pool` the pool of the result tree, of the XML elements and of the
// strings, and a new root named "DoviDAZ Unit Tests" (a root left from
// before is deleted first). False when the root could not be made.
bool UnitTests_Init(MemoryManager* pool);

// Runs the list with the test pool: UnitTests_Init, each check timed and
// filed (result 0 when it holds, 1 when not) with its expression text, suite
// path, source file and line, FixedStringTests and DynamicStringTests, then
// UnitTests_WriteReport to
// "UnitTestReports\NewTests.xml". The tree is deleted afterwards and the
// string memory manager and the tree's pools are put back as they were, so
// that the rest of the program's strings never meet the test pool.
void UnitTests_RunAll();

// The report text of the tree: the declaration, "\r", then the report
// document (TestResults_BuildReport) written out. Empty when the document
// could not be made; cut short when it would pass the string length limit
// or the pool ran out (it then does not end with "</test-results>\r").
DynamicString UnitTestReport_GetText(TestResultNode* root);

// Writes UnitTestReport_GetText of the tree to the file (opened for writing
// through the file layer); nothing is written when the file cannot be opened
// or the text could not be made whole. The document and the text are freed
// in every case; the result tree is kept. True when the file was written.
bool UnitTests_WriteReport(TestResultNode* root, const char* path);

// Turns one result node into a "test-case" (no children) or "test-suite"
// element appended to `parent`, counting into the counters.
void TestResults_VisitNode(TestResultNode* node, XmlElement* parent, TestReportCounters* counters);

// The tree deleted, both globals cleared.
void UnitTestsResetForTests();
