// Draw objects: defaults and flag fields, visibility, colour, the local
// matrix, the drawing recursion (recorded), clippers, the searches and
// visitors, copies, the tree operations and event handling.
#include "dovidaz/GUI/GUIDrawObject.h"

#include "davade/pc/qolanguage.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "dovidaz/Serialise/SerialisePropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gui_test::Add;
using gui_test::AddClip;
using GUIDrawObjectTest = gui_test::GUITest;

struct GUIDrawObjectDrawn {
    std::string name;
    float x, y;
    uint32_t colour;
};
std::vector<GUIDrawObjectDrawn> g_guiDrawObjectDrawn;

// Draws by noting its name, world position and colour.
class GUIDrawObjectRecorder : public GUIDrawObject {
public:
    void DrawSelf(const QoMtx* world, uint32_t* colour) override {
        g_guiDrawObjectDrawn.push_back({name.CStr(), world->m[3][0], world->m[3][1], *colour});
    }
};

std::vector<std::string> GUIDrawObjectDrawnNames() {
    std::vector<std::string> names;
    for (const GUIDrawObjectDrawn& d : g_guiDrawObjectDrawn)
        names.push_back(d.name);
    return names;
}

void GUIDrawObjectDraw(GUIDrawObject* object) {
    g_guiDrawObjectDrawn.clear();
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    object->Draw(&identity, 0xFFFFFFFFu);
}

TEST_F(GUIDrawObjectTest, ANewDrawObjectHoldsTheFileDefaults) {
    GUIGroup o;
    EXPECT_TRUE(o.IsType(kGUITypeGroup));
    EXPECT_FALSE(o.IsType(kGUITypeClip));
    EXPECT_EQ(o.HorizontalAlign(), kGUIAlignCentre);
    EXPECT_EQ(o.VerticalAlign(), kGUIAlignCentre);
    EXPECT_EQ(o.HorizontalAnchor(), 1);
    EXPECT_EQ(o.flags & kGUIFlagMultiplyColour, 0u);
    EXPECT_EQ(o.VisibilityOverride(), -1);
    EXPECT_EQ(o.InputState(), kGUIInputEnabled);
    EXPECT_EQ(o.RequestedInputState(), kGUIInputEnabled);
    EXPECT_NE(o.flags & kGUIFlagSelectable, 0u);
    EXPECT_EQ(o.RenderOrderField(), -1);
    EXPECT_EQ(o.GetRenderOrder(), 0);
    EXPECT_EQ(o.localisation.languages, 0xFFFFFFFFu);
    EXPECT_EQ(o.localisation.platforms, 0xFFFFFFFFu);
    const float position[4] = {0, 0, 0, 1}, ones[4] = {1, 1, 1, 1}, white[4] = {255, 255, 255, 255};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.position[i], position[i]);
        EXPECT_EQ(o.rotation[i], position[i]);
        EXPECT_EQ(o.scale[i], ones[i]);
        EXPECT_EQ(o.colour[i], white[i]);
    }
    EXPECT_EQ(o.visible, 1.0f);
    EXPECT_EQ(o.time, 0.0f);
    EXPECT_EQ(o.evaluatedTime, -1.0f);
    EXPECT_EQ(o.eventFunction.function, nullptr);

    // Signed fields read back with their sign; the others stay.
    o.SetRenderOrderField(-1);
    o.SetVisibilityOverride(0);
    o.SetInputState(kGUIInputQueued);
    EXPECT_EQ(o.RenderOrderField(), -1);
    EXPECT_EQ(o.VisibilityOverride(), 0);
    EXPECT_EQ(o.InputState(), kGUIInputQueued);
    EXPECT_EQ(o.RequestedInputState(), kGUIInputEnabled);
    EXPECT_EQ(o.HorizontalAlign(), kGUIAlignCentre);
}

