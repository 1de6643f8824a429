#include "Xlsx.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include <libxml/xmlreader.h>
#include <zip.h>

#include "ToolError.h"
#include "Translate.h"

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    throw TToolError::Failure(Format(_("cannot read the workbook: {1}"), {why}));
}

std::string MiB(std::size_t bytes)
{
    return std::to_string(bytes >> 20);
}

struct TZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct TReaderFreer {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

// One part of the archive, unpacked as the XML parser asks for it, so that
// neither the part nor its tree is ever held whole. A part that unpacks to
// more than MaxPartBytes, whatever its entry claims, or that declares a
// document type (and with it entities, which could refer to each other or to
// files) is cut off before the parser sees it.
class TPartInput {
public:
    enum class TFault { None, TooLarge, Broken, DocumentType };

    TPartInput(zip_t* zip, const std::string& name) : File(zip_fopen(zip, name.c_str(), 0))
    {
        if (!File) Fail(Format(_("{1}: {2}"), {name, zip_strerror(zip)}));
    }

    TFault Fault() const { return Why; }

    static int Read(void* context, char* buffer, int length)
    {
        return static_cast<TPartInput*>(context)->Read(buffer, length);
    }

private:
    static constexpr char Declaration[] = "<!DOCTYPE";
    static constexpr std::size_t Carried = sizeof Declaration - 2;

    int Read(char* buffer, int length)
    {
        if (Why != TFault::None || length <= 0) return -1;
        const zip_int64_t read = zip_fread(File.get(), buffer, zip_uint64_t(length));
        if (read < 0) return Stop(TFault::Broken);
        Total += std::size_t(read);
        if (Total > TXlsx::MaxPartBytes) return Stop(TFault::TooLarge);
        // The declaration may straddle two reads.
        std::string seen = Tail + std::string(buffer, std::size_t(read));
        if (seen.find(Declaration) != std::string::npos) return Stop(TFault::DocumentType);
        Tail = seen.substr(seen.size() > Carried ? seen.size() - Carried : 0);
        return int(read);
    }

    int Stop(TFault why)
    {
        Why = why;
        return -1;
    }

    std::unique_ptr<zip_file_t, TZipFileCloser> File;
    std::size_t Total = 0;
    std::string Tail;
    TFault Why = TFault::None;
};

// The nodes of one part, read forward: elements as they start and end (an
// empty element ends at once) and the text between them.
class TXmlPart {
public:
    enum class TNode { Start, End, Text };

