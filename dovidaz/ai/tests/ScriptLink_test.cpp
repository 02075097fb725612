// The AI script lists and their linking: finding scripts (level, global,
// "default"), naming them, setting global scripts aside and back, the list
// of new scripts read from a folder, deriving one script from another and
// linking references, return states and prepared arguments; the creature
// placement of an index.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/tests/navkit.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Hand-made records: what the compiler would leave for the linking steps.
struct ScriptLinkRecords {
    // Intrusive lists link these records by address, so they live in deques: emplace_back at the
    // end never moves existing elements. In a vector, growth would leave every next, target and
    // name pointer dangling.
    std::deque<AIScript> scripts;
    std::deque<AIScriptState> states;
    std::deque<AIScriptCondition> lines;
    std::deque<AIScriptRef> refs;
    // Short strings keep their characters inside the std::string object itself, so the strings too
    // must stay where they are for Text's pointers to hold.
    std::deque<std::string> texts;

    // Returns a writable pointer into a string owned by this object. It stays valid until the
    // records are destroyed, and two calls with the same text give two different addresses, which
    // the deep-copy checks rely on.
    char* Text(const char* text) {
        texts.emplace_back(text);
        return texts.back().data();
    }
    // Appended to the level's list with sys, else to the global list.
    AIScript* Script(const char* name, AISys* sys = nullptr) {
        // The record goes into a list at once, so the order of calls in a test is the order in
        // which lookup, naming and linking meet the scripts.
        AIScript* script = &scripts.emplace_back();
        script->name = Text(name);
        ScriptKit_Add(script, sys);
        return script;
    }
    // Appends at the tail; the tests that compare state names in order depend on this.
    AIScriptState* State(AIScript* script, const char* name) {
        AIScriptState* state = &states.emplace_back();
        state->name = Text(name);
        AIScriptList_Append(&script->states, state);
        return state;
    }
    // A null argument stays null instead of becoming an empty text, because a parse function can
    // tell the two apart. A null def is accepted here for tests that only derive and never link
    // the line.
    AIScriptCondition* Line(AIScriptList<AIScriptCondition>* list, const AIScriptConditionDef* def,
                            const char* argument) {
        AIScriptCondition* line = &lines.emplace_back();
        line->def = def;
        line->argument = argument ? Text(argument) : nullptr;
        AIScriptList_Append(list, line);
        return line;
    }
    // The list may be a script's own references or those of one state. The source bits tell
    // linking whether to search the level's scripts, the globals or both; the script and
    // returnState fields are left for linking to fill.
    AIScriptRef* Ref(AIScriptList<AIScriptRef>* list, const char* scriptName,
                     const char* returnName, uint8_t source) {
        AIScriptRef* ref = &refs.emplace_back();
        ref->scriptName = scriptName ? Text(scriptName) : nullptr;
        ref->returnName = returnName ? Text(returnName) : nullptr;
        ref->source = source;
        AIScriptList_Append(list, ref);
        return ref;
    }
};

// Flattens a linked list into a vector, so one comparison checks members, order and length
// together. It follows next until null.
template <class T>
std::vector<T*> ScriptLinkItems(const AIScriptList<T>& list) {
    std::vector<T*> items;
    for (T* item = list.head; item; item = item->next)
        items.push_back(item);
    return items;
}

