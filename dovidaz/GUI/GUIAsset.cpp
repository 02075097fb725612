/*
 * Keeps the GUI's bitmaps, fonts and scenes in global lists, loads them and deletes them again.
 * Reading a GUI file fills the lists through ReadBlock, and exported assets put themselves on the
 * load queue, which must be allocated before the read. GUI_LoadQueuedAssets then orders the queue
 * by archive position and calls each asset's Load. Deletion first takes the asset away from the
 * GUI objects that use it, then holds it on a countdown list before it is freed. A purge removes
 * assets whose use count is 0.
 */
#include "dovidaz/GUI/GUIAsset.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotex.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qopak.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIModel.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Support/Misc/StringBase.h"

#include <algorithm>
#include <cstdio>
#include <new>

// The list pointers are null before the build steps and again after the exit steps, so users of
// the lists test them first.
constinit TGUIAssetList<GUIBitmap>* g_guiBitmaps = nullptr;
constinit TGUIAssetList<GameGUI::GUIFont>* g_guiFonts = nullptr;
constinit GUISceneGSCList* g_guiScenes = nullptr;
constinit ISerialiseList* g_guiDeletedAssets = nullptr;
// Set by the last font serialised with its DefaultFont flag on, and cleared when that font is
// destroyed.
constinit GameGUI::GUIFont* g_guiDefaultFont = nullptr;

