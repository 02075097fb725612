// The render command list built for the active views (BuildForViews):
//
// 1. n = SortActiveViews; the list emptied (count 0, state 1).
// 2. For order position i from n - 1 down to 0 (the last view first), V the
//    view there:
//    a. Only first (i = n - 1): 1, 4. With the mask switch set: for each
//       position k from 0 to n - 1 whose view has a mask, 8 (k), 14 (25
//       before the first); when any was, 25, 8 (0), 3; then 1, 23, 3, 12.
//    b. 8 (i), 1, 6, 25.
//    c. For k from i down to 0 whose view has a mask: 8 (k) and 13 for
//       k = i, else 14; when any was, 3, 1.
//    d. 8 (i), 9, 11.
//    e. With flags bit 2 or bit 1: 16 and 17 for bit 2, 18 for bit 1, then 2.
//    f. With flags bit 3: 1, 7, 8 (i), 10 (1100, 1100), 24, 3.
//    g. With more than one view: 12.
// 3. 25, 1, 21, 22, 2, 1, 19, 2, 26; state 2; the list made active.
#include "dovidaz/Framework/FrameworkViews.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"

namespace {

constinit uint8_t g_frameworkEngineViewMode = 0;
// Filled on the first mask drawn and kept after that. A null first entry stands for a table not
// yet filled.
constinit QoMaterial* g_frameworkViewMaskMaterials[kQoPrim2DMaterials] = {};

// The default list's commands before its end command.
constexpr int32_t kFrameworkViewsDefault[] = {1,  4,  8, 9, 11, 16, 17, 18, 2,  1,
                                              21, 22, 2, 1, 19, 2,  1,  7,  20, 2};
constexpr uint32_t kFrameworkViewsMaskColour = 0xff000000u;
constexpr int32_t kFrameworkViewsEllipseSegments = 64;
constexpr int32_t kFrameworkViewsMaskFormat = 5;  // position and colour

// Only entry 0 is tested, since the loop fills the whole table in one go.
// FrameworkViewsResetForTests puts the nulls back, and the next mask then fetches the materials
// again.
QoMaterial* FrameworkViewsMaskMaterial() {
    if (!g_frameworkViewMaskMaterials[0])
        for (int32_t i = 0; i < kQoPrim2DMaterials; ++i)
            g_frameworkViewMaskMaterials[i] = QoPrim2DMaterial(i);
    return g_frameworkViewMaskMaterials[0];
}

// Falls back to 0 before a framework exists, so a list can be walked that early.
uint32_t FrameworkViewsClearColour() {
    return g_gameFramework ? g_gameFramework->frameState.clearColour : 0u;
}

// Without a manager or without data the phase is skipped. A list walked with null data therefore
// still does its pass, clear, viewport, camera and mask commands.
void FrameworkViewsPhase(int32_t phase, FrameworkEventData* data) {
    if (ThingMetaManager* meta = GetThingMetaManager(); meta && data)
        meta->RenderPhase(phase, data);
}

// The viewport and camera are set even when the phase is then skipped. GameFramework::Frame clears
// the stored render data after its render, so an engine callback that comes outside that render
// stops at the test below.
void FrameworkViewsRenderWithStoredData(int32_t phase) {
    if (g_gameFramework)
        g_gameFramework->views.UseFirstViewCamera();
    ThingMetaManager* meta = GetThingMetaManager();
    if (meta && meta->renderData)
        meta->RenderPhase(phase, meta->renderData);
}

}  // namespace

// ---------------------------------------------------------------------------
// FrameworkView

void FrameworkView::SetScaledViewport(float sx, float sy) const {
    // Heights are halved from 448 to 224 lines before the division, which gives the same fraction
    // as dividing by 448. The size is scaled about the centre, so a scale above 1 runs past the
    // screen's edges. For a whole-screen view at 1.1, w is 704, x is (320 - 352) / 640 = -0.05 and
    // the width 1.1; y and the height come out the same.
    const float w = width * sx;
    const float h = height * sy;
    QoRndrSetViewport((centreX - w / 2.0f) / 640.0f, ((centreY - h / 2.0f) * 0.5f) / 224.0f,
                      w / 640.0f, (h * 0.5f) / 224.0f, 1);
}

