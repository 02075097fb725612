// The text writer's tags of an XML element: the opening tag with its
// attributes and the closing tag, appended to a string.
//
// Names and values are made safe by XmlEscape, which swaps the characters
// that would end a tag or a quoted value for harmless look-alikes: '"'
// becomes '\'', '<' '(' and '>' ')'. Element names are written that way
// (so a CDATA section, written as an element named "![CDATA[...]]" without
// a closing tag, can never hold "]]>"); attribute values also write '&' as
// "&amp;", so that any text stays one well-formed attribute.
#pragma once

class DynamicString;

// out = in with '"' -> '\'', '<' -> '(' and '>' -> ')'; every other
// character, '&' included, as it is. Null counts as empty.
void XmlEscape(DynamicString* out, const char* in);

// "<" and the escaped name.
void XmlTagOpenBegin(DynamicString* text, const char* name);
// A space, the escaped name, '=', and the escaped value (with '&' as
// "&amp;") in double quotes.
void XmlTagAttribute(DynamicString* text, const char* name, const char* value);
// "/" when the element is empty, then ">".
void XmlTagOpenEnd(DynamicString* text, bool isEmpty);
// "</", the escaped name and ">\r".
void XmlEndTag(DynamicString* text, const char* name);
