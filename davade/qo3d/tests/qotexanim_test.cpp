// Texture-animation scripts: compiled from text into their words, refused
// with what the compile can see, run by the interpreter against a frame table
// at fixed tick steps, parked on what only shows at run time, and bound to a
// scene's entries as an animation group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"

namespace {

// Carries a test's script text through compile, an interpreter and updates, and keeps what these
// stages leave behind alive long enough. Compile turns text into a script, Start puts an
// interpreter for it on entry_ and registers that entry, and Update advances the registered groups
// by a number of ticks. The interpreters share frames_ and mtl_, so a test reads the result from
// the interpreter's current frame and from the one material. Scripts and groups sit in
// process-wide lists, which is why set-up resets both before a test starts.
class TexAnim : public ::testing::Test {
protected:
    void SetUp() override {
        QoTexAnimScriptsResetForTests();
        QoTexAnimResetForTests();
        QoSetWarningsOff(1);
    }
    void TearDown() override {
        // Heap scripts go back before the script list is reset. The interpreters that point at
        // them are released later, with vms_, so no update may run from here on.
        for (QoTexAnimScript* s : owned_)
            QoTexAnimScriptFree(s);
        QoTexAnimScriptsResetForTests();
        QoSetWarningsOff(0);
    }

    // Compiles the text from the heap (or the window when a cursor is given).
    QoTexAnimScript* Compile(const std::string& text, uintptr_t* cursor = nullptr,
                             uintptr_t end = 0) {
        // Each text gets its own heap string because texts_ may reallocate while a test compiles
        // again. A short string stored directly in the vector would move its characters with it,
        // and the address given to the memory file would dangle.
        texts_.push_back(std::make_unique<std::string>(text));
        std::string& t = *texts_.back();
        const int32_t h = QoMemFileOpen(t.data(), int32_t(t.size()), 0);
        QoTexAnimScript* s = QoTexAnimCompileHandle("anim.txt", h, cursor, end);
        // A script compiled into a window lives in the caller's buffer, so TearDown must not free
        // it unasked. Heap scripts are collected here.
        if (s && !cursor)
            owned_.push_back(s);
        return s;
    }

    // An interpreter of the script over the frame table, in one group.
    QoTexAnimVM* Start(QoTexAnimScript* s) {
        // The null allocator here goes with VmFree, which releases the interpreter through the
        // default allocator. Change one and the other must follow.
        vm_ = QoTexAnimVMCreate(nullptr, &mtl_, frames_, 8, s);
        vms_.emplace_back(vm_);
        // There is one entry per fixture, so a second Start redirects it to the new interpreter
        // and updates no longer reach the earlier one. Adding an entry that is still registered
        // gives back its old slot, so the check below holds then too.
        entry_ = {};
        entry_.vm = vm_;
        EXPECT_GE(QoTexAnimGroupAdd(&entry_), 0);
        return vm_;
    }
    // One second is 4096 ticks. Dividing by a power of two is exact in float for these small
    // counts, so the interpreter can get back precisely the ticks asked for.
    static void Update(int32_t ticks) { QoTexAnimUpdate(float(ticks) / 4096.0f); }

