// The GUI's text objects (type "text"): a label ("Text") looked up in the
// localised text tables, printed with the label itself when the tables lack
// it, through the wrapped screen-text printer at the object's place. GUI
// files make them from "text" blocks; the framework sets their labels to the
// texts it shows.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/FixedString.h"

namespace GameGUI {

class GUIFont;

class GUIText : public GUIDrawObject {
public:
    GUIText();
    // Its font counts one user less.
    ~GUIText() override;
    // A text object equal to the source (CopyFrom), outside any tree.
    explicit GUIText(const GUIText& source);
    GUIText& operator=(const GUIText&) = delete;
    // The draw-object copy, the label, the font and the text looked up
    // anew.
    void CopyFrom(const ISerialise* other) override;
    // The draw-object properties, then "Text" (the label, looked up as it
    // is read), "Font" (a font of the GUI's list; one not in it gives the
    // default font, else the first of the list), "SmartTextMaxLines" and
    // "SmartTextMaxWidth".
    void Serialise(ISerialiser* serialiser) override;
    // Prints the text at the world matrix's origin, its size and wrap width
    // following the matrix's axes, in the colour word (alpha halved), with
    // its font's engine font of its render order (the GUI's button-glyph
    // font of that order for icons). Nothing without a font.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    // Takes the font (null: the default font, else the first of the list),
    // the use counts moved.
    void SetFont(GUIFont* newFont);
    // Sets the label (at most 255 characters; null gives "") and looks its
    // text up at once.
    void SetText(const char* newLabel);
    // Looks the label up again and keeps the text (after a language
    // change); without a label, null and the stored text stays.
    const char* ResolveText();
    // The text found for the label, or the label itself when the tables
    // lack it.
    const char* GetText() const { return found ? text.CStr() : label.CStr(); }

    InlineFixedString<256> label;
    InlineFixedString<256> text;  // the tables' text, as UTF-8
    bool found = false;
    GUIFont* font = nullptr;
    float maxWidth = 0.5f;
    int32_t maxLines = 1;
};

}  // namespace GameGUI

// The object as a text object; null for null and for any other kind.
GameGUI::GUIText* GUI_AsText(GUIObject* object);
// Sets the label of a text object; nothing for any other object.
void GUI_SetText(GUIObject* object, const char* text);
// The text of a text object; "" for any other object.
const char* GUI_GetText(GUIObject* object);