    TXmlPart(zip_t* zip, const std::string& name) : Name(name), Input(zip, name)
    {
        // No network, no entities substituted or loaded, no DTD read; the
        // parts are UTF-8 whatever they declare, so the declaration of a
        // document type cannot hide from the input's check in another
        // encoding.
        Reader.reset(
            xmlReaderForIO(&TPartInput::Read, nullptr, &Input, name.c_str(), "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!Reader) Fail(Format(_("{1} is not XML"), {name}));
    }

    // The next node; false at the end of the part.
    bool Next()
    {
        if (PendingEnd) {
            PendingEnd = false;
            Node = TNode::End;
            return true;
        }
        for (;;) {
            const int read = xmlTextReaderRead(Reader.get());
            if (read == 0) return false;
            if (read < 0) Broken();
            switch (xmlTextReaderNodeType(Reader.get())) {
                case XML_READER_TYPE_ELEMENT:
                    Node = TNode::Start;
                    PendingEnd = xmlTextReaderIsEmptyElement(Reader.get()) == 1;
                    return true;
                case XML_READER_TYPE_END_ELEMENT:
                    Node = TNode::End;
                    return true;
                case XML_READER_TYPE_TEXT:
                case XML_READER_TYPE_CDATA:
                case XML_READER_TYPE_WHITESPACE:
                case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
                    Node = TNode::Text;
                    return true;
                case XML_READER_TYPE_DOCUMENT_TYPE:
                    Fail(DeclaresADocumentType());
                case XML_READER_TYPE_ENTITY_REFERENCE:
                case XML_READER_TYPE_ENTITY:
                    Fail(Format(_("{1} refers to an entity, which no workbook does"), {Name}));
                default:
                    break;
            }
        }
    }

    TNode Type() const { return Node; }
    // The element's name without its namespace prefix.
    bool Is(const char* name) const
    {
        const xmlChar* local = xmlTextReaderConstLocalName(Reader.get());
        return local != nullptr && std::strcmp(reinterpret_cast<const char*>(local), name) == 0;
    }
    // Of the element, its parent counted 0.
    int Depth() const { return xmlTextReaderDepth(Reader.get()); }

    // The text of a text node.
    const char* Text() const
    {
        const xmlChar* value = xmlTextReaderConstValue(Reader.get());
        return value ? reinterpret_cast<const char*>(value) : "";
    }

    // The element's attribute of that name, without its prefix ("r:id" is "id").
    std::string Attribute(const char* name) const
    {
        xmlTextReader* reader = Reader.get();
        std::string value;
        for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
             more = xmlTextReaderMoveToNextAttribute(reader)) {
            if (xmlTextReaderIsNamespaceDecl(reader) == 1 || !Is(name)) continue;
            const xmlChar* text = xmlTextReaderConstValue(reader);
            if (text) value = reinterpret_cast<const char*>(text);
            break;
        }
        xmlTextReaderMoveToElement(reader);
        return value;
    }

private:
    std::string DeclaresADocumentType() const
    {
        return Format(_("{1} declares a document type, which no workbook does"), {Name});
    }

    [[noreturn]] void Broken() const
    {
        switch (Input.Fault()) {
            case TPartInput::TFault::TooLarge:
                Fail(Format(_("{1} is larger than {2} MiB unpacked"), {Name, MiB(TXlsx::MaxPartBytes)}));
            case TPartInput::TFault::Broken:
                Fail(Format(_("{1} cannot be unpacked"), {Name}));
            case TPartInput::TFault::DocumentType:
                Fail(DeclaresADocumentType());
            case TPartInput::TFault::None:
                break;
        }
        Fail(Format(_("{1} is not XML"), {Name}));
    }

    std::string Name;
    TPartInput Input;
    std::unique_ptr<xmlTextReader, TReaderFreer> Reader;
    TNode Node = TNode::End;
    bool PendingEnd = false;
};

bool HasPart(zip_t* zip, const std::string& name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name.c_str(), 0, &st) != 0) return false;
    // A claim to be larger is believed; a smaller one is checked as it unpacks.
    if ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > TXlsx::MaxPartBytes)
        Fail(Format(_("{1} is larger than {2} MiB unpacked"), {name, MiB(TXlsx::MaxPartBytes)}));
    return true;
}

void RequirePart(zip_t* zip, const std::string& name)
{
    if (!HasPart(zip, name)) Fail(Format(_("it has no {1}"), {name}));
}

// The text of a shared or inline string: that of its <t> elements and of
// those in its runs (<r>), without the phonetic ones (<rPh>). Told the
// elements below the string's own, it says whether a text counts.
class TRunsText {
public:
    void Start(const TXmlPart& xml)
    {
        const TKind above = Open.empty() ? TKind::Run : Open.back();
        TKind kind = TKind::Other;
        if (above == TKind::InText || above == TKind::Text)
            kind = TKind::InText;
        else if (above == TKind::Run)
            kind = xml.Is("t") ? TKind::Text : xml.Is("r") ? TKind::Run : TKind::Other;
        Open.push_back(kind);
    }
    void End()
    {
        if (!Open.empty()) Open.pop_back();
    }
    bool Counts() const
    {
        return !Open.empty() && (Open.back() == TKind::Text || Open.back() == TKind::InText);
    }

private:
    enum class TKind : std::uint8_t { Other, Run, Text, InText };
    // One for each open element, as deep as the parser lets a part nest.
    std::vector<TKind> Open;
};

// Every shared text, one after another, and where each ends.
class TSharedTexts {
public:
    void Read(zip_t* zip)
    {
        const std::string name = "xl/sharedStrings.xml";
        if (!HasPart(zip, name)) return;
        TXmlPart xml(zip, name);
        bool inText = false;
        TRunsText runs;
        while (xml.Next()) {
            switch (xml.Type()) {
                case TXmlPart::TNode::Start:
                    if (inText) {
                        runs.Start(xml);
                    } else if (xml.Depth() == 1 && xml.Is("si")) {
                        if (Ends.size() == TXlsx::MaxSharedTexts)
                            Fail(Format(_("it holds more than {1} shared texts"),
                                        {std::to_string(TXlsx::MaxSharedTexts)}));
                        inText = true;
                    }
                    break;
                case TXmlPart::TNode::End:
                    if (!inText) break;
                    if (xml.Depth() == 1) {
                        Ends.push_back(std::uint32_t(Texts.size()));
                        inText = false;
                    } else {
                        runs.End();
                    }
                    break;
                case TXmlPart::TNode::Text:
                    if (!inText || !runs.Counts()) break;
                    Texts += xml.Text();
                    if (Texts.size() > TXlsx::MaxSharedBytes)
                        Fail(Format(_("its shared texts take more than {1} MiB"),
                                    {MiB(TXlsx::MaxSharedBytes)}));
                    break;
            }
        }
    }