// A game condition whose parse function notes the script it was given and
// prepares the argument's length.
std::vector<AIScript*> g_scriptLinkParsedFor;
// Gives -1 for a null argument, which no real length can produce: "abc" prepares 3, no argument
// prepares -1. A test can thus tell a call with no text from no call at all.
AIScriptArg ScriptLinkParse(AISys*, const char* argument, AIScript* script) {
    g_scriptLinkParsedFor.push_back(script);
    AIScriptArg arg;
    arg.number = argument ? float(std::strlen(argument)) : -1.0f;
    return arg;
}
// LinkPlain has no parse function, so linking has to leave its prepared value alone. The table is
// registered without a count, and the entry of nulls marks its end.
const AIScriptConditionDef g_scriptLinkConditions[] = {
    {"LinkParse", nullptr, ScriptLinkParse},
    {"LinkPlain", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

// The script lists and the note of parse calls are global state, so both are cleared on either
// side of each test.
struct ScriptLinkTest : ::testing::Test {
    void SetUp() override {
        AIScriptResetForTests();
        g_scriptLinkParsedFor.clear();
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed. The reset therefore drops the global
        // list's links while the records in rec still exist.
        AIScriptResetForTests();
        g_scriptLinkParsedFor.clear();
    }

    AISys sys;
    // Owns what the lists point at and has to outlive every use of them in a test.
    ScriptLinkRecords rec;
};

// The same name is given to a level and a global script in different case, so each row shows both
// which list wins and that case is ignored.
TEST_F(ScriptLinkTest, FindLooksInTheLevelThenTheGlobalsThenDefault) {
    AIScript* levelGuard = rec.Script("Guard", &sys);
    AIScript* globalGuard = rec.Script("guard");
    AIScript* globalDog = rec.Script("Dog");
    AIScript* fallBack = rec.Script("Default");
    AIScript* levelOnly = rec.Script("Boss", &sys);

    // The three flags stand in the order of AIScript_Find's last parameters: fall back to
    // "default", search the level, search the globals.
    struct Row {
        AISys* sys;
        const char* name;
        bool fallBack, level, global;
        AIScript* expected;
    };
    // With "GUARD" both lists could answer and the level's script wins; closing the level with
    // false yields the global one. "Boss" with only the globals open gives null, since a level
    // script is not seen there. A null name matches nothing but may still fall back.
    const Row rows[] = {
        {&sys, "GUARD", false, true, true, levelGuard},
        {&sys, "guard", false, false, true, globalGuard},
        {nullptr, "Guard", false, true, true, globalGuard},
        {&sys, "dog", false, true, true, globalDog},
        {&sys, "Dog", false, true, false, nullptr},
        {&sys, "Boss", false, false, true, nullptr},
        {&sys, "Boss", true, true, false, levelOnly},
        {&sys, "Nobody", false, true, true, nullptr},
        {&sys, "Nobody", true, true, true, fallBack},
        {&sys, "Nobody", true, false, false, fallBack},  // "default" is always a global
        {&sys, nullptr, false, true, true, nullptr},
        {&sys, nullptr, true, true, true, fallBack},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name ? row.name : "<null>");
        EXPECT_EQ(AIScript_Find(row.sys, row.name, row.fallBack, row.level, row.global),
                  row.expected);
    }
    // No "default" among the globals: the fall-back finds nothing.
    AIScriptList_Remove(AIScript_GlobalList(), fallBack);
    // All three flags are on, yet the answer is null: the fall-back is an ordinary lookup that can
    // fail, so callers have to expect null even when they ask for it.
    EXPECT_EQ(AIScript_Find(&sys, "Nobody", true, true, true), nullptr);
}

TEST_F(ScriptLinkTest, NamesCountLevelScriptsThenGlobalsNotOverridden) {
    rec.Script("Guard", &sys);
    rec.Script("Boss", &sys);
    rec.Script("GUARD");  // overridden by the level's Guard
    rec.Script("Dog");
    rec.Script("boss");  // overridden too
    rec.Script("Cat");

    std::vector<std::string> names;
    // The loop ends at the first null, so it relies on the numbering having no gaps. Guard and
    // Boss take 0 and 1; the globals GUARD and boss are skipped without using up a number, so Dog
    // is 2 and Cat is 3.
    for (int32_t n = 0; const char* name = AIScript_GetName(&sys, n); ++n)
        names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Guard", "Boss", "Dog", "Cat"}));
    // Both ends of the range answer null: -1 lies before the first name and 4 is one past Cat.
    EXPECT_EQ(AIScript_GetName(&sys, -1), nullptr);
    EXPECT_EQ(AIScript_GetName(&sys, 4), nullptr);
    // Without an AI system only the globals count, every one of them.
    EXPECT_STREQ(AIScript_GetName(nullptr, 0), "GUARD");
    // Nothing overrides the globals here, so boss keeps number 2 and Cat moves to 3. A number is
    // only meaningful together with the system it was asked for.
    EXPECT_STREQ(AIScript_GetName(nullptr, 3), "Cat");
    EXPECT_EQ(AIScript_GetName(nullptr, 4), nullptr);
}

TEST_F(ScriptLinkTest, UnloadSetsGlobalsAsideUntilRestored) {
    AIScript* level = rec.Script("Guard", &sys);
    AIScript* global = rec.Script("Guard");
    AIScript* dog = rec.Script("Dog");

    // The result is 0 only when a global script was set aside. An unknown name, a null one and a
    // bare extension all give 1.
    EXPECT_EQ(AIScript_Unload(&sys, "Nobody.scp"), 1);
    EXPECT_EQ(AIScript_Unload(&sys, nullptr), 1);
    EXPECT_EQ(AIScript_Unload(&sys, ".scp"), 1);

    // The level's script goes first, the global one stays.
    EXPECT_EQ(AIScript_Unload(&sys, "guard.SCP"), 1);
    // The extension is dropped and case ignored, so "guard.SCP" reaches the level's Guard.
    // Removing a level script also answers 1, so that result alone does not mean nothing happened.
    EXPECT_EQ(sys.levelScripts.head, nullptr);
    // The script has left the level's list but keeps its level flag; the record itself still
    // belongs to the test.
    EXPECT_EQ(level->flags & kAIScriptLevel, kAIScriptLevel);
    EXPECT_EQ(AIScript_Find(&sys, "Guard", false, true, true), global);

    // Then the global one is set aside: unloaded and no longer found.
    EXPECT_EQ(AIScript_Unload(&sys, "Guard.scp"), 0);
    EXPECT_EQ(global->unloaded, 1);
    EXPECT_EQ(AIScript_Find(&sys, "Guard", false, true, true), nullptr);
    EXPECT_EQ(ScriptLinkItems(*AIScript_GlobalList()), (std::vector<AIScript*>{dog}));
    EXPECT_EQ(AIScript_Unload(nullptr, "Guard"), 1);  // nothing left of that name

    // A global script of the same name made meanwhile gives way on restore.
    rec.Script("GUARD");
    // Dog is set aside after Guard, which leaves only the newly made GUARD in the global list
    // before the restore.
    EXPECT_EQ(AIScript_Unload(nullptr, "Dog"), 0);
    AIScript_RestoreUnloaded();
    // GUARD has been taken out, and the two scripts come back in the order they were set aside.
    // The very same records return, so pointers held to them are good again.
    EXPECT_EQ(ScriptLinkItems(*AIScript_GlobalList()), (std::vector<AIScript*>{global, dog}));
    EXPECT_EQ(global->unloaded, 0);
    EXPECT_EQ(dog->unloaded, 0);
    EXPECT_EQ(AIScript_Find(nullptr, "guard", false, false, true), global);

    // The set-aside list is empty again.
    AIScript_RestoreUnloaded();
    // A second restore must change nothing; appending a script that is already linked would
    // corrupt the list.
    EXPECT_EQ(ScriptLinkItems(*AIScript_GlobalList()), (std::vector<AIScript*>{global, dog}));
}

TEST_F(ScriptLinkTest, ScriptRefTakesTheGlobalOfTheSameName) {
    // Built by hand instead of through Script(), so it has a name but is in no list. It plays the
    // part of a pointer kept from before the scripts were replaced.
    AIScript* old = &rec.scripts.emplace_back();
    old->name = rec.Text("Guard");
    // Has no name to look up, so a reference to it has to stay as it is.
    AIScript* unnamed = &rec.scripts.emplace_back();
    AIScript* global = rec.Script("GUARD");

    AIScript* ref = old;
    // The pointer is passed by address and rewritten in place: "Guard" finds the global "GUARD".
    AIScript_ResolveScriptRef(&ref);
    EXPECT_EQ(ref, global);
    ref = unnamed;
    AIScript_ResolveScriptRef(&ref);
    EXPECT_EQ(ref, unnamed);
    AIScriptList_Remove(AIScript_GlobalList(), global);
    ref = old;
    AIScript_ResolveScriptRef(&ref);
    // With no global of that name left, the old pointer is kept and not cleared.
    EXPECT_EQ(ref, old);
    ref = nullptr;
    AIScript_ResolveScriptRef(&ref);
    EXPECT_EQ(ref, nullptr);
    // Both a null script and a null address are accepted, so callers need no check of their own.
    AIScript_ResolveScriptRef(nullptr);
}

// One LinkAll call over hand-made records covers the preparing of arguments, the search for the
// base state, and the keeping or dropping of references in both lists.
TEST_F(ScriptLinkTest, LinkPreparesFindsBaseAndKeepsOnlyReferencesToOthers) {
    // The table has to be registered before the lookups, as the lines below store the definitions
    // they return.
    AIScript_RegisterGameConditions(g_scriptLinkConditions);
    const AIScriptConditionDef* parse = AIScript_FindCondition("LinkParse");
    const AIScriptConditionDef* plain = AIScript_FindCondition("LinkPlain");

    AIScript* guard = rec.Script("Guard", &sys);
    AIScript* helper = rec.Script("Helper");
    AIScript* fallBack = rec.Script("default");
    AIScriptState* idle = rec.State(guard, "Idle");
    AIScriptState* base = rec.State(guard, "BASE");
    AIScriptCondition* prepared = rec.Line(&idle->conditions, parse, "abc");
    AIScriptCondition* untouched = rec.Line(&idle->conditions, plain, "abcd");
    // A marker value: had linking parsed "abcd" with a length function it would read 4, so a
    // remaining 9 proves the line was skipped.
    untouched->prepared.number = 9.0f;
    AIScriptCondition* noArgument = rec.Line(&base->conditions, parse, nullptr);

    // Script-level references: to another script, to itself, to nothing
    // (the fall-back), to a level script among the globals only.
    AIScriptRef* toHelper = rec.Ref(&guard->refs, "helper", "idle", kAIScriptRefGlobal);
    // Finds Guard itself, and a script that refers to itself gains nothing, so linking takes this
    // reference out of the list.
    rec.Ref(&guard->refs, "Guard", "Idle", kAIScriptRefLevel | kAIScriptRefGlobal);
    // Neither the script nor the return state exists. The script falls back to "default", while
    // the state has no fall-back and becomes null; the reference is kept all the same.
    AIScriptRef* toDefault = rec.Ref(&guard->refs, "Missing", "Nowhere", kAIScriptRefGlobal);
    // References inside a state are linked like those of the script, including the condition lines
    // they carry.
    AIScriptRef* refLine = rec.Ref(&base->refs, "Helper", "Idle", kAIScriptRefGlobal);
    AIScriptCondition* refCondition = rec.Line(&refLine->conditions, parse, "xy");
    // In the global "default": a reference that falls back to itself goes.
    rec.Ref(&fallBack->refs, "Missing", nullptr, kAIScriptRefGlobal);
    AIScriptState* helperBase = rec.State(helper, "Base");
    // Only the level bit is set, so a global script here refers to a level script.
    AIScriptRef* helperToLevel = rec.Ref(&helper->refs, "Guard", "Base", kAIScriptRefLevel);

    AIScript_LinkAll(&sys);

    // The lengths of the arguments: "abc" gives 3, the missing one gives -1 and "xy" on the
    // reference's line gives 2.
    EXPECT_EQ(prepared->prepared.number, 3.0f);
    EXPECT_EQ(untouched->prepared.number, 9.0f);
    EXPECT_EQ(noArgument->prepared.number, -1.0f);
    EXPECT_EQ(refCondition->prepared.number, 2.0f);
    // The state is named "BASE"; the search for the base state ignores case.
    EXPECT_EQ(guard->base, base);
    EXPECT_EQ(helper->base, helperBase);
    // A script without states simply has a null base; linking does not treat that as a failure.
    EXPECT_EQ(fallBack->base, nullptr);

    // The self-reference in the middle is gone and its neighbours are joined in their old order.
    EXPECT_EQ(ScriptLinkItems(guard->refs), (std::vector<AIScriptRef*>{toHelper, toDefault}));
    EXPECT_EQ(toHelper->script, helper);
    // Helper has no Idle state at all, so the result can only come from Guard, the script that
    // holds the reference.
    EXPECT_EQ(toHelper->returnState, idle);  // found in the referring script
    EXPECT_EQ(toDefault->script, fallBack);
    EXPECT_EQ(toDefault->returnState, nullptr);
    EXPECT_EQ(refLine->script, helper);
    EXPECT_EQ(refLine->returnState, idle);
    // "Missing" falls back to "default", which is the very script holding the reference, so it
    // counts as a self-reference and is dropped.
    EXPECT_EQ(fallBack->refs.head, nullptr);
    EXPECT_EQ(helperToLevel->script, guard);
    // Both scripts have a base state. The return state is Helper's, as Helper is where control
    // comes back to, not the one of Guard.
    EXPECT_EQ(helperToLevel->returnState, helperBase);

    // Parse functions get the referring script, level scripts first.
    EXPECT_EQ(g_scriptLinkParsedFor, (std::vector<AIScript*>{guard, guard, guard}));
}

TEST_F(ScriptLinkTest, ReloadingLeavesTheGlobalScriptsAsTheyAre) {
    AIScript_RegisterGameConditions(g_scriptLinkConditions);
    AIScript* level = rec.Script("Guard", &sys);
    AIScript* global = rec.Script("Helper");
    rec.State(global, "Base");
    AIScriptCondition* line =
        rec.Line(&rec.State(level, "Base")->conditions, AIScript_FindCondition("LinkParse"), "a");
    // There is no "default", so linking would remove this reference. As long as it is still
    // listed, the global script has not been linked.
    AIScriptRef* gone = rec.Ref(&global->refs, "Missing", nullptr, kAIScriptRefGlobal);

    // The flag makes LinkAll handle the level's scripts only; the globals keep whatever state they
    // are in.
    sys.reloading = 1;
    AIScript_LinkAll(&sys);
    EXPECT_EQ(line->prepared.number, 1.0f);
    EXPECT_NE(level->base, nullptr);
    EXPECT_EQ(global->base, nullptr);
    EXPECT_EQ(global->refs.head, gone);
    EXPECT_EQ(g_scriptLinkParsedFor, (std::vector<AIScript*>{level}));

    sys.reloading = 0;
    // The same call with the flag cleared reaches the globals as well: the base is found and the
    // useless reference goes.
    AIScript_LinkAll(&sys);
    EXPECT_NE(global->base, nullptr);
    EXPECT_EQ(global->refs.head, nullptr);
}

// The level load links the level's own scripts (it may run off the main
// thread); the global ones, shared with the level being played, are linked
// at the level's start.
TEST_F(ScriptLinkTest, TheLevelsScriptsAndTheGlobalOnesAreLinkedApart) {
    AIScript* level = rec.Script("Guard", &sys);
    AIScript* global = rec.Script("Helper");
    AIScriptState* levelBase = rec.State(level, "Base");
    AIScriptState* globalBase = rec.State(global, "Base");
    // A global script that refers to a level script: it can be linked only when the level's list
    // is filled.
    AIScriptRef* fromGlobal = rec.Ref(&global->refs, "Guard", nullptr, kAIScriptRefLevel);

    // Writes nothing to the global scripts, not even when one of them refers to the level just
    // linked.
    AIScript_LinkLevel(&sys);
    EXPECT_EQ(level->base, levelBase);
    EXPECT_EQ(global->base, nullptr);
    EXPECT_EQ(fromGlobal->script, nullptr);

    // Works on the global scripts but still needs the system, since a reference with the level bit
    // is looked up in its list.
    AIScript_LinkGlobal(&sys);
    EXPECT_EQ(global->base, globalBase);
    EXPECT_EQ(fromGlobal->script, level);
}

TEST_F(ScriptLinkTest, DeriveWithoutABaseOrFromAGlobalOne) {
    // A missing base leaves the script as it is, done.
    AIScript* lone = rec.Script("Lone", &sys);
    lone->deriveFrom = rec.Text("Nobody");
    lone->flags |= kAIScriptDerivePending;
    // The null cursor and zero end mean there is no arena, which is enough when nothing has to be
    // copied. The result 1 means settled, here without a base; 0 is the answer for a script that
    // must wait.
    EXPECT_EQ(AIScript_ResolveDerive(lone, nullptr, 0, &sys), 1);
    EXPECT_EQ(lone->flags & kAIScriptDerivePending, 0u);
    EXPECT_EQ(lone->states.head, nullptr);

    // Looked up among the globals without the level bit: the level's A (a
    // pending one, that would make C wait) is not the base; the global "A"
    // is, and C's named parameter slots stay its own.
    AIScript* levelA = rec.Script("A", &sys);
    levelA->deriveFrom = rec.Text("Nobody");
    levelA->flags |= kAIScriptDerivePending | kAIScriptDeriveLevel;
    AIScript* c = rec.Script("C", &sys);
    c->deriveFrom = rec.Text("A");
    c->flags |= kAIScriptDerivePending;
    c->params[1] = {rec.Text("Own"), 5.0f};
    AIScript* globalA = rec.Script("a");
    globalA->params[0] = {rec.Text("Speed"), 2.0f};
    globalA->params[1] = {rec.Text("Range"), 3.0f};
    // Globals' "a" has no states, so the parameters are taken over without an arena.
    AIScript_ResolveDeriveAll(&sys, nullptr, 0);
    EXPECT_EQ(c->flags & kAIScriptDerivePending, 0u);
    // Parameters are taken slot by slot: slot 0 is unnamed in C and receives Speed with 2, slot 1
    // already has a name and keeps Own with 5 instead of Range with 3, and slot 2 is unnamed in
    // both.
    EXPECT_STREQ(c->params[0].name, "Speed");
    EXPECT_EQ(c->params[0].value, 2.0f);
    EXPECT_STREQ(c->params[1].name, "Own");
    EXPECT_EQ(c->params[1].value, 5.0f);
    EXPECT_EQ(c->params[2].name, nullptr);
}

// Gives the state names in list order; a state without a name shows up as "<null>" and does not
// break the string.
std::vector<std::string> ScriptLinkStateNames(const AIScript* script) {
    std::vector<std::string> names;
    for (AIScriptState* state : ScriptLinkItems(script->states))
        names.emplace_back(state->name ? state->name : "<null>");
    return names;
}

// A compile arena for the copies deriving makes.
struct ScriptLinkArenaBlock {
    // Cursor and end are plain addresses into bytes, with end one past the last byte. The vector
    // must never be resized afterwards, or both would point into freed memory.
    explicit ScriptLinkArenaBlock(size_t size) : bytes(size) {
        cursor = reinterpret_cast<uintptr_t>(bytes.data());
        end = cursor + bytes.size();
    }
    std::vector<uint8_t> bytes;
    uintptr_t cursor = 0;
    uintptr_t end = 0;
};

// Covers each kind of record a state can hold, and checks that the copies share no memory with the
// base.
TEST_F(ScriptLinkTest, DeriveCopiesTheBaseStatesTheScriptLacks) {
    // The base: Base (a line to Run), Run (an action), Walk (a reference).
    AIScript* animal = rec.Script("Animal");
    AIScriptState* animalBase = rec.State(animal, "Base");
    AIScriptCondition* toRun = rec.Line(&animalBase->conditions, nullptr, "near");
    toRun->targetName = rec.Text("Run");
    toRun->expression = rec.Text("Speed*2");
    // These fields get values other than the defaults, so a field left out of the copy would show.
    toRun->flags = kAIScriptCondExpr | kAIScriptCondAnd;
    toRun->op = kAIScriptOpGreater;
    toRun->value = 4.0f;
    AIScriptState* animalRun = rec.State(animal, "Run");
    // Set by hand, as no compiler ran. A copy that merely repeated this pointer would send the
    // derived script into the states of Animal.
    toRun->target = animalRun;
    AIScriptAction run = {};
    std::vector<char*> words = {rec.Text("fast"), rec.Text("far")};
    run.words = words.data();
    run.count = 2;
    AIScriptList_Append(&animalRun->actions, &run);
    AIScriptState* animalWalk = rec.State(animal, "Walk");
    AIScriptRef* walkRef = rec.Ref(&animalWalk->refs, "Helper", "Run", kAIScriptRefGlobal);
    rec.Line(&walkRef->conditions, nullptr, "ref")->targetName = rec.Text("Walk");
    animal->params[0] = {rec.Text("Speed"), 2.0f};

    // The derived script has its own Walk and Sit.
    AIScript* dog = rec.Script("Dog", &sys);
    // Spelled unlike the base's "Walk", so it has to be recognised without regard to case.
    AIScriptState* ownWalk = rec.State(dog, "WALK");
    rec.State(dog, "Sit");
    dog->deriveFrom = rec.Text("animal");
    dog->flags |= kAIScriptDerivePending;

    ScriptLinkArenaBlock arena(1 << 16);
    // The cursor is passed by address and moves on as records are made, so one arena can serve
    // several scripts.
    EXPECT_EQ(AIScript_ResolveDerive(dog, &arena.cursor, arena.end, &sys), 1);
    EXPECT_EQ(dog->flags & kAIScriptDerivePending, 0u);
    // The copied Base goes to the front, the script's own states keep their order, and the other
    // missing states follow at the end. Walk is not copied because WALK is there.
    EXPECT_EQ(ScriptLinkStateNames(dog), (std::vector<std::string>{"Base", "WALK", "Sit", "Run"}));
    EXPECT_EQ(AIScript_FindState("walk", dog), ownWalk);
    // A state the script already has is kept whole: nothing of the base's Walk, not even its
    // reference, is merged into it.
    EXPECT_EQ(ownWalk->refs.head, nullptr);
    EXPECT_STREQ(dog->params[0].name, "Speed");
    EXPECT_EQ(dog->params[0].value, 2.0f);

    // Deep copies: own records and texts, the line leading to the derived
    // script's own Run.
    AIScriptState* base = dog->states.head;
    AIScriptState* runCopy = dog->states.tail;
    ASSERT_NE(base, animalBase);
    AIScriptCondition* line = base->conditions.head;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line, toRun);
    EXPECT_EQ(line->next, nullptr);
    // The target is set anew within the derived script and leads to its own copy of Run.
    EXPECT_EQ(line->target, runCopy);
    EXPECT_EQ(line->op, kAIScriptOpGreater);
    EXPECT_EQ(line->value, 4.0f);
    EXPECT_EQ(line->flags, kAIScriptCondExpr | kAIScriptCondAnd);
    for (auto [copy, original] : {std::pair{line->argument, toRun->argument},
                                  std::pair{line->expression, toRun->expression},
                                  std::pair{line->targetName, toRun->targetName}}) {
        // Equal text at a different address: each string was copied, so the derived script does
        // not depend on the storage of its base.
        EXPECT_NE(copy, original);
        EXPECT_STREQ(copy, original);
    }
    AIScriptAction* action = runCopy->actions.head;
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action, &run);
    ASSERT_EQ(action->count, 2);
    // Both levels are copied, the array of word pointers here and the word texts below.
    ASSERT_NE(action->words, run.words);
    EXPECT_STREQ(action->words[0], "fast");
    EXPECT_STREQ(action->words[1], "far");
    EXPECT_NE(action->words[1], words[1]);
    // The base is untouched.
    EXPECT_EQ(toRun->target, animalRun);
    EXPECT_EQ(ScriptLinkStateNames(animal), (std::vector<std::string>{"Base", "Run", "Walk"}));

    // A derived Walk when the script lacks it: the reference with its texts
    // and lines; what linking finds is left to linking.
    AIScript* cat = rec.Script("Cat", &sys);
    cat->deriveFrom = rec.Text("Animal");
    cat->flags |= kAIScriptDerivePending;
    // Gives the original link results before the copy is made. Without them both fields would be
    // null anyway, and the checks that the copy has none would prove nothing.
    walkRef->script = animal;
    walkRef->returnState = animalRun;
    // Continues in the same arena, right after what was made for Dog.
    EXPECT_EQ(AIScript_ResolveDerive(cat, &arena.cursor, arena.end, &sys), 1);
    AIScriptState* catWalk = AIScript_FindState("Walk", cat);
    ASSERT_NE(catWalk, nullptr);
    AIScriptRef* ref = catWalk->refs.head;
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(ref, walkRef);
    EXPECT_STREQ(ref->scriptName, "Helper");
    EXPECT_STREQ(ref->returnName, "Run");
    EXPECT_EQ(ref->source, kAIScriptRefGlobal);
    EXPECT_EQ(ref->script, nullptr);
    EXPECT_EQ(ref->returnState, nullptr);
    ASSERT_NE(ref->conditions.head, nullptr);
    EXPECT_STREQ(ref->conditions.head->argument, "ref");
    EXPECT_NE(ref->conditions.head, walkRef->conditions.head);
}

