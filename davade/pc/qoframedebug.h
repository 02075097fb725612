// The frame end's debug pass and the command-line switches of the debug
// displays.
//
// Switch words (consumed by the command line, any letter case):
//   -TimeBars:<n>     time-bar mode n (0 to 4) with the frame bar on
//   -OverBudget       the frame bar's over-budget markers, the frame bar on
//   -FileStats        the file statistics, counted and shown
//   -MemViewer        the memory-usage tree recorded and the memory viewer shown
//   -OcclusionPanel   the occlusion statistics line
//   -Occluders        the occlusion statistics line with the occluders drawn
//   -ExposurePanel    the main filter's exposure panel
#pragma once

// While any debug display is switched on: the frame bar (its copies exchanged
// under the device lock, which the render thread holds while it times a
// frame), the memory viewer, the file statistics and the renderer's debug
// panels, closed into a pass of their own in view 0's overlay slot.
void QoFrameDebugPass();

// Acts on a debug switch word; false when the word is none.
bool QoDebugSwitchWord(const char* word);

// Every debug display switched off.
void QoFrameDebugResetForTests();