TEST_F(GUIDrawObjectTest, VisibilityColourAndRenderOrder) {
    const struct {
        int32_t override;
        float visible;
        bool shown;
    } kVisibility[] = {{-1, 1.0f, true}, {-1, 0.0f, false}, {0, 1.0f, false}, {1, 0.0f, true}};
    GUIGroup o;
    for (const auto& c : kVisibility) {
        o.SetVisibilityOverride(c.override);
        o.visible = c.visible;
        EXPECT_EQ(o.IsVisible(), c.shown) << c.override << " " << c.visible;
    }

    // Bytes truncated and held to 0 to 255; R lowest, A highest.
    o.SetColour(1.9f, 2.0f, 300.0f, -4.0f);
    EXPECT_EQ(o.GetColour(), 0x00FF0201u);
    o.SetColour(10.0f, 20.0f, 30.0f, 128.5f);
    EXPECT_EQ(o.GetColour(), 0x801E140Au);

    for (const auto& [field, order] : {std::pair{-1, 0}, {0, 0}, {7, 7}, {15, 15}, {40, 15}}) {
        o.SetRenderOrderField(field);
        EXPECT_EQ(o.GetRenderOrder(), order) << field;
    }
}

TEST_F(GUIDrawObjectTest, TheLocalMatrixScalesThenRotatesThenMoves) {
    GUIGroup o;
    o.SetScale(2.0f, 3.0f, 4.0f, 1.0f);
    o.SetPosition(5.0f, 6.0f, 7.0f, 1.0f);
    QoMtx m;
    o.BuildLocalMatrix(&m);
    const float expected[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], expected[r][c]) << r << c;

    // A quarter turn about z takes the scaled x axis onto y; 90 degrees is
    // 16384 (90 x 182.04445 truncated).
    o.SetRotation(0.0f, 0.0f, 90.0f, 1.0f);
    o.BuildLocalMatrix(&m);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m.m[0][1]), 2.0f, 1e-5f);
    EXPECT_EQ(m.m[3][0], 5.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

// Children draw under their parent's world matrix with their own colour
// unless they multiply by the parent's; an invisible object hides its
// subtree; the language filter skips children without the language; the
// tracked object gets its world matrix.
TEST_F(GUIDrawObjectTest, TheDrawPassesTheMatrixAndColourDownTheTree) {
    GUIDrawObjectRecorder root;
    root.name.SetCStr("root");
    root.SetPosition(10.0f, 0.0f, 0.0f, 1.0f);
    root.SetColour(200.0f, 100.0f, 50.0f, 128.0f);
    auto* own = Add<GUIDrawObjectRecorder>(&root, "own");
    own->SetPosition(1.0f, 2.0f, 0.0f, 1.0f);
    auto* mixed = Add<GUIDrawObjectRecorder>(&root, "mixed");
    mixed->flags |= kGUIFlagMultiplyColour;
    mixed->SetColour(255.0f, 255.0f, 0.0f, 255.0f);
    auto* hidden = Add<GUIDrawObjectRecorder>(&root, "hidden");
    hidden->visible = 0.0f;
    Add<GUIDrawObjectRecorder>(hidden, "underHidden");
    auto* foreign = Add<GUIDrawObjectRecorder>(&root, "foreign");
    foreign->localisation.languages = ~(1u << ENGLISH);
    QoSetLanguage(ENGLISH);
    g_guiFilter = {};  // off: every child draws

    g_guiTracked.object = own;
    GUIDrawObjectDraw(&root);
    EXPECT_EQ(GUIDrawObjectDrawnNames(),
              (std::vector<std::string>{"root", "own", "mixed", "foreign"}));
    EXPECT_EQ(g_guiDrawObjectDrawn[0].colour, 0x803264C8u);
    EXPECT_EQ(g_guiDrawObjectDrawn[1].x, 11.0f);
    EXPECT_EQ(g_guiDrawObjectDrawn[1].y, 2.0f);
    EXPECT_EQ(g_guiDrawObjectDrawn[1].colour, 0xFFFFFFFFu) << "its own alpha";
    EXPECT_EQ(g_guiDrawObjectDrawn[2].colour, 0x800064C8u) << "multiplied byte by byte";
    EXPECT_EQ(g_guiTracked.tracked, 1);
    EXPECT_EQ(g_guiTracked.matrix.m[3][0], 11.0f);

    g_guiFilter = {1, 5};
    GUIDrawObjectDraw(&root);
    EXPECT_EQ(GUIDrawObjectDrawnNames(), (std::vector<std::string>{"root", "own", "mixed"}));
    foreign->localisation.languages = 1u << ENGLISH;
    foreign->localisation.platforms = 1u << 4;
    GUIDrawObjectDraw(&root);
    EXPECT_EQ(g_guiDrawObjectDrawn.size(), 3u) << "the platform is not in its mask";
    g_guiFilter = {};
}

// A clipper's children use the clipper's parent matrix and draw themselves
// only inside its band; a child outside the band still draws its children.
TEST_F(GUIDrawObjectTest, AClipperDrawsItsChildrenInItsBand) {
    GUIDrawObjectRecorder root;
    root.name.SetCStr("root");
    root.SetPosition(0.0f, 100.0f, 0.0f, 1.0f);
    auto* clipper = Add<GUIDrawObjectClipper>(&root, "clipper");
    clipper->minY = -10.0f;
    clipper->maxY = 10.0f;
    clipper->SetPosition(0.0f, 50.0f, 0.0f, 1.0f);  // not applied to its children
    Add<GUIDrawObjectRecorder>(clipper, "in")->SetPosition(0.0f, 5.0f, 0.0f, 1.0f);
    auto* out = Add<GUIDrawObjectRecorder>(clipper, "out");
    out->SetPosition(0.0f, 30.0f, 0.0f, 1.0f);
    Add<GUIDrawObjectRecorder>(out, "backIn")->SetPosition(0.0f, -25.0f, 0.0f, 1.0f);

    GUIDrawObjectDraw(&root);
    EXPECT_EQ(GUIDrawObjectDrawnNames(), (std::vector<std::string>{"root", "in", "backIn"}));
    EXPECT_EQ(g_guiDrawObjectDrawn[1].y, 105.0f);
    EXPECT_EQ(g_guiCurrentClipper, nullptr);
    clipper->visible = 0.0f;
    GUIDrawObjectDraw(&root);
    EXPECT_EQ(GUIDrawObjectDrawnNames(), (std::vector<std::string>{"root"}));
}

// The searches go breadth first, the object itself first, over a frontier of
// any width, and never into instances.
TEST_F(GUIDrawObjectTest, SearchesGoBreadthFirstOverAnyWidth) {
    GUIGroup root;
    root.name.SetCStr("Root");
    EXPECT_EQ(root.FindDescendant("root"), &root);
    GUIDrawObject* deep = Add(Add(Add(&root, "A"), "B"), "X");
    GUIDrawObject* shallow = Add(Add(&root, "C"), "X");
    EXPECT_EQ(root.FindDescendant("X"), shallow);
    EXPECT_NE(deep, shallow);
    EXPECT_EQ(root.FindDescendant(nullptr), nullptr);

    // 600 children, each with a child: the last leaf is waiting behind more
    // than 256 others.
    GUIDrawObject* wide = Add(&root, "Wide");
    GUIDrawObject* leaf = nullptr;
    for (int i = 0; i < 600; ++i)
        leaf = Add(Add(wide, "Branch"), ("Leaf" + std::to_string(i)).c_str());
    const int64_t before = InUse();
    EXPECT_EQ(root.FindDescendant("Leaf599"), leaf);
    EXPECT_TRUE(root.Contains(leaf));
    EXPECT_EQ(InUse(), before) << "the grown queue goes back";
    GUIGroup foreign;
    EXPECT_FALSE(root.Contains(&foreign));
    EXPECT_FALSE(root.Contains(nullptr));
}

// A property sheet lists the render orders "0" to "15": an object at -1
// shows 0 there and keeps -1 when the sheet hands the order back unchanged;
// an order picked in the sheet is stored.
TEST_F(GUIDrawObjectTest, APropertySheetKeepsTheRenderOrderItDoesNotChange) {
    GUIGroup o;
    SerialisePropertyList sheet;
    o.Serialise(&sheet);
    SerialisePropertyEnum* order = nullptr;
    for (SerialiseProperty* p = sheet.Head(); p; p = p->Next())
        if (std::string(p->name) == "RenderOrder")
            order = dynamic_cast<SerialisePropertyEnum*>(p);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->value, 0);
    EXPECT_EQ(o.RenderOrderField(), -1) << "showing changes nothing";
    sheet.mode = SerialisePropertyList::kApplying;
    o.Serialise(&sheet);
    EXPECT_EQ(o.RenderOrderField(), -1);
    for (const int32_t picked : {7, 0, 15}) {
        order->value = picked;
        o.Serialise(&sheet);
        EXPECT_EQ(o.RenderOrderField(), picked);
    }
}