TEST_F(ScriptLinkTest, DeriveIntoAFullArenaStopsCleanly) {
    AIScript* base = rec.Script("Base");
    // Each state needs a line and two texts besides its own record, far more than the small arena
    // offers for all three.
    for (const char* name : {"One", "Two", "Three"})
        rec.Line(&rec.State(base, name)->conditions, nullptr, "argument")->targetName =
            rec.Text("One");
    AIScript* derived = rec.Script("Derived");
    derived->deriveFrom = rec.Text("Base");
    derived->flags |= kAIScriptDerivePending;

    // Room for a state and little more: no state is left half made.
    ScriptLinkArenaBlock arena(sizeof(AIScriptState) + 40);
    // The limit is kept apart, so the cursor is checked against the value that was actually
    // passed.
    const uintptr_t end = arena.end;
    // A full arena still gives 1: the script counts as settled with the states that fitted, and is
    // not tried again.
    EXPECT_EQ(AIScript_ResolveDerive(derived, &arena.cursor, end, nullptr), 1);
    EXPECT_LE(arena.cursor, end);
    // How many states fit is left open, and none at all would pass. Those that are listed must
    // have their name and a line complete with its target text.
    for (AIScriptState* state : ScriptLinkItems(derived->states)) {
        ASSERT_NE(state->name, nullptr);
        ASSERT_NE(state->conditions.head, nullptr);
        EXPECT_STREQ(state->conditions.head->targetName, "One");
    }
    // If the flag stayed set, later passes would take the script for one still waiting, and so
    // would scripts derived from it.
    EXPECT_EQ(derived->flags & kAIScriptDerivePending, 0u);
}