namespace {

// The lists live in place, built by the start-up steps.
alignas(
    TGUIAssetList<GUIBitmap>) unsigned char g_guiAssetBitmapStore[sizeof(TGUIAssetList<GUIBitmap>)];
alignas(TGUIAssetList<GameGUI::GUIFont>) unsigned char g_guiAssetFontStore[sizeof(
    TGUIAssetList<GameGUI::GUIFont>)];
alignas(GUISceneGSCList) unsigned char g_guiAssetSceneStore[sizeof(GUISceneGSCList)];
alignas(ISerialiseList) unsigned char g_guiAssetDeletedStore[sizeof(ISerialiseList)];

// The load queue, from the GUI object pool.
constinit GUIAsset** g_guiAssetQueue = nullptr;
constinit int32_t g_guiAssetQueueCount = 0;
constinit int32_t g_guiAssetQueueCapacity = 0;
// Size of the queue's block in bytes, which FreeMem is given along with the pointer.
constinit int32_t g_guiAssetQueueBytes = 0;
// Lets a full queue warn once, not for every asset turned away; a new queue clears it.
constinit bool g_guiAssetQueueFullReported = false;

// Set while a list reads a block through its own asset part: that read
// queues nothing.
constinit bool g_guiAssetListOwnRead = false;

// The button-glyph fonts of the render orders and their base font.
constinit QoQFnt* g_guiAssetButtonFonts[kGUIAssetLayers] = {};
constinit QoQFnt* g_guiAssetBaseButtonFont = nullptr;
// Set before the first load of the base font, so a missing file is looked for and warned about
// once.
constinit bool g_guiAssetButtonFontTried = false;

// The scenes registered in the level editor: "GUIScene<n>".
constinit int32_t g_guiAssetSceneCounter = 0;

// The GUI's platform order.
constexpr const char* kGUIAssetPlatformNames[] = {"360", "PS3", "PS2", "WII", "PSP", "PC"};
constexpr char kGUIAssetButtonFontPath[] = "framework-data\\gui\\Font\\buttons";
// Engine font kinds of the GUI's layer fonts and button-glyph fonts.
constexpr int32_t kGUIAssetLayerFontKind = 44;
constexpr int32_t kGUIAssetButtonFontKind = 76;

// Called after materials, fonts or scenes change. The count is set back to 6 each time, not added
// up.
void GUIAssetSkipFrames() {
    if (g_gameGUIThing)
        g_gameGUIThing->skipFrames = 6;
}

// A null name equals nothing, not even another null. Whether case counts follows the global
// StringBase setting.
bool GUIAssetNamesEqual(const char* a, const char* b) {
    if (!a || !b)
        return false;
    return (StringBase::GetCaseSensitive() ? QoStrCmp(a, b) : QoStrICmp(a, b)) == 0;
}

// The path with its extension (after the last "." of the file name)
// replaced by ext, or ext appended; false when it does not fit.
bool GUIAssetSetExtension(char* out, int32_t capacity, const char* path, const char* ext) {
    // The search for the dot ends at the last slash, so a dot in a folder name is left alone: with
    // "tex", "gui\logo.dds" becomes "gui\logo.tex" and "a.b\logo" becomes "a.b\logo.tex".
    const int32_t length = QoStrLen(path);
    int32_t stem = length;
    for (int32_t i = length - 1; i >= 0 && path[i] != '\\' && path[i] != '/'; --i) {
        if (path[i] == '.') {
            stem = i;
            break;
        }
    }
    const int32_t extLength = QoStrLen(ext);
    // Room is needed for the stem, the dot, the extension and the terminator. out is not written
    // when they don't fit.
    if (stem + 1 + extLength >= capacity)
        return false;
    for (int32_t i = 0; i < stem; ++i)
        out[i] = path[i];
    out[stem] = '.';
    for (int32_t i = 0; i < extLength; ++i)
        out[stem + 1 + i] = ext[i];
    out[stem + 1 + extLength] = '\0';
    return true;
}

// Walks every page of the GUI (the library's too).
void GUIAssetVisitPages(IVisitor* visitor) {
    if (g_gameGUIThing)
        g_gameGUIThing->AcceptAll(visitor, true);
}

// The list an asset belongs to (its owner), or null.
GUIAssetList* GUIAssetOwnerList(GUIAsset* asset) {
    // The owner need not be a list, hence the checked cast.
    return asset ? dynamic_cast<GUIAssetList*>(asset->owner) : nullptr;
}

// Loads into the GUI object pool's free linear region under its lock.
template <class Load>
auto GUIAssetInPool(Load load) {
    // The load moves top past what it used, and that becomes the pool's new top. Without a pool
    // top and end stay 0, which the file loads below test before they start.
    MemoryManager* pool = GUI_ObjectPool();
    uintptr_t top = 0, end = 0;
    if (pool)
        pool->LockGetTop(&top, &end);
    auto result = load(&top, end);
    if (pool)
        pool->UnlockSetTop(top);
    return result;
}

// The button-glyph fonts of every render order that lacks one, from the
// platform's button font; then every font takes their metrics.
void GUIAssetMakeButtonFonts() {
    if (!g_guiAssetBaseButtonFont && !g_guiAssetButtonFontTried) {
        g_guiAssetButtonFontTried = true;
        // A platform outside the table falls back to PC. The suffix is the platform's name, so
        // index 5 gives "buttons_PC".
        int32_t platform = g_guiFilter.platform;
        if (platform < 0 || platform >= int32_t(std::size(kGUIAssetPlatformNames)))
            platform = kGUIPlatformPc;
        char path[160];
        std::snprintf(path, sizeof path, "%s_%s", kGUIAssetButtonFontPath,
                      kGUIAssetPlatformNames[platform]);
        g_guiAssetBaseButtonFont = GUIAssetInPool([&](uintptr_t* top, uintptr_t end) {
            return *top && end > *top ? QoQFntLoad(path, nullptr, top, end) : nullptr;
        });
        if (!g_guiAssetBaseButtonFont)
            QO_WARNING("GUI fonts: no button font %s; icons print in the text font", path);
    }
    if (!g_guiAssetBaseButtonFont)
        return;
    // Layers that already have a font are skipped, so a later call fills only the gaps.
    for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer) {
        if (g_guiAssetButtonFonts[layer])
            continue;
        g_guiAssetButtonFonts[layer] = GUIAssetInPool([&](uintptr_t* top, uintptr_t end) {
            return QoQFntMakeVariant(g_guiAssetBaseButtonFont, kGUIAssetButtonFontKind, layer, top,
                                     end);
        });
    }
    if (!g_guiFonts)
        return;
    // This runs over the whole font list on each call, since a font loaded after the button fonts
    // were made still needs its fit.
    for (ISerialise* f = g_guiFonts->Head(); f; f = f->Next()) {
        auto* font = static_cast<GameGUI::GUIFont*>(f);
        for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer)
            if (font->layerFonts[layer] && g_guiAssetButtonFonts[layer])
                ApiText_FitButtonGlyphs(font->layerFonts[layer], g_guiAssetButtonFonts[layer]);
    }
}

