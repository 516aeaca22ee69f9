#pragma once

#include <cstddef>
#include <string_view>

// Checks on a project state or preset text before the framework's XML parser sees it. That parser
// recurses once per nesting level and builds each level by walking the one above, so a small file
// nested thousands deep would exhaust the stack; this plug-in's own documents are two levels deep.
namespace XmlGuard
{
inline constexpr size_t maxDocumentBytes = 4 * 1024 * 1024;
inline constexpr int maxDepth = 16;

// Strict UTF-8: no stray continuation bytes, no truncated or over-long sequences, nothing above
// U+10FFFF. Encoded surrogates are accepted: the framework's writer produces them from a string that
// came from UTF-16 (a Windows path) and its reader walks them safely.
bool isValidUtf8 (std::string_view text) noexcept;

// One linear pass over the document's text. True when it is at most maxDocumentBytes long and is a
// plain document: an optional declaration, comments and processing instructions, then one element
// (comments and character data inside, but no processing instruction) whose elements nest at most
// maxDepth deep, with ASCII names of at most 256 characters (32768 different ones at most), quoted
// attributes and only the five named or numeric character references (not so many in one long
// value that the parser's appending would take quadratic time). Anything else (a document type, markup the framework's parser would
// resynchronise on differently) is refused here, so the depth counted is the depth it would parse.
bool isPlainDocument (std::string_view text) noexcept;
} // namespace XmlGuard