    struct VmFree {
        void operator()(QoTexAnimVM* vm) const { QoMemArenaFree(vm, &g_qoDefaultAllocator); }
    };
    std::vector<std::unique_ptr<std::string>> texts_;
    std::vector<QoTexAnimScript*> owned_;
    std::vector<std::unique_ptr<QoTexAnimVM, VmFree>> vms_;
    // The values differ from their indices by 100, so a test can tell a frame number from a
    // texture handle. The last one has bit 15 set and is negative as an int16_t.
    int16_t frames_[8] = {100, 101, 102, 103, 104, 105, 106, int16_t(0x8000 | 107)};
    QoMaterial mtl_{};
    QoSceneLinkedRecord entry_{};
    QoTexAnimVM* vm_ = nullptr;
};

// One sixtieth is 4096 / 60 = 68.27 ticks, cut to 68, while 15 must give exactly 1024 and not
// 1023. 479 gives 32699, the last result that fits a signed 16-bit code word; 480 gives 32768, one
// too many.
TEST_F(TexAnim, TicksTruncateTheSingleFactorInDouble) {
    const struct {
        int32_t sixtieths, ticks;
    } cases[] = {{0, 0}, {1, 68}, {15, 1024}, {30, 2048}, {60, 4096}, {479, 32699}, {480, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(QoTexAnimTicks(c.sixtieths), c.ticks) << c.sixtieths;
}

TEST_F(TexAnim, CompileEmitsEveryKeywordsWordsAndResolvesLabels) {
    // The goto comes before its label, so its target word can only be filled in once "later" is
    // known. The mixed separators, the $ and 0x numbers and the odd "!x" operator are all accepted
    // spellings.
    QoTexAnimScript* s = Compile(
        "scriptname WaterFlowIsAVeryLongScriptNameBeyond32\n"
        "scriptmask $3\n"
        "goto later      ; a label defined further down\n"
        "label top\n"
        "tex 2\n"
        "texr 0x4\n"
        "on 4\n"
        "texadj -1, 2, 7\n"
        "texadjr 1 3 0 7\n"
        "off 31\n"
        "wait 30 1\n"
        "rate 15 0\n"
        "label later\n"
        "btex <= 3 top\n"
        "btex <> 1 top\n"
        "btex < 1 top\n"
        "btex >= 1 top\n"
        "btex > 1 top\n"
        "btex !x 1 top\n"
        "btex == 1 top\n"
        "gosub top\n"
        "ret\n"
        "repeat 0 2\n"
        "repeat 5 0\n"
        "repend\n"
        "untiltex = 6\n"
        "xdef Door\n"
        "xref door\n"
        "end\n");
    ASSERT_NE(s, nullptr);
    // The name is cut to 32 characters, and the lookup further down finds the script by that cut
    // name, whatever the case.
    EXPECT_STREQ(s->name, "WaterFlowIsAVeryLongScriptNameBe");
    EXPECT_EQ(s->runMask, 3);
    // Word offset of the label: goto 2, tex 2, texr 2, texadj 4, texadjr 5, wait 3 and rate 3 make
    // 21. Labels, "on", "off" and "xdef" emit no words; they note the offset reached so far.
    const int16_t later = 21;
    // clang-format off
    const std::vector<int16_t> expected = {
        9,  later,                                    // goto later
        0,  2,  1,  4,  2,  -1, 2, 7, 3, 1, 3, 0, 7,  // tex texr texadj texadjr
        4,  2048, 68, 7, 1024, 0,                     // wait rate
        11, 3,  3,  2,  11, 5,  1, 2, 11, 1, 1, 2, 11, 4, 1, 2,
        11, 2,  1,  2,  11, 5,  1, 2, 11, 0, 1, 2,    // btex
        10, 2,  12,                                   // gosub ret
        13, -1, 2,  13, 5,  0,  14, 15, 0, 6,         // repeat repeat repend untiltex
        17, QoTexAnimExternalId("DOOR"), 16,          // xref end
    };
    // clang-format on
    ASSERT_EQ(s->codeLength, int16_t(expected.size()));
    // An operator becomes a number: == 0, < 1, > 2, <= 3, >= 4, and both <> and !x 5. "repeat 0"
    // is stored as -1, the endless count, and times are stored in ticks, so "wait 30 1" becomes
    // 2048 and 68.
    EXPECT_EQ(std::vector<int16_t>(s->code, s->code + s->codeLength), expected);
    EXPECT_EQ(s->onMask, 1u << 4);
    // "on 4" stands after goto, tex and texr, two words each, so its entry is word 6. An event
    // with no entry holds -1, since 0 is a valid offset.
    EXPECT_EQ(s->onEntry[4], 6);
    EXPECT_EQ(s->offMask, 1u << 31);
    EXPECT_EQ(s->offEntry[31], 15);
    EXPECT_EQ(s->onEntry[3], -1);
    ASSERT_EQ(s->xdefCount, 1);
    EXPECT_EQ(s->xdefIds[0], QoTexAnimExternalId("door"));
    // The xdef marks the word that follows it, the start of xref. That is three words before the
    // end: xref, its id and end.
    EXPECT_EQ(s->xdefPositions[0], int16_t(expected.size() - 3));
    EXPECT_EQ(QoTexAnimFindScript("waterflowisaverylongscriptnamebe"), s);
    // Bit 0 of the flags is set for a script on the heap; a window script has it clear.
    EXPECT_EQ(s->flags & 1, 1);
}

TEST_F(TexAnim, CompileRefusesWhatItCanSeeAndGivesTheWindowBack) {
    std::string labels, xdefs, nested;
    for (int i = 0; i < 65; ++i)
        labels += "label l" + std::to_string(i) + "\n";
    for (int i = 0; i < 33; ++i)
        xdefs += "xdef x" + std::to_string(i) + "\n";
    for (int i = 0; i < 17; ++i)
        nested += "repeat 1 0\n";
    std::string longCode;
    // Two words a line make 4098 words of code.
    for (int i = 0; i < 2049; ++i)
        longCode += "tex 1\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"65th label", labels},
        {"time above 32767 ticks", "wait 480 0\n"},
        {"negative time", "rate -1 0\n"},
        {"spread above 32767 ticks", "wait 1 500\n"},
        {"trigger bit 32", "on 32\n"},
        {"trigger bit -1", "off -1\n"},
        {"texr count 0", "texr 0\n"},
        {"texadjr to below from", "texadjr 3 1 0 7\n"},
        {"17 nested repeats", nested},
        {"unknown keyword", "tex 1\nflip 2\n"},
        {"undefined label", "goto nowhere\n"},
        {"33 xdefs", xdefs},
        {"number beyond a code word", "tex 40000\n"},
        {"run mask beyond 16 bits", "scriptmask 0x10000\n"},
        {"code past the capacity", longCode},
    };
    // Each text is compiled twice, from the heap and into a window. In the window a refusal must
    // also put the cursor back, or the caller would lose that space for good.
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(c.text), nullptr) << c.what;
        alignas(16) static uint8_t window[1024];
        uintptr_t cursor = reinterpret_cast<uintptr_t>(window);
        EXPECT_EQ(Compile(c.text, &cursor, cursor + sizeof window), nullptr) << c.what;
        EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(window)) << c.what;
    }
    // A refused script must not stay in the list, where a later lookup by name could find it.
    EXPECT_EQ(QoTexAnimScriptCount(), 0);
    // Sixteen nested blocks and 64 labels are fine.
    labels.resize(labels.find("label l64"));
    // Drops the last "repeat 1 0" line, 11 characters with its newline. The 16 left have no
    // repend, and that alone is no reason to refuse them.
    nested.resize(nested.size() - 11);
    EXPECT_NE(Compile(labels), nullptr);
    EXPECT_NE(Compile(nested), nullptr);
}

