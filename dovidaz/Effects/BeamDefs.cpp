/*
 * Builds beam definitions from script keywords: the table at the end maps keywords to handlers,
 * and these write through VfxBeamCurrent, which VfxBeamBegin sets and BEAM_END clears. The
 * definitions sit in the list VfxBeamDefs, while their two strings live in the framework pool and
 * pass through BeamDefs_copy and BeamDefs_free. VfxBeamDefs_ResolveMaterials turns the special
 * names into material pointers, so it has to run after the scripts are read and again when the
 * scene changes.
 */
#include "dovidaz/Effects/BeamDefs.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"

#include <cstring>

constinit CSListHeader<VfxBeamDef> VfxBeamDefs;
constinit VfxBeamDef* VfxBeamCurrent = nullptr;

namespace {

// The pool is told the size again on release, so allocating and freeing must both compute it here:
// lengths 0 to 7 give 8 bytes, length 8 gives 9.
int32_t BeamDefs_blockSize(size_t length) { return length + 1 < 8 ? 8 : int32_t(length + 1); }

void BeamDefs_free(char** text) {
    if (*text && g_frameworkPool)
        g_frameworkPool->FreeMem(*text, BeamDefs_blockSize(std::strlen(*text)));
    *text = nullptr;
}

// The old text goes first, so a failed allocation leaves the slot null, and the new text must not
// be the slot's own copy.
bool BeamDefs_copy(char** slot, const char* text) {
    BeamDefs_free(slot);
    if (!text)
        return true;
    const size_t length = strnlen(text, size_t(kBeamDefNameMax));
    MemoryManager* pool = g_frameworkPool;
    auto* copy = pool ? static_cast<char*>(pool->AllocMem(BeamDefs_blockSize(length), 4)) : nullptr;
    if (!copy)
        return false;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    *slot = copy;
    return true;
}

VfxBeamDef* BeamDefs_find(const char* name) {
    for (VfxBeamDef* d = VfxBeamDefs.Head(); d; d = d->Next())
        if (QoStrICmp(d->DisplayName(), name) == 0)
            return d;
    return nullptr;
}

// A field keyword: the next word as a float into the current definition.
template <float VfxBeamDef::*Field>
void BeamDefs_float(QoFPar* r) {
    if (VfxBeamCurrent)
        VfxBeamCurrent->*Field = QoFParGetFloat(r);
}

void BeamDefs_type(QoFPar* r) {
    if (VfxBeamCurrent)
        VfxBeamCurrent->type = QoFParGetInt(r);
}

void BeamDefs_materialSpecial(QoFPar* r) {
    if (VfxBeamCurrent && QoFParGetWord(r))
        VfxBeamCurrent->SetMaterialSpecial(r->word);
}

void BeamDefs_end(QoFPar*) { VfxBeamCurrent = nullptr; }

}  // namespace

void VfxBeamDef_Init(VfxBeamDef* def) {
    if (!def)
        return;
    // Both pointers must already be null or pool copies, since they are freed before anything is
    // reset; raw memory will not do.
    BeamDefs_free(&def->name);
    BeamDefs_free(&def->materialSpecial);
    def->next = def->prev = nullptr;
    def->type = 1;
    def->fadeOut = 0.01f;
    def->maxSectionLength = 0.8f;
    def->minSectionLength = 0.5f;
    def->deviation = 0.0f;
    def->deviationCap = 0.0f;
    def->startWidth = 0.2f;
    def->endWidth = 0.2f;
    def->driftTimeMin = 0.0f;
    def->driftTimeMax = 0.0f;
    def->material = nullptr;
    def->unitsPerRepeatU = 1.0f;
    def->minAlpha = 0.5f;
    def->maxAlpha = 1.0f;
    def->alphaSeekSpeed = 0.0f;
}

VfxBeamDef* VfxBeamDef_FindByName(const char* name, bool exact) {
    if (VfxBeamDef* d = name ? BeamDefs_find(name) : nullptr)
        return d;
    return exact ? nullptr : VfxBeamDefs.Head();
}

VfxBeamDef::~VfxBeamDef() {
    BeamDefs_free(&name);
    BeamDefs_free(&materialSpecial);
}

