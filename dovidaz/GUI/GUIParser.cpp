/*
 * One table ties block keywords to the functions that make and copy their objects, and both
 * reading and cloning look it up. While a file is read, the tree reader asks CreateBlockObject for
 * a block's object, and lists such as the pages of a PageCollection then take the objects they
 * accept. FreeParseTree deletes what no list took, so it must not run before the lists are filled.
 * Page collections own their pages, pass visitors and events down to them, and copy them through
 * the same table.
 */
#include "dovidaz/GUI/GUIParser.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUICamera.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIDrawInstance.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIFmv.h"
#include "dovidaz/GUI/GUIKeyframes.h"
#include "dovidaz/GUI/GUILight.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIModel.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIParticle.h"
#include "dovidaz/GUI/GUIProjectProperties.h"
#include "dovidaz/GUI/GUIRenderCallback.h"
#include "dovidaz/GUI/GUISpline.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GUITimeEvents.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Support/Misc/StringBase.h"

namespace {

// Holds the caller's pointer, not a copy of the text, so the name passed to LoadFile must stay
// valid until that load returns.
constinit const char* g_guiParserFile = nullptr;

template <class T>
ISerialise* GUIParserMake() {
    return new T;
}

// A key read from a file takes its transition from the file only.
ISerialise* GUIParserMakeKey() { return new GUISingleKeyframe(0.0f, 0.0f, kGUIKeyNoTransition); }

// The cast is unchecked: the source must really be a T. CloneObject ensures this by choosing the
// row from the source's type name, so a class must carry the type name of its own row.
template <class T>
ISerialise* GUIParserCopy(const ISerialise* source) {
    return new T(*static_cast<const T*>(source));
}

// One keyword of the factory: what it makes and how an object of its type is
// copied (null: not this way). Rows without a maker are keywords whose
// classes are not read from files yet: they stay named groups (objects made
// in code of the classes there are copied all the same).
struct GUIParserRow {
    // Also serves as an identity: for the shared records the factory compares this pointer with
    // the type constants, so those rows must use the constants and not a literal of the same text.
    const char* keyword;
    ISerialise* (*make)();
    ISerialise* (*copy)(const ISerialise* source);
};

// In the order the factory tries them.
constexpr GUIParserRow kGUIParserRows[] = {
    {kGUITypeKeyframeList, GUIParserMake<GUISingleKeyframeList>,
     GUIParserCopy<GUISingleKeyframeList>},
    {kGUITypeSingleKeyframe, GUIParserMakeKey, GUIParserCopy<GUISingleKeyframe>},
    {kGUITypeClip, GUIParserMake<GUIClip>, GUIParserCopy<GUIClip>},
    {kGUITypePanel, GUIParserMake<GUIPanel>, GUIParserCopy<GUIPanel>},
    {kGUITypePage, GUIParserMake<GUIPage>, GUIParserCopy<GUIPage>},
    {"timelinepause", GUIParserMake<GUITimelinePauseEvent>, GUIParserCopy<GUITimelinePauseEvent>},
    {"timelineresume", GUIParserMake<GUITimelineResumeEvent>,
     GUIParserCopy<GUITimelineResumeEvent>},
    {"timelineplaysound", GUIParserMake<GUITimelinePlaySoundEvent>,
     GUIParserCopy<GUITimelinePlaySoundEvent>},
    {"timelinejump", GUIParserMake<GUITimelineJumpEvent>, GUIParserCopy<GUITimelineJumpEvent>},
    {kGUITypeText, GUIParserMake<GameGUI::GUIText>, GUIParserCopy<GameGUI::GUIText>},
    {kGUITypeCollection, GUIParserMake<PageCollection>, nullptr},
    {kGUITypeBitmap, nullptr, nullptr},  // the bitmap list
    {kGUITypeFont, nullptr, nullptr},    // the font list
    {kGUITypeGroup, GUIParserMake<GUIGroup>, GUIParserCopy<GUIGroup>},
    {"timelinelabel", GUIParserMake<GUITimelineLabelEvent>, GUIParserCopy<GUITimelineLabelEvent>},
    {"timelinegotopage", GUIParserMake<GUIGoToPageEvent>, GUIParserCopy<GUIGoToPageEvent>},
    {"timesetinputfocus", GUIParserMake<GUISetInputFocusEvent>,
     GUIParserCopy<GUISetInputFocusEvent>},
    {kGUITypeSceneGSC, nullptr, nullptr},  // the scene list
    {kGUIType3DModel, GUIParserMake<GUIModel>, GUIParserCopy<GUIModel>},
    {kGUITypeCamera, GUIParserMake<GUICamera>, GUIParserCopy<GUICamera>},
    {kGUITypeProjectProperties, nullptr, nullptr},  // the shared record
    {kGUITypeLight, GUIParserMake<GUILight>, GUIParserCopy<GUILight>},
    {kGUITypeDefaultLight, GUIParserMake<GUIDefaultLight>, GUIParserCopy<GUIDefaultLight>},
    {kGUITypeParticle, GUIParserMake<GUIParticle>, GUIParserCopy<GUIParticle>},
    {kGUITypeMenu, GUIParserMake<GUIMenu>, GUIParserCopy<GUIMenu>},
    {kGUITypeMenuEntry, GUIParserMake<GUIMenuEntry>, GUIParserCopy<GUIMenuEntry>},
    {kGUITypeDrawInstance, GUIParserMake<GUIDrawInstance>, GUIParserCopy<GUIDrawInstance>},
    {kGUITypeInstance, GUIParserMake<GUIInstance>, GUIParserCopy<GUIInstance>},
    {kGUITypeFmv, GUIParserMake<GUIFmv>, GUIParserCopy<GUIFmv>},
    {"timelineplayclip", GUIParserMake<GUIPlayClipEvent>, GUIParserCopy<GUIPlayClipEvent>},
    {"timelinesetvisibility", GUIParserMake<GUISetVisibilityEvent>,
     GUIParserCopy<GUISetVisibilityEvent>},
    {kGUITypeSpline, GUIParserMake<GUISpline>, GUIParserCopy<GUISpline>},
    {"timelinecallfunction", GUIParserMake<GUICallFuncEvent>, GUIParserCopy<GUICallFuncEvent>},
    {"timelinesetplaydir", GUIParserMake<GUITimelineSetPlayDirectionEvent>,
     GUIParserCopy<GUITimelineSetPlayDirectionEvent>},
    {"timelinesetinputstate", GUIParserMake<GUITimelineSetInputStateEvent>,
     GUIParserCopy<GUITimelineSetInputStateEvent>},
    {kGUITypeRenderCallback, GUIParserMake<GUIRenderCallback>, GUIParserCopy<GUIRenderCallback>},
    {kGUITypeClipper, GUIParserMake<GUIDrawObjectClipper>, GUIParserCopy<GUIDrawObjectClipper>},
};

// The time event kinds of a clip's timeline.
constexpr const char* kGUIParserTimeEvents[] = {
    "timelinepause",         "timelineresume",       "timelineplaysound",  "timelinejump",
    "timelinelabel",         "timelinegotopage",     "timesetinputfocus",  "timelineplayclip",
    "timelinesetvisibility", "timelinecallfunction", "timelinesetplaydir", "timelinesetinputstate",
};

// Follows the framework's global case setting: with case sensitivity off, "Panel" finds the row
// "panel"; with it on, it finds none.
bool GUIParserNamesEqual(const char* a, const char* b) {
    return (StringBase::GetCaseSensitive() ? QoStrCmp(a, b) : QoStrICmp(a, b)) == 0;
}

// Post-order: every object below and at the node that no list took.
void GUIParserFreeObjects(ParseNode* node, const ISerialiseList* kept) {
    // Children go first because an object may own objects made for the nodes below it. If it were
    // deleted first, those could go with it, and the owner test on the child nodes would read
    // freed memory.
    for (ParseNode* c = node->children.Head(); c; c = c->Next())
        GUIParserFreeObjects(c, kept);
    ISerialise* object = node->object;
    if (!object || object->owner || GUIParser::IsSharedObject(object) ||
        (kept && kept->Contains(object)))
        return;
    // The node forgets the object before it is deleted, so the tree holds no dangling pointer
    // while its nodes wait to be freed.
    node->object = nullptr;
    delete object;
}

}  // namespace

