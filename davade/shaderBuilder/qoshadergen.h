// The declaration writers of the shader preprocessor and the vocabulary they
// print: type names, component counts, semantic names (HLSL, and the attribute
// names of the Cg language) and the component names of packed interpolators.
//
// At an anchor point the preprocessor asks a writer to print the declarations
// of one storage that the current program uses (use count above 0), in table
// order, with CR LF line ends and tabs before the members:
//
// - uniforms (any storage with bit 0x20), headed by the current stage:
//       // Vertex shader uniforms            (or "// Pixel shader uniforms")
//       uniform [shared ]TYPE NAME[[N]][ : register(cR)];
//       #define USE_uniform_NAME
//   The text holds both programs and the shader compiler checks both, so
//   every used uniform is written, bound only by its register for the current
//   stage ("sR" for samplers) when it has one. "shared " for storage bit
//   0x4000; an array whose size is set elsewhere takes the named size of its
//   name; "hook" and undefined types, which the compiler does not know, are
//   left out;
// - vertex inputs (0x2010), read through the vertex program's parameter vin:
//       struct VertexInput {
//           #define USE_attribute_NAME
//           TYPE _NAME : SEMANTIC;
//           #define NAME vin._NAME
//       };
// - the vertex output structure (0x3008) read through vout, as
//   QoShaderGenWriteVertexOutput gives it;
// - vertex-program locals (0x2002) and pixel-program locals (0x1004), nothing
//   when none is used:
//       struct VertexLocalVars {
//           #define USE_NAME
//           TYPE m_NAME[[N]];
//       };
//       STATIC VertexLocalVars vs_local_vars;
//       #define NAME vs_local_vars.m_NAME
//   (FragmentLocalVars, fs_local_vars for the pixel program; STATIC is the
//   source's own define).
//
// A writer fails (false, with a reported warning) where the text would be
// outside what it can write: a vertex input or local of a type that cannot be
// a structure member, a vertex input whose semantic is a placeholder
// ("DEFAULT", "COLORX", "TEXCOORDX", "INDEX") or "INVALID", an array whose size
// is set elsewhere with no named size, a packed varying of more than four
// components, a texture-coordinate varying when every whole slot is taken, a
// default varying that fits no slot, a define the table cannot take, or an
// output that cannot grow.
#pragma once

#include <cstdint>

struct QoShaderPPContext;
struct QoShaderDecl;
struct QoShaderText;

// "undefined", "float", ... "hook" by type code; "undefined" outside the table.
const char* QoShaderGenTypeName(int32_t type);
// Components of a type code (0 for samplers, hooks and unknown codes).
int32_t QoShaderGenTypeComponents(int32_t type);
// ".x" .. ".xyzw" for a first component 0..3 and a count 1..4, "????" where
// the components run past w, "??????" for a first component outside 0..3 (or
// a count outside 1..4).
const char* QoShaderGenComponentName(int32_t first, int32_t count);
// The semantic name written for a declaration, by its language: its own text
// for semantic 0, the HLSL names, or for Cg vertex inputs the attribute names;
// "INVALID" where there is none.
const char* QoShaderGenSemanticName(const QoShaderDecl* decl);
// The number of a "semantic_..." word of n characters, or -1.
int32_t QoShaderGenSemanticNumber(const char* word, int32_t n);

// Writes the vertex output structure into the output buffer, packing the used
// varyings into interpolators; defines their presence and names in the
// define table.
bool QoShaderGenWriteVertexOutput(QoShaderPPContext* ctx, QoShaderText* out);
// The writer for an anchor point of the storage into the context's output.
bool QoShaderGenWriteAnchor(QoShaderPPContext* ctx, int32_t storage);
