#pragma once
// The minimal tag markup of plan files: "<NAME>value</NAME>" elements and
// sections, no white space, no attributes, no entities. Escaping doubles only
// the first "<" of a value. One object is either a reader or a writer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TSimpleXMLParser {
public:
    TSimpleXMLParser() = default;
    // A plan's text holds its password: wiped, never left behind in memory.
    ~TSimpleXMLParser();
    TSimpleXMLParser(const TSimpleXMLParser&) = default;
    TSimpleXMLParser& operator=(const TSimpleXMLParser&) = default;
    TSimpleXMLParser(TSimpleXMLParser&&) = default;
    TSimpleXMLParser& operator=(TSimpleXMLParser&&) = default;

    std::string Text;
    std::int32_t TextLength = 0;
    std::int32_t Cursor = 0;  // 1-based position from which the next read searches

    // Reading
    void SetText(std::string text);
    bool AtEnd() const;
    bool ReadValue(const std::string& name, std::string& value);
    bool ReadSection(const std::string& name, std::unique_ptr<TSimpleXMLParser>& sub);

    // Writing
    const std::string& GetText() const { return Text; }
    void Clear();
    void OpenTag(std::string_view name);
    void CloseTag(std::string_view name);
    void WriteValue(std::string_view name, std::string_view value);

    static std::string EscapeValue(std::string_view value);
    static std::string UnescapeValue(std::string_view value);
    static std::string ReplaceFirst(std::string_view text, std::string_view oldText, std::string_view newText);

private:
    void UpdateLength();

    // Where the last search for an opening tag found it (0-based), and from
    // where it searched. Repeated reads of one name then never rescan the same
    // bytes, which keeps reading linear even when an opening tag stands far
    // behind many stray closing tags.
    std::string lastOpenTag_;
    std::size_t lastSearchFrom_ = 0;
    std::size_t lastFoundAt_ = std::string::npos;
};