// The grown queue holds pointers and is taken aligned for them, also when
// the pool's next free byte lies 4 bytes past an 8-byte boundary.
TEST_F(GUIDrawObjectTest, TheGrownSearchQueueIsAlignedForItsPointers) {
    GUIGroup root;
    root.name.SetCStr("Root");
    GUIDrawObject* last = nullptr;
    for (int i = 0; i < 300; ++i)
        last = Add(&root, ("Child" + std::to_string(i)).c_str());
    objects.cursor = (objects.cursor + 7) / 8 * 8 + 4;
    EXPECT_EQ(root.FindDescendant("Child299"), last);
    EXPECT_TRUE(root.Contains(last));
}

class GUIDrawObjectStopper : public IVisitor {
public:
    void Visit(GUIObject* object) override { seen.emplace_back(object->name.CStr()); }
    bool GoOn() override { return seen.size() < 2; }
    std::vector<std::string> seen;
};

TEST_F(GUIDrawObjectTest, VisitorsWalkTheTreeWhileTheyGoOn) {
    GUIGroup root;
    root.name.SetCStr("root");
    GUIDrawObject* a = Add(&root, "a");
    AddClip(a, "a1", 1.0f);
    AddClip(&root, "b", 1.0f);
    Add(&root, "c");

    CountDrawObjectVisitor all(nullptr);
    root.Accept(&all);
    EXPECT_EQ(all.count, 5);
    CountDrawObjectVisitor clips(kGUITypeClip);
    root.Accept(&clips);
    EXPECT_EQ(clips.count, 2);
    GUIObject* stored[1] = {};
    StoreDrawObjectVisitor store(kGUITypeClip, stored, 1);
    root.Accept(&store);
    EXPECT_EQ(store.count, 2);
    EXPECT_STREQ(stored[0]->name.CStr(), "a1") << "in visiting order";

    // After the second visit the walk no longer descends: the children of
    // the levels being walked are still visited.
    GUIDrawObjectStopper stopper;
    root.Accept(&stopper);
    EXPECT_EQ(stopper.seen, (std::vector<std::string>{"root", "a", "b", "c"}));
}