// Compiled scripts, derived and linked as the loader does it.
struct ScriptLinkKitTest : ::testing::Test {
    // Puts the plugs and the kit back to their initial state; TearDown undoes the two in reverse
    // order.
    void SetUp() override {
        AIPlugsResetForTests();
        ScriptKit_Reset();
    }
    void TearDown() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
    }
    void DeriveAll() { AIScript_ResolveDeriveAll(&sys, ScriptKit_Cursor(), ScriptKit_End()); }
    // The words of the state's first action, joined by ' '.
    static std::string FirstAction(const AIScriptState* state) {
        // Stays empty for a null state or one without actions, so a failed lookup shows as a text
        // mismatch and not as a crash. The action's own name is not among the words: "KitAct dog
        // walk" gives "dog walk".
        std::string text;
        const AIScriptAction* action = state ? state->actions.head : nullptr;
        for (int32_t i = 0; action && i < action->count; ++i)
            text += (i ? " " : "") + std::string(action->words[i]);
        return text;
    }

    AISys sys;
};

// Names parameter slots 0 and 2 and leaves 1 free. Both lines in Base jump to states of the same
// script, which lets tests see where the copied jumps lead.
constexpr const char* kScriptLinkAnimal = R"(
PARAM 0 Speed 2
PARAM 2 Range 9
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > 1 goto Run
        IF KitParse far < 3 goto Walk
    }
}
STATE Run
{
    ACTIONS
    {
        KitAct animal run
    }
}
STATE Walk
{
    ACTIONS
    {
        KitAct animal walk
    }
}
)";

