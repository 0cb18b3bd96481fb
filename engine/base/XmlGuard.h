// Guards for parsing untrusted XML with TinyXML 1, which reads nested elements by
// recursion and, on a UTF-8 character cut short by the end of the text, reads past
// the terminating NUL.
#pragma once

#include <cstddef>
#include <string>

namespace eng::xml {

// The offset of the first tag that opens deeper than maxDepth elements, or npos.
// Comments, CDATA, declarations and quoted attribute values are stepped over; a tag
// cut short ends the scan (the parser then reports it). A document that is too deep
// must not reach TinyXML: it would run out of stack.
std::size_t tooDeepAt(const std::string& text, int maxDepth);

// The text followed by four NULs: TinyXML steps over a UTF-8 character whole, also
// one cut short by the end of the text, and then stays inside the copy.
std::string nulPadded(const std::string& text, std::size_t length = std::string::npos);

}  // namespace eng::xml
