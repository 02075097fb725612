// The text writer's tags of an XML element: the opening tag with its
// attributes and the closing tag, appended to a string.
//
// Attribute names and values are written as given, with '&', '<', '>' and
// '"' escaped, so that any text stays one well-formed attribute. Element
// names are written as they stand (the callers' own names; a CDATA section is
// written as an element named "![CDATA[...]]" without a closing tag).
#pragma once

class DynamicString;

// "<" and the name.
void XmlTagOpenBegin(DynamicString* text, const char* name);
// A space, the name, '=', and the value in double quotes.
void XmlTagAttribute(DynamicString* text, const char* name, const char* value);
// "/" when the element is empty, then ">".
void XmlTagOpenEnd(DynamicString* text, bool isEmpty);
// "</", the name and ">\r".
void XmlTagClose(DynamicString* text, const char* name);
// The characters of s with '&', '<', '>' and '"' as entities.
void XmlTagAppendEscaped(DynamicString* text, const char* s);