// A list built in place once; at exit it is destroyed (its assets went with
// the GUI thing, while their pool was still there: any left are forgotten).
template <class T, T** Slot>
void GUIAssetBuild(unsigned char* store, const char* exitName) {
    // Does nothing when the list exists, so a build step may be repeated. Slot is a template
    // argument so that the exit step can reach the pointer without a capture. It is set to null
    // there because other code tests it.
    if (*Slot)
        return;
    *Slot = ::new (store) T;
    QoStaticExitAdd(exitName, [] {
        if (T* list = *Slot) {
            list->UnlinkAll();
            list->~T();
            *Slot = nullptr;
        }
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// GUIAsset

GUIAsset::GUIAsset() {
    // All bits set means every language and platform until a block narrows it.
    localisation.languages = 0xFFFFFFFFu;
    localisation.platforms = 0xFFFFFFFFu;
}

GUIAsset::~GUIAsset() = default;

void GUIAsset::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIAsset*>(other)) {
        fullPath.Set(source->fullPath.CStr());
        assetFlags = source->assetFlags;
        localisation = source->localisation;
    }
}

// Works in both directions: the flags are unpacked into separate values, offered to the serialiser
// by name and packed again. Bits other than these three are dropped by the packing.
void GUIAsset::Serialise(ISerialiser* serialiser) {
    ISerialise::Serialise(serialiser);
    ISerialiser* s = serialiser;
    uint8_t editorOnly = HasFlag(kGUIAssetEditorOnly);
    uint8_t forExport = HasFlag(kGUIAssetForExport);
    uint8_t animate = HasFlag(kGUIAssetAnimateWhenPaused);
    s->SetGroup("Advanced", 0);
    s->SerialiseBool("EditorOnly", &editorOnly);
    s->SerialiseBool("ForExport", &forExport);
    s->SerialiseBool("AnimateMtlsWhenPaused", &animate);
    assetFlags = (editorOnly ? kGUIAssetEditorOnly : 0u) | (forExport ? kGUIAssetForExport : 0u) |
                 (animate ? kGUIAssetAnimateWhenPaused : 0u);
    s->SetGroup("Basic", 0);
    s->SerialiseFixedString("FullPath", &fullPath);
    // Queued only while a GUI file is being read and the block is the asset's own. The queue keeps
    // the pointer, so the path is looked at when loading starts, not here.
    if (s->IsReading() && HasFlag(kGUIAssetForExport) && !g_guiAssetListOwnRead &&
        GUIParser::CurrentFile())
        GUI_QueueAsset(this);
    localisation.Serialise(s);
}

bool GUIAsset::Load(const char*) { return true; }

// The base goes at once; bitmaps, fonts and scenes override this to go through DeleteLater.
void GUIAsset::Delete() { delete this; }

const char* GUIAsset::GetFileExtension(int32_t) const { return nullptr; }

void GUIAsset::SetFullPath(const char* path) { fullPath.Set(path ? path : ""); }

bool GUIAsset::PassesFilter() const { return GUI_MasksPassFilter(localisation); }

// The visitor runs first, while the asset is still whole and in its list, so that no GUI object it
// handles is left pointing at it. The asset then stays valid for kGUIAssetDeleteFrames calls of
// GUI_UpdateDeletedAssets. Without the deleted list it is freed before this returns, so callers
// must not touch it afterwards.
void GUIAsset::DeleteLater(IVisitor* removal) {
    if (removal)
        GUIAssetVisitPages(removal);
    deletionCountdown = kGUIAssetDeleteFrames;
    // It leaves its own list first, because the same links then carry it in the deleted list.
    if (GUIAssetList* list = GUIAssetOwnerList(this))
        list->Remove(this);
    if (!g_guiDeletedAssets) {
        delete this;
        return;
    }
    g_guiDeletedAssets->InsertAfter(this, g_guiDeletedAssets->Tail());
}

// ---------------------------------------------------------------------------
// GUIBitmap

namespace {

// Takes the bitmap away from the panels that show it, before the bitmap goes.
class GUIAssetBitmapRemoval : public IVisitor {
public:
    explicit GUIAssetBitmapRemoval(GUIBitmap* gone) : bitmap(gone) {}
    void Visit(GUIObject* object) override {
        if (!object->IsType(kGUITypePanel))
            return;
        auto* panel = dynamic_cast<GUIPanel*>(object);
        if (panel && panel->bitmap == bitmap)
            panel->SetBitmap(nullptr);
    }
    bool GoOn() override { return true; }
    GUIBitmap* bitmap;
};

// Counts for each bitmap how many panels show it on each layer. GUI_RefreshBitmapMaterials clears
// the counts first and then makes materials for the layers in use.
class GUIAssetBitmapUsage : public IVisitor {
public:
    void Visit(GUIObject* object) override {
        if (!object->IsType(kGUITypePanel))
            return;
        auto* panel = dynamic_cast<GUIPanel*>(object);
        if (!panel || !panel->bitmap)
            return;
        // A render order outside the layers counts for the nearest one: -1 goes to layer 0.
        const int32_t layer = std::clamp(panel->GetRenderOrder(), 0, kGUIAssetLayers - 1);
        ++panel->bitmap->layerUses[layer];
    }
    bool GoOn() override { return true; }
};

}  // namespace

GUIBitmap::GUIBitmap() { typeName.Set(kGUITypeBitmap); }

GUIBitmap::~GUIBitmap() {
    // The materials were made from the texture, so they go before it.
    ReleaseMaterials();
    if (texture)
        QoTexReleaseDDS(texture);
    texture = 0;
}

// The texture and the layer materials are not copied: each bitmap releases its own, and a shared
// handle would be released twice.
void GUIBitmap::CopyFrom(const ISerialise* other) {
    GUIAsset::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIBitmap*>(other); source && source != this) {
        noZComp = source->noZComp;
        drawOnTop = source->drawOnTop;
    }
}

void GUIBitmap::Serialise(ISerialiser* serialiser) {
    GUIAsset::Serialise(serialiser);
    serialiser->SerialiseBool("NoZComp", &noZComp);
    serialiser->SerialiseBool("DrawOnTop", &drawOnTop);
}

