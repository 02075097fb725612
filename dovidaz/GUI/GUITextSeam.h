// A stand-in for the GUI's text objects (type "text") until they draw: a
// draw object that keeps the text game code gives it. GUI files do not make
// them yet ("text" blocks stay named groups); code does.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/FixedString.h"

namespace GameGUI {

class GUIText : public GUIDrawObject {
public:
    GUIText();
    // A text object equal to the source (CopyFrom), outside any tree.
    explicit GUIText(const GUIText& source);
    GUIText& operator=(const GUIText&) = delete;
    // The draw-object copy and the text.
    void CopyFrom(const ISerialise* other) override;
    // The text is copied (at most 255 characters; null gives "").
    void SetText(const char* newText);
    const char* GetText() const { return text.CStr(); }

    InlineFixedString<256> text;
};

}  // namespace GameGUI

// The object as a text object; null for null and for any other kind.
GameGUI::GUIText* GUI_AsText(GUIObject* object);
// Sets the text of a text object; nothing for any other object.
void GUI_SetText(GUIObject* object, const char* text);
// The text of a text object; "" for any other object.
const char* GUI_GetText(GUIObject* object);