    std::size_t Count() const { return Ends.size(); }
    std::size_t Size(std::size_t index) const { return Ends[index] - Begin(index); }
    std::string At(std::size_t index) const { return Texts.substr(Begin(index), Size(index)); }

private:
    std::size_t Begin(std::size_t index) const { return index == 0 ? 0 : Ends[index - 1]; }

    std::string Texts;
    std::vector<std::uint32_t> Ends;
};

// Which cell styles show a number as a date: a cell of such a style holds
// the date as the spreadsheet's day number, which a staff list means as the
// date. Read from xl/styles.xml: the built-in date formats and the workbook's
// own ones whose code has days or years in it.
class TDateStyles {
public:
    // Beyond Excel's own limits a style is taken as no date.
    static constexpr std::size_t MaxStyles = 65536;

    void Read(zip_t* zip)
    {
        const std::string name = "xl/styles.xml";
        if (!HasPart(zip, name)) return;
        TXmlPart xml(zip, name);
        int list = -1;  // the depth of <cellXfs>, while inside it
        while (xml.Next()) {
            if (xml.Type() == TXmlPart::TNode::End) {
                if (xml.Depth() == list) list = -1;
                continue;
            }
            if (xml.Type() != TXmlPart::TNode::Start) continue;
            if (xml.Is("numFmt") && OwnDates.size() < MaxStyles) {
                if (IsDateCode(xml.Attribute("formatCode")))
                    OwnDates.insert(std::strtol(xml.Attribute("numFmtId").c_str(), nullptr, 10));
            } else if (xml.Is("cellXfs")) {
                list = xml.Depth();
            } else if (list >= 0 && xml.Depth() == list + 1 && xml.Is("xf") && Dates.size() < MaxStyles) {
                const long id = std::strtol(xml.Attribute("numFmtId").c_str(), nullptr, 10);
                Dates.push_back(IsBuiltInDate(id) || OwnDates.count(id) > 0);
            }
        }
    }

    bool IsDate(const std::string& style) const
    {
        if (style.empty()) return false;
        const unsigned long index = std::strtoul(style.c_str(), nullptr, 10);
        return index < Dates.size() && Dates[index];
    }

    bool From1904 = false;  // the workbook counts days from 1904 (old Mac workbooks)

private:
    static bool IsBuiltInDate(long id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

    // Days or years outside quoted text, escapes and [...] (colours, locales).
    static bool IsDateCode(const std::string& code)
    {
        bool quoted = false, bracket = false;
        for (std::size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (quoted) {
                quoted = c != '"';
            } else if (bracket) {
                bracket = c != ']';
            } else if (c == '"') {
                quoted = true;
            } else if (c == '[') {
                bracket = true;
            } else if (c == '\\' || c == '_' || c == '*') {
                ++i;
            } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
                return true;
            }
        }
        return false;
    }

    std::vector<bool> Dates;  // by the cell's style index
    std::set<long> OwnDates;
};

// The date a day number of the workbook names, as 2027-12-24; empty where it
// names none (a fraction is the time of day and is left out).
std::string DayNumberAsDate(const std::string& value, bool from1904)
{
    // Read by hand: strtod would follow the user's locale, with its decimal comma.
    const std::size_t point = value.find('.');
    const std::string whole = value.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
    const auto digits = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 7 || !digits(whole) || !digits(fraction)) return "";
    const long serial = std::strtol(whole.c_str(), nullptr, 10);
    if (serial < 1 || serial >= 3'000'000) return "";
    using namespace std::chrono;
    sys_days day;
    if (from1904) {
        day = sys_days{year{1904} / January / 1} + days{serial};
    } else {
        // Day 60 is 29 February 1900, which Lotus counted and never was.
        if (serial == 60) return "";
        day = sys_days{year{1899} / December / 31} + days{serial < 60 ? serial : serial - 1};
    }
    const year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::string FirstSheetPath(zip_t* zip, TDateStyles& styles)
{
    std::string id;
    {
        const std::string name = "xl/workbook.xml";
        RequirePart(zip, name);
        TXmlPart xml(zip, name);
        bool found = false;
        while (!found && xml.Next())
            if (xml.Type() == TXmlPart::TNode::Start && xml.Is("workbookPr")) {
                const std::string from1904 = xml.Attribute("date1904");
                styles.From1904 = from1904 == "1" || from1904 == "true";
            } else if (xml.Type() == TXmlPart::TNode::Start && xml.Is("sheet")) {
                id = xml.Attribute("id");
                found = true;
            }
        if (!found) Fail(_("it has no sheet"));
    }
    const std::string name = "xl/_rels/workbook.xml.rels";
    RequirePart(zip, name);
    TXmlPart xml(zip, name);
    while (xml.Next()) {
        if (xml.Type() != TXmlPart::TNode::Start || xml.Depth() != 1 || !xml.Is("Relationship") ||
            xml.Attribute("Id") != id)
            continue;
        const std::string target = xml.Attribute("Target");
        return target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
    }
    Fail(_("the first sheet's part is not named"));
}

