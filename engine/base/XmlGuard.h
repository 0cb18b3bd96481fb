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

// The shape of a document from the same one pass over its tags, without building it:
// a reader that keeps only the first `keep` elements of the root cuts the text at
// `cutAt` and closes the root there, and so never parses (or holds) the rest.
struct Outline {
    std::size_t tooDeepAt = std::string::npos;   // as tooDeepAt(); the scan stops there
    std::string root;                            // the root element's name ("" if none)
    std::size_t children = 0;                    // elements directly inside the root
    std::size_t cutAt = std::string::npos;       // where child keep + 1 starts; npos: no more than keep
};
Outline outline(const std::string& text, int maxDepth, std::size_t keep);

// The text followed by four NULs: TinyXML steps over a UTF-8 character whole, also
// one cut short by the end of the text, and then stays inside the copy.
std::string nulPadded(const std::string& text, std::size_t length = std::string::npos);

}  // namespace eng::xml
