// GUI objects and draw objects: every node of a GUI page.
//
// A GUIObject is a named serialisable object that may carry a bound event
// callback ("OnGUIEventFunc") and its keyframe lists. A GUIDrawObject adds a
// transform (position, rotation in degrees, scale), a colour (four floats 0
// to 255), a visible value, a flag word of bit fields (alignment, input
// state, render order...), a language and platform filter, and two owning
// lists: "objects" (the child draw objects, in drawing order) and
// "instances". Its properties are the keys of every draw-object block of a
// GUI file.
//
// The type of an object is its entry in the framework's name table; the type
// names are the block keywords of GUI files ("group", "clip", "page", ...).
// Objects come from the GUI object pool (GUIPool.h); a parent deletes its
// children, instances and keyframe lists.
//
// Main thread only; the current clipper and the tracked object are plain
// globals.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUIKeyframes.h"
#include "dovidaz/GUI/GUIPool.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/LocalisationFilter.h"

#include <cstdint>

class EventData;
class GUIDrawObject;
class GUIPage;
class GUIClip;

// Type names (the block keywords of GUI files).
inline constexpr char kGUITypeGroup[] = "group";
inline constexpr char kGUITypeClip[] = "clip";
inline constexpr char kGUITypePage[] = "page";
inline constexpr char kGUITypeCollection[] = "collection";
inline constexpr char kGUITypeClipper[] = "DrawObjectClipper";
inline constexpr char kGUITypeMenu[] = "Menu";
inline constexpr char kGUITypeMenuEntry[] = "MenuEntry";
inline constexpr char kGUITypeInstance[] = "Instance";
inline constexpr char kGUITypeText[] = "text";
inline constexpr char kGUITypeDrawInstance[] = "DrawInstance";
inline constexpr char kGUITypeProjectProperties[] = "ProjectProperties";
inline constexpr char kGUITypeDefaultLight[] = "DefaultLight";

// A walk over GUI objects: Visit sees one object; GoOn answers whether the
// walk goes on (into children, on to further instances).
class IVisitor {
public:
    virtual void Visit(GUIObject* object) = 0;
    virtual bool GoOn() = 0;

protected:
    IVisitor() = default;
    ~IVisitor() = default;
};

class GUIObject : public ISerialise {
public:
    GUI_POOL_ALLOCATION(GUIObject, 4)

    GUIObject() = default;
    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;
    // Leaves the focus stacks and the delayed events (nothing is sent);
    // deletes the keyframe lists.
    ~GUIObject() override;

    // The name, type, keyframe lists (time 0, evaluated time -1) and event
    // function (name and function).
    void CopyFrom(const ISerialise* other) override;
    // "Name", then "OnGUIEventFunc" (group "Events").
    void Serialise(ISerialiser* serialiser) override;
    // The list "SingleKeyframes".
    void SerialiseChildren(ParseNode* node) override;
    // Event 34 first takes the object out of the focus stacks when it has
    // the input focus. With an event function: its result > 0; without: true.
    virtual bool HandleEvent(int32_t eventId, EventData* data);

    // Makes the type entry that of the name (added to the name table when
    // absent).
    void SetType(const char* typeName);
    // Whether the type entry's hash is QoStrHash of the name.
    bool IsType(const char* typeName) const;
    // "clip" or "page".
    bool IsClip() const;
    // "MenuEntry" or "Instance".
    bool IsInstanceKind() const;
    // "clip", "Menu", "page" or "MenuEntry".
    bool HasTimeEvents() const;
    // The "timeevents" list of a clip, page or menu; null for other objects.
    ISerialiseList* GetTimeEvents();
    // The keyframe lists evaluated at the object's time when it differs from
    // the time of the last evaluation, which then becomes it; whether they
    // were.
    bool EvaluateKeyframes();

    GUICallbackRef eventFunction;                 // "OnGUIEventFunc"
    GUISingleKeyframeListHeader keyframes{this};  // "SingleKeyframes"
    float time = 0.0f;
    float evaluatedTime = -1.0f;
};

// The localisation mix-ins of draw objects (no operations of their own).
class GUILocalised {};

// The flags word of a draw object, field by field. Signed fields are read
// with sign extension.
enum : uint32_t {
    kGUIFlagMultiplyColour = 1u << 8,
    kGUIFlagSelectable = 1u << 17,
};
enum : int32_t {
    kGUIAlignLeft = 0,
    kGUIAlignRight = 1,
    kGUIAlignCentre = 2,
    kGUIInputDisabled = 0,
    kGUIInputQueued = 1,
    kGUIInputEnabled = 2,
};