TEST_F(TexAnim, WindowCompileKeepsOnlyTheUsedCode) {
    alignas(16) static uint8_t window[16384];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(window);
    QoTexAnimScript* s = Compile("scriptname a\ntex 1\nend\n", &cursor, cursor + sizeof window);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s), window);
    EXPECT_EQ(s->flags & 1, 0);
    // The code is three words: tex, 1 and end. The cursor stops after these 6 bytes, rounded up to
    // a multiple of 4, so the next script can start right behind.
    EXPECT_EQ(cursor, (reinterpret_cast<uintptr_t>(&s->code[3]) + 3) & ~uintptr_t(3));
    QoTexAnimScript* t = Compile("scriptname b\nend\n", &cursor, cursor + 1024);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QoTexAnimFindScript("A"), s);
    EXPECT_EQ(QoTexAnimFindScript("B"), t);
    // Freeing also applies to window scripts: it takes them off the list, which would otherwise
    // keep pointing into the buffer.
    QoTexAnimScriptFree(s);
    QoTexAnimScriptFree(t);
    EXPECT_EQ(QoTexAnimScriptCount(), 0);
}

// A script file run through a table of updates at 1/30 s (136 ticks).
TEST_F(TexAnim, ScriptRunsThroughATableOfUpdates) {
    QoTexAnimScript* s = Compile(
        "scriptname loop\n"
        "rate 15 0          ; 1024 ticks a frame\n"
        "label top\n"
        "tex 1\n"
        "texadj 2 0 7\n"
        "wait 30 0\n"
        "btex <= 3 top\n"
        "tex 7\n"
        "end\n");
    ASSERT_NE(s, nullptr);
    QoTexAnimVM* vm = Start(s);
    // A row gives the state after that many updates in total. The first update starts from a timer
    // of 0 and gets the full 1024 ticks; seven more take 7 * 136 = 952, which leaves the 72 of the
    // second row.
    struct Step {
        int32_t update;  // 1-based
        int32_t frame;
        int32_t timer;
    };
    // Each change adds its ticks to what the step overran: 1024 - 64 at
    // update 9, the wait's 2048 - 128 at 17, 1024 - 120 when the jump back
    // shows frame 1 again at 32.
    const Step table[] = {
        {1, 1, 1024}, {8, 1, 72},   {9, 3, 960}, {16, 3, 8},   {17, 3, 1920},
        {31, 3, 16},  {32, 1, 904}, {38, 1, 88}, {39, 3, 976},
    };
    int32_t done = 0;
    // The loop carries on from the previous row instead of starting over, so the rows must stay
    // sorted by update.
    for (const Step& st : table) {
        while (done < st.update) {
            Update(136);
            ++done;
        }
        EXPECT_EQ(vm->currentFrame, st.frame) << st.update;
        EXPECT_EQ(vm->timer, st.timer) << st.update;
    }
    EXPECT_EQ(mtl_.textureHandle, 103);
    EXPECT_EQ(mtl_.shaderAttr.layerTexture[0], 103);
}

