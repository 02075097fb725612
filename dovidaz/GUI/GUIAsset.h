// GUI assets: the bitmaps, fonts and 3-D scenes that pages name. Each is
// kept once in one of three global lists shared by every loaded GUI file
// (a bitmap named by two files with the same path is loaded once), read from
// the files' "bitmap", "font" and "SceneGSC" blocks, queued while a file is
// read and loaded once it has been read. Draw objects hold a use count on
// the assets they refer to; a deleted asset lives four more frames on the
// deleted-assets list (the render thread may still draw the frame that used
// it).
//
// A bitmap draws through one material per render order that panels use it
// on (GUI_RefreshBitmapMaterials); a font carries one engine font per render
// order, and the GUI one button-glyph font per render order, loaded from
// "framework-data\gui\Font\buttons" and the platform's name.
//
// Main thread only.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

struct QoMaterial;
struct QoQFnt;
struct QoScene;

constexpr int32_t kGUIAssetLayers = 16;
constexpr int32_t kGUIAssetDeleteFrames = 4;
constexpr int32_t kGUIAssetQueueEntries = 128;

inline constexpr char kGUITypeBitmap[] = "bitmap";
inline constexpr char kGUITypeFont[] = "font";
inline constexpr char kGUITypeSceneGSC[] = "SceneGSC";

enum : uint32_t {
    kGUIAssetForExport = 1u << 0,
    kGUIAssetAnimateWhenPaused = 1u << 1,
    kGUIAssetEditorOnly = 1u << 2,
};

class GUIAsset : public ISerialise, public GUILocalised, public SerialiseLocalised {
public:
    GUI_POOL_ALLOCATION(GUIAsset, 8)

    // "ForExport" set, every language and platform.
    GUIAsset();
    GUIAsset(const GUIAsset&) = delete;
    GUIAsset& operator=(const GUIAsset&) = delete;
    ~GUIAsset() override;

    // The full path, the three flags and the two masks.
    void CopyFrom(const ISerialise* other) override;
    // "Name", "EditorOnly", "ForExport", "AnimateMtlsWhenPaused",
    // "FullPath", "Language" and "Platforms". Read from a file, an exported
    // asset joins the load queue once its path has been read.
    void Serialise(ISerialiser* serialiser) override;
    // Loads the asset's file; the base loads nothing and answers true.
    virtual bool Load(const char* fileName);
    // The base deletes the asset at once.
    virtual void Delete();
    // The file extension of the asset's kind on a platform; null here.
    virtual const char* GetFileExtension(int32_t platform) const;

    void SetFullPath(const char* path);
    bool HasFlag(uint32_t bit) const { return (assetFlags & bit) != 0; }
    // Whether the masks hold the GUI's current language and platform.
    bool PassesFilter() const;

    LocalisationFilter localisation;
    int64_t archivePosition = -1;
    InlineFixedString<256> fullPath;
    uint32_t assetFlags = kGUIAssetForExport;
    int32_t useCount = 0;
    int32_t deletionCountdown = 0;

protected:
    // Unbinds the asset from its users (the visitor), starts the deletion
    // countdown and moves the asset to the deleted-assets list.
    void DeleteLater(IVisitor* removal);
};

// A texture of the pages (type "bitmap").
class GUIBitmap : public GUIAsset {
public:
    GUIBitmap();
    // Its layer materials and its texture go.
    ~GUIBitmap() override;
    void CopyFrom(const ISerialise* other) override;
    // The asset's properties, then "NoZComp" and "DrawOnTop".
    void Serialise(ISerialiser* serialiser) override;
    // The texture of the file (a DDS texture file): false, with no
    // texture, when it cannot be loaded.
    bool Load(const char* fileName) override;
    // Panels showing it lose it.
    void Delete() override;
    // "tex" for platforms 0, 1, 3 and 4, "pnt" for 2, "dds" for 5.
    const char* GetFileExtension(int32_t platform) const override;
    void ReleaseMaterials();

    int32_t texture = 0;
    QoMaterial* layerMaterials[kGUIAssetLayers] = {};
    int32_t layerUses[kGUIAssetLayers] = {};
    uint8_t noZComp = 0;
    uint8_t drawOnTop = 0;
};

namespace GameGUI {

// A font of the pages (type "font"): the loaded base font and one engine
// font per render order.
class GUIFont : public GUIAsset {
public:
    GUIFont();
    // Its base font's textures go (its layer fonts share them).
    ~GUIFont() override;
    void CopyFrom(const ISerialise* other) override;
    // The asset's properties, then "DefaultFont" (which makes the font the
    // GUI's default font).
    void Serialise(ISerialiser* serialiser) override;
    // The ".qfn" font of the name (cut at its last ".") and its layer
    // fonts, in the GUI's parse-node pool; the missing button-glyph fonts
    // too. False when the font or its layer-0 font cannot be made.
    bool Load(const char* fileName) override;
    // Texts showing it take the default font (else the first of the list).
    void Delete() override;

