#include "core/XmlGuard.h"

#include <unordered_set>

namespace XmlGuard
{
namespace
{
bool isContinuation (unsigned char c) noexcept
{
    return (c & 0xc0) == 0x80;
}

bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool isHexDigit (char c) noexcept
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsWithIgnoringCase (std::string_view text, size_t at, std::string_view word) noexcept
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The parser builds an attribute value by appending to a string that grows by exactly what is
// appended, so every character reference copies the value read so far: many references in a long
// value cost quadratic time. Our own files hold a handful, in a preset path at most.
constexpr size_t maxReferenceCopyBytes = 64 * 1024 * 1024;

// Element and attribute names are short words; a long one would also be written back at every save.
constexpr size_t maxNameBytes = 256;

// The parser keeps every element and attribute name in the framework's one pool of names, a sorted
// array that moves its tail for each new entry: a document of a few hundred thousand distinct names
// takes seconds. Our own documents use about twenty.
constexpr size_t maxDistinctNames = 32768;

// A linear scanner that mirrors what the framework's parser would read.
class Scanner
{
public:
    explicit Scanner (std::string_view t) : text (t) {}

    bool run()
    {
        skipBlanksAndComments();
        if (! at ("<") || at ("</") || at ("<!"))
            return false;

        // After the root element closes the parser reads no further.
        do
        {
            if (! markup())
                return false;
        } while (depth > 0 && content());

        return depth == 0;
    }

private:
    std::string_view text;
    size_t pos = 0;
    int depth = 0;
    size_t referenceCopyBytes = 0;
    std::unordered_set<std::string_view> names;

    bool at (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }

    bool skipPast (std::string_view terminator) noexcept
    {
        const auto found = text.find (terminator, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + terminator.size();
        return true;
    }

    // Before the root: blanks, the declaration, comments and processing instructions.
    void skipBlanksAndComments() noexcept
    {
        for (;;)
        {
            while (pos < text.size() && isBlank (text[pos]))
                ++pos;
            if (at ("<!--") ? skipPast ("-->") : at ("<?") ? skipPast ("?>") : false)
                continue;
            return;
        }
    }

    // "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (any letter case, as the parser takes them),
    // "&#ddd;" or "&#xhhh;" for a character the framework can hold.
    bool reference() noexcept
    {
        ++pos;
        for (std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase (text, pos, named))
            {
                pos += named.size();
                return true;
            }

        if (! at ("#"))
            return false;
        ++pos;
        const bool hex = at ("x") || at ("X");
        if (hex)
            ++pos;

        unsigned long code = 0;
        int digits = 0;
        for (; pos < text.size() && (hex ? isHexDigit (text[pos]) : isDigit (text[pos])); ++pos, ++digits)
        {
            const char c = text[pos];
            const unsigned long d = isDigit (c) ? static_cast<unsigned long> (c - '0')
                                                : static_cast<unsigned long> ((c | 0x20) - 'a' + 10);
            code = code * (hex ? 16 : 10) + d;
            if (digits >= 7 || code > 0x10ffff)
                return false;
        }
        if (digits == 0 || code == 0 || ! at (";"))
            return false;
        ++pos;
        return true;
    }

    // Text between elements, up to the next markup; false at the end of the text.
    bool content() noexcept
    {
        for (;;)
        {
            if (pos >= text.size())
                return false;
            const char c = text[pos];
            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c == '<')
            {
                if (at ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (at ("<?"))
                {
                    // Inside an element the parser skips an instruction, then steps back before it to
                    // read the text that follows, and loops forever. This plug-in never writes one there.
                    return false;
                }
                else if (at ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else
                {
                    return true;
                }
            }
            else
            {
                ++pos;
            }
        }
    }

    // At a '<' that is a start or end tag.
    bool markup()
    {
        if (at ("</"))
        {
            // The parser closes the current element at the first '>', whatever the name.
            if (! skipPast (">"))
                return false;
            --depth;
            return true;
        }
        if (at ("<!"))
            return false;

        ++pos;
        if (! name())
            return false;
        if (++depth > maxDepth)
            return false;

        for (;;)
        {
            const size_t before = pos;
            while (pos < text.size() && isBlank (text[pos]))
                ++pos;
            if (pos >= text.size())
                return false;

            if (at ("/>"))
            {
                pos += 2;
                --depth;
                return true;
            }
            if (at (">"))
            {
                ++pos;
                return true;
            }
            // An attribute: blank, name, '=', quoted value.
            if (pos == before || ! name())
                return false;
            while (pos < text.size() && isBlank (text[pos]))
                ++pos;
            if (! at ("="))
                return false;
            ++pos;
            while (pos < text.size() && isBlank (text[pos]))
                ++pos;
            if (! quotedValue())
                return false;
        }
    }

    bool name()
    {
        const size_t start = pos;
        while (pos < text.size() && isNameChar (text[pos]))
            ++pos;
        if (pos == start || pos - start > maxNameBytes)
            return false;
        names.insert (text.substr (start, pos - start));
        return names.size() <= maxDistinctNames;
    }

    bool quotedValue() noexcept
    {
        if (! (at ("\"") || at ("'")))
            return false;
        const char quote = text[pos++];
        const size_t valueStart = pos;

        while (pos < text.size())
        {
            const char c = text[pos];
            if (c == quote)
            {
                ++pos;
                return true;
            }
            if (c == '&')
            {
                referenceCopyBytes += pos - valueStart;
                if (referenceCopyBytes > maxReferenceCopyBytes || ! reference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
        return false;
    }
};
} // namespace

bool isValidUtf8 (std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const size_t size = text.size();

    for (size_t i = 0; i < size;)
    {
        const unsigned char c = bytes[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra;
        unsigned char low = 0x80, high = 0xbf;   // range of the second byte
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            if (c == 0xe0)
                low = 0xa0;   // over-long
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            if (c == 0xf0)
                low = 0x90;   // over-long
            else if (c == 0xf4)
                high = 0x8f;  // above U+10FFFF
        }
        else
            return false;

        if (size - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;
        i += extra + 1;
    }
    return true;
}

bool isPlainDocument (std::string_view text) noexcept
{
    return text.size() <= maxDocumentBytes && Scanner (text).run();
}
} // namespace XmlGuard