TEST_F(TexAnim, WaitHoldsTheFrameForItsTicks) {
    QoTexAnimVM* vm = Start(Compile("tex 2\nwait 30 0\ntex 5\nend\n"));
    Update(136);  // tex 2, timer 0 (rate 0): the wait runs on the next update
    Update(136);
    // The timer stood at 0, so there is no overrun to take off and the wait gets its full 2048
    // ticks.
    EXPECT_EQ(vm->timer, 2048);
    // Fifteen updates use 15 * 136 = 2040 ticks and leave 8, so frame 2 must still show. The next
    // one crosses zero.
    for (int i = 1; i < 16; ++i) {
        Update(136);
        EXPECT_EQ(vm->currentFrame, 2) << i;
    }
    Update(136);  // the 16th update after the wait
    EXPECT_EQ(vm->currentFrame, 5);
    EXPECT_EQ(mtl_.textureHandle, 105);
}

TEST_F(TexAnim, FlaggedHandleClearsBit15OnlyInTheShaderSlot) {
    Start(Compile("tex 7\nend\n"));
    Update(1);
    // The material keeps the handle as it is in the frame table, flag included, while the shader
    // slot gets plain 107.
    EXPECT_EQ(mtl_.textureHandle, int16_t(0x8000 | 107));
    EXPECT_EQ(mtl_.shaderAttr.layerTexture[0], 107);
}

TEST_F(TexAnim, RepeatBodiesRunCountPlusOneTimes) {
    // With no rate a shown frame lasts one update, so the list below is the script's path: the
    // body takes frame 0 to 1, 2 and 3, then tex 0 runs, and end holds that frame.
    QoTexAnimVM* vm = Start(Compile("repeat 2 0\ntexadj 1 0 7\nrepend\ntex 0\nend\n"));
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        Update(1);
        seen.push_back(vm->currentFrame);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 0, 0}));
}

