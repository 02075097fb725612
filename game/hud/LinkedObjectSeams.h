// The per-character tables of linked objects the HUD keeps (none yet): the
// AI frame refreshes them once a frame. Notes its call.
#pragma once

void Chars_RefreshLinkedObjects();