TEST_F(ScriptLinkKitTest, DerivedScriptKeepsItsStatesAndGainsTheBases) {
    // Compiled without a system, so it joins the globals, where Source=Global looks for it.
    AIScript* animal = ScriptKit_Compile("Animal", kScriptLinkAnimal);
    AIScript* dog = ScriptKit_Compile("Dog", R"(
DERIVEFROMSCRIPT
{
    Script=animal
    Source=Global
}
PARAM 2 Reach 4
STATE Walk
{
    ACTIONS
    {
        KitAct dog walk
    }
}
)",
                                      &sys);
    ASSERT_NE(animal, nullptr);
    ASSERT_NE(dog, nullptr);
    // Compiling only records the wish to derive; no state is taken over until the derive step
    // runs.
    ASSERT_NE(dog->flags & kAIScriptDerivePending, 0u);

    DeriveAll();
    EXPECT_EQ(dog->flags & kAIScriptDerivePending, 0u);
    // Walk stands before Run because it is the script's own, and states taken over at the end come
    // after those.
    EXPECT_EQ(ScriptLinkStateNames(dog), (std::vector<std::string>{"Base", "Walk", "Run"}));
    EXPECT_EQ(FirstAction(AIScript_FindState("Walk", dog)), "dog walk");
    EXPECT_EQ(FirstAction(AIScript_FindState("Run", dog)), "animal run");
    // The copied lines lead to the dog's own states.
    AIScriptCondition* line = dog->states.head->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->target, AIScript_FindState("Run", dog));
    ASSERT_NE(line->next, nullptr);
    // The copied line was written in Animal but leads to the dog's own Walk. A base can thus jump
    // to a state that the derived script replaces.
    EXPECT_EQ(line->next->target, AIScript_FindState("Walk", dog));
    EXPECT_STREQ(line->next->argument, "far");
    EXPECT_STREQ(dog->params[0].name, "Speed");
    EXPECT_EQ(dog->params[0].value, 2.0f);
    // Slot 2 is already named by the dog, so Range with 9 is not taken over, neither its name nor
    // its value.
    EXPECT_STREQ(dog->params[2].name, "Reach");
    EXPECT_EQ(dog->params[2].value, 4.0f);
    EXPECT_EQ(ScriptLinkStateNames(animal), (std::vector<std::string>{"Base", "Run", "Walk"}));

    // Linking prepares the copied line with the dog.
    AIScript_LinkAll(&sys);
    // The base pointer is set by linking, not by deriving, so linking has to come after all states
    // are in place.
    EXPECT_EQ(dog->base, dog->states.head);
    // Prepared from the argument "far", three characters long.
    EXPECT_EQ(line->next->prepared.number, 3.0f);
}

