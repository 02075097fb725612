/*
 * Keeps the tree of GUI draw objects: it loads, copies, searches and edits the tree, evaluates its
 * keyframes and draws it. Each object holds draw objects in one list and instance kinds in
 * another, and its destructor deletes both. SetTime hands a time down, EvaluateKeyframes applies
 * it through channels bound to the object's own floats, and Draw then combines the results with
 * the parent's matrix and colour. The channels have to be bound again whenever the keyframe lists
 * are loaded or copied. Drawing shares the current clipper, the tracked object and the
 * localisation filter as globals.
 */
#include "dovidaz/GUI/GUIDrawObject.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Serialise/TreeParser.h"

#include <cmath>
#include <cstring>

constinit MemoryManager* g_guiObjectPool = nullptr;
// The innermost clipper whose Draw is under way, null outside one. GUIDrawObject::Draw tests
// against it.
constinit GUIDrawObjectClipper* g_guiCurrentClipper = nullptr;
// Draw stores the world matrix of the object named here, and that object's destructor takes the
// pointer out again.
constinit GUITrackedObject g_guiTracked = {};
constinit GUILanguagePlatformFilter g_guiFilter = {};

namespace {

// Default flags: centred both ways, anchored at the centre, the visible
// value followed, input enabled (and requested), selectable, render order -1.
constexpr uint32_t kGUIDrawObjectDefaultFlags =
    uint32_t(kGUIAlignCentre) | uint32_t(kGUIAlignCentre) << 3 | 1u << 6 | 3u << 9 |
    uint32_t(kGUIInputEnabled) << 11 | uint32_t(kGUIInputEnabled) << 14 | kGUIFlagSelectable |
    0xFFu << 19;

// The null entry ends each table. The other entries stand in the order of the field values, so
// they cannot be reordered alone.
const char* const kGUIDrawObjectAlignNames[] = {"Left", "Right", "Centre", nullptr};
const char* const kGUIDrawObjectAnchorNames[] = {"Sides", "Centre", nullptr};
const char* const kGUIDrawObjectRenderOrderNames[] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", nullptr};

// A float truncated to an integer and held to 0 to 255 (NaN gives 0).
uint32_t GUIDrawObjectByte(float v) {
    // Written as a negated comparison so that NaN lands here too; converting NaN or a negative
    // float to an unsigned integer is undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : uint32_t(v);
}

// Degrees to a 16-bit angle, truncated (held to the int range).
int GUIDrawObjectAngle(float degrees) {
    // A full turn is 65536 units, and 65536 / 360 is about 182.04445, so 90 degrees give 16384.
    const float a = degrees * 182.04445f;
    if (!(a == a))
        return 0;
    // 2147483520 is the largest float below 2^31; converting anything larger to int would be
    // undefined.
    if (a >= 2147483520.0f)
        return 2147483520;
    if (a <= -2147483520.0f)
        return -2147483520;
    return int(a);
}

// Shared objects are refused because the list deletes its members together with the object that
// holds it.
bool GUIDrawObjectAcceptsChild(const ISerialise* object) {
    return dynamic_cast<const GUIDrawObject*>(object) && !GUIParser::IsSharedObject(object);
}

bool GUIDrawObjectAcceptsInstance(const ISerialise* object) {
    const auto* o = dynamic_cast<const GUIObject*>(object);
    return o && o->IsInstanceKind() && !GUIParser::IsSharedObject(object);
}

bool GUIDrawObjectAcceptsKeyframeList(const ISerialise* object) {
    return dynamic_cast<const GUISingleKeyframeList*>(object) != nullptr;
}

// A queue of draw objects for the breadth-first searches: a ring of 256
// entries that grows (from the GUI object pool) when a wider frontier
// needs more, so that every object of the subtree is reached.
class GUIDrawObjectQueue {
public:
    GUIDrawObjectQueue() = default;
    GUIDrawObjectQueue(const GUIDrawObjectQueue&) = delete;
    GUIDrawObjectQueue& operator=(const GUIDrawObjectQueue&) = delete;
    // Only a grown ring came from the pool; the inline one is part of the queue itself.
    ~GUIDrawObjectQueue() {
        if (ring != inlineRing)
            GUI_ObjectPool()->FreeMem(ring, int32_t(capacity * sizeof(GUIDrawObject*)));
    }
    bool Empty() const { return count == 0; }
    // The queue must not be empty: neither the count nor the slot is checked.
    GUIDrawObject* Pop() {
        GUIDrawObject* o = ring[read];
        read = (read + 1) % capacity;
        --count;
        return o;
    }
    // False when the queue is full and cannot grow.
    bool Push(GUIDrawObject* o) {
        if (count == capacity && !Grow())
            return false;
        ring[(read + count) % capacity] = o;
        ++count;
        return true;
    }

private:
    bool Grow() {
        MemoryManager* pool = GUI_ObjectPool();
        // A ring of 2^24 entries may still double. The resulting 2^25 pointers of 8 bytes take
        // 2^28 bytes, which fits the int32_t size given to the pool.
        if (!pool || capacity > (1 << 24))
            return false;
        const int32_t grown = capacity * 2;
        auto** bigger = static_cast<GUIDrawObject**>(pool->AllocMem(
            int32_t(grown * sizeof(GUIDrawObject*)), int32_t(alignof(GUIDrawObject*)), nullptr));
        if (!bigger)
            return false;
        // The entries are unrolled oldest first, so reading can restart at 0. With capacity 256
        // and read 200, slots 200 to 255 go to 0 to 55 and slots 0 to 199 follow at 56 to 255.
        for (int32_t i = 0; i < count; ++i)
            bigger[i] = ring[(read + i) % capacity];
        // The old ring is freed after the copy and before capacity changes, as the pool needs the
        // old size.
        if (ring != inlineRing)
            pool->FreeMem(ring, int32_t(capacity * sizeof(GUIDrawObject*)));
        ring = bigger;
        capacity = grown;
        read = 0;
        return true;
    }