class GUIDrawObject : public GUIObject, public GUILocalised, public SerialiseLocalised {
public:
    GUI_POOL_ALLOCATION(GUIDrawObject, 16)

    // Defaults: position (0, 0, 0, 1), scale 1, rotation 0, opaque white,
    // visible 1, centred, every language and platform.
    GUIDrawObject();
    // Deletes the instances and the children.
    ~GUIDrawObject() override;

    // After the GUIObject part: masks, flag fields and visible value; the
    // children that pass the language filter and every instance cloned by the
    // GUI parser's factory; position, scale, rotation, colour.
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // "SingleKeyframes" (bound, taking the values as read), "objects",
    // "instances".
    void SerialiseChildren(ParseNode* node) override;
    // The keyframe lists of the channels the class drives bound to their
    // fields (with takeValue the fields' values become the initial values):
    // position, scale, rotation, colour and the visible value here; derived
    // classes bind the base's first, then their own.
    virtual void BindKeyframes(bool takeValue);
    // Stores the time and passes it to every child.
    virtual void SetTime(float newTime);
    // Draws the subtree under the parent matrix and colour word.
    virtual void Draw(const QoMtx* parentMatrix, uint32_t parentColour);
    // Draws the object itself; nothing here.
    virtual void DrawSelf(const QoMtx* world, uint32_t* colour);
    // Each child that passes the language filter drawn under the matrix and
    // colour word.
    void DrawChildren(const QoMtx* matrix, uint32_t colourWord);
    // The colour word the object draws with under the parent's: its own,
    // multiplied channel by channel by the parent's with the multiply flag.
    uint32_t DrawColour(uint32_t parentColour) const;

    bool IsVisible() const;
    // R in bits 0-7, G 8-15, B 16-23, A 24-31 (each float truncated).
    uint32_t GetColour() const;
    // The render order held to 0 to 15 (-1 gives 0).
    int32_t GetRenderOrder() const;
    void SetPosition(float x, float y, float z, float w);
    void AddPosition(float x, float y, float z);
    void SetScale(float x, float y, float z, float w);
    void SetRotation(float x, float y, float z, float w);
    void SetColour(float r, float g, float b, float a);
    // Scale, then rotation about X, Y and Z, then the position.
    void BuildLocalMatrix(QoMtx* out) const;

    // Breadth-first over the subtree ("objects" only, this object first):
    // the draw object of that name (framework string comparison), or null.
    GUIDrawObject* FindDescendant(const char* wanted);
    // Whether the object is this one or below it.
    bool Contains(const GUIDrawObject* object);
    // Visits this object, then, while the visitor goes on, each child.
    void Accept(IVisitor* visitor);
    // Visits the instances while the visitor goes on; then each child.
    void AcceptInstances(IVisitor* visitor);
    // Nothing for an invisible object; otherwise its keyframes, then each
    // child's.
    void UpdateKeyframes();

    void RemoveChild(GUIDrawObject* child);
    // From "instances" for the instance kinds, else from "objects".
    void Remove(GUIObject* object);
    // The object becomes this one's, after (before) the sibling; at the tail
    // (head) without one.
    void InsertAfter(GUIObject* object, GUIObject* sibling);
    void InsertBefore(GUIObject* object, GUIObject* sibling);
    // The parent, or its parent when the parent is a clipper.
    GUIDrawObject* GetLogicalParent() const;
    // Up the logical parents, the first clip or page; null when none.
    GUIClip* FindEnclosingClip() const;
    // From this object up, the first page (clippers skipped); null when none.
    GUIPage* FindEnclosingPage();
    // The parent draw object (the owner when it is one).
    GUIDrawObject* Parent() const;

    // Flag fields.
    int32_t HorizontalAlign() const { return SignedField(0, 3); }
    int32_t VerticalAlign() const { return SignedField(3, 3); }
    int32_t HorizontalAnchor() const { return SignedField(6, 2); }
    int32_t VisibilityOverride() const { return SignedField(9, 2); }
    int32_t InputState() const { return SignedField(11, 3); }
    int32_t RequestedInputState() const { return SignedField(14, 3); }
    int32_t RenderOrderField() const { return SignedField(19, 8); }
    void SetHorizontalAlign(int32_t v) { SetField(0, 3, v); }
    void SetVerticalAlign(int32_t v) { SetField(3, 3, v); }
    void SetHorizontalAnchor(int32_t v) { SetField(6, 2, v); }
    // -1 follows the visible value, 0 hides, 1 shows.
    void SetVisibilityOverride(int32_t v) { SetField(9, 2, v); }
    void SetInputState(int32_t v) { SetField(11, 3, v); }
    void SetRequestedInputState(int32_t v) { SetField(14, 3, v); }
    void SetRenderOrderField(int32_t v) { SetField(19, 8, v); }
    // The low three bits of the value become both the input state and the
    // requested input state.
    void SetStateBits(uint32_t value);