TEST_F(ScriptLinkKitTest, ChainsResolveBaseFirstAndCyclesEnd) {
    // Listed before their bases: Puppy from Dog from Wolf, all the level's.
    AIScript* puppy = ScriptKit_Compile("Puppy", R"(
DERIVEFROMSCRIPT
{
    Script=Dog
    Source=Level
}
STATE Sleep
{
}
)",
                                        &sys);
    AIScript* dog = ScriptKit_Compile("Dog", R"(
DERIVEFROMSCRIPT
{
    Script=Wolf
    Source=Level
}
STATE Bark
{
}
)",
                                      &sys);
    ScriptKit_Compile("Wolf", kScriptLinkAnimal, &sys);
    // Two that derive from each other, and one from itself.
    AIScript* x = ScriptKit_Compile("X", "DERIVEFROMSCRIPT\n{\nScript=Y\nSource=Level\n}\n", &sys);
    AIScript* y = ScriptKit_Compile("Y", "DERIVEFROMSCRIPT\n{\nScript=X\nSource=Level\n}\n", &sys);
    AIScript* self =
        ScriptKit_Compile("Self", "DERIVEFROMSCRIPT\n{\nScript=Self\nSource=Level\n}\n", &sys);

    // Dog is itself still pending, so Puppy has to wait: the result is 0 and nothing is copied.
    // Copying now would miss the states Dog has yet to receive from Wolf.
    EXPECT_EQ(AIScript_ResolveDerive(puppy, ScriptKit_Cursor(), ScriptKit_End(), &sys), 0);
    EXPECT_EQ(ScriptLinkStateNames(puppy), (std::vector<std::string>{"Sleep"}));
    // Settles every script that can be settled, whatever the list order: Puppy is listed first but
    // can only be done after Dog.
    DeriveAll();
    EXPECT_EQ(ScriptLinkStateNames(dog), (std::vector<std::string>{"Base", "Bark", "Run", "Walk"}));
    // Dog's own Bark and the states Dog got from Wolf both arrive, because Puppy copies the
    // finished Dog.
    EXPECT_EQ(ScriptLinkStateNames(puppy),
              (std::vector<std::string>{"Base", "Sleep", "Bark", "Run", "Walk"}));
    EXPECT_EQ(puppy->flags & kAIScriptDerivePending, 0u);
    // A script in a circle never sees its base finished, so it keeps the flag and gets no states.
    // The call still returns, which means it stops once a round settles nothing more.
    for (AIScript* waiting : {x, y, self}) {
        EXPECT_NE(waiting->flags & kAIScriptDerivePending, 0u);
        EXPECT_EQ(waiting->states.head, nullptr);
    }
}