// The new texture is loaded before the old one is released, so a failed load leaves the bitmap as
// it was. Layer materials are not made here but in GUI_RefreshBitmapMaterials.
bool GUIBitmap::Load(const char* fileName) {
    if (!fileName || !*fileName)
        return false;
    char name[256];
    QoStrNCpy(name, fileName, int32_t(sizeof name));
    const int32_t handle = QoTexLoadDDSFile(name);
    if (!handle)
        return false;
    if (texture)
        QoTexReleaseDDS(texture);
    texture = handle;
    SetFullPath(name);
    return true;
}

void GUIBitmap::Delete() {
    GUIAssetBitmapRemoval removal(this);
    DeleteLater(&removal);
}

const char* GUIBitmap::GetFileExtension(int32_t platform) const {
    // The numbers follow kGUIAssetPlatformNames: 2 is PS2 and 5 is PC.
    switch (platform) {
        case 2:
            return "pnt";
        case 5:
            return "dds";
        default:
            return "tex";
    }
}

// Each pointer is cleared after its release, so both the refresh and the destructor can call this,
// in any order.
void GUIBitmap::ReleaseMaterials() {
    for (QoMaterial*& material : layerMaterials) {
        if (!material)
            continue;
        QoMtlRelease(material);
        material = nullptr;
        GUIAssetSkipFrames();
    }
}

// ---------------------------------------------------------------------------
// GameGUI::GUIFont

namespace {

// Moves texts off a font that is going and keeps the use counts of both fonts in step, since the
// purge relies on them.
class GUIAssetFontRemoval : public IVisitor {
public:
    explicit GUIAssetFontRemoval(GameGUI::GUIFont* gone) : font(gone) {}
    void Visit(GUIObject* object) override {
        GameGUI::GUIText* text = GUI_AsText(object);
        if (!text || text->font != font)
            return;
        --font->useCount;
        text->font = nullptr;
        GameGUI::GUIFont* next = g_guiDefaultFont;
        // The font is still in the list while this runs, and it may be the default itself, so both
        // choices are checked against it. With fonts A and B and A going, the texts get B; with A
        // alone they are left without a font.
        if (!next || next == font) {
            next = g_guiFonts ? static_cast<GameGUI::GUIFont*>(g_guiFonts->Head()) : nullptr;
            if (next == font)
                next = static_cast<GameGUI::GUIFont*>(next->Next());
        }
        if (next) {
            text->font = next;
            ++next->useCount;
        }
    }
    bool GoOn() override { return true; }
    GameGUI::GUIFont* font;
};

}  // namespace

GameGUI::GUIFont::GUIFont() { typeName.Set(kGUITypeFont); }

GameGUI::GUIFont::~GUIFont() {
    // GUI_FallbackFont hands this pointer out, so it must not outlive the font.
    if (g_guiDefaultFont == this)
        g_guiDefaultFont = nullptr;
    // The text layer keeps no font whose textures go.
    for (QoQFnt* f : layerFonts)
        if (f && ApiText_GetFont() == f)
            ApiText_SetFont(nullptr);
    if (baseFont && ApiText_GetMainFont() == baseFont)
        ApiText_SetMainFont(nullptr);
    // Only the base font's textures are released; the layer fonts are variants made from it.
    if (baseFont)
        QoFontReleaseTextures(baseFont);
}

// The loaded fonts are not copied, as the destructor releases the base font's textures and a copy
// would release them again.
void GameGUI::GUIFont::CopyFrom(const ISerialise* other) {
    GUIAsset::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIFont*>(other); source && source != this)
        defaultFont = source->defaultFont;
}

void GameGUI::GUIFont::Serialise(ISerialiser* serialiser) {
    GUIAsset::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SerialiseBool("DefaultFont", &defaultFont);
    // The test doesn't ask for the direction, so writing a font with the flag on makes it the
    // default too.
    if (defaultFont)
        g_guiDefaultFont = this;
}

// Loads the base font by the path without its extension, makes one variant a layer and fits the
// button glyphs to them. Without a base font it fails before anything has changed.
bool GameGUI::GUIFont::Load(const char* fileName) {
    if (!fileName || !*fileName)
        return false;
    char path[256];
    QoStrNCpy(path, fileName, int32_t(sizeof path));
    char name[256];
    QoStrNCpy(name, path, int32_t(sizeof name));
    // Cut at the last "." of the file name, unless it ends there.
    for (int32_t i = QoStrLen(name) - 1; i >= 0 && name[i] != '\\' && name[i] != '/'; --i) {
        if (name[i] == '.') {
            if (name[i + 1])
                name[i] = '\0';
            break;
        }
    }
    QoQFnt* loaded = GUIAssetInPool([&](uintptr_t* top, uintptr_t end) {
        return *top && end > *top ? QoQFntLoad(name, nullptr, top, end) : nullptr;
    });
    if (!loaded)
        return false;
    // The old textures are kept until the new font is there.
    if (baseFont)
        QoFontReleaseTextures(baseFont);
    baseFont = loaded;
    for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer)
        layerFonts[layer] = GUIAssetInPool([&](uintptr_t* top, uintptr_t end) {
            return QoQFntMakeVariant(loaded, kGUIAssetLayerFontKind, layer, top, end);
        });
    // This has to follow the layer fonts, whose metrics the glyphs are fitted to. It goes through
    // g_guiFonts, so this font is fitted only if it is already in that list.
    GUIAssetMakeButtonFonts();
    SetFullPath(path);
    GUIAssetSkipFrames();
    // Success rests on layer 0 alone; the new base font and path are in place by then in either
    // case.
    return layerFonts[0] != nullptr;
}