// ---------------------------------------------------------------------------
// GUIParser

GUIParser::GUIParser() {
    // The name and its hash are set as a pair and must agree; changing one means changing the
    // other.
    root.name.Set("gui");
    root.nameHash = QoStrHash("gui");
}

GUIParser::~GUIParser() = default;

// The first row that matches decides, and the search ends there even if the result is null. The
// parent plays no part in the choice.
ISerialise* GUIParser::CreateBlockObject(const char* keyword, ISerialise*) {
    if (!keyword)
        return nullptr;
    for (const GUIParserRow& row : kGUIParserRows) {
        if (!GUIParserNamesEqual(row.keyword, keyword))
            continue;
        // The text has already matched, so comparing addresses is enough to tell which row this
        // is. These tests must come before the maker is used, since the shared rows have none.
        if (row.keyword == kGUITypeProjectProperties)
            return projectProperties;
        // An asset block is read by its list, which keeps each asset once.
        if (row.keyword == kGUITypeBitmap)
            return g_guiBitmaps ? static_cast<GUIAsset*>(g_guiBitmaps) : nullptr;
        if (row.keyword == kGUITypeFont)
            return g_guiFonts ? static_cast<GUIAsset*>(g_guiFonts) : nullptr;
        if (row.keyword == kGUITypeSceneGSC)
            return g_guiScenes ? static_cast<GUIAsset*>(g_guiScenes) : nullptr;
        return row.make ? row.make() : nullptr;
    }
    return nullptr;
}