// The shape is given in coordinates of the whole 640 x 224 screen, not of the view, so the lists
// that BuildForViews makes put the full viewport in force before any mask command.
void FrameworkView::DrawMask(float depth, float growX, float growY) const {
    if (maskKind == 0)
        return;
    QoMaterial* material = FrameworkViewsMaskMaterial();
    if (maskKind == 1) {
        // The growth is split evenly between the two sides. The 1 taken off the size puts the far
        // edge on the last column and line: a whole-screen view with no growth gives x = 0, y = 0,
        // w = 639, h = 223.
        const float x = centreX - width / 2.0f - growX / 2.0f;
        const float y = (centreY - height / 2.0f) / 2.0f - growY / 2.0f;
        const float w = growX + width - 1.0f;
        const float h = growY + height / 2.0f - 1.0f;
        // Strip order is top left, top right, bottom left, bottom right, so the two triangles
        // share the diagonal. Another order would leave part of the rectangle uncovered.
        const float corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
        QoPrim2dBegin(kQoPrimTypeTriStrip, kFrameworkViewsMaskFormat, material, 4, 0);
        for (const auto& c : corners) {
            QoPrimVtxColour(0, kFrameworkViewsMaskColour);
            QoPrimVtxPos2D(0, c[0], c[1], depth);
        }
        QoPrim2dEnd(0);
        return;
    }
    // The ellipse in the 640 x 224 screen: vertical values halved, then the
    // centre and radii moved by half a pixel; one triangle a segment.
    const float cx = centreX - growX / 2.0f - 0.5f;
    const float cy = (centreY - growY / 2.0f) / 2.0f - 0.5f;
    // For a whole-screen view with no growth the centre is (319.5, 111.5) and the radii are 319.5
    // and 111.5. The ellipse then spans 0 to 639 and 0 to 223, the same edges as the rectangle
    // above.
    const float rx = width / 2.0f + growX - 0.5f;
    const float ry = (height / 2.0f + growY) / 2.0f - 0.5f;
    QoPrim2dBegin(kQoPrimTypeTriList, kFrameworkViewsMaskFormat, material,
                  3 * kFrameworkViewsEllipseSegments, 0);
    for (int32_t k = 0; k < kFrameworkViewsEllipseSegments; ++k) {
        // A full turn is 0x10000 angle units, so a segment takes 65536 / 64 = 1024. The division
        // leaves no remainder, and the last segment ends at 65536, back at the start, so the ring
        // closes without a gap. A segment count that doesn't divide 0x10000 would leave one.
        const int32_t a0 = k * (0x10000 / kFrameworkViewsEllipseSegments);
        const int32_t a1 = (k + 1) * (0x10000 / kFrameworkViewsEllipseSegments);
        // Sine goes to x and cosine to y, so the ring starts at (cx, cy + ry). Neighbouring
        // triangles compute their shared point from the same angle and therefore meet exactly.
        const float points[3][2] = {{cx, cy},
                                    {cx + rx * QoSinAng(a0), cy + ry * QoCosAng(a0)},
                                    {cx + rx * QoSinAng(a1), cy + ry * QoCosAng(a1)}};
        for (const auto& p : points) {
            QoPrimVtxColour(0, kFrameworkViewsMaskColour);
            QoPrimVtxPos2D(0, p[0], p[1], depth);
        }
    }
    QoPrim2dEnd(0);
}

FrameworkView& FrameworkView::SetDefault() {
    // The id and flags are saved first because the assignment below overwrites the whole object.
    // Flags 0x19 (bits 0, 3 and 4), for example, keep 0x10, and the fresh object's 0x06 is added,
    // giving 0x16. The view is inactive afterwards, so the set must be sorted and its list built
    // again for that to show.
    const int32_t keptId = id;
    const uint32_t keptFlags = flags & ~(kFrameworkViewActive | kFrameworkViewPhase3 |
                                         kFrameworkViewPhases01 | kFrameworkViewOverlayPass);
    *this = FrameworkView{};
    id = keptId;
    flags |= keptFlags;
    return *this;
}