// A copy clones the children (by their own class, through the parser's
// factory) that pass the language filter, and takes the transform, colour,
// flags and masks.
TEST_F(GUIDrawObjectTest, ACopyClonesTheChildrenThatPassTheFilter) {
    GUIGroup source;
    source.name.SetCStr("source");
    source.SetPosition(1.0f, 2.0f, 3.0f, 1.0f);
    source.SetColour(1.0f, 2.0f, 3.0f, 4.0f);
    source.SetVisibilityOverride(1);
    source.localisation.languages = 6;
    GUIClip* clip = AddClip(&source, "clip", 12.0f);
    Add<GameGUI::GUIText>(clip, "text")->SetText("words");
    GUIDrawObject* foreign = Add(&source, "foreign");
    foreign->localisation.languages = 1u << GERMAN;
    QoSetLanguage(ENGLISH);

    GUIGroup target;
    Add(&target, "old");
    const int64_t before = InUse();
    g_guiFilter = {1, 0};
    target.CopyFrom(&source);
    g_guiFilter = {};
    EXPECT_STREQ(target.name.CStr(), "source");
    EXPECT_EQ(target.position[2], 3.0f);
    EXPECT_EQ(target.GetColour(), 0x04030201u);
    EXPECT_EQ(target.VisibilityOverride(), 1);
    EXPECT_EQ(target.localisation.languages, 6u);
    ASSERT_EQ(target.objects.Count(), 1) << "the old child goes, the foreign one is not copied";
    auto* clipCopy = static_cast<GUIDrawObject*>(target.objects.Head());
    EXPECT_NE(clipCopy, clip);
    ASSERT_TRUE(clipCopy->IsClip());
    EXPECT_EQ(static_cast<GUIClip*>(clipCopy)->finishFrame, 12.0f);
    EXPECT_EQ(clipCopy->owner, &target);
    EXPECT_STREQ(GUI_GetText(clipCopy->FindDescendant("text")), "words");
    target.objects.DeleteAll();
    EXPECT_LT(InUse(), before) << "the old child was given back";
}