    QoQFnt* layerFonts[kGUIAssetLayers] = {};
    QoQFnt* baseFont = nullptr;
    uint8_t defaultFont = 0;
};

}  // namespace GameGUI

// A 3-D scene of the pages (type "SceneGSC").
class GUISceneGSC : public GUIAsset {
public:
    GUISceneGSC();
    // Its editor slot is given back and the scene it loaded freed.
    ~GUISceneGSC() override;
    // The ".gsc" scene of the file in the parse-node pool, registered in
    // the level editor's scene table as "GUIScene<n>". False, with nothing
    // registered, when the scene cannot be loaded.
    bool Load(const char* fileName) override;
    void Delete() override;
    const char* GetFileExtension(int32_t platform) const override;
    // The loaded scene at its own placement, when "ForExport" is set (the
    // matrix and colour are not used).
    void Draw(const QoMtx* world, uint32_t colour);

    int32_t editorSlot = -1;
    QoScene* scene = nullptr;
    // Whether the scene is the asset's own load (a level's scene handed
    // over by GUI_AttachLevelScene stays the level's).
    bool ownsScene = false;
};

// A list of assets that is itself an asset: its asset part reads the
// blocks of GUI files and keeps each named asset once.
class GUIAssetList : public ISerialiseList, public GUIAsset {
public:
    GUIAssetList();
    ~GUIAssetList() override;

    // A new element of the list's class (outside the list).
    virtual GUIAsset* CreateElement() = 0;
    // The block reader (ReadBlock).
    void Serialise(ISerialiser* serialiser) override;
    // The first asset after `after` (from the head for null) of that name
    // (framework string comparison) that passes the language and platform
    // filter; null when none.
    GUIAsset* FindByName(const char* assetName, GUIAsset* after = nullptr) const;
    GUIAsset* FindByPath(const char* path, GUIAsset* after = nullptr) const;
    // The first asset whose name and path both match (null matches
    // anything), else a new one appended; *created tells which.
    GUIAsset* FindOrCreate(const char* assetName, const char* path, bool* created);
    // Reads one asset block: a block for the GUI's platform (of any
    // language) that is not "EditorOnly" finds or creates its asset, and
    // only a new asset reads its own properties from the block (and is
    // queued).
    void ReadBlock(ISerialiser* serialiser);
    // Deletes every asset no object uses.
    void PurgeUnused();
};

template <class T>
class TGUIAssetList : public GUIAssetList {
public:
    GUIAsset* CreateElement() override { return new T; }
};

class GUISceneGSCList : public TGUIAssetList<GUISceneGSC> {};

// A user moves from the held asset to the next one (either may be null):
// the held one counts one user less, the next one one more.
template <class T>
void GUI_MoveAssetUse(T*& held, T* next) {
    if (held == next)
        return;
    if (held)
        --held->useCount;
    held = next;
    if (held)
        ++held->useCount;
}

// The three lists, the deleted-assets list and the default font; null until
// built (GUI_BuildAssetLists, run by the game's static start-up, or by the
// GUI thing's Init when nothing built them).
extern TGUIAssetList<GUIBitmap>* g_guiBitmaps;
extern TGUIAssetList<GameGUI::GUIFont>* g_guiFonts;
extern GUISceneGSCList* g_guiScenes;
extern ISerialiseList* g_guiDeletedAssets;
extern GameGUI::GUIFont* g_guiDefaultFont;

// The lists built in place, each once; their destruction registered as
// static exit actions. Each step builds one.
void GUI_BuildSceneList();
void GUI_BuildBitmapList();
void GUI_BuildDeletedAssetList();
void GUI_BuildFontList();
void GUI_BuildAssetLists();
// The GUI's button-glyph font of a render order (null: none loaded) and the
// shared base button font.
QoQFnt* GUI_ButtonGlyphFont(int32_t layer);
QoQFnt* GUI_BaseButtonFont();
// The font a text object draws with when it names none: the default font,
// else the first font of the list.
GameGUI::GUIFont* GUI_FallbackFont();

// The load queue: taken before a file is read (`entries` at most 128:
// further assets are refused), loaded in archive order after the read.
bool GUI_AllocLoadQueue(int32_t entries);
// Appends an asset; false (reported) when there is no queue or it is full.
bool GUI_QueueAsset(GUIAsset* asset);
int32_t GUI_QueuedAssetCount();
void GUI_LoadQueuedAssets();
// Every bitmap's layer materials rebuilt for the render orders panels use
// it on.
void GUI_RefreshBitmapMaterials();
// The per-frame countdown of the deleted assets.
void GUI_UpdateDeletedAssets();
// The loaded exported scenes' animations advanced.
void GUI_UpdateSceneAnimations(float timeStep);
// The three lists' unused assets deleted (after page collections went).
void GUI_CompactAssetLists();
// A scene a level loaded for the pages handed to the scene asset of the
// name; and taken back from the first asset holding it.
void GUI_AttachLevelScene(const char* assetName, QoScene* scene);
void GUI_DetachLevelScene(QoScene* scene);

// The lists emptied, the default font, queue and button fonts dropped.
void GUIAssetsResetForTests();
