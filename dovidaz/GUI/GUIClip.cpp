#include "dovidaz/GUI/GUIClip.h"

GUIClip::~GUIClip() = default;

GUIPage::~GUIPage() {
    nextScreen.Destroy();
    inputFocus.Destroy();
}
