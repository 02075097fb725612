// The VFX data file writer (for tools) and the text staging it shares with
// the placement file writer.
#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/VfxLibrary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// A null name or a failed open leaves handle at 0. Put then returns at once and Flush writes
// nothing, so a caller tests Ok() just once.
VfxTextStage::VfxTextStage(const char* fileName) {
    handle = fileName ? QoFileOpen(fileName, kQoFileModeWrite) : 0;
}

VfxTextStage::~VfxTextStage() {
    Flush();
    if (handle)
        QoFileClose(handle);
}

void VfxTextStage::Flush() {
    if (handle && used > 0)
        QoFileWrite(handle, text, used);
    used = 0;
}

void VfxTextStage::Put(const char* format, ...) {
    if (!handle)
        return;
    char piece[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (n <= 0)
        return;
    // vsnprintf returns the length the whole text would have had. A 1,500-character piece gives n
    // = 1500 while piece holds 1,023 characters and a terminator, so the length is clamped to
    // 1023.
    const int32_t length = n < int(sizeof piece) ? n : int32_t(sizeof piece) - 1;
    if (used + length > int32_t(sizeof text))
        Flush();
    std::memcpy(text + used, piece, size_t(length));
    used += length;
    // Flushing above 9,216 leaves room for the next piece: at most 9,216 + 1,023 = 10,239 of the
    // 10,240 bytes. With larger pieces or a higher mark, the check before the copy has to make the
    // room.
    if (used > 9216)
        Flush();
}

namespace {

// Values go out row by row, so i = 7 is m[1][3], and are rounded to two decimals: 0.126 becomes
// 0.13.
void VfxWriter_matrix(VfxTextStage& out, const char* lead, const QoMtx& m) {
    out.Put("%s", lead);
    for (int32_t i = 0; i < 16; ++i)
        out.Put("%.02f ", m.m[i / 4][i % 4]);
    out.Put("\r\n");
}

// A command whose target has no name gets an empty one, because %s must not be given a null
// pointer.
const char* VfxWriter_name(const VfxCommand& c) {
    const char* name = Vfx_GetCommandTargetName(&c);
    return name ? name : "";
}

// Start time and matrix are written in full for each command, so no line is relative to the
// command before it.
void VfxWriter_command(VfxTextStage& out, const VfxCommand& c) {
    out.Put("\tWaitUntil\t%.02f\r\n", c.start);
    VfxWriter_matrix(out, "\tMatrix\t\t", c.matrix);
    // Flags applies to the next command only, so it has to stand directly before the command's
    // line and can be left out when zero.
    if (c.flags)
        out.Put("\tFlags\t%d\r\n", c.flags);
    const char* name = VfxWriter_name(c);
    switch (c.kind) {
        case kVfxCmdParticle:
            out.Put("\tParticle\t\"%s\"\t1\t%d\t%0.2f\r\n", name, c.extra, c.value);
            break;
        case kVfxCmdPart:
            out.Put("\tPART\t\"%s\"\t1\t%0.2f\t%d\r\n", name, c.value, c.extra);
            break;
        case kVfxCmdSfx:
            out.Put("\tSfx\t\t\"%s\"\t%.02f\r\n", name, c.value);
            break;
        case kVfxCmdVfx:
            out.Put("\tVfx\t\t\"%s\"\t%d\r\n", name, int32_t(c.target));
            break;
        case kVfxCmdSpecial: {
            // opacity shares its storage with extra, and the kind decides which is valid: a float
            // here, an integer for Particle and PART.
            out.Put("\tSpecial\t\"%s\"\t%.02f %.02f %.02f %.02f", name, c.value, c.fadeIn,
                    c.fadeOut, c.opacity);
            // The tail is optional: without params the line ends after the opacity. It is 20
            // floats and 3 integers in struct order, and format and arguments must stay in step.
            // The six rotations keep one decimal, so 12.34 degrees becomes 12.3.
            if (const VfxSpecialParams* p = c.params) {
                out.Put(
                    " %.02f %.02f %.01f %.01f %.01f %.01f %.01f %.01f %.02f %.02f %.02f %.02f "
                    "%.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %d %d %d\r\n",
                    p->scaleFrom, p->scaleTo, p->rotXFrom, p->rotXTo, p->rotYFrom, p->rotYTo,
                    p->rotZFrom, p->rotZTo, p->offXFrom, p->offXTo, p->offYFrom, p->offYTo,
                    p->offZFrom, p->offZTo, p->scaleXFrom, p->scaleXTo, p->scaleYFrom, p->scaleYTo,
                    p->scaleZFrom, p->scaleZTo, p->easing, p->pass, p->defaultLighting);
            } else {
                out.Put("\r\n");
            }
            break;
        }
        case kVfxCmdParam:
            out.Put("\tParam\t\t\"%s\"\t%.02f\r\n", name, c.value);
            break;
        case kVfxCmdCallback:
            out.Put("\tCallback\t\t\"%s\"\t%.02f\r\n", name, c.value);
            break;
        default:
            break;
    }
}

void VfxWriter_beam(VfxTextStage& out, const BeamDef& b) {
    out.Put("BEAM_BEGIN\t%s\r\n", b.DisplayName());
    out.Put("\tBEAM_TYPE\t\t\t%d\r\n", b.type);
    const struct {
        const char* key;
        float value;
    } fields[] = {
        {"BEAM_FADEOUT", b.fadeOut},
        {"BEAM_MAXSECTIONLENGTH", b.maxSectionLength},
        {"BEAM_MINSECTIONLENGTH", b.minSectionLength},
        {"BEAM_DEVIATION", b.deviation},
        {"BEAM_DEVIATIONCAP", b.deviationCap},
        {"BEAM_STARTWIDTH", b.startWidth},
        {"BEAM_ENDWIDTH", b.endWidth},
        {"BEAM_DRIFTTIMEMIN", b.driftTimeMin},
        {"BEAM_DRIFTTIMEMAX", b.driftTimeMax},
        {"BEAM_UNITSPERREPEATU", b.unitsPerRepeatU},
    };
    for (const auto& f : fields)
        out.Put("\t%s\t\t\t%f\r\n", f.key, f.value);
    // A null material is written as the word None, so the key still has a value after it.
    out.Put("\tBEAM_MATERIALSPECIAL\t\t\t%s\r\n", b.materialSpecial ? b.materialSpecial : "None");
    out.Put("\tBEAM_MINALPHA\t\t\t%f\r\n", b.minAlpha);
    out.Put("\tBEAM_MAXALPHA\t\t\t%f\r\n", b.maxAlpha);
    out.Put("\tBEAM_ALPHASEEKSPEED\t\t\t%f\r\n", b.alphaSeekSpeed);
    out.Put("BEAM_END\r\n\r\n");
}

}  // namespace

int32_t Vfx_SaveDataFile(const char* fileName) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib)
        return 0;
    const char* name = fileName ? fileName : lib->fileName;
    if (!name || !*name)
        return 0;
    if (QoFileExists(name)) {
        char backup[kQoPathMax];
        // The old file has to move before the stage opens the same name; afterwards the move would
        // take the new file. "vfx.cfg" becomes "vfx.cfg.bak". If that path does not fit
        // kQoPathMax, no backup is made and the save goes on.
        if (std::snprintf(backup, sizeof backup, "%s.bak", name) < int(sizeof backup))
            QoFileMoveReplace(name, backup);
    }
    VfxTextStage out(name);
    if (!out.Ok())
        return 0;
    out.Put("; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n");
    out.Put("; Particle \"name\"\tTrigger particle effect (Particle names are CASE SENSITIVE)\r\n");
    out.Put("; SFX \"name\"\t\tTrigger sound effect\r\n");
    out.Put(
        "; Param\t\"name\" n\tSet global game parameter to n (it will blend smoothly during "
        "\"wait\" commands)\r\n");
    out.Put("; Move x y z\t\tMove origin of effect\r\n");
    out.Put("; Wait n\t\tDelay for n seconds\r\n");
    out.Put("\r\n");
    for (int32_t i = 0; i < lib->defCount; ++i) {
        const VfxDef& d = lib->defs[i];
        out.Put("BEGIN\t%s\r\n", d.name);
        for (int32_t k = 0; k < d.commandCount; ++k)
            VfxWriter_command(out, d.commands[k]);
        out.Put("END\r\n\r\n");
    }
    for (const BeamDef* b = VfxBeamDefs.Head(); b; b = b->Next())
        VfxWriter_beam(out, *b);
    // 1 tells that the file opened. Text still buffered is written when out is destroyed on
    // return.
    return 1;
}
