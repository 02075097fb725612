/*
 * Shows localised text in the GUI. A label is looked up in the text tables by ResolveText, which
 * keeps a UTF-8 copy and marks it as found; GetText then chooses between that copy and the label,
 * and DrawSelf prints the choice. The font is a counted use that SetFont and the destructor move.
 * Printing borrows the screen text layer's global fonts and screen mode and puts them back
 * afterwards.
 */
#include "dovidaz/GUI/GUIText.h"

#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/Serialise/ISerialiser.h"

#include <algorithm>
#include <cmath>

namespace {
// The glyph scale of GUI text (0.001 of a glyph texel a unit of the object's
// matrix) in the screen text layer's screen mode 3, whose 640 x 224 virtual
// screen spans 2 units each way, the y scale halved by the font.
constexpr float kGUITextScaleX = 0.001f * 320.0f;
// The two scales come to 0.32 and 0.224. DrawSelf multiplies them by the length of the matrix
// axes, so an object scaled by 1.5 in x prints at 0.48.
constexpr float kGUITextScaleY = 0.001f * 112.0f * 2.0f;
}  // namespace

GameGUI::GUIText::GUIText() { SetType(kGUITypeText); }

GameGUI::GUIText::GUIText(const GUIText& source) : GUIText() { CopyFrom(&source); }

// Moving the use to a null font gives up this object's use without taking another.
GameGUI::GUIText::~GUIText() { GUI_MoveAssetUse(font, static_cast<GUIFont*>(nullptr)); }

void GameGUI::GUIText::SetFont(GUIFont* newFont) {
    GUI_MoveAssetUse(font, newFont ? newFont : GUI_FallbackFont());
}

void GameGUI::GUIText::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIText*>(other)) {
        label.Set(source->label.CStr());
        text.Set(source->text.CStr());
        // The found mark and the text are copied as well because ResolveText leaves both alone
        // when the label is empty. For any other label the lookup below decides them anew.
        found = source->found;
        maxWidth = source->maxWidth;
        maxLines = source->maxLines;
        // A source without a font leaves this object's own font in place.
        if (source->font)
            SetFont(source->font);
        ResolveText();
    }
}

void GameGUI::GUIText::SetText(const char* newLabel) {
    label.Set(newLabel ? newLabel : "");
    // Cleared first because ResolveText returns early on an empty label without touching the mark.
    // Otherwise SetText("") after a found text would leave GetText returning the old text.
    found = false;
    ResolveText();
}