// The id doubles as the index of the camera slot. It is a public field, so its range is checked
// before use.
QoCamera* FrameworkView::GetCamera() const {
    if (!g_gameFramework || id < 0 || id >= kFrameworkViews)
        return nullptr;
    return g_gameFramework->frameState.viewCameras[id];
}

// This writes to the camera itself, so another view whose slot holds the same camera changes too.
void FrameworkView::SetCameraFov(float value) {
    if (QoCamera* camera = GetCamera())
        camera->fov = value;
}

void FrameworkView::SetCameraAspect(float value) {
    if (QoCamera* camera = GetCamera())
        camera->aspect = value;
}

// ---------------------------------------------------------------------------
// RenderCommandList

void RenderCommandList::Append(int32_t code, int32_t parameter) { PushValue(code, parameter); }

void RenderCommandList::AppendAB(int32_t code, int16_t a, int16_t b) { PushPair(code, a, b); }

// Old commands stay in the array, which is how PushCode can keep an operand. The walk goes by the
// end command and looks at neither count nor state, so a list mustn't be walked between Begin and
// End.
void RenderCommandList::Begin() {
    count = 0;
    state = 1;
}

RenderCommand* RenderCommandList::PushSlot(int32_t code) {
    // Index 255 is reserved for the end command: at count 254 a push still gets a place, at 255 it
    // is refused. A negative count, which only outside code can set, is refused as well.
    if (count < 0 || count >= kRenderCommandMax - 1) {
        QO_WARNING("RenderCommandList: %d commands and the end already, command %d left out",
                   kRenderCommandMax - 1, code);
        return nullptr;
    }
    return &commands[count++];
}

// The code isn't checked. A pushed end command stops the walk there, whatever follows it.
void RenderCommandList::Push(const RenderCommand& command) {
    if (RenderCommand* slot = PushSlot(command.code))
        *slot = command;
}

void RenderCommandList::PushCode(int32_t code) {
    if (RenderCommand* slot = PushSlot(code))
        slot->code = code;
}

void RenderCommandList::PushValue(int32_t code, int32_t value) {
    if (RenderCommand* slot = PushSlot(code))
        slot->Set(code, value);
}

void RenderCommandList::PushPair(int32_t code, int16_t a, int16_t b) {
    if (RenderCommand* slot = PushSlot(code))
        slot->SetPair(code, a, b);
}

void RenderCommandList::End() {
    // End must always find a place, so a count out of range is pulled back instead of refused. A
    // count of 300 becomes 255, the end command goes into the last place and the count finishes at
    // 256.
    if (count < 0)
        count = 0;
    if (count >= kRenderCommandMax)  // a count set from outside
        count = kRenderCommandMax - 1;
    commands[count++].Set(kRenderCmdEnd, 0);
    state = 2;
}

// With parameter 0 throughout, the select command picks order position 0. The list thus draws only
// the first view, however many are active.
void RenderCommandList::SetDefault() {
    Begin();
    for (int32_t code : kFrameworkViewsDefault)
        Append(code, 0);
    End();
}

