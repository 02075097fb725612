// Beam definitions: the named looks of the effects system's beams (type,
// fade-out, section lengths, jitter, widths, drift, texture and flicker),
// read from the BEAM blocks of effects scripts and kept in the effects
// manager's list in the order they were first named.
//
// A block opens with "BEAM_BEGIN <name>": the definition of that name (without
// regard to case; one without a name answers to "None") becomes the current
// one, made with the defaults when there is none yet. The field keywords set
// the current definition from the next word of the line; "BEAM_END" leaves
// none current. Field keywords with no current definition are ignored.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

// The longest name kept; longer names are cut.
constexpr int32_t kBeamDefNameMax = 255;

struct QoMaterial;

struct VfxBeamDef : CSListLink<VfxBeamDef> {
    FRAMEWORK_CLASS_ALLOCATION(VfxBeamDef, g_frameworkPool)

    // A cleared link and the defaults below.
    VfxBeamDef() = default;
    // Gives the names back to the framework pool.
    ~VfxBeamDef();
    VfxBeamDef(const VfxBeamDef&) = delete;
    VfxBeamDef& operator=(const VfxBeamDef&) = delete;

    // Copies of the text in the framework pool, in blocks of
    // max(length + 1, 8) bytes (at most kBeamDefNameMax characters kept);
    // the previous copy is freed first. Null leaves no name. False when the
    // pool has no block (no name then).
    bool SetName(const char* text);
    bool SetMaterialSpecial(const char* text);
    // The name, "None" when there is none.
    const char* DisplayName() const;

    // 0: jagged sections re-made when the drift timer runs out and drifting
    // in between; any other: sections re-made every update.
    int32_t type = 1;
    char* name = nullptr;
    float fadeOut = 0.01f;
    float maxSectionLength = 0.8f;
    float minSectionLength = 0.5f;
    float deviation = 0.0f;
    float deviationCap = 0.0f;
    float startWidth = 0.2f;
    float endWidth = 0.2f;
    float driftTimeMin = 0.0f;
    float driftTimeMax = 0.0f;
    char* materialSpecial = nullptr;
    QoMaterial* material = nullptr;  // the special's material 0; null: not drawn
    float unitsPerRepeatU = 1.0f;
    float minAlpha = 0.5f;
    float maxAlpha = 1.0f;
    float alphaSeekSpeed = 0.0f;
};

using BeamDef = VfxBeamDef;

// The definition's defaults, its names freed and its link cleared (a
// definition not in a list).
void VfxBeamDef_Init(VfxBeamDef* def);

// The effects manager's beam definitions, in order, and the one the keywords
// set (null outside a block).
extern CSListHeader<VfxBeamDef> VfxBeamDefs;
extern VfxBeamDef* VfxBeamCurrent;

// The definition of that name (without regard to case; one without a name
// answers to "None"); when there is none, null when exact is set, else the
// first definition (null for an empty list).
VfxBeamDef* VfxBeamDef_FindByName(const char* name, bool exact);

// "BEAM_BEGIN": reads the name and makes its definition current (see above).
// A line without a name, or a pool without room, leaves none current.
void VfxBeamBegin(QoFPar* reader);

// The BEAM keywords as a table for the effects-script reader: "BEAM_BEGIN",
// "BEAM_TYPE", "BEAM_FADEOUT", "BEAM_MAXSECTIONLENGTH",
// "BEAM_MINSECTIONLENGTH", "BEAM_DEVIATION", "BEAM_DEVIATIONCAP",
// "BEAM_STARTWIDTH", "BEAM_ENDWIDTH", "BEAM_DRIFTTIMEMIN", "BEAM_DRIFTTIMEMAX",
// "BEAM_MATERIALSPECIAL", "BEAM_UNITSPERREPEATU", "BEAM_MINALPHA",
// "BEAM_MAXALPHA", "BEAM_ALPHASEEKSPEED", "BEAM_END".
extern const QoFParCommand VfxBeamKeywords[];

// Deletes every definition; none is current.
void VfxBeamDefs_Clear();

struct QoScene;
// Every definition's material: material 0 of the special its material
// special names in the scene, or none (no name, no scene, no such special).
void VfxBeamDefs_ResolveMaterials(QoScene* scene);