const char* GameGUI::GUIText::ResolveText() {
    const char* l = label.CStr();
    if (!l || !*l)
        return nullptr;
    const void* t = QoTextTableFind(l);
    // The tables report a missing label either by null or by the address of a marker text, so the
    // pointer is compared and not the characters. The old text stays stored but GetText no longer
    // returns it.
    if (!t || t == kQoTextMissing) {
        found = false;
        return nullptr;
    }
    if (QoTextGetWide()) {
        // 16-bit tables: the text as UTF-8, cut where the buffer ends.
        char utf8[256];
        char* out = utf8;
        for (const auto* c = static_cast<const char16_t*>(t); *c; ++c) {
            // One byte is held back for the terminator. With 253 bytes written, a 2-byte character
            // fits and ends at 255, while a 3-byte one would reach 256 and stops the loop, so no
            // encoded character is cut in half.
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

void GameGUI::GUIText::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("Basic", 0);
    s->SerialiseFixedString("Text", &label);
    InlineFixedString<256> fontName;
    // An object without a font writes an empty name, which reads back as the fallback font.
    if (s->IsWriting() && font)
        fontName.Set(font->name.CStr());
    s->SerialiseFixedString("Font", &fontName);
    if (s->IsReading()) {
        const char* named = fontName.CStr();
        // This local hides the member of the same name inside the block. A null result is passed
        // on purpose, as SetFont turns it into the fallback font.
        GUIAsset* found = named && *named && g_guiFonts ? g_guiFonts->FindByName(named) : nullptr;
        SetFont(static_cast<GUIFont*>(found));
    }
    s->SetGroup("Advanced", 0);
    s->SerialiseInt("SmartTextMaxLines", &maxLines);
    s->SerialiseFloat("SmartTextMaxWidth", &maxWidth);
    s->SetGroup("Basic", 0);
    ResolveText();
}

void GameGUI::GUIText::DrawSelf(const QoMtx* world, uint32_t* colour) {
    const char* shown = GetText();
    if (!world || !colour || !shown || !*shown)
        return;
    GUIFont* drawn = font ? font : GUI_FallbackFont();
    // The render order becomes an index into the font's layer array, so it is clamped to the
    // array's range.
    const int32_t order = std::clamp(GetRenderOrder(), 0, kGUIAssetLayers - 1);
    QoQFnt* engineFont = drawn ? drawn->layerFonts[order] : nullptr;
    if (!engineFont)
        return;
    // Justification: "Left" 2, "Right" 8; vertical value 0 adds 1, 1 adds 4.
    int32_t flags = 0;
    const int32_t h = HorizontalAlign(), v = VerticalAlign();
    // An alignment other than left or right sets no horizontal bit, and a vertical value other
    // than 0 or 1 sets no vertical bit.
    if (h == kGUIAlignLeft)
        flags |= 2;
    else if (h == kGUIAlignRight)
        flags |= 8;
    if (v == 0)
        flags |= 1;
    else if (v == 1)
        flags |= 4;
    // The length of an axis gives the scale without the rotation: an x axis of (0.6, 0.8) has
    // length 1. The text therefore changes size with the object but is not turned with it.
    const float ax = std::sqrt(world->m[0][0] * world->m[0][0] + world->m[0][1] * world->m[0][1]);
    const float ay = std::sqrt(world->m[1][0] * world->m[1][0] + world->m[1][1] * world->m[1][1]);
    const uint32_t c = *colour;
    // The layer's fonts print this text; the text layer's own come back.
    QoQFnt* savedFont = ApiText_GetFont();
    QoQFnt* savedButtons = ApiText_GetButtonFont();
    ApiText_SetFont(engineFont);
    // Without a glyph font for this order the text layer's current button font stays in use.
    // Restoring the saved one below is right in both cases.
    if (QoQFnt* glyphs = GUI_ButtonGlyphFont(order))
        ApiText_SetButtonFont(glyphs);
    // The push needs its pop below, which is why the early returns all come before it.
    QoPrimPushScreenMode(3);
    // The colour word holds its first component in the low byte. 0x80402010 passes 0x10, 0x20 and
    // 0x40, and its alpha of 0x80 is halved to 0x40.
    ApiText_PrintWrapped(shown, world->m[3][0], world->m[3][1], 0.0f, kGUITextScaleX * ax,
                         kGUITextScaleY * ay, 0, flags, uint8_t(c), uint8_t(c >> 8),
                         uint8_t(c >> 16), maxWidth * ax, maxLines, nullptr, 0,
                         uint8_t((c >> 24) / 2), 0);
    QoPrimPopScreenMode();
    ApiText_SetFont(savedFont);
    ApiText_SetButtonFont(savedButtons);
}

GameGUI::GUIText* GUI_AsText(GUIObject* object) {
    // The type name is tested before the cast, so an object must have both the text type and the
    // GUIText class to pass.
    return object && object->IsType(kGUITypeText) ? dynamic_cast<GameGUI::GUIText*>(object)
                                                  : nullptr;
}

void GUI_SetText(GUIObject* object, const char* text) {
    if (GameGUI::GUIText* t = GUI_AsText(object))
        t->SetText(text);
}

// The pointer leads into the object's own buffers, so it must not outlive the object, and setting
// another text can change what it shows.
const char* GUI_GetText(GUIObject* object) {
    const GameGUI::GUIText* t = GUI_AsText(object);
    return t ? t->GetText() : "";
}
