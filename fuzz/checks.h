// The properties the fuzzers check on every input, shared with the test that replays the kept
// inputs (tests/test_fuzzcorpus.cpp). Each answers "" when the input passes, else what failed.
#ifndef ZORUVU_FUZZ_CHECKS_H
#define ZORUVU_FUZZ_CHECKS_H

#include <stddef.h>
#include <stdint.h>
#include <string>

// The bytes as an item value (up to the first NUL) through ParseItemLine and FormatItemLine:
// the texts stay inside the value, an accepted line formats within the buffer and reads back
// to the same item; and an item made from the bytes (texts without commas, at most 255
// characters) formats to a well-formed line that parses back to it and formats back equal.
std::string CheckItemLine(const uint8_t* lpData, size_t cbData);

// The bytes as the values of the "Startup" keys (lines of text for the booleans and the
// version, two bytes each for the numbers) through the conversions of settingvalues.h: only
// "TRUE"/"FALSE" in any case set a boolean, numbers keep their high bits, positions are -1 or
// at most 1300, the section shown is one of the six.
std::string CheckSettingValues(const uint8_t* lpData, size_t cbData);

// The bytes as a text of the ANSI code page through utf8.h: IsUtf8 agrees with a decoder that
// works from the bit patterns (every sequence of the length its first byte announces, in its
// shortest form, no surrogate, at most U+10FFFF), and every cut keeps whole characters of a
// UTF-8 text within its limit, nothing less than a cut one byte shorter would.
std::string CheckUtf8(const uint8_t* lpData, size_t cbData);

// The bytes both as packed face bits (facepack.h), unpacked into faces of a few sizes: nothing
// is written past the face, and what unpacks packs and unpacks back to the same bits; and as
// bits (the first byte choosing the pixel size), packed within MostPackedFaceSize and
// unpacked back exactly.
std::string CheckFacePack(const uint8_t* lpData, size_t cbData);

// The bytes as a profile file through IniDoc (pure/inidoc.h): read and written back, the text is
// the bytes exactly; a key set from the bytes (a section and a key of the bar's, a value of
// any bytes) reads back as the value (line breaks as blanks) from the document and from its
// text read again, and every other key of the file reads as it did before.
std::string CheckIniDoc(const uint8_t* lpData, size_t cbData);

#endif