void GameGUI::GUIFont::Delete() {
    GUIAssetFontRemoval removal(this);
    DeleteLater(&removal);
}

// ---------------------------------------------------------------------------
// GUISceneGSC

GUISceneGSC::GUISceneGSC() { typeName.Set(kGUITypeSceneGSC); }

GUISceneGSC::~GUISceneGSC() {
    // The editor lets go of its entry before the scene behind it is freed.
    if (editorSlot >= 0)
        g_levelEditor.RemoveScene(editorSlot, nullptr);
    editorSlot = -1;
    // A scene attached from the level has ownsScene false and is left to the level.
    if (scene && ownsScene && HasFlag(kGUIAssetForExport))
        QoSceneFree(scene);
    scene = nullptr;
}

bool GUISceneGSC::Load(const char* fileName) {
    if (!fileName || !*fileName)
        return false;
    char path[256];
    QoStrNCpy(path, fileName, int32_t(sizeof path));
    const int32_t mode = HasFlag(kGUIAssetAnimateWhenPaused) ? 8 : 7;
    // The group has to be set before the load, as the scene's materials are created during it. The
    // earlier group is put back afterwards, whether or not the scene loaded.
    const int32_t previous = QoMtlSetCreateGroup(mode);
    QoScene* loaded = GUIAssetInPool([&](uintptr_t* top, uintptr_t end) {
        return *top && end > *top ? QoSceneLoadToArena(top, end, path) : nullptr;
    });
    if (previous >= 0)
        QoMtlSetCreateGroup(previous);
    GUIAssetSkipFrames();
    // A scene that did not load is not registered and reports failure.
    if (!loaded)
        return false;
    // A scene attached from the level is replaced without being freed.
    if (scene && ownsScene)
        QoSceneFree(scene);
    scene = loaded;
    ownsScene = true;
    char sceneName[32];
    // The counter goes up with each scene that loads, so the editor gets a different name each
    // time.
    std::snprintf(sceneName, sizeof sceneName, "GUIScene%d", int(g_guiAssetSceneCounter++));
    SceneAddRequest request{sceneName, path, loaded, nullptr, 16, nullptr, nullptr, nullptr, 0.0f};
    editorSlot = g_levelEditor.AddScene(request);
    return true;
}

namespace {

// Takes the scene away from the models that show it, before the scene asset goes.
class GUIAssetSceneRemoval : public IVisitor {
public:
    explicit GUIAssetSceneRemoval(GUISceneGSC* gone) : scene(gone) {}
    void Visit(GUIObject* object) override {
        if (!object->IsType(kGUIType3DModel))
            return;
        auto* model = dynamic_cast<GUIModel*>(object);
        if (model && model->scene == scene)
            model->SetScene(nullptr);
    }
    bool GoOn() override { return true; }
    GUISceneGSC* scene;
};

}  // namespace

void GUISceneGSC::Delete() {
    GUIAssetSceneRemoval removal(this);
    DeleteLater(&removal);
}

const char* GUISceneGSC::GetFileExtension(int32_t) const { return "gsc"; }

// Both arguments are ignored: the scene is drawn as it stands, and only when it is marked for
// export.
void GUISceneGSC::Draw(const QoMtx*, uint32_t) {
    if (scene && HasFlag(kGUIAssetForExport))
        QoSceneDraw(scene);
}

// ---------------------------------------------------------------------------
// Asset lists

GUIAssetList::GUIAssetList() : ISerialiseList(nullptr) {
    // The list is itself an asset and names that part as its owner; GUIAssetOwnerList casts such
    // an owner back to the list.
    ISerialiseList::owner = static_cast<GUIAsset*>(this);
}

GUIAssetList::~GUIAssetList() = default;

void GUIAssetList::Serialise(ISerialiser* serialiser) { ReadBlock(serialiser); }

namespace {

// The first asset after `after` (from the head for null) whose name (or
// path) matches and that passes the filter.
GUIAsset* GUIAssetFind(const GUIAssetList* list, const char* text, GUIAsset* after, bool byPath) {
    // Passing the last result as after steps through assets of the same name. The filter then
    // picks among variants, such as those of different languages.
    if (!text)
        return nullptr;
    for (ISerialise* a = after ? after->Next() : list->Head(); a; a = a->Next()) {
        auto* asset = static_cast<GUIAsset*>(a);
        const char* key = byPath ? asset->fullPath.CStr() : asset->name.CStr();
        if (GUIAssetNamesEqual(key, text) && asset->PassesFilter())
            return asset;
    }
    return nullptr;
}

}  // namespace