TEST_F(TexAnim, ARepeatOfTwoShowsItsFrameThreeTimesAndAMaskOfZeroNeverRuns) {
    // The default run mask has bit 0 set. With a mask of 0 no bit can match, so the interpreter
    // stays on its starting frame 0; the mask of 1 is the control case.
    const struct {
        const char* text;
        std::vector<int32_t> seen;
    } cases[] = {
        {"repeat 2 0\ntex 1\nrepend\ntex 5\nend\n", {1, 1, 1, 5, 5}},
        {"scriptmask 0\ntex 1\ntex 2\nend\n", {0, 0, 0, 0, 0}},
        {"scriptmask 1\ntex 1\ntex 2\nend\n", {1, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        QoTexAnimVM* vm = Start(Compile(c.text));
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.seen.size(); ++i) {
            Update(1);
            seen.push_back(vm->currentFrame);
        }
        EXPECT_EQ(seen, c.seen) << c.text;
        // Takes the entry out of the group before the next Start overwrites it for another script.
        QoTexAnimGroupRemove(&entry_);
    }
}

TEST_F(TexAnim, EndlessRepeatLoopsUntilAnEventMovesIt) {
    QoTexAnimVM* vm = Start(Compile("repeat 0 0\ntex 1\ntex 2\nrepend\non 4\ntex 6\nend\n"));
    for (int i = 0; i < 50; ++i)
        Update(1);
    // Frames 1 and 2 alternate, so an even number of updates ends on 2. The one open repeat stays
    // on the stack, and the event has to clear it.
    EXPECT_EQ(vm->currentFrame, 2);
    EXPECT_EQ(vm->repeatDepth, 1);
    QoTexAnimSetTriggers(1u << 4);
    Update(1);
    EXPECT_EQ(vm->currentFrame, 6);
    EXPECT_EQ(vm->repeatDepth, 0);
}

TEST_F(TexAnim, BtexAndUntiltexCompareTheCurrentFrame) {
    // The first loop climbs until 4 <= 3 fails. In the second, untiltex leaves the repeat as soon
    // as frame 1 shows, after three passes out of a possible ten, and goes on to tex 6.
    QoTexAnimVM* vm =
        Start(Compile("label up\ntexadj 1 0 7\nbtex <= 3 up\n"
                      "repeat 9 0\ntexadj -1 0 7\nuntiltex = 1\ntex 6\nend\n"));
    std::vector<int32_t> seen;
    for (int i = 0; i < 9; ++i) {
        Update(1);
        seen.push_back(vm->currentFrame);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 3, 2, 1, 6, 6}));
    // The operator numbers are those the compile emits. A number outside 0 to 5, such as 6, never
    // holds, even for equal values.
    const struct {
        int32_t current, op, value, holds;
    } cases[] = {{3, 0, 3, 1}, {2, 1, 3, 1}, {3, 1, 3, 0}, {4, 2, 3, 1}, {3, 3, 3, 1}, {4, 3, 3, 0},
                 {3, 4, 3, 1}, {2, 4, 3, 0}, {2, 5, 3, 1}, {3, 5, 3, 0}, {3, 6, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QoTexAnimCompare(c.current, c.op, c.value), c.holds) << c.current << " " << c.op;
}

TEST_F(TexAnim, TexadjClampsToItsBounds) {
    // The sum is clamped, not wrapped: 7 + 1 stays 7, 2 - 1 is raised to the lower bound 2, and 2
    // + 9 drops to 5.
    QoTexAnimVM* vm =
        Start(Compile("tex 7\ntexadj 1 0 7\ntex 2\ntexadj -1 2 7\ntexadj 9 0 5\nend\n"));
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        Update(1);
        seen.push_back(vm->currentFrame);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 7, 2, 2, 5}));
}

TEST_F(TexAnim, RandomChoicesStayInTheirRanges) {
    // texr 3 picks 0 to 2 and texadjr adds 0 to 2, so 4 is the highest frame possible. That is
    // below the clamp at 7, so the check tests the random ranges and not the clamp.
    QoTexAnimVM* vm = Start(Compile("label a\ntexr 3\ntexadjr 0 2 0 7\ngoto a\n"));
    for (int i = 0; i < 200; ++i) {
        Update(1);
        EXPECT_LT(vm->currentFrame, 5);
        EXPECT_GE(vm->currentFrame, 0);
    }
}

TEST_F(TexAnim, RunMaskFreezesAndResumes) {
    QoTexAnimVM* vm = Start(Compile("label a\ntexadj 1 0 7\ngoto a\n"));
    Update(1);
    Update(1);
    // The script has the default mask 1, which shares no bit with 2. It is skipped without losing
    // its place: the next matching update goes on from frame 2 to 3.
    QoTexAnimSetRunMask(2);
    for (int i = 0; i < 5; ++i)
        Update(1);
    EXPECT_EQ(vm->currentFrame, 2);
    QoTexAnimSetRunMask(0xffff);
    Update(1);
    EXPECT_EQ(vm->currentFrame, 3);
    // Here the mask comes with the call, and it is matched against the script's mask in the same
    // way.
    QoTexAnimUpdateMask(1.0f / 4096, 2);
    EXPECT_EQ(vm->currentFrame, 3);
    QoTexAnimUpdateMask(1.0f / 4096, 1);
    EXPECT_EQ(vm->currentFrame, 4);
}

