// The workbook reader on arbitrary archives, and on arbitrary parts zipped
// into a sound archive, since checksums and deflated bytes stop most
// mutations of a whole archive at the zip. The first byte chooses: even, the
// rest is the archive; odd, the rest is the sheet, then the shared texts,
// the workbook and its relations, apart by zero bytes (a part not given is a
// plain one; no shared texts unless given). Every input is read within the
// reader's bounds or refused with a failure, never a crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include "ToolError.h"
#include "Xlsx.h"
#include "uFuzzPlan.h"

namespace {

struct TSourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The parts as a stored (uncompressed) archive.
std::string Zipped(const std::vector<std::pair<std::string, std::string>>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    const std::unique_ptr<zip_source_t, TSourceFreer> out(zip_source_buffer_create(nullptr, 0, 0, &error));
    Require(out != nullptr, "an archive in memory");
    zip_source_keep(out.get());
    zip_t* zip = zip_open_from_source(out.get(), ZIP_TRUNCATE, &error);
    Require(zip != nullptr, "an archive opened for writing");
    for (const auto& [name, text] : parts) {
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) zip_source_free(source);
        Require(index >= 0, "a part added");
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    Require(zip_close(zip) == 0, "the archive written");
    zip_stat_t st;
    zip_stat_init(&st);
    Require(zip_source_stat(out.get(), &st) == 0 && zip_source_open(out.get()) == 0, "the archive read back");
    std::string bytes(std::size_t(st.size), '\0');
    const zip_int64_t read = zip_source_read(out.get(), bytes.data(), bytes.size());
    zip_source_close(out.get());
    Require(read == zip_int64_t(bytes.size()), "the whole archive read back");
    return bytes;
}

std::string FromParts(const std::string& input)
{
    std::vector<std::string> given;
    for (std::size_t at = 0;;) {
        const std::size_t end = input.find('\0', at);
        given.push_back(input.substr(at, end - at));
        if (end == std::string::npos || given.size() == 4) break;
        at = end + 1;
    }
    const auto part = [&](std::size_t i, const char* plain) { return i < given.size() ? given[i] : plain; };
    std::vector<std::pair<std::string, std::string>> parts = {
        {"xl/workbook.xml", part(2,
                                 "<workbook><sheets><sheet name=\"L\" sheetId=\"1\" r:id=\"rId1\" "
                                 "xmlns:r=\"r\"/></sheets></workbook>")},
        {"xl/_rels/workbook.xml.rels",
         part(3,
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>")},
        {"xl/worksheets/sheet1.xml", given[0]},
    };
    if (given.size() > 1) parts.emplace_back("xl/sharedStrings.xml", given[1]);
    return Zipped(parts);
}

// What the reader promises of the rows it hands on.
void Read(const std::string& bytes)
{
    std::size_t rows = 0, width = 0, text = 0;
    try {
        TXlsx::ReadFirstSheet(bytes, [&](TCsvRecord&& record) {
            Require(record.Fields.size() <= TCsv::MaxFields, "a row of at most MaxFields cells");
            if (rows++ == 0) width = record.Fields.size();
            Require(rows <= TXlsx::MaxRows + 1, "at most MaxRows rows below the first");
            Require(record.Fields.size() >= width, "a row at least as wide as the first");
            bool empty = true;
            for (const std::string& field : record.Fields) {
                text += field.size();
                empty = empty && field.empty();
            }
            Require(!empty, "no row whose cells are all empty");
            Require(text <= TXlsx::MaxCellBytes, "at most MaxCellBytes of cells");
        });
    } catch (const TToolError& error) {
        Require(error.Status == TToolError::FailureStatus, "a refusal is a failure");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    Read(data[0] % 2 == 0 ? rest : FromParts(rest));
    return 0;
}