// A null object is harmless here: both casts in IsSharedObject give null, it counts as not shared,
// and deleting null does nothing.
void GUIParser::ReleaseBlockObject(ISerialise* object) {
    if (!IsSharedObject(object))
        delete object;
}

int32_t GUIParser::LoadFile(const char* fileName) {
    // The outer name is put back afterwards, so loads may nest: if "B" is loaded while "A" is
    // being read, CurrentFile gives "B" during the inner load, then "A" again, and null once the
    // outermost load returns.
    const char* outer = g_guiParserFile;
    g_guiParserFile = fileName;
    const int32_t result = TreeParser::LoadFile(fileName);
    g_guiParserFile = outer;
    return result;
}

// The objects must go before the nodes, because the nodes are the way to reach them. The root node
// itself stays, without children.
void GUIParser::FreeParseTree(const ISerialiseList* kept) {
    GUIParserFreeObjects(&root, kept);
    root.children.DeleteAll();
}

// The row is found by the hash of the type name, not by the object's C++ class, and an object
// without a type name gives null. The caller must put the copy in a list or delete it.
ISerialise* GUIParser::CloneObject(const ISerialise* source) {
    if (!source || !source->typeName.entry)
        return nullptr;
    const int32_t hash = source->typeName.entry->hash;
    for (const GUIParserRow& row : kGUIParserRows)
        if (QoStrHash(row.keyword) == hash)
            return row.copy ? row.copy(source) : nullptr;
    return nullptr;
}

// Goes by class, not by comparing with the GUI's own instances, so every project properties record
// or asset list counts as shared, wherever it came from. Null counts as not shared.
bool GUIParser::IsSharedObject(const ISerialise* object) {
    return dynamic_cast<const GUIProjectProperties*>(object) != nullptr ||
           dynamic_cast<const GUIAssetList*>(object) != nullptr;
}