GUIAsset* GUIAssetList::FindByName(const char* assetName, GUIAsset* after) const {
    return GUIAssetFind(this, assetName, after, false);
}

GUIAsset* GUIAssetList::FindByPath(const char* path, GUIAsset* after) const {
    return GUIAssetFind(this, path, after, true);
}

// Unlike the two searches above it ignores the filter, so a variant of another language is found
// and not made twice. A null name or path matches anything. A new asset goes to the end of the
// list with neither set; the caller fills it, as ReadBlock does.
GUIAsset* GUIAssetList::FindOrCreate(const char* assetName, const char* path, bool* created) {
    if (created)
        *created = false;
    for (ISerialise* a = Head(); a; a = a->Next()) {
        auto* asset = static_cast<GUIAsset*>(a);
        if ((!assetName || GUIAssetNamesEqual(asset->name.CStr(), assetName)) &&
            (!path || GUIAssetNamesEqual(asset->fullPath.CStr(), path)))
            return asset;
    }
    GUIAsset* asset = CreateElement();
    if (!asset)
        return nullptr;
    InsertAfter(asset, Tail());
    if (created)
        *created = true;
    return asset;
}

// Reads one block in two passes. The first goes into the list's own asset part, to learn which
// asset the block describes and whether it is wanted. The second goes into the asset, and only
// when it was just created, so the first block with a given name and path wins.
void GUIAssetList::ReadBlock(ISerialiser* serialiser) {
    if (!serialiser)
        return;
    // The list's own asset part holds the block's name, path, flags and
    // masks without being queued.
    assetFlags &= ~kGUIAssetEditorOnly;
    // The earlier value is saved and put back, not simply cleared, so that a read inside another
    // leaves the outer one's setting alone.
    const bool outer = g_guiAssetListOwnRead;
    g_guiAssetListOwnRead = true;
    // Left from the block before, these values would stay wherever this block gives none.
    name.Clear();
    fullPath.Set("");
    localisation.languages = localisation.platforms = 0xFFFFFFFFu;
    GUIAsset::Serialise(serialiser);
    g_guiAssetListOwnRead = outer;
    // The variants of every language are kept (a language switch picks
    // among them); a block of another platform makes nothing.
    LocalisationFilter platformOnly = localisation;
    platformOnly.languages = 0xFFFFFFFFu;
    if (GUI_MasksPassFilter(platformOnly) && !HasFlag(kGUIAssetEditorOnly)) {
        bool created = false;
        GUIAsset* asset = FindOrCreate(name.CStr(), fullPath.CStr(), &created);
        // The flag is back at its outer value here, so this second read is the one that can queue
        // the asset for loading.
        if (asset && created)
            asset->Serialise(serialiser);
    }
    // The list holds no string between blocks.
    name.Clear();
}

// Frees at once, with no visitor and no countdown, so an asset that is in use must have a use
// count above 0.
void GUIAssetList::PurgeUnused() {
    for (ISerialise* a = Head(); a;) {
        // Taken before the delete, which ends the links of a.
        ISerialise* next = a->Next();
        if (static_cast<GUIAsset*>(a)->useCount == 0) {
            Remove(a);
            delete a;
        }
        a = next;
    }
}

void GUI_BuildSceneList() {
    GUIAssetBuild<GUISceneGSCList, &g_guiScenes>(g_guiAssetSceneStore, "GUISceneGSCList");
}

void GUI_BuildBitmapList() {
    GUIAssetBuild<TGUIAssetList<GUIBitmap>, &g_guiBitmaps>(g_guiAssetBitmapStore,
                                                           "TGUIAssetList<GUIBitmap>");
}

void GUI_BuildDeletedAssetList() {
    GUIAssetBuild<ISerialiseList, &g_guiDeletedAssets>(g_guiAssetDeletedStore,
                                                       "deleted GUI assets");
}

void GUI_BuildFontList() {
    GUIAssetBuild<TGUIAssetList<GameGUI::GUIFont>, &g_guiFonts>(g_guiAssetFontStore,
                                                                "TGUIAssetList<GameGUI::GUIFont>");
}

void GUI_BuildAssetLists() {
    GUI_BuildSceneList();
    GUI_BuildBitmapList();
    GUI_BuildDeletedAssetList();
    GUI_BuildFontList();
}

// Null for a layer out of range and for one whose button font has not been made.
QoQFnt* GUI_ButtonGlyphFont(int32_t layer) {
    return layer >= 0 && layer < kGUIAssetLayers ? g_guiAssetButtonFonts[layer] : nullptr;
}

