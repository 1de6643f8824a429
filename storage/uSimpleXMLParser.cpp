/*
 * Reads and writes values held between named opening and closing tags in one flat text. Reading
 * runs forward: a 1-based cursor moves past each closing tag read, so values are asked for in the
 * order they stand. Writing appends to the same text, and each append must end in UpdateLength,
 * because reading trusts the length kept there.
 */
#include "uSimpleXMLParser.h"

#include <algorithm>
#include <limits>

#include "uGuardedText.h"

TSimpleXMLParser::~TSimpleXMLParser()
{
    WipeText(Text);
}

void TSimpleXMLParser::UpdateLength()
{
    // Plan texts never come near 2 GiB; a larger text is clamped so the
    // 32-bit fields stay meaningful.
    TextLength = static_cast<std::int32_t>(
        std::min<std::size_t>(Text.size(), std::numeric_limits<std::int32_t>::max()));
    // Found positions hold only for the old text. An empty tag matches no name, so the next read
    // searches afresh.
    lastOpenTag_.clear();
    lastFoundAt_ = std::string::npos;
}

void TSimpleXMLParser::SetText(std::string text)
{
    Text = std::move(text);
    UpdateLength();
    Cursor = 1;
}

bool TSimpleXMLParser::AtEnd() const
{
    // True when fewer than seven characters remain, the size of an empty element with a one-letter
    // name: length 7 at cursor 1 is still read, length 6 is not.
    return static_cast<std::int64_t>(Cursor) >= static_cast<std::int64_t>(TextLength) - 5;
}

bool TSimpleXMLParser::ReadValue(const std::string& name, std::string& value)
{
    value.clear();
    if (AtEnd()) return false;

    const std::string openTag = "<" + name + ">";
    const std::string closeTag = "</" + name + ">";
    const std::string_view text(Text.data(), static_cast<std::size_t>(TextLength));
    // Cursor is 0 after Clear; it then counts as 1, so the offset cannot wrap below zero.
    const std::size_t rest = static_cast<std::size_t>(std::max<std::int32_t>(Cursor, 1)) - 1;

    std::size_t open;
    if (openTag == lastOpenTag_ && rest >= lastSearchFrom_ &&
        (lastFoundAt_ == std::string::npos || rest <= lastFoundAt_)) {
        open = lastFoundAt_;  // nothing new can lie between the old and the new start
    } else {
        open = text.find(openTag, rest);
        lastOpenTag_ = openTag;
        lastSearchFrom_ = rest;
        lastFoundAt_ = open;
    }
    const std::size_t close = open == std::string_view::npos ? open : text.find(closeTag, rest);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        // A miss uses up the text: AtEnd now holds, so a later read fails even for a name that is
        // there.
        Cursor = TextLength;
        return false;
    }

    const std::size_t valueStart = open + openTag.size();
    if (close > valueStart) value = UnescapeValue(text.substr(valueStart, close - valueStart));
    // Back to 1-based, just after the closing tag. With value x under name a at the start, close
    // is 4 and the cursor becomes 4 + 4 + 1 = 9.
    Cursor = static_cast<std::int32_t>(close + closeTag.size() + 1);
    return true;
}

bool TSimpleXMLParser::ReadSection(const std::string& name, std::unique_ptr<TSimpleXMLParser>& sub)
{
    // Null on failure; on success the section is a separate copy with its own cursor, and this one
    // already stands behind it.
    sub.reset();
    std::string content;
    if (!ReadValue(name, content)) return false;
    sub = std::make_unique<TSimpleXMLParser>();
    sub->SetText(std::move(content));
    return true;
}

void TSimpleXMLParser::Clear()
{
    Text.clear();
    TextLength = 0;
    Cursor = 0;
}

void TSimpleXMLParser::OpenTag(std::string_view name)
{
    Text.append("<").append(name).append(">");
    UpdateLength();
}

void TSimpleXMLParser::CloseTag(std::string_view name)
{
    Text.append("</").append(name).append(">");
    UpdateLength();
}

void TSimpleXMLParser::WriteValue(std::string_view name, std::string_view value)
{
    Text.append("<").append(name).append(">");
    std::string escaped = EscapeValue(value);
    Text.append(escaped);
    // A second copy of the value, which the destructor's wipe of Text would not reach.
    WipeText(escaped);
    Text.append("</").append(name).append(">");
    UpdateLength();
}

std::string TSimpleXMLParser::EscapeValue(std::string_view value)
{
    // Only the first bracket is doubled: a<b<c becomes a<<b<c, and UnescapeValue, halving the
    // first pair, restores it.
    return ReplaceFirst(value, "<", "<<");
}

std::string TSimpleXMLParser::UnescapeValue(std::string_view value)
{
    return ReplaceFirst(value, "<<", "<");
}

std::string TSimpleXMLParser::ReplaceFirst(std::string_view text, std::string_view oldText,
                                           std::string_view newText)
{
    const std::size_t at = text.find(oldText);
    if (at == std::string_view::npos) return std::string(text);
    std::string result;
    result.reserve(text.size() - oldText.size() + newText.size());
    result.append(text.substr(0, at)).append(newText).append(text.substr(at + oldText.size()));
    return result;
}
