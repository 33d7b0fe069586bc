// Bytes of a link file made fit for one line of output. A name reaches the output as the editor's
// map list holds it (invalid UTF-8 replaced), so the command line and the editor show the same.
#pragma once

#include <string>
#include <string_view>

// Valid UTF-8 with every control character shown as its visible picture (U+2400 to U+2421), so no
// byte of a file can end a line or break the format it is printed in.
std::string PrintableText(std::string_view bytes);

// A Graphviz DOT quoted string holding PrintableText(bytes): quotes, backslashes and ampersands
// escaped, so a label shows the name and nothing in it is read as a label escape or an entity.
std::string DotString(std::string_view bytes);

// Text for an XML attribute or element holding PrintableText(bytes): markup characters escaped.
std::string XmlText(std::string_view bytes);

// dValue rounded to nDecimals places, written without the C library's formatting, so that every
// system prints the same digits.
std::string FixedText(double dValue, int nDecimals);