// Select commands hold order positions, which are looked up during the walk, while flags, mask
// kinds and the number of views are fixed here. Build again after any of those or the order
// changes; a moved or resized view needs no new list. Four masked views with every flag and the
// mask switch on make 127 commands with the end, well inside the limit.
void RenderCommandList::BuildForViews(FrameworkViewSet* set) {
    const int32_t n = set->SortActiveViews();
    Begin();
    // A position without a view counts as unmasked.
    auto masked = [set](int32_t position) {
        const FrameworkView* view = set->OrderedView(position);
        return view && view->maskKind != 0;
    };
    // Position 0 is handled last. With no active view the loop doesn't run, and the list holds
    // just the closing commands, without any clear.
    for (int32_t i = n - 1; i >= 0; --i) {
        // Right after the sort every position below n holds a view's index, so the pointer can't
        // be null.
        const FrameworkView& v = *set->OrderedView(i);
        // The whole-screen clear goes in once, before the first view handled. Repeating it for a
        // later view would wipe the ones already drawn.
        if (i == n - 1) {
            Append(kRenderCmdPassReset);
            Append(kRenderCmdClearAllDepth1);
            if (set->maskSwitch) {
                bool any = false;
                for (int32_t k = 0; k < n; ++k) {
                    if (!masked(k))
                        continue;
                    if (!any)
                        Append(kRenderCmdFullViewport);
                    any = true;
                    Append(kRenderCmdSelectView, k);
                    Append(kRenderCmdMaskDepth0);
                }
                if (any) {
                    Append(kRenderCmdFullViewport);
                    Append(kRenderCmdSelectView, 0);
                    Append(kRenderCmdPassAppend2);
                }
                Append(kRenderCmdPassReset);
                Append(kRenderCmdPhase5);
                Append(kRenderCmdPassAppend2);
                Append(kRenderCmdFirstViewCamera);
            }
        }
        Append(kRenderCmdSelectView, i);
        Append(kRenderCmdPassReset);
        Append(kRenderCmdClearDepthStencil0);
        Append(kRenderCmdFullViewport);

        bool any = false;
        // The view's own mask comes first, at depth 1, then those of the lower positions at depth
        // 0. With three masked views and i = 2, that is position 2 at depth 1, then 1 and 0 at
        // depth 0; for i = 0 only its own mask goes in.
        for (int32_t k = i; k >= 0; --k) {
            if (!masked(k))
                continue;
            any = true;
            Append(kRenderCmdSelectView, k);
            Append(k == i ? kRenderCmdMaskDepth1 : kRenderCmdMaskDepth0);
        }
        // Masks get a pass of their own. When there are none, the pass opened above carries on and
        // takes the view's phases.
        if (any) {
            Append(kRenderCmdPassAppend2);
            Append(kRenderCmdPassReset);
        }

        // The mask loop leaves the selection on the last masked position, so this view has to be
        // selected again before its viewport and camera.
        Append(kRenderCmdSelectView, i);
        Append(kRenderCmdViewport);
        Append(kRenderCmdCamera);
        if (v.flags & (kFrameworkViewPhases01 | kFrameworkViewPhase3)) {
            if (v.flags & kFrameworkViewPhases01) {
                Append(kRenderCmdPhase1);
                Append(kRenderCmdPhase0);
            }
            if (v.flags & kFrameworkViewPhase3)
                Append(kRenderCmdPhase3);
            Append(kRenderCmdPassAppend);
        }
        if (v.flags & kFrameworkViewOverlayPass) {
            Append(kRenderCmdPassReset);
            Append(kRenderCmdClearDepthStencil1);
            Append(kRenderCmdSelectView, i);
            // Operands are thousandths, so the view's rectangle is enlarged to 1.1 times its size
            // about the centre.
            AppendAB(kRenderCmdScaledViewport, 1100, 1100);
            Append(kRenderCmdPhase4);
            Append(kRenderCmdPassAppend2);
        }
        // With a single view the camera in force is already that of position 0, so nothing has to
        // be put back.
        if (n > 1)
            Append(kRenderCmdFirstViewCamera);
    }
    // These phases run once for the screen, after the views: 8 and 9 share a pass, 6 has its own.
    for (int32_t code :
         {kRenderCmdFullViewport, kRenderCmdPassReset, kRenderCmdPhase8, kRenderCmdPhase9,
          kRenderCmdPassAppend, kRenderCmdPassReset, kRenderCmdPhase6, kRenderCmdPassAppend})
        Append(code);
    End();
    // The set points into this list's array and holds no copy. The list must outlive that use, and
    // building it again changes what the set walks.
    set->active = commands;
}

