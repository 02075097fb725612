#include "dovidaz/Serialise/XmlElementTags.h"

#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstring>

namespace {

const char* XmlTagEntity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:
            return nullptr;
    }
}

}  // namespace

void XmlTagAppendEscaped(DynamicString* text, const char* s) {
    if (!s)
        return;
    // Runs without special characters go in one append each.
    while (*s) {
        const size_t run = std::strcspn(s, "&<>\"");
        if (run > 0) {
            DynamicString part(s, int(run));
            *text += part;
            s += run;
        }
        if (*s) {
            *text += XmlTagEntity(*s);
            ++s;
        }
    }
}

void XmlTagOpenBegin(DynamicString* text, const char* name) {
    *text += "<";
    *text += name ? name : "";
}

void XmlTagAttribute(DynamicString* text, const char* name, const char* value) {
    *text += " ";
    XmlTagAppendEscaped(text, name);
    *text += "=\"";
    XmlTagAppendEscaped(text, value);
    *text += "\"";
}

void XmlTagOpenEnd(DynamicString* text, bool isEmpty) { *text += isEmpty ? "/>" : ">"; }

void XmlTagClose(DynamicString* text, const char* name) {
    *text += "</";
    *text += name ? name : "";
    *text += ">\r";
}