    static constexpr int32_t kInline = 256;
    GUIDrawObject* inlineRing[kInline];
    GUIDrawObject** ring = inlineRing;
    int32_t capacity = kInline;
    int32_t read = 0;
    int32_t count = 0;
};

// Breadth-first over the subtree of root; the first object `match` accepts.
template <class Match>
GUIDrawObject* GUIDrawObjectBreadthFirst(GUIDrawObject* root, Match match) {
    // The root is tested first and then level by level, so of several matches the one nearest the
    // root wins, and among equals the one earlier in list order. The first push cannot fail
    // because the inline ring is empty.
    GUIDrawObjectQueue queue;
    queue.Push(root);
    bool whole = true;
    while (!queue.Empty()) {
        GUIDrawObject* o = queue.Pop();
        if (match(o))
            return o;
        for (ISerialise* c = o->objects.Head(); c; c = c->Next())
            if (!queue.Push(static_cast<GUIDrawObject*>(c)))
                whole = false;
    }
    if (!whole)
        QO_WARNING("GUI search: no memory for the search queue; part of the subtree was skipped");
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// GUIObject

GUIObject::~GUIObject() { GUI_ForgetObject(this); }

// The type name is taken from any source, while keyframes and the event function need a GUIObject.
// The time is not carried over: the copy starts at 0 with an evaluated time of -1, so the two
// differ from the start.
void GUIObject::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    typeName = other->typeName;
    if (const auto* source = dynamic_cast<const GUIObject*>(other)) {
        keyframes.CopyFrom(source->keyframes);
        time = 0.0f;
        evaluatedTime = -1.0f;
        eventFunction.CopyFrom(source->eventFunction);
    }
}

void GUIObject::Serialise(ISerialiser* serialiser) {
    ISerialise::Serialise(serialiser);
    serialiser->SetGroup("Events", 0);
    eventFunction.Serialise(serialiser, "OnGUIEventFunc");
}

void GUIObject::SerialiseChildren(ParseNode* node) {
    Serialiser_SerialiseList(node, "SingleKeyframes", &keyframes, GUIDrawObjectAcceptsKeyframeList);
}

// The focus is given up before the bound function runs, so the function already sees the focus
// stacks without this object. A function result of 0 or less becomes false, on which an override
// such as GUIDrawInstance's stops; with no function bound the answer is true.
bool GUIObject::HandleEvent(int32_t eventId, EventData* data) {
    if (eventId == kGUIEventPageDisplayFinished && GUI_GetInputFocus() == this)
        GUI_RemoveFromFocusStacks(this);
    if (eventFunction.function)
        return eventFunction.function(this, eventId, data) > 0;
    return true;
}

void GUIObject::SetType(const char* type) { typeName.Set(type); }

bool GUIObject::IsType(const char* type) const { return NameHash_Equals(&typeName, type); }

bool GUIObject::IsClip() const { return IsType(kGUITypeClip) || IsType(kGUITypePage); }

bool GUIObject::IsInstanceKind() const {
    return IsType(kGUITypeMenuEntry) || IsType(kGUITypeInstance);
}

bool GUIObject::HasTimeEvents() const {
    return IsClip() || IsType(kGUITypeMenu) || IsType(kGUITypeMenuEntry);
}

// Null for an object that is neither a menu nor a clip, so callers have to test the result.
ISerialiseList* GUIObject::GetTimeEvents() {
    if (GUIMenu* menu = GUIMenu::From(this))
        return &menu->timeEvents;
    return IsClip() ? &static_cast<GUIClip*>(this)->timeEvents : nullptr;
}

bool GUIObject::EvaluateKeyframes() { return keyframes.Update(time, &evaluatedTime); }

// ---------------------------------------------------------------------------
// GUIDrawObject

GUIDrawObject::GUIDrawObject() : flags(kGUIDrawObjectDefaultFlags) {
    // With all bits set, every language and platform index from 0 to 31 passes the filter until a
    // file narrows the masks.
    localisation.languages = 0xFFFFFFFFu;
    localisation.platforms = 0xFFFFFFFFu;
}

GUIDrawObject::~GUIDrawObject() {
    // The tracked pointer would otherwise outlive the object and could match a new one at the same
    // address in Draw.
    if (g_guiTracked.object == this)
        g_guiTracked.object = nullptr;
    // Members still linked here are deleted too; one that has to survive must first be taken out
    // with RemoveChild or Remove.
    instances.DeleteAll();
    objects.DeleteAll();
}

// Replaces the whole subtree: the present children and instances are deleted and the source's are
// cloned. A source that is a GUIObject but no draw object contributes just the GUIObject part, and
// the existing children stay.
void GUIDrawObject::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIObject::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIDrawObject*>(other);
    if (!source)
        return;
    localisation = source->localisation;
    flags = source->flags;
    visible = source->visible;
    objects.DeleteAll();
    instances.DeleteAll();
    for (ISerialise* c = source->objects.Head(); c; c = c->Next()) {
        // While the filter is on, a child for another language or platform is not cloned, so the
        // copy may have fewer children than the source. Instance records are cloned without this
        // test.
        if (!GUI_PassesFilter(static_cast<const GUIDrawObject*>(c)))
            continue;
        if (ISerialise* clone = GUIParser::CloneObject(c))
            objects.InsertAfter(clone, nullptr);
    }
    for (ISerialise* i = source->instances.Head(); i; i = i->Next())
        if (ISerialise* clone = GUIParser::CloneObject(i))
            instances.InsertAfter(clone, nullptr);
    std::memcpy(position, source->position, sizeof position);
    std::memcpy(scale, source->scale, sizeof scale);
    std::memcpy(rotation, source->rotation, sizeof rotation);
    std::memcpy(colour, source->colour, sizeof colour);
    // The copied lists drive the copy's own fields.
    BindKeyframes(false);
}