TEST_F(ScriptLinkKitTest, OnlyTheLevelsScriptsDerive) {
    ScriptKit_Compile("Animal", kScriptLinkAnimal);
    const char* fromAnimal = "DERIVEFROMSCRIPT\n{\nScript=Animal\nSource=Global\n}\n";
    // A global script may carry the derive block, and compiling marks it as pending like any
    // other.
    AIScript* global = ScriptKit_Compile("Wild", fromAnimal);
    ASSERT_NE(global->flags & kAIScriptDerivePending, 0u);

    // Without an AI system nothing derives; with one, only its scripts do.
    AIScript_ResolveDeriveAll(nullptr, ScriptKit_Cursor(), ScriptKit_End());
    // The null system gives the call no scripts to work on; the global list is not used in its
    // place.
    EXPECT_NE(global->flags & kAIScriptDerivePending, 0u);
    EXPECT_EQ(global->states.head, nullptr);
    AIScript* level = ScriptKit_Compile("Tame", fromAnimal, &sys);
    DeriveAll();
    EXPECT_EQ(level->flags & kAIScriptDerivePending, 0u);
    EXPECT_EQ(ScriptLinkStateNames(level), (std::vector<std::string>{"Base", "Run", "Walk"}));
    // Its base exists and is settled, so only the list it belongs to keeps it from deriving.
    EXPECT_NE(global->flags & kAIScriptDerivePending, 0u);
    EXPECT_EQ(global->states.head, nullptr);
}

TEST_F(ScriptLinkKitTest, LinesWithoutArgumentGetTheParseAnswerForNoText) {
    // Sets a line without an argument beside one with 0.5 and puts a third on a reference, to show
    // that linking parses all of them.
    AIScript* script = ScriptKit_Compile("Sure", R"(
STATE Base
{
    CONDITIONS
    {
        IF AlwaysTrue = 1 goto Base
        IF AlwaysTrue 0.5 = 0.5 goto Base
    }
    REFERENCESCRIPT
    {
        Script=Other
        CONDITIONS
        {
            IF AlwaysTrue = 1
        }
    }
}
)",
                                         &sys);
    ScriptKit_Compile("Other", "STATE Base\n{\n}\n");
    AIScriptCondition* bare = script->states.head->conditions.head;
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->argument, nullptr);
    ASSERT_NE(bare->next, nullptr);
    // Overwrites whatever compiling may have left, so the values checked below must come from
    // linking.
    bare->prepared.number = -7.0f;
    bare->next->prepared.number = -7.0f;

    AIScript_LinkAll(&sys);
    // With no text the parse function answers 1, not 0; a line such as "AlwaysTrue = 1" depends on
    // that.
    EXPECT_EQ(bare->prepared.number, 1.0f);
    EXPECT_EQ(bare->next->prepared.number, 0.5f);
    AIScriptRef* ref = script->states.head->refs.head;
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ref->conditions.head, nullptr);
    EXPECT_EQ(ref->conditions.head->prepared.number, 1.0f);
    // The prepared 1 meets the line's "= 1". This condition can be tested without a creature or
    // the other arguments.
    EXPECT_TRUE(AIScript_TestCondition(&sys, nullptr, nullptr, bare, 0));
}

TEST_F(ScriptLinkKitTest, LinkingResolvesReferencesAndDropsTheUseless) {
    AIScript* helper = ScriptKit_Compile("Helper", "STATE Base\n{\n}\n");
    // The references differ in what they find: the helper, the script itself, and nothing. The one
    // in Idle finds its script but not its return state.
    AIScript* guard = ScriptKit_Compile("Guard", R"(
REFERENCESCRIPT
{
    Script=helper
    ReturnState=Idle
    Source=Global
    CONDITIONS
    {
        IF KitParse abcd > 0
    }
}
REFERENCESCRIPT
{
    Script=Guard
}
REFERENCESCRIPT
{
    Script=Missing
}
STATE Idle
{
    CONDITIONS
    {
        IF KitParse ab = 2 goto Idle
    }
    REFERENCESCRIPT
    {
        Script=Helper
        ReturnState=Gone
    }
}
)",
                                        &sys);
    ASSERT_NE(guard, nullptr);
    // All three are present after compiling; only linking decides which are of use.
    ASSERT_EQ(ScriptLinkItems(guard->refs).size(), 3u);

    AIScript_LinkAll(&sys);
    AIScriptState* idle = AIScript_FindState("Idle", guard);
    ASSERT_NE(idle, nullptr);
    // A missing base state leaves null and does not stop the rest of the script from being linked.
    EXPECT_EQ(guard->base, nullptr);  // no state "Base"
    EXPECT_EQ(helper->base, helper->states.head);
    EXPECT_EQ(idle->conditions.head->prepared.number, 2.0f);

    // Itself and nothing (no "default") are gone; the helper is kept.
    ASSERT_EQ(ScriptLinkItems(guard->refs).size(), 1u);
    AIScriptRef* ref = guard->refs.head;
    EXPECT_EQ(ref->script, helper);
    // Idle is a state of Guard, not of Helper.
    EXPECT_EQ(ref->returnState, idle);
    EXPECT_EQ(ref->conditions.head->prepared.number, 4.0f);
    ASSERT_NE(idle->refs.head, nullptr);
    EXPECT_EQ(idle->refs.head->script, helper);
    // Guard has no state "Gone". A missing return state alone does not drop a reference; it just
    // has nowhere named to return to.
    EXPECT_EQ(idle->refs.head->returnState, nullptr);

    // With a global "default" a reference to a missing script keeps it.
    AIScript* fallBack = ScriptKit_Compile("default", "STATE Base\n{\n}\n");
    AIScript* other = ScriptKit_Compile("Other", "REFERENCESCRIPT\n{\nScript=Missing\n}\n", &sys);
    // Linking runs a second time over scripts already linked, with "default" now among the
    // globals.
    AIScript_LinkAll(&sys);
    ASSERT_NE(other->refs.head, nullptr);
    EXPECT_EQ(other->refs.head->script, fallBack);
}

// "<folder>\new_scripts.txt" read through the file layer.
struct ScriptListFileTest : FileLayerTest {
    // The file layer has to be up before the folder can be made in it.
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        mk("ai");
    }
    void TearDown() override {
        // The hook is taken away first, so that no warning during the rest of the teardown reaches
        // a test's function.
        QoSetWarningHook(nullptr);
        QoFParResetForTests();
        FileLayerTest::TearDown();
    }
    std::vector<std::string> Read(const std::vector<std::string>& given, const char* folder,
                                  int32_t capacity = kAIScriptListNames) {
        // One row more than needed, so that data() is a real address even when no names are given.
        std::vector<std::array<char, kAIScriptListNameSize>> in(given.size() + 1);
        for (size_t i = 0; i < given.size(); ++i)
            QoStrNCpy(in[i].data(), given[i].c_str(), kAIScriptListNameSize);
        // The extra row holds a marker right behind the space the reader is told about; a write
        // past the capacity would change it.
        std::vector<std::array<char, kAIScriptListNameSize>> out(size_t(capacity) + 1);
        out[size_t(capacity)].fill('#');  // past the capacity: never written
        const int32_t n = AIScript_ReadNewScriptList(
            reinterpret_cast<const char(*)[kAIScriptListNameSize]>(in.data()),
            int32_t(given.size()), folder,
            reinterpret_cast<char(*)[kAIScriptListNameSize]>(out.data()), capacity);
        // Checked on every call, so each test using this helper also tests the bound, including a
        // capacity of 0, where the marker is the first row.
        EXPECT_EQ(out[size_t(capacity)][0], '#');
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i)
            names.emplace_back(out[size_t(i)].data());
        return names;
    }
};

