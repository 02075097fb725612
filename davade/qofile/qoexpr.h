// Expression evaluators for numbers written in data files.
//
// Two recursive-descent parsers over a zero-terminated text, one in 32-bit
// floats and one in 32-bit ints, each with a one-token look-ahead. The end of
// the text or a ';' ends an expression.
//
// Float: + - * / and parentheses, unary '-', numbers of digits with an
// optional '.' fraction (a later '.' restarts the fraction: "1.2.3" is 1.5).
//
// Integer: + - * / % | & ^ || && ~ ! = == != < > <= >= and parentheses,
// decimal numbers and '$' hexadecimal. The comparisons bind like '*' and the
// logical and bitwise operators like '+', all left to right: 1+2<3 is
// 1+(2<3) = 2, and 2|1&4 is (2|1)&4 = 0.
//
// In both, a missing operand counts 1 ("2*" is 2), an operand that is no
// number counts 0, and unbalanced parentheses are not reported. A character
// that starts no token ends the expression there. Names (a letter, or '_' in
// the float form, then letters, digits and '_') are looked up through the
// resolver; without one, or when it does not know the name, they count 0.
//
// Integer arithmetic wraps at 32 bits; division or remainder by zero, and
// INT_MIN / -1, give 0. Nesting deeper than kQoEvalMaxDepth levels of
// parentheses and unary operators is cut off with a warning and counts 0.
#pragma once

#include <cstdint>

constexpr int kQoEvalNameSize = 256;  // names are cut to 255 characters
constexpr int kQoEvalMaxDepth = 200;

// Called with the name and one of the two outputs (the other is null). The
// output holds 0 on entry; a resolver that does not know the name leaves it.
using QoEvalResolver = void (*)(const char* name, float* floatOut, int32_t* intOut);

float QoEvalFloat(const char* text);
// The float evaluator with a name resolver (null: names count 0).
float QoEvalFloatWith(const char* text, QoEvalResolver resolver);

int32_t QoEvalInt(const char* text);
int32_t QoEvalIntWith(const char* text, QoEvalResolver resolver);