// One routine serves every kind of serialiser. Settings packed into the flag word pass through a
// local: it is filled from the flags, offered to the serialiser and stored back, so a serialiser
// that leaves it alone changes nothing.
void GUIDrawObject::Serialise(ISerialiser* serialiser) {
    GUIObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("Advanced", 0);
    s->SetGroup("Alignment", 1);
    int32_t value = HorizontalAlign();
    s->SerialiseEnum("HorizontalAlign", &value, kGUIDrawObjectAlignNames);
    SetHorizontalAlign(value);
    value = VerticalAlign();
    s->SerialiseEnum("VerticalAlign", &value, kGUIDrawObjectAlignNames);
    SetVerticalAlign(value);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Rendering", 1);
    s->SerialiseFloat("Visible", &visible);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Alignment", 1);
    value = HorizontalAnchor();
    s->SerialiseEnum("HorizontalAnchor", &value, kGUIDrawObjectAnchorNames);
    SetHorizontalAnchor(value);
    s->SetOptionA(0);
    localisation.Serialise(s);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Rendering", 1);
    uint8_t multiply = (flags & kGUIFlagMultiplyColour) ? 1 : 0;
    s->SerialiseBool("MultiplyColByParent", &multiply);
    flags = multiply ? flags | kGUIFlagMultiplyColour : flags & ~kGUIFlagMultiplyColour;
    s->SerialiseVec4("Position", position);
    s->SerialiseVec4("Rotation", rotation);
    s->SerialiseVec4("Scale", scale);
    // The colour travels as four bytes but is kept as floats. It is written back only when the
    // word changed, since a red of 127.5 packs to 127 and an unconditional store would lose the
    // fraction.
    const uint32_t packed = GetColour();
    uint32_t read = packed;
    s->SerialiseColour("Colour", &read);
    if (read != packed)
        SetColour(float(read & 0xFF), float(read >> 8 & 0xFF), float(read >> 16 & 0xFF),
                  float(read >> 24));
    // A property sheet lists the orders 0 to 15 and shows -1 as 0: an order
    // it hands back unchanged leaves the field as it is, so -1 stays -1.
    const bool sheet = s->kind == kSerialiserPropertyList;
    const int32_t shown = sheet ? GetRenderOrder() : RenderOrderField();
    // Outside a sheet the raw field is offered, and a changed value is held to -1 to 15: 20 is
    // stored as 15 and -7 as -1.
    value = shown;
    if (sheet)
        s->SerialiseEnum("RenderOrder", &value, kGUIDrawObjectRenderOrderNames);
    else
        s->SerialiseInt("RenderOrder", &value);
    // Orders above 15 draw with layer 15 (the per-layer tables hold 16).
    if (value != shown)
        SetRenderOrderField(value < -1 ? -1 : value > 15 ? 15 : value);
    s->SetGroup("Basic", 0);
}