TEST_F(TexAnim, OnEventWinsOverAnOffEventOfTheSameFrame) {
    QoTexAnimVM* vm =
        Start(Compile("tex 0\nend\non 4\ntex 4\nend\noff 4\ntex 1\nend\noff 3\ntex 3\nend\n"));
    Update(1);
    // Events come from edges, the bits that changed since the last update, so the order of the
    // rows matters. Going from bit 3 to bit 4 is both an "off 3" and an "on 4"; holding bit 4 is
    // neither.
    const struct {
        uint32_t triggers;
        int32_t frame;
    } steps[] = {
        {1u << 3, 0},            // bit 3 set: no "on 3"
        {1u << 4, 4},            // 3 off and 4 on in one frame: on wins
        {1u << 4, 4},            // no edge
        {0, 1},                  // 4 off
        {1u << 4 | 1u << 3, 4},  // on again
        {1u << 3, 1},            // 4 off
        {0, 3},                  // 3 off
    };
    for (const auto& st : steps) {
        QoTexAnimSetTriggers(st.triggers);
        Update(1);
        EXPECT_EQ(vm->currentFrame, st.frame) << st.triggers;
    }
}

TEST_F(TexAnim, EventDropsTimerAndDepths) {
    QoTexAnimVM* vm = Start(
        Compile("gosub sub\nend\nlabel sub\nrepeat 3 0\nwait 400 0\nrepend\non 0\ntex 5\nend\n"));
    // One update runs through gosub and repeat up to the wait, since neither of them shows a frame
    // or takes time. That leaves both stacks one deep and a timer of about 27306 ticks.
    Update(1);
    EXPECT_EQ(vm->callDepth, 1);
    EXPECT_EQ(vm->repeatDepth, 1);
    EXPECT_GT(vm->timer, 0);
    // The event has to cut the wait short. If the depths were kept, a later ret or repend would
    // act on a block the script has already left.
    QoTexAnimSetTriggers(1);
    Update(1);
    EXPECT_EQ(vm->currentFrame, 5);
    EXPECT_EQ(vm->callDepth, 0);
    EXPECT_EQ(vm->repeatDepth, 0);
}

TEST_F(TexAnim, GosubReturnsAfterItsCall) {
    QoTexAnimVM* vm = Start(Compile("gosub s\ntex 4\nend\nlabel s\ntex 2\nret\n"));
    Update(1);
    // tex 2 ends the update inside the subroutine, so the ret runs in the next one and goes
    // straight on to tex 4.
    EXPECT_EQ(vm->currentFrame, 2);
    Update(1);
    EXPECT_EQ(vm->currentFrame, 4);
    EXPECT_EQ(vm->callDepth, 0);
}