    LocalisationFilter localisation;  // "Language", "Platforms"
    ISerialiseList instances{this};
    ISerialiseList objects{this};
    alignas(16) float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float colour[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float visible = 1.0f;
    uint32_t flags;

private:
    int32_t SignedField(int32_t shift, int32_t bits) const {
        const uint32_t raw = (flags >> shift) & ((1u << bits) - 1u);
        const uint32_t sign = 1u << (bits - 1);
        return int32_t((raw ^ sign) - sign);
    }
    void SetField(int32_t shift, int32_t bits, int32_t v) {
        const uint32_t mask = ((1u << bits) - 1u) << shift;
        flags = (flags & ~mask) | ((uint32_t(v) << shift) & mask);
    }
};

// A plain container.
class GUIGroup : public GUIDrawObject {
public:
    GUIGroup();
    // A group equal to the source (CopyFrom), outside any tree.
    explicit GUIGroup(const GUIGroup& source);
    GUIGroup& operator=(const GUIGroup&) = delete;
};

// Children of a clipper are drawn with the parent's matrix and colour and
// draw themselves only while their world position lies in the clipper's
// band: cy - maxY <= oy <= cy - minY, cy and oy the translation y of the
// clipper's matrix and of the object's world matrix.
class GUIDrawObjectClipper : public GUIDrawObject {
public:
    GUIDrawObjectClipper();
    explicit GUIDrawObjectClipper(const GUIDrawObjectClipper& source);
    GUIDrawObjectClipper& operator=(const GUIDrawObjectClipper&) = delete;
    // The draw-object copy and the band.
    void CopyFrom(const ISerialise* other) override;
    // Only the GUIObject properties ("Name", "OnGUIEventFunc"), then "MinY"
    // and "MaxY": a clipper has no transform, colour or visibility keys.
    void Serialise(ISerialiser* serialiser) override;
    void Draw(const QoMtx* parentMatrix, uint32_t parentColour) override;
    // Keeps the parent matrix it is given.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    bool BandContains(const QoMtx* world) const;

    float minY = 0.0f;
    float maxY = 0.0f;
    QoMtx matrix = {};
    GUIDrawObjectClipper* previous = nullptr;
};

// The innermost clipper being drawn; null outside every clipper.
extern GUIDrawObjectClipper* g_guiCurrentClipper;

// The tracked draw object: its next Draw copies its world matrix and sets
// the flag.
struct GUITrackedObject {
    GUIDrawObject* object;
    QoMtx matrix;
    uint8_t tracked;
};
extern GUITrackedObject g_guiTracked;

// The GUI's platform index of the PC ("Pc" of PlatformSettings).
constexpr int32_t kGUIPlatformPc = 5;
// The GUI's language and platform filter: while on, children whose masks
// lack the current language id (QoGetLanguage) or the current platform
// index are neither drawn nor copied. Off until the GUI thing's Init turns
// it on for the PC.
struct GUILanguagePlatformFilter {
    uint8_t on;
    int32_t platform;
};
extern GUILanguagePlatformFilter g_guiFilter;
bool GUI_PassesFilter(const GUIDrawObject* object);
// The same test of any object's masks.
bool GUI_MasksPassFilter(const LocalisationFilter& masks);

// Counts the objects of a type (every object for a null type).
class CountDrawObjectVisitor : public IVisitor {
public:
    explicit CountDrawObjectVisitor(const char* type) : typeName(type) {}
    void Visit(GUIObject* object) override;
    bool GoOn() override { return true; }
    const char* typeName;
    int32_t count = 0;
};

// Stores the objects of a type in visiting order into the output array (at
// most `capacity` of them; count still counts every match).
class StoreDrawObjectVisitor : public IVisitor {
public:
    StoreDrawObjectVisitor(const char* type, GUIObject** out, int32_t outCapacity)
        : typeName(type), output(out), capacity(outCapacity) {}
    void Visit(GUIObject* object) override;
    bool GoOn() override { return true; }
    const char* typeName;
    int32_t count = 0;
    GUIObject** output;
    int32_t capacity;
};

// The clipper, the tracked object and the filter back to their start.
void GUIDrawObjectResetForTests();