void GUIDrawObject::SerialiseChildren(ParseNode* node) {
    GUIObject::SerialiseChildren(node);
    // The base call above has just filled the keyframe lists, so the channels can be bound now.
    // Children bind their own.
    BindKeyframes(g_treeLoadingFlag != 0);
    Serialiser_SerialiseList(node, "objects", &objects, GUIDrawObjectAcceptsChild);
    Serialiser_SerialiseList(node, "instances", &instances, GUIDrawObjectAcceptsInstance);
}

// Each channel is tied to the address of a float in this object, which is why a list taken from
// another object needs binding anew. The loops add an index to the first channel, so the X, Y, Z
// and the R, G, B, A channels must be numbered consecutively. The fourth component of position,
// scale and rotation has no channel.
void GUIDrawObject::BindKeyframes(bool takeValue) {
    for (int32_t i = 0; i < 3; ++i) {
        keyframes.BindChannel(kGUIChannelPositionX + i, &position[i], takeValue);
        keyframes.BindChannel(kGUIChannelScaleX + i, &scale[i], takeValue);
        keyframes.BindChannel(kGUIChannelRotationX + i, &rotation[i], takeValue);
    }
    for (int32_t i = 0; i < 4; ++i)
        keyframes.BindChannel(kGUIChannelColourR + i, &colour[i], takeValue);
    keyframes.BindChannel(kGUIChannelVisible, &visible, takeValue);
}

// Only stores the time, here and down the children; the fields change later, when the keyframes
// are evaluated. An override such as GUIClip's can stop the descent.
void GUIDrawObject::SetTime(float newTime) {
    time = newTime;
    for (ISerialise* c = objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->SetTime(newTime);
}

uint32_t GUIDrawObject::DrawColour(uint32_t parentColour) const {
    uint32_t colourWord = GetColour();
    if (flags & kGUIFlagMultiplyColour) {
        uint32_t mixed = 0;
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const uint32_t own = colourWord >> shift & 0xFF;
            const uint32_t parent = parentColour >> shift & 0xFF;
            // The division comes before the shift, so each product is back within 0 to 255 and
            // cannot spill into the next byte. Own 128 under parent 128 gives 16384 / 255 = 64,
            // and a parent byte of 255 leaves the own byte as it is.
            mixed |= own * parent / 255 << shift;
        }
        colourWord = mixed;
    }
    return colourWord;
}