TEST_F(ScriptListFileTest, AppendsTheNewNamesThatAreSafeAndFit) {
    using Names = std::vector<std::string>;
    // Without the file: the given names.
    EXPECT_EQ(Read({"guard.scp", "dog.scp"}, "ai"), (Names{"guard.scp", "dog.scp"}));
    // A null folder means no file is looked for.
    EXPECT_EQ(Read({"guard.scp"}, nullptr), (Names{"guard.scp"}));

    put("ai/new_scripts.txt",
        "; new this week\n"
        "Guard.SCP\n"             // already given (case ignored)
        "boss.scp extra words\n"  // the first word counts
        "\n"
        "nineteen_characters.scp\n"   // 19 + ".scp": fits
        "twenty_characters_x.scpx\n"  // 24 characters: too long
        "../up.scp\n"
        "sub\\inner.scp\n"
        "sub/inner.scp\n"
        "c:drive.scp\n"
        "boss.scp\n"  // listed twice
        "cat.scp");
    // Names that are no plain names of at most 23 characters: one warning
    // for the file; names past the capacity: one more.
    static std::vector<std::string> warnings;
    // The hook is a plain function pointer, so its lambda cannot capture anything; a static vector
    // is what it can still reach.
    warnings.clear();
    QoSetWarningHook([](const char* text) { warnings.emplace_back(text); });
    // The last line has no line break and is read like the others. The given names come first,
    // then the new ones in file order.
    EXPECT_EQ(Read({"guard.scp", "dog.scp"}, "ai"),
              (Names{"guard.scp", "dog.scp", "boss.scp", "nineteen_characters.scp", "cat.scp"}));
    ASSERT_EQ(warnings.size(), 1u);
    // Five names are refused, for length or for a path or drive in them, and the one warning
    // quotes the first.
    EXPECT_NE(warnings[0].find("twenty_characters_x.scp"), std::string::npos);
    // Capacity bounds both the given names and the new ones.
    warnings.clear();
    // Two given names and boss.scp fill the three places. The next acceptable name no longer fits
    // and is quoted in the capacity warning, which comes before the one for refused names.
    EXPECT_EQ(Read({"guard.scp", "dog.scp"}, "ai", 3), (Names{"guard.scp", "dog.scp", "boss.scp"}));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"nineteen_characters.scp\" and later"), std::string::npos);
    EXPECT_NE(warnings[1].find("twenty_characters_x.scp"), std::string::npos);
    // The given names alone exceed the capacity, so dog.scp is cut and nothing from the file is
    // added.
    EXPECT_EQ(Read({"guard.scp", "dog.scp"}, "ai", 1), (Names{"guard.scp"}));
    EXPECT_EQ(Read({}, "ai", 0), (Names{}));
    // With nothing given, Guard.SCP is no longer a repeat and is taken in the spelling of the
    // file. The folder is found although its case differs.
    EXPECT_EQ(Read({}, "AI", 2), (Names{"Guard.SCP", "boss.scp"}));
}

TEST_F(ScriptListFileTest, GivenNamesAreCutToTheirBuffer) {
    char in[1][kAIScriptListNameSize];
    // Every byte is filled, so the reader has to stop at the size of the row and not search for a
    // terminator.
    std::memset(in[0], 'x', sizeof in[0]);  // no terminator
    char out[1][kAIScriptListNameSize];
    ASSERT_EQ(AIScript_ReadNewScriptList(in, 1, nullptr, out, 1), 1);
    // The last byte goes to the terminator, which leaves one character fewer than the row holds.
    EXPECT_EQ(std::strlen(out[0]), size_t(kAIScriptListNameSize - 1));
    // Reading in place keeps the names.
    QoStrNCpy(in[0], "dog.scp", kAIScriptListNameSize);
    // Input and output are the same row; copying a name onto itself must leave it intact.
    EXPECT_EQ(AIScript_ReadNewScriptList(in, 1, "ai", in, 1), 1);
    EXPECT_STREQ(in[0], "dog.scp");
}

struct ScriptLinkCreatureTest : GraphTest {};

TEST_F(ScriptLinkCreatureTest, PlacementByIndexFromTheManagerOrTheOwnArray) {
    EXPECT_EQ(AISys_GetCreatureByIndex(nullptr, 0), nullptr);
    AISys sys;
    // A fresh system has neither a manager nor an array, and even index 0 finds nothing.
    EXPECT_EQ(AISys_GetCreatureByIndex(&sys, 0), nullptr);
    AICREATURE own[3] = {};
    sys.creatures = own;
    sys.creatureCount = 3;
    // Covers both edges: -1 just before the array, 2 the last entry, 3 the first one outside.
    for (int32_t i : {-1, 0, 2, 3, 100}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AISys_GetCreatureByIndex(&sys, i), (i >= 0 && i < 3) ? &own[i] : nullptr);
    }

    AIManager manager;
    auto* first = new AIConvexCreature();
    auto* second = new AIConvexCreature();
    // A null predecessor puts the creature at the front, and the next one follows it, so list
    // position equals index.
    manager.creatures.InsertAfter(first, nullptr);
    manager.creatures.InsertAfter(second, first);
    // The own array stays set with its three entries, so the checks below show that the manager
    // takes its place entirely and is not just asked first.
    sys.manager = &manager;
    EXPECT_EQ(AISys_GetCreatureByIndex(&sys, 0), static_cast<AICREATURE*>(first));
    EXPECT_EQ(AISys_GetCreatureByIndex(&sys, 1), static_cast<AICREATURE*>(second));
    EXPECT_EQ(AISys_GetCreatureByIndex(&sys, 2), nullptr);  // not the own array's
    EXPECT_EQ(AISys_GetCreatureByIndex(&sys, -1), nullptr);
}

}  // namespace