// What only shows at run time parks the script on its current frame until
// an event moves pc.
TEST_F(TexAnim, RunTimeFaultsParkTheScript) {
    const struct {
        const char* what;
        const char* text;
        // Word offset where pc must rest. tex 1 fills words 0 and 1, so the faulty command or loop
        // starts at 2; in the last case the label lies at 6, just past the last word.
        int32_t parkedPc;
    } cases[] = {
        {"ret at depth 0", "tex 1\nret\non 0\ntex 6\nend\n", 2},
        {"frame outside the table", "tex 1\ntex 8\non 0\ntex 6\nend\n", 2},
        {"negative frame", "tex 1\ntexadj -5 -3 7\non 0\ntex 6\nend\n", 2},
        {"endless goto", "tex 1\nlabel a\ngoto a\non 0\ntex 6\nend\n", 2},
        {"17 nested gosubs", "tex 1\nlabel a\ngosub a\non 0\ntex 6\nend\n", 2},
        {"loop end with no repeat", "tex 1\nrepend\non 0\ntex 6\nend\n", 2},
        {"17 nested repeats", "tex 1\nlabel a\nrepeat 1 0\ngoto a\non 0\ntex 6\nend\n", 2},
        {"label at the end of the code", "tex 1\ngoto a\non 0\ntex 6\nlabel a\n", 6},
    };
    for (const auto& c : cases) {
        QoTexAnimScript* s = Compile(c.text);
        ASSERT_NE(s, nullptr) << c.what;
        QoTexAnimVM* vm = Start(s);
        // Clears the bit the previous case left set. Without this the bit would not rise again
        // below, and the event would never fire.
        QoTexAnimSetTriggers(0);
        // The first update shows frame 1 and the second meets the fault. The others check that the
        // script stays parked; the endless goto must also give up within its update instead of
        // hanging.
        for (int i = 0; i < 4; ++i)
            Update(1);
        EXPECT_EQ(vm->currentFrame, 1) << c.what;
        EXPECT_EQ(mtl_.textureHandle, 101) << c.what;
        EXPECT_EQ(vm->pc, c.parkedPc) << c.what;
        QoTexAnimSetTriggers(1);
        Update(1);
        // The event still works on a parked script. It also leaves handle 106 in the shared
        // material, so the 101 expected by the next case must come from that case's own tex 1.
        EXPECT_EQ(vm->currentFrame, 6) << c.what;
        QoTexAnimGroupRemove(&entry_);
    }
}

// Code the compile never makes (built by hand): a "texr" count of 0, a
// range ending below its start, an unknown code.
TEST_F(TexAnim, HandBuiltCodeIsGuardedToo) {
    // Each row starts with 0, 1, which is tex 1, so frame 1 must stay. The last two rows are a
    // wait whose second operand is cut off and a jump to offset -1.
    const std::vector<std::vector<int16_t>> codes = {
        {0, 1, 1, 0}, {0, 1, 3, 2, 1, 0, 7}, {0, 1, 99}, {0, 1, 4, 1}, {0, 1, 9, -1}};
    for (const auto& code : codes) {
        // The size is in bytes, two for each code word. This script does not go through Compile,
        // so it has to be added to owned_ by hand.
        QoTexAnimScript* s = QoTexAnimScriptCreate(nullptr, 0, int32_t(code.size()) * 2, "hand");
        ASSERT_NE(s, nullptr);
        owned_.push_back(s);
        for (int16_t w : code)
            s->code[s->codeLength++] = w;
        QoTexAnimVM* vm = Start(s);
        for (int i = 0; i < 3; ++i)
            Update(1);
        EXPECT_EQ(vm->currentFrame, 1);
        QoTexAnimGroupRemove(&entry_);
    }
}

TEST_F(TexAnim, ExternalReferencesReachTheHandler) {
    Start(Compile("xref Gate\ntex 3\nend\n"));
    Update(1);
    // The id of the last reference is kept even when no handler is set, and it does not depend on
    // the case of the name.
    EXPECT_EQ(QoTexAnimLastExternalRef(), QoTexAnimExternalId("GATE"));
    // Static, because the handler is a lambda without captures and could not reach ordinary
    // locals.
    static int32_t seenId;
    static QoTexAnimVM* seenVm;
    QoTexAnimSetExternalHandler([](int32_t id, QoTexAnimVM* vm) {
        seenId = id;
        seenVm = vm;
    });
    QoTexAnimVM* vm = Start(Compile("xref other\nend\n"));
    Update(1);
    EXPECT_EQ(seenId, QoTexAnimExternalId("other"));
    EXPECT_EQ(seenVm, vm);
}