void GUIDrawObject::DrawChildren(const QoMtx* matrix, uint32_t colourWord) {
    for (ISerialise* c = objects.Head(); c; c = c->Next()) {
        auto* child = static_cast<GUIDrawObject*>(c);
        // A child that fails the filter is left out with its whole subtree.
        if (g_guiFilter.on && !GUI_PassesFilter(child))
            continue;
        child->Draw(matrix, colourWord);
    }
}

// An invisible object ends the descent, so its children are not drawn whatever their own
// visibility is.
void GUIDrawObject::Draw(const QoMtx* parentMatrix, uint32_t parentColour) {
    if (!IsVisible())
        return;
    uint32_t colourWord = DrawColour(parentColour);
    QoMtx local;
    QoMtx world;
    BuildLocalMatrix(&local);
    // The local matrix is the left factor, so the object's transform applies first and the
    // parent's after it.
    QoMtxMul(&world, &local, parentMatrix);
    // Recorded ahead of the clipper test, so a tracked object outside the band still reports its
    // matrix, whereas an invisible one does not.
    if (g_guiTracked.object == this) {
        g_guiTracked.matrix = world;
        g_guiTracked.tracked = 1;
    }
    // The band decides about this object's own drawing alone; each child is tested by its own
    // position. DrawSelf gets the colour by pointer and may change what the children inherit.
    if (!g_guiCurrentClipper || g_guiCurrentClipper->BandContains(&world))
        DrawSelf(&world, &colourWord);
    DrawChildren(&world, colourWord);
}

void GUIDrawObject::DrawSelf(const QoMtx*, uint32_t*) {}

// An override of 1 shows the object and 0 hides it; any other value leaves the choice to the
// animated float, where everything but exactly 0 counts as visible.
bool GUIDrawObject::IsVisible() const {
    const int32_t o = VisibilityOverride();
    if (o == 1)
        return true;
    if (o == 0)
        return false;
    return visible != 0.0f;
}

// Red is the lowest byte and alpha the highest: {255, 0, 0, 128} gives 0x800000FF.
uint32_t GUIDrawObject::GetColour() const {
    return GUIDrawObjectByte(colour[0]) | GUIDrawObjectByte(colour[1]) << 8 |
           GUIDrawObjectByte(colour[2]) << 16 | GUIDrawObjectByte(colour[3]) << 24;
}

int32_t GUIDrawObject::GetRenderOrder() const {
    const int32_t order = RenderOrderField();
    return order < 0 ? 0 : order > 15 ? 15 : order;
}

void GUIDrawObject::SetPosition(float x, float y, float z, float w) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = w;
}

void GUIDrawObject::AddPosition(float x, float y, float z) {
    position[0] += x;
    position[1] += y;
    position[2] += z;
}

void GUIDrawObject::SetScale(float x, float y, float z, float w) {
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
    scale[3] = w;
}

void GUIDrawObject::SetRotation(float x, float y, float z, float w) {
    rotation[0] = x;
    rotation[1] = y;
    rotation[2] = z;
    rotation[3] = w;
}

void GUIDrawObject::SetColour(float r, float g, float b, float a) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void GUIDrawObject::BuildLocalMatrix(QoMtx* out) const {
    QoMtxSetIdentity(out);
    const QoVec s = {scale[0], scale[1], scale[2]};
    QoMtxPostScale(out, &s);
    QoMtxRotateX(out, GUIDrawObjectAngle(rotation[0]));
    QoMtxRotateY(out, GUIDrawObjectAngle(rotation[1]));
    QoMtxRotateZ(out, GUIDrawObjectAngle(rotation[2]));
    // The position is written into the fourth row after scaling and rotating, so neither affects
    // it: x = 10 stays 10 under a scale of 2. The fourth components of the three vectors are not
    // used.
    out->m[3][0] = position[0];
    out->m[3][1] = position[1];
    out->m[3][2] = position[2];
    out->m[3][3] = 1.0f;
}

// The search begins with this object, so it can return itself. A null name finds nothing.
GUIDrawObject* GUIDrawObject::FindDescendant(const char* wanted) {
    if (!wanted)
        return nullptr;
    return GUIDrawObjectBreadthFirst(
        this, [wanted](GUIDrawObject* o) { return o->name.EqualsCStr(wanted); });
}

// True for the object itself as well, which callers use to rule out linking an object below
// itself.
bool GUIDrawObject::Contains(const GUIDrawObject* object) {
    if (!object)
        return false;
    return GUIDrawObjectBreadthFirst(this, [object](GUIDrawObject* o) { return o == object; }) !=
           nullptr;
}

