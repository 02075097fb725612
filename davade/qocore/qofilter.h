// The word filter: finds the words of a loaded list inside text typed by the
// player, tolerating look-alike characters ('@' or '4' for 'a', '3' for 'e',
// '1' for 'i' or 'l', '0' for 'o', '7' for 't'), repeated letters and
// separators put between letters ("b.a.d", "baaad" and "b4d" all hold "bad").
//
// Text and words are wide (16-bit) and compared lower-cased: the word list is
// stored lower-cased, and the entry point lowers the text as it reads it.
#pragma once

#include <cstdint>

// The word list, filled by QoStringFilterLoad: `count` pointers to
// lower-cased wide words, followed by a null pointer. A word of fewer than 4
// characters is stored with '!' in front: it only counts as a whole word.
struct QoFilterWordList {
    char16_t** words;
    int32_t count;
};
extern QoFilterWordList g_qoFilterWordList;

// True when the characters are equal or form a look-alike pair, in either
// order: '@' against 'a' and 'a' against '@' both match; '1' matches 'i' and
// 'l', but 'i' does not match 'l'.
bool QoFilterCharMatch(int textChar, int wordChar);
// True for the 25 separators "!$%^&*()_+-={}[]@~#?<>,. " (the last a space).
bool QoFilterIsSeparator(int c);

// The first place in text (already lower-cased) where word matches, with
// *outLength (when not null) set to the text characters the match covers:
// the word's characters with the separators and repeats of each letter that
// follow it. A letter the word doubles takes no repeats of its first copy, so
// "ass" is found in "ass" and "asss". Null when there is none, or for a null
// or empty text or a null word. An empty word matches at the start.
//
// With `boundary` set the word must stand whole: the match starts at the
// start of the text or right after a separator, and after the word's last
// character the text ends or a separator follows (among the absorbed
// repeats): in "bad word" and "bad." the word "bad" is found, in "xbad" and
// "bads are" it is not.
const char16_t* QoFilterFindWord(const char16_t* text, const char16_t* word, int* outLength,
                                 int boundary);

// Checks a player's text against the word list: each word is looked for with
// QoFilterFindWord on the lower-cased text, the words marked with '!' as whole
// words only. Gives the earliest match in text (the first word of the list
// when two start at the same place) with *outLength (when not null) the
// characters it covers, or null when the text holds no listed word.
const char16_t* QoStringFilterMatch(const char16_t* text, int* outLength = nullptr);

// Forgets the word list (not its memory).
void QoFilterResetForTests();
