/*
 * Builds XML tags by appending pieces to a caller's string. Names and values go through one
 * appender, which copies plain runs and swaps special characters. An element takes
 * XmlTagOpenBegin, its XmlTagAttribute calls, then XmlTagOpenEnd; no state is kept between calls,
 * so order and nesting rest with the caller.
 */
#include "dovidaz/Serialise/XmlElementTags.h"

#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstring>
#include <utility>

namespace {

// Appends s escaped; with `ampersandEntity` an '&' goes as "&amp;".
void XmlElementTagsAppend(DynamicString* text, const char* s, bool ampersandEntity) {
    if (!s)
        return;
    const char* const special = ampersandEntity ? "\"<>&" : "\"<>";
    // Runs without special characters go in one append each.
    while (*s) {
        // With ampersandEntity set, a<b&c goes out as "a", "(", "b", "&amp;", "c".
        const size_t run = std::strcspn(s, special);
        if (run > 0) {
            DynamicString part(s, int(run));
            *text += part;
            s += run;
        }
        if (!*s)
            break;
        switch (*s) {
            case '"':
                *text += '\'';
                break;
            case '<':
                *text += '(';
                break;
            case '>':
                *text += ')';
                break;
            // Only '&' gets here, and only with ampersandEntity, because strcspn stops at nothing
            // else.
            default:
                *text += "&amp;";
                break;
        }
        ++s;
    }
}

}  // namespace

void XmlEscape(DynamicString* out, const char* in) {
    // Built apart from *out, so `in` may point into the string being replaced.
    DynamicString escaped("");
    XmlElementTagsAppend(&escaped, in, false);
    *out = std::move(escaped);
}

void XmlTagOpenBegin(DynamicString* text, const char* name) {
    *text += "<";
    XmlElementTagsAppend(text, name, false);
}

void XmlTagAttribute(DynamicString* text, const char* name, const char* value) {
    *text += " ";
    XmlElementTagsAppend(text, name, false);
    *text += "=\"";
    XmlElementTagsAppend(text, value, true);
    *text += "\"";
}

void XmlTagOpenEnd(DynamicString* text, bool isEmpty) { *text += isEmpty ? "/>" : ">"; }

void XmlEndTag(DynamicString* text, const char* name) {
    *text += "</";
    XmlElementTagsAppend(text, name, false);
    *text += ">\r";
}