void GUIDrawObject::Accept(IVisitor* visitor) {
    visitor->Visit(this);
    if (!visitor->GoOn())
        return;
    for (ISerialise* c = objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->Accept(visitor);
}

// Visits the instance records of this object and then those of its children, but not the draw
// objects themselves. GoOn is asked before every visit, so no further record is visited once the
// visitor stops.
void GUIDrawObject::AcceptInstances(IVisitor* visitor) {
    for (ISerialise* i = instances.Head(); i && visitor->GoOn(); i = i->Next())
        visitor->Visit(static_cast<GUIObject*>(i));
    if (!visitor->GoOn())
        return;
    for (ISerialise* c = objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->AcceptInstances(visitor);
}

void GUIDrawObject::UpdateKeyframes() {
    if (!IsVisible())
        return;
    EvaluateKeyframes();
    for (ISerialise* c = objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->UpdateKeyframes();
}

// Unlinks without deleting, so the caller must take charge of the child. The owner has to be
// cleared, because GUIDrawObjectListFor refuses an object that still has one.
void GUIDrawObject::RemoveChild(GUIDrawObject* child) {
    if (!child || child->owner != this || !objects.Contains(child))
        return;
    objects.Remove(child);
    child->owner = nullptr;
}

void GUIDrawObject::Remove(GUIObject* object) {
    if (!object || object->owner != this)
        return;
    // The same test as in GUIDrawObjectListFor, so an object is looked for in the list it was
    // inserted into.
    ISerialiseList& list = object->IsInstanceKind() ? instances : objects;
    if (!list.Contains(object))
        return;
    list.Remove(object);
    object->owner = nullptr;
}

namespace {

// The list of `parent` an object goes into; null (nothing linked) for an
// object that is already in a list, or one that is no draw object and no
// instance kind.
ISerialiseList* GUIDrawObjectListFor(GUIDrawObject* parent, GUIObject* object) {
    // The links are tested besides the owner, which also catches an object that sits in a list
    // without an owner. Linking it a second time would corrupt both lists.
    if (!object || object->owner || object == parent || object->Next() || object->Prev())
        return nullptr;
    if (object->IsInstanceKind())
        return &parent->instances;
    return dynamic_cast<GUIDrawObject*>(object) ? &parent->objects : nullptr;
}

}  // namespace

void GUIDrawObject::InsertAfter(GUIObject* object, GUIObject* sibling) {
    ISerialiseList* list = GUIDrawObjectListFor(this, object);
    if (!list)
        return;
    // With a null sibling, or one that belongs to another owner, the object goes last.
    list->InsertAfter(object, sibling && sibling->owner == this ? sibling : list->Tail());
}

void GUIDrawObject::InsertBefore(GUIObject* object, GUIObject* sibling) {
    ISerialiseList* list = GUIDrawObjectListFor(this, object);
    if (!list)
        return;
    // The fallback here is the front of the list.
    list->InsertBefore(object, sibling && sibling->owner == this ? sibling : list->Head());
}

GUIDrawObject* GUIDrawObject::Parent() const { return dynamic_cast<GUIDrawObject*>(owner); }

// A clipper directly between an object and its holder is passed over, so code that asks for the
// parent need not know about it.
GUIDrawObject* GUIDrawObject::GetLogicalParent() const {
    GUIDrawObject* parent = Parent();
    if (parent && parent->IsType(kGUITypeClipper))
        return parent->Parent();
    return parent;
}

// Starts above this object, so a clip gets the clip around it and not itself.
GUIClip* GUIDrawObject::FindEnclosingClip() const {
    for (GUIDrawObject* o = GetLogicalParent(); o; o = o->GetLogicalParent())
        if (o->IsClip())
            return static_cast<GUIClip*>(o);
    return nullptr;
}

// Starts at this object, unlike FindEnclosingClip, so a page returns itself.
GUIPage* GUIDrawObject::FindEnclosingPage() {
    for (GUIDrawObject* o = this; o; o = o->Parent())
        if (o->IsType(kGUITypePage))
            return static_cast<GUIPage*>(o);
    return nullptr;
}

// Sets the current and the requested input state to the same low three bits, so no change remains
// pending between them.
void GUIDrawObject::SetStateBits(uint32_t value) {
    SetInputState(int32_t(value & 7u));
    SetRequestedInputState(int32_t(value & 7u));
}

// ---------------------------------------------------------------------------
// Groups and clippers

GUIGroup::GUIGroup() { SetType(kGUITypeGroup); }

GUIGroup::GUIGroup(const GUIGroup& source) : GUIGroup() { CopyFrom(&source); }

GUIDrawObjectClipper::GUIDrawObjectClipper() { SetType(kGUITypeClipper); }

GUIDrawObjectClipper::GUIDrawObjectClipper(const GUIDrawObjectClipper& source)
    : GUIDrawObjectClipper() {
    CopyFrom(&source);
}

// Only the band limits are added to the base copy; the matrix is taken afresh by DrawSelf at each
// draw.
void GUIDrawObjectClipper::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIDrawObjectClipper*>(other)) {
        minY = source->minY;
        maxY = source->maxY;
    }
}

void GUIDrawObjectClipper::Serialise(ISerialiser* serialiser) {
    // Calls GUIObject's version and not GUIDrawObject's, so position, colour and the other draw
    // settings are not declared for a clipper. This fits Draw, which applies none of its own
    // transform or colour.
    GUIObject::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SetGroup("Clipper", 1);
    serialiser->SerialiseFloat("MinY", &minY);
    serialiser->SerialiseFloat("MaxY", &maxY);
    serialiser->SetGroup("Basic", 0);
}

void GUIDrawObjectClipper::Draw(const QoMtx* parentMatrix, uint32_t parentColour) {
    if (!IsVisible())
        return;
    // The outer clipper is kept and put back at the end, so clippers can nest. While the inner one
    // draws, its band alone is tested.
    previous = g_guiCurrentClipper;
    g_guiCurrentClipper = this;
    uint32_t colourWord = parentColour;
    // Has to come before the children, because it stores the matrix that BandContains measures
    // their positions from.
    DrawSelf(parentMatrix, &colourWord);
    for (ISerialise* c = objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->Draw(parentMatrix, parentColour);
    g_guiCurrentClipper = previous;
}

void GUIDrawObjectClipper::DrawSelf(const QoMtx* world, uint32_t*) { matrix = *world; }

// Compares the origin's y only, not the object's extent, and both limits belong to the band. With
// the clipper at y 100, minY -20 and maxY 50 the band runs from 50 to 120: an object at 120 draws
// itself, one at 121 does not.
bool GUIDrawObjectClipper::BandContains(const QoMtx* world) const {
    const float cy = matrix.m[3][1];
    const float oy = world->m[3][1];
    return cy - maxY <= oy && oy <= cy - minY;
}

// ---------------------------------------------------------------------------
// Filters and visitors

bool GUI_MasksPassFilter(const LocalisationFilter& masks) {
    if (!g_guiFilter.on)
        return true;
    const int32_t language = QoGetLanguage();
    const int32_t platform = g_guiFilter.platform;
    // The range is checked before the shift, as shifting by a negative count or by 32 is
    // undefined. A mask of 5 admits indices 0 and 2; language and platform both have to pass.
    const bool languageOn = language >= 0 && language < 32 && (masks.languages >> language & 1u);
    const bool platformOn = platform >= 0 && platform < 32 && (masks.platforms >> platform & 1u);
    return languageOn && platformOn;
}

bool GUI_PassesFilter(const GUIDrawObject* object) {
    return GUI_MasksPassFilter(object->localisation);
}

// A null type name counts every object visited.
void CountDrawObjectVisitor::Visit(GUIObject* object) {
    if (!typeName || object->IsType(typeName))
        ++count;
}

void StoreDrawObjectVisitor::Visit(GUIObject* object) {
    if (typeName && !object->IsType(typeName))
        return;
    // Counting goes on when the array is full or null, so the caller can learn the size needed: 10
    // matches with a capacity of 4 store 4 pointers and leave count at 10. Readers of the array
    // must therefore stop at the smaller of the two.
    if (output && count < capacity)
        output[count] = object;
    ++count;
}

// Clears the drawing globals but leaves the object pool pointer as it is.
void GUIDrawObjectResetForTests() {
    g_guiCurrentClipper = nullptr;
    g_guiTracked = {};
    g_guiFilter = {};
}