// "C7" → 2; npos for a reference without letters.
std::size_t ColumnOf(const std::string& reference)
{
    std::size_t column = 0, letters = 0;
    for (const char c : reference) {
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + std::size_t(c - 'A' + 1);
        if (++letters > 3) break;
    }
    return letters == 0 ? std::string::npos : column - 1;
}

// The rows of the sheet's <sheetData>, each handed on as its end is read.
class TSheetRows {
public:
    TSheetRows(const TSharedTexts& shared, const TDateStyles& styles, const std::function<void(TCsvRecord&&)>& onRow)
        : Shared(shared), Styles(styles), OnRow(onRow)
    {
    }

    void Read(zip_t* zip, const std::string& name)
    {
        RequirePart(zip, name);
        TXmlPart xml(zip, name);
        while (xml.Next()) {
            if (Data < 0) {
                if (xml.Type() == TXmlPart::TNode::Start && xml.Is("sheetData")) Data = xml.Depth();
                continue;
            }
            const int depth = xml.Depth();
            switch (xml.Type()) {
                case TXmlPart::TNode::Start:
                    if (depth == Data + 1 && xml.Is("row"))
                        StartRow(xml);
                    else if (InRow && depth == Data + 2 && xml.Is("c"))
                        StartCell(xml);
                    else if (InCell)
                        InnerStart(xml);
                    break;
                case TXmlPart::TNode::End:
                    if (depth == Data) return;  // what follows the first sheetData is not read
                    if (InRow && depth == Data + 1)
                        EndRow();
                    else if (InCell && depth == Data + 2)
                        EndCell();
                    else if (InCell)
                        InnerEnd(depth);
                    break;
                case TXmlPart::TNode::Text:
                    if (InCell) CellText(xml);
                    break;
            }
        }
    }

private:
    enum class TPlace { Before, Inside, After };

    void StartRow(const TXmlPart& xml)
    {
        const std::string r = xml.Attribute("r");
        Record.Line = r.empty() ? Record.Line + 1 : std::strtoul(r.c_str(), nullptr, 10);
        Record.Fields.clear();
        InRow = true;
    }

    void StartCell(const TXmlPart& xml)
    {
        Column = ColumnOf(xml.Attribute("r"));
        if (Column == std::string::npos) Column = Record.Fields.size();
        if (Column >= TCsv::MaxFields)
            throw TToolError::Failure(Format(_("line {1}: more than {2} fields"),
                                             {std::to_string(Record.Line), std::to_string(TCsv::MaxFields)}));
        Type = xml.Attribute("t");
        Style = xml.Attribute("s");
        Value.clear();
        Inline.clear();
        InValue = InInline = TPlace::Before;
        Runs = TRunsText();
        InCell = true;
    }

    // Below a cell: its first <v>, and its first <is> with the runs in it.
    void InnerStart(const TXmlPart& xml)
    {
        if (InValue == TPlace::Before && xml.Is("v")) {
            InValue = TPlace::Inside;
            ValueDepth = xml.Depth();
        }
        if (InInline == TPlace::Inside) {
            Runs.Start(xml);
        } else if (InInline == TPlace::Before && xml.Is("is")) {
            InInline = TPlace::Inside;
            InlineDepth = xml.Depth();
        }
    }

    void InnerEnd(int depth)
    {
        if (InValue == TPlace::Inside && depth == ValueDepth) InValue = TPlace::After;
        if (InInline == TPlace::Inside) {
            if (depth == InlineDepth)
                InInline = TPlace::After;
            else
                Runs.End();
        }
    }