bool VfxBeamDef::SetName(const char* text) { return BeamDefs_copy(&name, text); }

bool VfxBeamDef::SetMaterialSpecial(const char* text) {
    return BeamDefs_copy(&materialSpecial, text);
}

const char* VfxBeamDef::DisplayName() const { return name ? name : "None"; }

void VfxBeamBegin(QoFPar* r) {
    // Cleared first, so that after either failure below the block's fields are ignored and do not
    // change the previous definition.
    VfxBeamCurrent = nullptr;
    if (!QoFParGetWord(r)) {
        QO_WARNING("%s(%d): BEAM_BEGIN without a name", r->name, r->lineNumber);
        return;
    }
    char wanted[kBeamDefNameMax + 1];
    // Cut to the stored length before the search: a 300-character name is kept as 255, and
    // searching for the full word would miss it and add a second definition.
    const size_t length = strnlen(r->word, size_t(kBeamDefNameMax));
    std::memcpy(wanted, r->word, length);
    wanted[length] = '\0';
    VfxBeamDef* d = BeamDefs_find(wanted);
    if (!d) {
        d = new VfxBeamDef();
        if (!d || !d->SetName(wanted)) {
            delete d;
            QO_WARNING("%s(%d): no memory for the beam \"%s\"", r->name, r->lineNumber, wanted);
            return;
        }
        VfxBeamDefs.InsertAfter(d, nullptr);
    }
    // A name met again reopens its definition, and fields the new block leaves out keep their
    // earlier values.
    VfxBeamCurrent = d;
}

void VfxBeamDefs_ResolveMaterials(QoScene* scene) {
    for (VfxBeamDef* d = VfxBeamDefs.Head(); d; d = d->Next()) {
        // Dropped before the search, so that a special this scene lacks leaves no pointer from the
        // scene before.
        d->material = nullptr;
        QoHSpecial special{};
        if (scene && d->materialSpecial && QoSpecialFind(scene, &special, d->materialSpecial))
            d->material = QoSpecialGetMtl(&special, 0);
    }
}

void VfxBeamDefs_Clear() {
    VfxBeamCurrent = nullptr;
    VfxBeamDefs.DeleteAll();
}

// BeamDefs_float is instantiated per float field, so a new one needs only a row here, above the
// null pair that closes the table.
constinit const QoFParCommand VfxBeamKeywords[] = {
    {"BEAM_BEGIN", VfxBeamBegin},
    {"BEAM_TYPE", BeamDefs_type},
    {"BEAM_FADEOUT", BeamDefs_float<&VfxBeamDef::fadeOut>},
    {"BEAM_MAXSECTIONLENGTH", BeamDefs_float<&VfxBeamDef::maxSectionLength>},
    {"BEAM_MINSECTIONLENGTH", BeamDefs_float<&VfxBeamDef::minSectionLength>},
    {"BEAM_DEVIATION", BeamDefs_float<&VfxBeamDef::deviation>},
    {"BEAM_DEVIATIONCAP", BeamDefs_float<&VfxBeamDef::deviationCap>},
    {"BEAM_STARTWIDTH", BeamDefs_float<&VfxBeamDef::startWidth>},
    {"BEAM_ENDWIDTH", BeamDefs_float<&VfxBeamDef::endWidth>},
    {"BEAM_DRIFTTIMEMIN", BeamDefs_float<&VfxBeamDef::driftTimeMin>},
    {"BEAM_DRIFTTIMEMAX", BeamDefs_float<&VfxBeamDef::driftTimeMax>},
    {"BEAM_MATERIALSPECIAL", BeamDefs_materialSpecial},
    {"BEAM_UNITSPERREPEATU", BeamDefs_float<&VfxBeamDef::unitsPerRepeatU>},
    {"BEAM_MINALPHA", BeamDefs_float<&VfxBeamDef::minAlpha>},
    {"BEAM_MAXALPHA", BeamDefs_float<&VfxBeamDef::maxAlpha>},
    {"BEAM_ALPHASEEKSPEED", BeamDefs_float<&VfxBeamDef::alphaSeekSpeed>},
    {"BEAM_END", BeamDefs_end},
    {nullptr, nullptr},
};
