#include "Xlsx.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "ToolError.h"
#include "Translate.h"

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    throw TToolError::Failure(Format(_("cannot read the workbook: {1}"), {why}));
}

struct TZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct TDocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;
using TDoc = std::unique_ptr<xmlDoc, TDocFreer>;

// One part of the archive; empty optional-like: `found` false when absent.
std::string Part(zip_t* zip, const std::string& name, bool& found)
{
    zip_stat_t st;
    zip_stat_init(&st);
    found = zip_stat(zip, name.c_str(), 0, &st) == 0;
    if (!found) return {};
    if ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > TXlsx::MaxPartBytes)
        Fail(Format(_("{1} is larger than {2} MiB unpacked"), {name, std::to_string(TXlsx::MaxPartBytes >> 20)}));
    zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
    if (file == nullptr) Fail(Format(_("{1}: {2}"), {name, zip_strerror(zip)}));
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(bytes.size())) Fail(Format(_("{1} cannot be unpacked"), {name}));
    return bytes;
}

std::string Part(zip_t* zip, const std::string& name)
{
    bool found = false;
    std::string bytes = Part(zip, name, found);
    if (!found) Fail(Format(_("it has no {1}"), {name}));
    return bytes;
}

TDoc Parse(const std::string& bytes, const std::string& name)
{
    // No network and no entities from outside: the workbook is not trusted.
    TDoc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) Fail(Format(_("{1} is not XML"), {name}));
    return doc;
}

bool Is(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }
    return {};
}

std::string Content(const xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The first element named `name` at any depth below `node`, in document order.
const xmlNode* Find(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (Is(child, name)) return child;
        if (const xmlNode* found = Find(child, name)) return found;
    }
    return nullptr;
}

// The text of a shared or inline string: its <t> runs, without the phonetic
// ones (<rPh>).
std::string RunsText(const xmlNode* node)
{
    std::string text;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (Is(child, "t")) text += Content(child);
        else if (Is(child, "r")) text += RunsText(child);
    }
    return text;
}

std::string FirstSheetPath(zip_t* zip)
{
    const TDoc workbook = Parse(Part(zip, "xl/workbook.xml"), "xl/workbook.xml");
    const xmlNode* sheet = Find(xmlDocGetRootElement(workbook.get()), "sheet");
    if (sheet == nullptr) Fail(_("it has no sheet"));
    const std::string id = Attribute(sheet, "id");
    const TDoc rels = Parse(Part(zip, "xl/_rels/workbook.xml.rels"), "xl/_rels/workbook.xml.rels");
    for (const xmlNode* r = xmlDocGetRootElement(rels.get())->children; r != nullptr; r = r->next) {
        if (!Is(r, "Relationship") || Attribute(r, "Id") != id) continue;
        const std::string target = Attribute(r, "Target");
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

}  // namespace

bool TXlsx::IsWorkbook(const std::string& bytes)
{
    return bytes.rfind("PK\x03\x04", 0) == 0;
}

std::vector<TCsvRecord> TXlsx::ReadFirstSheet(const std::string& bytes)
{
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

    std::vector<std::string> shared;
    bool hasShared = false;
    const std::string sharedBytes = Part(zip.get(), "xl/sharedStrings.xml", hasShared);
    if (hasShared) {
        const TDoc doc = Parse(sharedBytes, "xl/sharedStrings.xml");
        for (const xmlNode* si = xmlDocGetRootElement(doc.get())->children; si != nullptr; si = si->next)
            if (Is(si, "si")) shared.push_back(RunsText(si));
    }

    const std::string sheetPath = FirstSheetPath(zip.get());
    const TDoc sheet = Parse(Part(zip.get(), sheetPath), sheetPath);
    const xmlNode* data = Find(xmlDocGetRootElement(sheet.get()), "sheetData");
    std::vector<TCsvRecord> records;
    if (data == nullptr) return records;
    std::size_t lastLine = 0;
    for (const xmlNode* row = data->children; row != nullptr; row = row->next) {
        if (!Is(row, "row")) continue;
        const std::string r = Attribute(row, "r");
        const std::size_t line = r.empty() ? lastLine + 1 : std::strtoul(r.c_str(), nullptr, 10);
        lastLine = line;
        TCsvRecord record{line, {}};
        for (const xmlNode* c = row->children; c != nullptr; c = c->next) {
            if (!Is(c, "c")) continue;
            std::size_t column = ColumnOf(Attribute(c, "r"));
            if (column == std::string::npos) column = record.Fields.size();
            if (column >= TCsv::MaxFields)
                throw TToolError::Failure(Format(_("line {1}: more than {2} fields"),
                                                 {std::to_string(line), std::to_string(TCsv::MaxFields)}));
            const std::string type = Attribute(c, "t");
            const xmlNode* v = Find(c, "v");
            std::string text;
            if (type == "s" && v != nullptr) {
                const std::size_t index = std::strtoul(Content(v).c_str(), nullptr, 10);
                if (index >= shared.size()) Fail(_("a cell names a text that the workbook lacks"));
                text = shared[index];
            } else if (type == "inlineStr") {
                if (const xmlNode* is = Find(c, "is")) text = RunsText(is);
            } else if (v != nullptr) {
                text = Content(v);
            }
            if (record.Fields.size() <= column) record.Fields.resize(column + 1);
            record.Fields[column] = std::move(text);
        }
        while (!record.Fields.empty() && record.Fields.back().empty()) record.Fields.pop_back();
        if (!record.Fields.empty()) records.push_back(std::move(record));
    }
    if (!records.empty()) {
        const std::size_t width = records.front().Fields.size();
        for (TCsvRecord& record : records)
            if (record.Fields.size() < width) record.Fields.resize(width);
    }
    return records;
}
