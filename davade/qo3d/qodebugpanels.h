// The renderer's debug panels, drawn over the frame: the exposure-control
// panel of the main filter (a histogram of the luminance queries with the
// ranges and luminances it steers by, and a legend) and the occlusion
// statistics line, with the occluder display.
//
// The panels' colours are ARGB words (blue in the low byte), as the text
// colours are; the boxes and lines take them as such.
#pragma once

#include <cstdint>

struct QoMainFilterExposure;
struct QoOcclusionManager;

// The switches: the exposure panel is shown (the end-of-frame debug pass
// draws it), the occlusion panel is hidden (the default), and the occlusion
// panel also draws the occluders it counts.
extern uint8_t QoExposurePanelShown;
extern uint8_t QoOcclusionPanelHidden;
extern uint8_t QoOccluderDisplayOn;

// One legend line at screen fractions (x, y), y down: with the box flag a
// dark square behind a square of the colour, then the text in the colour.
void QoDebugLegendEntry(float x, float y, uint32_t colour, const char* text, int32_t box);
// The exposure panel while the exposure control is active.
void QoExposurePanelDraw(const QoMainFilterExposure* exposure);
// "Occluders : n, Queries : n, Occluded : n, Visible : n" near the top left
// while the manager runs and the panel is not hidden; then, while the
// occluder display is on, the occluders of the manager's `test` list.
void QoOcclusionPanelDraw(const QoOcclusionManager* manager);
// The `test` list's occluders (see-through) while the manager runs; the form
// without arguments draws those of the engine's manager.
void QoOcclusionDrawOccluders(const QoOcclusionManager* manager);
void QoOcclusionDrawOccluders();

// The switches back at their defaults.
void QoDebugPanelsResetForTests();
