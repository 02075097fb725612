// The AI scripts the game ships in data/scripts, loaded as at start-up with
// the AI library's own tables: every condition line and every action line
// makes its record and every goto finds its state.
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads the shipped scripts from the source tree and compares what the loader built with a
// separate count of the same text. SetUp clears the script and plug state, then points the host
// device's root at the data directory, so the test has to load after it. ShippedScriptsCount reads
// each script directly, without the loader, so a line the loader drops shows up as a difference in
// the totals. TearDown clears the same state again for later tests.
struct ShippedScriptsTest : FileLayerTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FileLayerTest::SetUp());
        AIScriptResetForTests();
        AIPlugsResetForTests();
        data = qo_test::SourceRoot();
        if (!data.empty() && data.back() != '/')
            data += '/';
        data += "data/";
        // The strict comparison leaves room for the terminator, and a failure returns before
        // strcpy, which does no length check of its own.
        ASSERT_LT(data.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, data.c_str());
    }
    void TearDown() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        FileLayerTest::TearDown();
    }
    std::string data;
};

// The IF lines and the lines of ACTIONS blocks of a script's text.
struct ShippedScriptsLines {
    int32_t conditions = 0;
    int32_t actions = 0;
};

ShippedScriptsLines ShippedScriptsCount(const std::string& path) {
    ShippedScriptsLines n;
    std::ifstream in(path);
    std::string line;
    bool inActions = false;
    bool actionsNext = false;
    while (std::getline(in, line)) {
        // Cuts a comment from ';' on; without one, find gives npos and substr keeps the whole
        // line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        if (first == "ACTIONS") {
            actionsNext = true;
        } else if (first == "{") {
            // Only a brace directly following an ACTIONS line opens a counted block; a brace after
            // any other heading leaves inActions false.
            inActions = actionsNext;
            actionsNext = false;
        } else if (first == "}") {
            inActions = false;
        } else if (first == "IF") {
            ++n.conditions;
        } else if (inActions) {
            ++n.actions;
        }
    }
    return n;
}

TEST_F(ShippedScriptsTest, EveryLineCompiles) {
    std::vector<uint8_t> region(256 * 1024);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = cursor + region.size();
    AIScriptLoadAll("scripts", &cursor, &end);
    std::string names;
    for (const AIScript* script = AIScript_GlobalList()->head; script; script = script->next) {
        SCOPED_TRACE(script->name);
        names += std::string(names.empty() ? "" : " ") + script->name;
        ShippedScriptsLines compiled;
        for (const AIScriptState* state = script->states.head; state; state = state->next) {
            for (const AIScriptCondition* c = state->conditions.head; c; c = c->next) {
                ++compiled.conditions;
                if (c->targetName) {
                    EXPECT_NE(c->target, nullptr) << c->targetName;
                }
            }
            for (const AIScriptAction* a = state->actions.head; a; a = a->next)
                ++compiled.actions;
        }
        const ShippedScriptsLines written =
            ShippedScriptsCount(data + "scripts/" + script->name + ".scp");
        // An unopened file counts as 0 lines, so this keeps the equalities below from passing as 0
        // == 0.
        EXPECT_GT(written.conditions, 0);
        EXPECT_EQ(compiled.conditions, written.conditions);
        EXPECT_EQ(compiled.actions, written.actions);
        EXPECT_STREQ(script->states.head->name, "Base");
    }
    // Also fails when nothing was loaded, since the loop would then check nothing.
    EXPECT_EQ(names, "wanderer guard");
}

}  // namespace