// Needs both an event class and a type name from the list above. A new time event kind therefore
// has to be added to that list as well as to the factory table. Null gives false before the type
// name is read.
bool GUIParser::IsTimeEventType(const ISerialise* object) {
    if (!dynamic_cast<const GUISerialiseEvent*>(object) || !object->typeName.entry)
        return false;
    for (const char* kind : kGUIParserTimeEvents)
        if (object->typeName.entry->hash == QoStrHash(kind))
            return true;
    return false;
}

const char* GUIParser::CurrentFile() { return g_guiParserFile; }

// ---------------------------------------------------------------------------
// PageCollection

namespace {

// Checks the type name and the class, because the walks over the page list below cast each entry
// to GUIPage without a test of their own.
bool GUIParserAcceptsPage(const ISerialise* object) {
    const auto* o = dynamic_cast<const GUIObject*>(object);
    return o && o->IsType(kGUITypePage) && dynamic_cast<const GUIPage*>(object);
}

}  // namespace

PageCollection::PageCollection() { SetType(kGUITypeCollection); }

PageCollection::~PageCollection() = default;

// Copying from itself must stop here, or the pages would be deleted before they could be copied. A
// source that is no page collection passes on its GUIObject part only, and the pages here stay.
void PageCollection::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIObject::CopyFrom(other);
    const auto* source = dynamic_cast<const PageCollection*>(other);
    if (!source)
        return;
    pages.DeleteAll();
    // A page that CloneObject cannot copy is left out, so the copy may hold fewer pages than the
    // source.
    for (ISerialise* p = source->pages.Head(); p; p = p->Next())
        if (ISerialise* copy = GUIParser::CloneObject(p))
            pages.InsertAfter(copy, nullptr);
}

void PageCollection::SerialiseChildren(ParseNode* node) {
    Serialiser_SerialiseList(node, "Pages", &pages, GUIParserAcceptsPage);
}

void PageCollection::Accept(IVisitor* visitor) {
    for (ISerialise* p = pages.Head(); p; p = p->Next()) {
        auto* page = static_cast<GUIPage*>(p);
        visitor->Visit(page);
        // Stopping applies to this page's children only; the next page is still visited.
        if (!visitor->GoOn())
            continue;
        for (ISerialise* c = page->objects.Head(); c; c = c->Next())
            static_cast<GUIDrawObject*>(c)->Accept(visitor);
    }
}

void PageCollection::AcceptInstances(IVisitor* visitor) {
    for (ISerialise* p = pages.Head(); p; p = p->Next())
        static_cast<GUIPage*>(p)->AcceptInstances(visitor);
}

// The page stays the collection's own, so the pointer is good only until the page is deleted, for
// example by CopyFrom.
GUIPage* PageCollection::FindPage(const char* pageName) const {
    for (ISerialise* p = pages.Head(); p; p = p->Next())
        if (p->name.EqualsCStr(pageName))
            return static_cast<GUIPage*>(p);
    return nullptr;
}

void PageCollection::Rewind(PageCollection* collection) {
    if (!collection)
        return;
    // Two passes, so that every page has been sent to frame 0 before the first one receives
    // "init"; a handler that looks at another page does not find it still waiting for its rewind.
    for (ISerialise* p = collection->pages.Head(); p; p = p->Next()) {
        EventGoToFrameData toStart(0.0f);
        GUI_SendEventDown(static_cast<GUIPage*>(p), kGUIEventGoToFrame, &toStart, 0.0f, false);
    }
    for (ISerialise* p = collection->pages.Head(); p; p = p->Next()) {
        auto* page = static_cast<GUIPage*>(p);
        GUI_SendEventDown(page, kGUIEventInit, nullptr, 0.0f, false);
        EventData time;
        GUI_SendEventDown(page, kGUIEventTime, &time, 0.0f, false);
        // Visibility is tested after the events, so a change they make to it counts. The page's
        // own keyframes are evaluated before its children are updated, and hidden pages are left
        // out of this step.
        if (page->IsVisible()) {
            page->EvaluateKeyframes();
            for (ISerialise* c = page->objects.Head(); c; c = c->Next())
                static_cast<GUIDrawObject*>(c)->UpdateKeyframes();
        }
    }
}