TEST_F(TexAnim, ScriptRecordsAndInterpretersStartClean) {
    alignas(16) static uint8_t arena[4096];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    QoTexAnimScript* s = QoTexAnimScriptCreate(&cursor, cursor + sizeof arena, 64, "named");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "named");
    EXPECT_EQ(s->runMask, 1);
    EXPECT_EQ(s->onEntry[0], -1);
    EXPECT_EQ(s->offEntry[31], -1);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(s->codeCapacity, 32);
    // Creating a script by hand reserves the whole capacity, 64 bytes or 32 words, whereas a
    // compile keeps just the words it used.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(&s->code[32]));
    const uintptr_t before = cursor;
    // 16 bytes cannot hold the record, so the call fails and must leave the cursor where it was.
    EXPECT_EQ(QoTexAnimScriptCreate(&cursor, cursor + 16, 64, nullptr), nullptr);
    EXPECT_EQ(cursor, before);
    QoTexAnimScriptInit(nullptr);

    QoTexAnimVM* vm = Start(Compile("rate 1 0\ntex 3\nend\n"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vm) % 16, 0u);
    Update(1);
    EXPECT_EQ(vm->currentFrame, 3);
    // A reset clears the run state, including the frame time of 68 ticks set by "rate 1 0", but
    // keeps the binding to the material.
    QoTexAnimVMReset(vm);
    EXPECT_EQ(vm->pc, 0);
    EXPECT_EQ(vm->currentFrame, 0);
    EXPECT_EQ(vm->frameTime, 0);
    EXPECT_EQ(vm->material, &mtl_);
    QoTexAnimVMReset(nullptr);
    QoTexAnimRun(nullptr);
}

TEST_F(TexAnim, GroupsAreAtMost64AndRunInOrder) {
    QoSceneLinkedRecord entries[65] = {};
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(QoTexAnimGroupAdd(&entries[i]), i);
    EXPECT_EQ(QoTexAnimGroupAdd(&entries[3]), 3);  // already added
    EXPECT_EQ(QoTexAnimGroupAdd(&entries[64]), -1);
    // A freed slot is filled by the next entry added, so a late entry can run ahead of older ones.
    QoTexAnimGroupRemove(&entries[10]);
    EXPECT_EQ(QoTexAnimGroupAdd(&entries[64]), 10);
    EXPECT_EQ(QoTexAnimGroupCount(), 64);
    // The groups hold pointers to the local entries, so the list has to be emptied before the
    // array goes out of scope.
    QoTexAnimReset();
    EXPECT_EQ(QoTexAnimGroupCount(), 0);
}

TEST_F(TexAnim, BindingMakesInterpretersAndOneGroup) {
    QoTexAnimScript* s = Compile("scriptname Lava\ntex 1\nend\n");
    ASSERT_NE(s, nullptr);
    uint16_t table[4] = {10, 11, 12, 13};
    QoMaterial m0{}, m1{};
    QoSceneLinkedRecord e[2] = {};
    e[0].next = &e[1];
    e[1].prev = &e[0];
    e[0].material = &m0;
    // The entry's frames are the last two handles, 12 and 13, so tex 1 shows 13.
    e[0].range = table + 2;
    e[0].count = 2;
    e[0].shaderTypeName = "LAVA";
    e[0].flags = 9;
    e[1].material = &m1;
    e[1].range = table;
    e[1].count = 2;
    e[1].shaderTypeName = "missing";
    alignas(16) static uint8_t arena[1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const QoAllocator a = QoAllocatorArena(&cursor, cursor + sizeof arena);
    ASSERT_EQ(QoTexAnimBindScene(e, &a), 1);
    EXPECT_EQ(e[0].flags, 0);
    ASSERT_NE(e[0].vm, nullptr);
    EXPECT_EQ(e[0].vm->script, s);
    EXPECT_EQ(e[0].vm->frameCount, 2);
    // A name with no script still gets an interpreter, with a null script that updates must pass
    // over.
    EXPECT_EQ(e[1].vm->script, nullptr);
    // The two linked entries form one group, registered through the head of the list. Removing the
    // head therefore removes both.
    EXPECT_EQ(QoTexAnimGroupCount(), 1);
    QoTexAnimUpdate(0.1f);
    EXPECT_EQ(m0.textureHandle, 13);
    EXPECT_EQ(m1.textureHandle, 0);  // a missing script never animates
    QoTexAnimGroupRemove(e);
    EXPECT_EQ(QoTexAnimGroupCount(), 0);
    // No room for an interpreter: nothing registered.
    uintptr_t none = 0;
    const QoAllocator full = QoAllocatorArena(&none, 0);
    EXPECT_EQ(QoTexAnimBindScene(e, &full), 0);
    EXPECT_EQ(QoTexAnimGroupCount(), 0);
}

}  // namespace