    void CellText(const TXmlPart& xml)
    {
        const std::size_t size = std::strlen(xml.Text());
        if (InValue == TPlace::Inside) Value.append(xml.Text(), Count(size));
        if (InInline == TPlace::Inside && Runs.Counts()) Inline.append(xml.Text(), Count(size));
    }

    // Whatever a cell's text costs is counted before it is kept.
    std::size_t Count(std::size_t bytes)
    {
        Kept += bytes;
        if (Kept > TXlsx::MaxCellBytes)
            throw TToolError::Failure(
                Format(_("line {1}: the cells up to here hold more than {2} MiB of text"),
                       {std::to_string(Record.Line), MiB(TXlsx::MaxCellBytes)}));
        return bytes;
    }

    void EndCell()
    {
        InCell = false;
        std::string text;
        if (Type == "s" && InValue != TPlace::Before) {
            const std::size_t index = std::strtoul(Value.c_str(), nullptr, 10);
            if (index >= Shared.Count()) Fail(_("a cell names a text that the workbook lacks"));
            Count(Shared.Size(index));
            text = Shared.At(index);
        } else if (Type == "inlineStr") {
            text = std::move(Inline);
        } else {
            text = std::move(Value);
            if ((Type.empty() || Type == "n") && Styles.IsDate(Style)) {
                std::string date = DayNumberAsDate(text, Styles.From1904);
                if (!date.empty()) text = std::move(date);
            }
        }
        if (Record.Fields.size() <= Column) Record.Fields.resize(Column + 1);
        Record.Fields[Column] = std::move(text);
    }

    void EndRow()
    {
        InRow = InCell = false;
        while (!Record.Fields.empty() && Record.Fields.back().empty()) Record.Fields.pop_back();
        if (Record.Fields.empty()) return;
        if (Rows++ == 0)
            Width = Record.Fields.size();
        else if (Rows > TXlsx::MaxRows + 1)
            throw TToolError::Failure(
                Format(_("line {1}: more than {2} rows below the first; give the list in parts"),
                       {std::to_string(Record.Line), std::to_string(TXlsx::MaxRows)}));
        if (Record.Fields.size() < Width) Record.Fields.resize(Width);
        OnRow(TCsvRecord{Record.Line, std::move(Record.Fields)});
    }

    const TSharedTexts& Shared;
    const TDateStyles& Styles;
    const std::function<void(TCsvRecord&&)>& OnRow;
    int Data = -1;  // the depth of <sheetData>, once it starts
    TCsvRecord Record{0, {}};
    bool InRow = false, InCell = false;
    std::size_t Rows = 0, Width = 0, Kept = 0;
    std::size_t Column = 0;
    std::string Type, Style, Value, Inline;
    TPlace InValue = TPlace::Before, InInline = TPlace::Before;
    int ValueDepth = 0, InlineDepth = 0;
    TRunsText Runs;
};

// At least as many as the archive has entries: each is listed in its
// central directory after this signature.
std::size_t PartsAtMost(const std::string& bytes)
{
    static const std::string Signature("PK\x01\x02", 4);
    std::size_t count = 0;
    for (std::size_t at = bytes.find(Signature); at != std::string::npos; at = bytes.find(Signature, at + 1))
        ++count;
    return count;
}

}  // namespace

bool TXlsx::IsWorkbook(const std::string& bytes)
{
    return bytes.rfind("PK\x03\x04", 0) == 0;
}

void TXlsx::ReadFirstSheet(const std::string& bytes, const std::function<void(TCsvRecord&&)>& onRow)
{
    if (PartsAtMost(bytes) > MaxParts)
        Fail(Format(_("it holds more than {1} parts"), {std::to_string(MaxParts)}));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) Fail(zip_error_strerror(&error));
    TZip zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!zip) {
        zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        Fail(why);
    }
    zip_error_fini(&error);

    TSharedTexts shared;
    shared.Read(zip.get());
    TDateStyles styles;
    const std::string sheet = FirstSheetPath(zip.get(), styles);
    styles.Read(zip.get());
    TSheetRows(shared, styles, onRow).Read(zip.get(), sheet);
}

std::vector<TCsvRecord> TXlsx::ReadFirstSheet(const std::string& bytes)
{
    std::vector<TCsvRecord> records;
    ReadFirstSheet(bytes, [&](TCsvRecord&& record) { records.push_back(std::move(record)); });
    return records;
}