TEST_F(GUIDrawObjectTest, TheTreeOperationsKeepOwnersAndOrder) {
    auto* page = gui_test::AddPage(gui_test::AddCollection(), "Page");
    GUIDrawObject* b = Add(page, "b");
    GUIDrawObject* a = gui_test::Named(new GUIGroup, "a");
    page->InsertBefore(a, b);
    GUIDrawObject* c = gui_test::Named(new GUIGroup, "c");
    page->InsertAfter(c, nullptr);
    EXPECT_EQ(page->objects.IndexOf(a), 0);
    EXPECT_EQ(page->objects.IndexOf(c), 2);
    page->InsertAfter(a, nullptr);  // already in a list: refused
    EXPECT_EQ(page->objects.Count(), 3);

    auto* clipper = Add<GUIDrawObjectClipper>(b, "clipper");
    GUIDrawObject* clipped = Add(clipper, "clipped");
    EXPECT_EQ(clipped->GetLogicalParent(), b);
    EXPECT_EQ(clipped->FindEnclosingPage(), page);
    EXPECT_EQ(page->FindEnclosingPage(), page);
    EXPECT_EQ(clipped->FindEnclosingClip(), page);
    EXPECT_EQ(page->FindEnclosingClip(), nullptr) << "the object itself is not looked at";

    page->Remove(c);
    EXPECT_EQ(c->owner, nullptr);
    EXPECT_EQ(page->objects.Count(), 2);
    b->RemoveChild(c);  // not its child: nothing
    page->RemoveChild(a);
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_FALSE(page->objects.Contains(a));
    delete a;
    delete c;
}

int g_guiDrawObjectAnswer = 0;
int GUIDrawObjectAnswering(GUIObject*, int32_t, EventData*) { return g_guiDrawObjectAnswer; }

TEST_F(GUIDrawObjectTest, EventsAreAnsweredByTheBoundFunction) {
    GUIGroup o;
    EXPECT_TRUE(o.HandleEvent(kGUIEventTime, nullptr)) << "no function: true";
    o.eventFunction.function = GUIDrawObjectAnswering;
    for (const auto& [answer, result] : {std::pair{0, false}, {-1, false}, {1, true}, {2, true}}) {
        g_guiDrawObjectAnswer = answer;
        EXPECT_EQ(o.HandleEvent(kGUIEventTime, nullptr), result) << answer;
    }
    // "page display finished" first takes the focused object off the stacks.
    GUI_SetInputFocus(&o);
    ASSERT_EQ(GUI_GetInputFocus(), &o);
    o.HandleEvent(kGUIEventPageDisplayFinished, nullptr);
    EXPECT_EQ(GUI_GetInputFocus(), nullptr);
}

// The keyframe update of a subtree passes over invisible objects and their
// subtrees; a clip keeps its time from its children.
TEST_F(GUIDrawObjectTest, KeyframesUpdateOnlyVisibleSubtrees) {
    GUIGroup root;
    GUIDrawObject* shown = Add(&root, "shown");
    GUIDrawObject* hidden = Add(&root, "hidden");
    hidden->SetVisibilityOverride(0);
    GUIDrawObject* underHidden = Add(hidden, "underHidden");
    GUIClip* clip = AddClip(&root, "clip", 10.0f);
    GUIDrawObject* inClip = Add(clip, "inClip");

    root.SetTime(2.0f);
    EXPECT_EQ(shown->time, 2.0f);
    EXPECT_EQ(underHidden->time, 2.0f);
    EXPECT_EQ(clip->time, 2.0f);
    EXPECT_EQ(inClip->time, 0.0f) << "the clip's children follow its timeline";
    root.UpdateKeyframes();
    EXPECT_EQ(root.evaluatedTime, 2.0f);
    EXPECT_EQ(shown->evaluatedTime, 2.0f);
    EXPECT_EQ(hidden->evaluatedTime, -1.0f);
    EXPECT_EQ(underHidden->evaluatedTime, -1.0f);
}

}  // namespace