QoQFnt* GUI_BaseButtonFont() { return g_guiAssetBaseButtonFont; }

// Without a default the first font in the list serves, whatever its language. Null only when there
// is no font at all.
GameGUI::GUIFont* GUI_FallbackFont() {
    if (g_guiDefaultFont)
        return g_guiDefaultFont;
    return g_guiFonts ? static_cast<GameGUI::GUIFont*>(g_guiFonts->Head()) : nullptr;
}

// ---------------------------------------------------------------------------
// The load queue

bool GUI_AllocLoadQueue(int32_t entries) {
    if (g_guiAssetQueue)
        return true;  // a load inside a load shares the outer queue
    MemoryManager* pool = GUI_ObjectPool();
    if (!pool || entries <= 0)
        return false;
    entries = std::min(entries, kGUIAssetQueueEntries);
    // At least 8 bytes, so a single 4-byte pointer still fills one unit of the alignment.
    const int32_t bytes = std::max(int32_t(entries * sizeof(GUIAsset*)), 8);
    void* block = pool->AllocMem(bytes, 8, nullptr);
    if (!block)
        return false;
    g_guiAssetQueue = static_cast<GUIAsset**>(block);
    g_guiAssetQueueCapacity = entries;
    g_guiAssetQueueBytes = bytes;
    g_guiAssetQueueCount = 0;
    g_guiAssetQueueFullReported = false;
    return true;
}

// Returns false without a queue, which means that assets read outside a load are not loaded from
// here. A full queue turns away the rest and warns with the first path refused.
bool GUI_QueueAsset(GUIAsset* asset) {
    if (!asset || !g_guiAssetQueue)
        return false;
    if (g_guiAssetQueueCount >= g_guiAssetQueueCapacity) {
        if (!g_guiAssetQueueFullReported)
            QO_WARNING(
                "GUI assets: one file declares more than %d exported assets; \"%s\" and "
                "the rest are not loaded",
                int(g_guiAssetQueueCapacity), asset->fullPath.CStr());
        g_guiAssetQueueFullReported = true;
        return false;
    }
    g_guiAssetQueue[g_guiAssetQueueCount++] = asset;
    return true;
}

int32_t GUI_QueuedAssetCount() { return g_guiAssetQueueCount; }

// Finds each file's place in the archives, sorts by it and loads in that order. An asset that
// fails is warned about and the others still load.
void GUI_LoadQueuedAssets() {
    if (!g_guiAssetQueue)
        return;
    GUIAsset** queue = g_guiAssetQueue;
    const int32_t count = g_guiAssetQueueCount;
    // Taken off first: a load that reads a GUI file gets a queue of its own.
    g_guiAssetQueue = nullptr;
    g_guiAssetQueueCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        GUIAsset* asset = queue[i];
        // Bitmaps and fonts are looked up under their packed extension, so "logo.dds" is located
        // as "logo.tex", while Load is given the path as it was read. A path too long for the
        // buffer is looked up unchanged.
        const char* ext = dynamic_cast<GUIBitmap*>(asset)          ? "tex"
                          : dynamic_cast<GameGUI::GUIFont*>(asset) ? "fnt"
                                                                   : nullptr;
        char path[256];
        if (ext && GUIAssetSetExtension(path, int32_t(sizeof path), asset->fullPath.CStr(), ext))
            asset->archivePosition = QoPakLocate(path);
        else
            asset->archivePosition = QoPakLocate(asset->fullPath.CStr());
    }
    // By the low 32 bits of the position (files outside the archives, -1,
    // first); the order of equal positions kept.
    std::stable_sort(queue, queue + count, [](const GUIAsset* a, const GUIAsset* b) {
        // The low word is compared as signed, so a position with bit 31 set sorts ahead of 0, just
        // as -1 does.
        return int32_t(uint32_t(a->archivePosition)) < int32_t(uint32_t(b->archivePosition));
    });
    for (int32_t i = 0; i < count; ++i) {
        char path[256];
        // Load may set the asset's path, so it gets a copy, which the warning uses as well.
        QoStrNCpy(path, queue[i]->fullPath.CStr(), int32_t(sizeof path));
        if (!queue[i]->Load(path))
            QO_WARNING("GUI assets: \"%s\" (%s) did not load", path, queue[i]->name.CStr());
    }
    if (MemoryManager* pool = GUI_ObjectPool())
        pool->FreeMem(queue, g_guiAssetQueueBytes, false);
}

// ---------------------------------------------------------------------------
// Layer materials, deletion and scenes

