/*
 * Sets up a character definition from its model path, prepares it for lookups and takes it apart
 * again, and also writes file-dialog filters for resource files. Construction from a model fills
 * in the definition's name, the project file's record and a reference to a default animation set.
 * Bind later resolves such references, hashes the attachment names and builds the animation table
 * from the result. The filter functions share no state with definitions: one gathers an extension
 * per platform, the other formats the text.
 */
#include "dovidaz/charsys/CharDef.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qopath.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysSettings.h"

namespace {

struct CharDefFilterPlatform {
    const char* name;
    int32_t code;
};

constexpr CharDefFilterPlatform kCharDefFilterPlatforms[] = {
    {"PC", 4}, {"XBOX 360", 6}, {"PS3", 5}, {"WII", 7}, {"PS2", 0}, {"PSP", 3},
};
// Must match the number of rows above, since it sizes the arrays and bounds the loop in
// CharSysBuildFileFilter.
constexpr int32_t kCharDefFilterPlatformCount = 6;
constexpr int32_t kCharDefExtensionSize = 32;
// Model paths and their parts: at most 255 characters.
constexpr int32_t kCharDefPathSize = 256;

}  // namespace

int32_t CharSysPartNameCount() { return g_charSysSettings.materialSlotCount; }

void CharSysBuildFileFilter(char* out, int32_t capacity, int32_t kind, const char* caption) {
    char ext[kCharDefFilterPlatformCount][kCharDefExtensionSize];
    const char* names[kCharDefFilterPlatformCount];
    const char* exts[kCharDefFilterPlatformCount];
    for (int32_t p = 0; p < kCharDefFilterPlatformCount; ++p) {
        QoExtEnding(ext[p], kCharDefExtensionSize, kind, kCharDefFilterPlatforms[p].code);
        names[p] = kCharDefFilterPlatforms[p].name;
        exts[p] = ext[p];
    }
    CharSysFormatFileFilter(out, capacity, caption, names, exts, kCharDefFilterPlatformCount);
}

// Caption "Scene" with platforms PC and PS3 and extensions ".a" and ".b" gives "Scene |*.a;*.b|PC
// Scene (*.a)|*.a|PS3 Scene (*.b)|*.b". Extensions must bring their own dot, as only the "*" is
// added here.
void CharSysFormatFileFilter(char* out, int32_t capacity, const char* caption,
                             const char* const* platformNames, const char* const* extensions,
                             int32_t count) {
    if (!out || capacity <= 0)
        return;
    out[0] = 0;
    if (!caption)
        caption = "";
    const size_t cap = size_t(capacity);
    QoStrCatCap(out, cap, caption);
    QoStrCatCap(out, cap, " |");
    for (int32_t p = 0; p < count; ++p) {
        if (p > 0)
            QoStrCatCap(out, cap, ";");
        QoStrCatCap(out, cap, "*");
        QoStrCatCap(out, cap, extensions[p]);
    }
    for (int32_t p = 0; p < count; ++p) {
        QoStrCatCap(out, cap, "|");
        QoStrCatCap(out, cap, platformNames[p]);
        QoStrCatCap(out, cap, " ");
        QoStrCatCap(out, cap, caption);
        QoStrCatCap(out, cap, " (*");
        QoStrCatCap(out, cap, extensions[p]);
        QoStrCatCap(out, cap, ")|*");
        QoStrCatCap(out, cap, extensions[p]);
    }
}

// Being constinit, the list is ready before any constructor of a static object runs, so such a
// constructor can already use it.
constinit CMList<CharDef*> g_charDefList;

CharDef::CharDef(const CharDefParams* params, CharSysProjectFile* file,
                 ResourceCache* resourceCache, const EdClassObjectValue& appDataObject)
    : cache(resourceCache), projectFile(file), appData(appDataObject) {
    if (params && params->modelFile)
        SetUpFromModel(*params);
}

void CharDef::SetUpFromModel(const CharDefParams& params) {
    const char* path = params.modelFile;
    char folder[kCharDefPathSize];
    char fileName[kCharDefPathSize];
    // Checked before the path is split, because QoPathFileName is given no capacity; a part of a
    // path this short fits its 256-byte buffer.
    if (QoStrLen(path) >= kCharDefPathSize) {
        QO_WARNING("character definition: model path of %d characters left out", QoStrLen(path));
        return;
    }
    QoPathGetFolder(folder, path, kCharDefPathSize);
    // The folder keeps a lone separator; a longer one loses its last.
    const int32_t folderLength = QoStrLen(folder);
    // For "chars\hero" the folder "chars\" has length 6 and becomes "chars", giving
    // "chars\hero.cd" and the set "hero_default". folderLength keeps the length before the cut, so
    // 2 or more still means a real folder in the tests below.
    if (folderLength >= 2)
        folder[folderLength - 1] = '\0';
    QoPathFileName(fileName, path);
    if (!fileName[0])
        return;
    name = CharSysStrDup(fileName);
    modelFile = CharSysStrDup(path);
    char text[2 * kCharDefPathSize];
    if (projectFile) {
        CharSysStrFree(projectFile->objectName);
        projectFile->objectName = CharSysStrDup(fileName);
        if (folderLength < 2)
            QoSNPrintf(text, sizeof text, "%s.%s", fileName, kCharDefFileExtension);
        else
            QoSNPrintf(text, sizeof text, "%s\\%s.%s", folder, fileName, kCharDefFileExtension);
        CharSysStrFree(projectFile->file);
        projectFile->file = CharSysStrDup(text);
    }
    QoSNPrintf(text, sizeof text, "%s_default", fileName);
    // The default set: a loaded one of that name, else a new one whose file
    // resource holds it as loaded until its file exists.
    ResourceEntryPtr held = CharSys_FindAnimSet(text, cache);
    if (!CharSys_LoadedAnimSet(held))
        CharSys_NewAnimSet(text, folderLength >= 2 ? folder : nullptr, params.autoAddAnims, cache,
                           &held);
    CharAnimSetRefParams refParams;
    CharSysStrFree(refParams.animSet);
    refParams.animSet = CharSysStrDup(text);
    if (CharAnimSetRefHelper* refs = CharAnimSetRefHelper::Instance())
        refs->CreateObject(&refParams, 4, kCharSysCreateByCode, this, nullptr);
}

CharDef::~CharDef() {
    CharSys_ForgetFileObject(projectFile, this);
    // The list links the references themselves, so each is unlinked before it is deleted and Head
    // moves on to the next.
    while (CharAnimSetRef* ref = animSetRefs.Head()) {
        animSetRefs.Remove(ref);
        delete ref;
    }
    materialMappings.DeleteAll();
    attachments.DeleteAll();
    CharSys_DropAppData(&appData, this);
    ReleaseAnimTable();
    FreeMaterialTextureTables();
    CharSysStrFree(name);
    CharSysStrFree(modelFile);
}

void CharDef::Bind(bool force) {
    if (bound && !force)
        return;
    // Set before the work starts, so a Bind without force that is reached from one of the steps
    // below returns at once.
    bound = 1;
    for (CharAnimSetRef* ref = animSetRefs.Head(); ref; ref = ref->Next())
        ref->Resolve();
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        CharAttachment* attachment = CMList<CharAttachment*>::NodeOf(l)->value;
        attachment->nameHash = uint32_t(QoStrHash(attachment->name));
    }
    // Comes after the references are resolved, since the table is made from the entries of the
    // sets they refer to. The application data binds last and finds the hashes and the table done.
    BuildAnimTable();
    if (CharDefAppData* data = AppData())
        data->Bind(this);
}
