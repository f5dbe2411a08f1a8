#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Parses stored XML (host state, preset files) that may be damaged or hostile.
// JUCE 7.0.5's parser reads past the end of text that is not valid UTF-8 and
// loops forever on a processing instruction inside element content, so such
// text, and text nesting deeper than kMaxStoredXmlDepth, is refused before the
// parser sees it. A UTF-8 byte-order mark is
// skipped and the text ends at the first zero byte, as the parser would read it.
std::unique_ptr<juce::XmlElement> parseStoredXml (const void* data, size_t size);

// True when the text holds a "<?" after the start of its first element.
bool hasInstructionInsideElements (const char* text, size_t length);

// JUCE's XML reader (and XmlElement's destructor) recurse once per element
// level, so a document nesting tens of thousands of elements deep overflows the
// stack. Nothing this program writes nests more than a few levels; stored text
// nesting deeper than this is refused unread.
constexpr int kMaxStoredXmlDepth = 256;

// True when the elements of the text nest deeper than limit. Comments, CDATA,
// declarations and quoted attribute values do not count as elements.
bool nestsDeeperThan (const char* text, size_t length, int limit);
