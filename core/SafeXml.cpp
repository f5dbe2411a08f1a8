/*
 * Both screens below scan raw bytes by pattern rather than by parsing. parseStoredXml runs them
 * only after the size limits, the byte-order mark and the zero-byte cut are settled, and only text
 * that passes every check reaches juce::parseXML.
 */
#include "core/SafeXml.h"

#include <algorithm>
#include <cstring>

bool hasInstructionInsideElements (const char* text, size_t length)
{
    size_t i = 0;
    // The first element starts at the first '<' not followed by '?' or '!', so an XML declaration,
    // comments and a DOCTYPE before it pass. "<?xml?><a/>" gives false, while "<a><?p?></a>" gives
    // true.
    for (; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!')
            break;

    // Any later "<?" counts, even one inside a comment or CDATA section.
    for (; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return true;
    return false;
}

namespace
{
// Index just past the first occurrence of terminator at or after from, or length.
size_t skipPast (const char* text, size_t length, size_t from, const char* terminator)
{
    const size_t n = std::strlen (terminator);
    for (size_t i = from; i + n <= length; ++i)
        if (std::memcmp (text + i, terminator, n) == 0)
            return i + n;
    return length;
}

bool startsWith (const char* text, size_t length, size_t at, const char* prefix)
{
    const size_t n = std::strlen (prefix);
    return at + n <= length && std::memcmp (text + at, prefix, n) == 0;
}
} // namespace

bool nestsDeeperThan (const char* text, size_t length, int limit)
{
    int depth = 0;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, length, i, "<!--"))
            i = skipPast (text, length, i + 4, "-->");
        else if (startsWith (text, length, i, "<![CDATA["))
            i = skipPast (text, length, i + 9, "]]>");
        else if (startsWith (text, length, i, "<?"))
            i = skipPast (text, length, i + 2, "?>");
        else if (startsWith (text, length, i, "</"))
        {
            // Clamped at zero so that stray closing tags cannot bank depth that later opening tags
            // would use up unseen.
            depth = std::max (0, depth - 1);
            i = skipPast (text, length, i + 2, ">");
        }
        else
        {
            // A start tag (or a declaration): find its end outside quoted values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < length; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            // An unterminated tag (j == length) opens nothing; checking that first
            // keeps a '<' at the very end from reading past the text.
            const bool opensElement = j < length && text[i + 1] != '!' && text[j - 1] != '/';
            // Depth counts opening tags minus closing tags without matching their names. With
            // limit 2, "<a><b><c>" returns true at c, while "<a/><b/><c/>" never leaves depth 0.
            if (opensElement && ++depth > limit)
                return true;
            i = j + 1;
        }
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const void* data, size_t size)
{
    // Sizes beyond int's range are refused because the UTF-8 check and the string conversion take
    // an int length.
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    auto* text = static_cast<const char*> (data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    // The text is cut at the first zero byte so the checks and the parse see the same text. With
    // no zero byte, all remaining bytes count.
    const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
    const auto length = end != nullptr ? (size_t) (end - text) : size;
    if (! juce::CharPointer_UTF8::isValidString (text, (int) length) || hasInstructionInsideElements (text, length)
        || nestsDeeperThan (text, length, kMaxStoredXmlDepth))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}