// ---------------------------------------------------------------------------
// FrameworkViewSet

FrameworkViewSet::FrameworkViewSet() {
    for (int32_t i = 0; i < kFrameworkViews; ++i) {
        views[i].id = i;
        order[i] = kFrameworkViewOrderNone;
    }
}

int32_t FrameworkViewSet::SortActiveViews() {
    int32_t n = 0;
    // The key packs the draw order's low byte above the index, so one comparison sorts by both.
    // View 0 with order 255 gives 65280 and view 2 with order 1 gives 258, so view 2 comes first.
    // A draw order of 256 counts as 0. The largest key, 65283, stays below the empty mark 0xffff.
    for (int32_t i = 0; i < kFrameworkViews; ++i)
        if (views[i].IsActive())
            order[n++] = int32_t((views[i].drawOrder & 0xffu) * 256u + uint32_t(i));
    for (int32_t i = n; i < kFrameworkViews; ++i)
        order[i] = kFrameworkViewOrderNone;
    // Keys differ at least in their index, so no two are equal and the passes end. With four
    // entries at most, a simple exchange sort is enough.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < n; ++i)
            if (order[i] > order[i + 1]) {
                const int32_t t = order[i];
                order[i] = order[i + 1];
                order[i + 1] = t;
                swapped = true;
            }
    }
    // Drops the draw order from the key, leaving the view's index: 258 becomes 2.
    for (int32_t i = 0; i < n; ++i)
        order[i] &= 0xff;
    return n;
}

FrameworkView* FrameworkViewSet::OrderedView(int32_t position) {
    if (position < 0 || position >= kFrameworkViews)
        return nullptr;
    // The empty mark 0xffff fails the range check, so unused positions answer null without a test
    // of their own.
    const int32_t index = order[position];
    return index >= 0 && index < kFrameworkViews ? &views[index] : nullptr;
}

// When there is no first view or it has no camera, the viewport still changes and the camera in
// force stays.
void FrameworkViewSet::UseFirstViewCamera() {
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 1);
    if (FrameworkView* first = OrderedView(0))
        if (QoCamera* camera = first->GetCamera())
            QoRndrSetCamera(nullptr, camera, 0);
}

void FrameworkViewsStartUp(FrameworkViewSet* set) {
    for (int32_t i = 0; i < kFrameworkViews; ++i)
        set->views[i].id = i;
    set->views[0].flags |= kFrameworkViewActive;
    set->views[0].drawOrder = 0;
    // View 0 now has key 0, the lowest possible, so it takes position 0, which the default list
    // selects.
    set->SortActiveViews();
    set->maskSwitch = 0;
    set->list.SetDefault();
    set->active = set->list.commands;
}

// ---------------------------------------------------------------------------
// The walk