void GUI_RefreshBitmapMaterials() {
    // Rebuilds the layer materials from what the panels show now: all are released and all counts
    // cleared, the pages are walked to count uses, and a material is made for each layer in use.
    // Clearing has to finish first, because the walk can touch any bitmap in the list.
    if (!g_guiBitmaps)
        return;
    for (ISerialise* b = g_guiBitmaps->Head(); b; b = b->Next()) {
        auto* bitmap = static_cast<GUIBitmap*>(b);
        bitmap->ReleaseMaterials();
        std::fill(std::begin(bitmap->layerUses), std::end(bitmap->layerUses), 0);
    }
    GUIAssetBitmapUsage usage;
    GUIAssetVisitPages(&usage);
    for (ISerialise* b = g_guiBitmaps->Head(); b; b = b->Next()) {
        auto* bitmap = static_cast<GUIBitmap*>(b);
        for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer) {
            if (!bitmap->layerUses[layer])
                continue;
            bitmap->layerUses[layer] = 0;
            // A bitmap whose texture has not loaded gets no material, even when panels use it.
            if (!bitmap->texture)
                continue;
            QoMaterial* m = QoMtlCreateLayer(layer, bitmap->texture);
            if (!m)
                continue;
            // Both depth-test bits when "NoZComp", else the first.
            QoMtlSetDepthMode(m, bitmap->noZComp ? 3 : 1);
            // The depth mode is set before the update, and the pointer the update returns is the
            // one kept.
            bitmap->layerMaterials[layer] = QoMtlUpdate(m);
            GUIAssetSkipFrames();
        }
    }
}

void GUI_UpdateDeletedAssets() {
    if (!g_guiDeletedAssets)
        return;
    for (ISerialise* a = g_guiDeletedAssets->Head(); a;) {
        ISerialise* next = a->Next();
        auto* asset = static_cast<GUIAsset*>(a);
        // The test sees the count before it drops: from 3, three calls see 3, 2 and 1, and the
        // third one deletes.
        if (asset->deletionCountdown-- == 1) {
            g_guiDeletedAssets->Remove(asset);
            delete asset;
        }
        a = next;
    }
}

void GUI_UpdateSceneAnimations(float timeStep) {
    if (!g_guiScenes)
        return;
    for (ISerialise* s = g_guiScenes->Head(); s; s = s->Next()) {
        auto* scene = static_cast<GUISceneGSC*>(s);
        // Draw has the same condition, so a scene that is not drawn is not animated either.
        if (scene->scene && scene->HasFlag(kGUIAssetForExport))
            QoSceneUpdateAnims(scene->scene, timeStep);
    }
}

// Only the use counts protect an asset here, so this belongs after the pages that use them have
// taken their counts.
void GUI_CompactAssetLists() {
    if (g_guiBitmaps)
        g_guiBitmaps->PurgeUnused();
    if (g_guiFonts)
        g_guiFonts->PurgeUnused();
    if (g_guiScenes)
        g_guiScenes->PurgeUnused();
}

// Puts the level's own scene into the first scene asset of that name. A scene the asset loaded
// itself is freed first, and ownsScene goes off so that the asset never frees the level's.
void GUI_AttachLevelScene(const char* assetName, QoScene* scene) {
    if (!assetName || !scene || !g_guiScenes)
        return;
    for (ISerialise* s = g_guiScenes->Head(); s; s = s->Next()) {
        if (GUIAssetNamesEqual(s->name.CStr(), assetName)) {
            auto* asset = static_cast<GUISceneGSC*>(s);
            if (asset->scene && asset->ownsScene)
                QoSceneFree(asset->scene);
            asset->scene = scene;
            asset->ownsScene = false;
            return;
        }
    }
}

// Has to come before the level frees its scene, or the asset would go on drawing and animating it.
// It stops at the first asset that holds the scene.
void GUI_DetachLevelScene(QoScene* scene) {
    if (!scene || !g_guiScenes)
        return;
    for (ISerialise* s = g_guiScenes->Head(); s; s = s->Next()) {
        auto* asset = static_cast<GUISceneGSC*>(s);
        if (asset->scene == scene) {
            asset->scene = nullptr;
            asset->ownsScene = false;
            return;
        }
    }
}

void GUIAssetsResetForTests() {
    // Building first makes sure that the four lists exist for the calls below, even when the
    // start-up steps have not run.
    GUI_BuildAssetLists();
    g_guiDeletedAssets->DeleteAll();
    g_guiBitmaps->DeleteAll();
    g_guiFonts->DeleteAll();
    g_guiScenes->DeleteAll();
    g_guiDefaultFont = nullptr;
    if (g_guiAssetQueue)
        if (MemoryManager* pool = GUI_ObjectPool())
            pool->FreeMem(g_guiAssetQueue, g_guiAssetQueueBytes, false);
    g_guiAssetQueue = nullptr;
    g_guiAssetQueueCount = g_guiAssetQueueCapacity = g_guiAssetQueueBytes = 0;
    // The button fonts are only forgotten, not freed; clearing the tried flag lets the next font
    // load fetch them again.
    std::fill(std::begin(g_guiAssetButtonFonts), std::end(g_guiAssetButtonFonts), nullptr);
    g_guiAssetBaseButtonFont = nullptr;
    g_guiAssetButtonFontTried = false;
    g_guiAssetListOwnRead = false;
}
