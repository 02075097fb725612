#include "dovidaz/GUI/GUIText.h"

#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"

GameGUI::GUIText::GUIText() { SetType(kGUITypeText); }

GameGUI::GUIText::GUIText(const GUIText& source) : GUIText() { CopyFrom(&source); }

void GameGUI::GUIText::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIText*>(other)) {
        label.Set(source->label.CStr());
        text.Set(source->text.CStr());
        found = source->found;
        ResolveText();
    }
}

void GameGUI::GUIText::SetText(const char* newLabel) {
    label.Set(newLabel ? newLabel : "");
    found = false;
    ResolveText();
}

const char* GameGUI::GUIText::ResolveText() {
    const char* l = label.CStr();
    if (!l || !*l)
        return nullptr;
    const void* t = QoTextTableFind(l);
    if (!t || t == kQoTextMissing) {
        found = false;
        return nullptr;
    }
    if (QoTextGetWide()) {
        // 16-bit tables: the text as UTF-8, cut where the buffer ends.
        char utf8[256];
        char* out = utf8;
        for (const auto* c = static_cast<const char16_t*>(t); *c; ++c) {
            if (out + QoUtf8EncodedLength(*c) >= utf8 + sizeof utf8)
                break;
            out = QoUtf8EncodeChar(out, *c);
        }
        *out = '\0';
        text.Set(utf8);
    } else {
        text.Set(static_cast<const char*>(t));
    }
    found = true;
    return text.CStr();
}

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