void FrameworkRenderCommands(FrameworkViewSet* set, const RenderCommand* first,
                             FrameworkEventData* data) {
    if (!set || !first)
        return;
    const uint32_t colour = FrameworkViewsClearColour();
    // Stays null until the first select command and then holds until the next. View commands met
    // while it is null are skipped.
    FrameworkView* selected = nullptr;
    // A list without its end stops after 256 commands.
    for (int32_t n = 0; n < kRenderCommandMax && first[n].code != kRenderCmdEnd; ++n) {
        const RenderCommand& c = first[n];
        switch (c.code) {
            case kRenderCmdPassReset:
                QoRndrPassReset(1);
                break;
            case kRenderCmdPassAppend:
            case kRenderCmdPassAppend2:
                QoRndrPassAppend();
                break;
            case kRenderCmdClearAllDepth1:
                QoRndrSetViewClear(kQoViewClearAll, colour, 1.0f);
                break;
            case kRenderCmdClearAllDepth0:
                QoRndrSetViewClear(kQoViewClearAll, colour, 0.0f);
                break;
            case kRenderCmdClearDepthStencil0:
                QoRndrSetViewClear(kQoViewClearDepthStencil, colour, 0.0f);
                break;
            case kRenderCmdClearDepthStencil1:
                QoRndrSetViewClear(kQoViewClearDepthStencil, colour, 1.0f);
                break;
            case kRenderCmdSelectView:
                // A position past the active views gives null, which turns the view commands after
                // it into no-ops rather than letting them act on the view selected before.
                selected = set->OrderedView(c.parameter);
                break;
            case kRenderCmdViewport:
                if (selected)
                    selected->SetViewport();
                break;
            case kRenderCmdScaledViewport:
                // Operands are signed 16-bit thousandths: 1100 gives 1.1, and 32.767 is the
                // largest scale a command can hold.
                if (selected)
                    selected->SetScaledViewport(float(c.A()) * 0.001f, float(c.B()) * 0.001f);
                break;
            case kRenderCmdCamera:
                // A view without a camera leaves the previous one in force.
                if (selected)
                    if (QoCamera* camera = selected->GetCamera())
                        QoRndrSetCamera(nullptr, camera, 0);
                break;
            case kRenderCmdFirstViewCamera:
                set->UseFirstViewCamera();
                break;
            case kRenderCmdMaskDepth1:
                if (selected)
                    selected->DrawMask(1.0f, 0.0f, 0.0f);
                break;
            case kRenderCmdMaskDepth0:
                if (selected)
                    selected->DrawMask(0.0f, 0.0f, 0.0f);
                break;
            case kRenderCmdMaskGrown:
                if (selected)
                    selected->DrawMask(1.0f, float(c.A()) * 0.001f, float(c.B()) * 0.001f);
                break;
            case kRenderCmdPhase1:
                FrameworkViewsPhase(1, data);
                break;
            case kRenderCmdPhase0:
                FrameworkViewsPhase(0, data);
                break;
            case kRenderCmdPhase3:
                FrameworkViewsPhase(3, data);
                break;
            case kRenderCmdPhase6:
                FrameworkViewsPhase(6, data);
                break;
            case kRenderCmdPhase7:
                FrameworkViewsPhase(7, data);
                break;
            case kRenderCmdPhase8:
                FrameworkViewsPhase(8, data);
                break;
            case kRenderCmdPhase9:
                // Called even when the phase itself is skipped for want of data.
                QoRndrHookNone();
                FrameworkViewsPhase(9, data);
                break;
            case kRenderCmdPhase5:
                FrameworkViewsPhase(5, data);
                break;
            case kRenderCmdPhase4:
                FrameworkViewsPhase(4, data);
                break;
            case kRenderCmdFullViewport:
                QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 1);
                break;
            default:
                break;  // codes outside 1 to 26 are skipped
        }
    }
}

// ---------------------------------------------------------------------------
// Engine-view mode

uint8_t FrameworkGetEngineViewMode() { return g_frameworkEngineViewMode; }

void FrameworkSetEngineViewMode(uint8_t mode) { g_frameworkEngineViewMode = mode; }

// The clear colour is read here once, so a later change of the framework's colour needs another
// call to reach the engine view.
void FrameworkSetupEngineView() {
    QoEngineViewSetClear(0, kQoViewClearEngine, FrameworkViewsClearColour(), 1.0f);
    QoEngineView& view = QoEngineViews[0];
    view.callbacks[0] = FrameworkRenderViewPhase7;
    view.callbacks[6] = FrameworkRenderViewPhase11;
    view.callbackArguments[0] = nullptr;
    view.callbackArguments[6] = nullptr;
    // The mode goes on last, once the callbacks are in place.
    FrameworkSetEngineViewMode(1);
}

void FrameworkRenderViewPhase7(int32_t, void*) { FrameworkViewsRenderWithStoredData(7); }

void FrameworkRenderViewPhase11(int32_t, void*) { FrameworkViewsRenderWithStoredData(11); }

// The materials are only forgotten here, not freed.
void FrameworkViewsResetForTests() {
    g_frameworkEngineViewMode = 0;
    for (QoMaterial*& m : g_frameworkViewMaskMaterials)
        m = nullptr;
}
