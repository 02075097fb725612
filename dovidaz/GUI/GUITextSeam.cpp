/*
 * Keeps a text on a draw object without printing it. SetText and CopyFrom fill a fixed buffer that
 * GetText exposes, and the free functions reach it through GUI_AsText, which filters out null and
 * other kinds.
 */
#include "dovidaz/GUI/GUITextSeam.h"

GameGUI::GUIText::GUIText() { SetType(kGUITypeText); }

GameGUI::GUIText::GUIText(const GUIText& source) : GUIText() { CopyFrom(&source); }

void GameGUI::GUIText::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    // A source of another kind gives its draw-object part and leaves the text as it was.
    if (const auto* source = dynamic_cast<const GUIText*>(other))
        text.Set(source->text.CStr());
}

void GameGUI::GUIText::SetText(const char* newText) { text.Set(newText ? newText : ""); }

GameGUI::GUIText* GUI_AsText(GUIObject* object) {
    return object && object->IsType(kGUITypeText) ? dynamic_cast<GameGUI::GUIText*>(object)
                                                  : nullptr;
}

void GUI_SetText(GUIObject* object, const char* text) {
    if (GameGUI::GUIText* t = GUI_AsText(object))
        t->SetText(text);
}

const char* GUI_GetText(GUIObject* object) {
    const GameGUI::GUIText* t = GUI_AsText(object);
    return t ? t->GetText() : "";
}
