# new-batch on Windows from an .xlsx staff list (made here by the build
# machine's python3, not by the library that reads it), into a folder with
# Polish letters: the plans and passwords.csv are the Linux tool's byte for
# byte, and the Linux tool opens each plan with its password.
# Run with WINDOWS_TOOL under EMULATOR and LINUX_TOOL, in the folder WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
find_program(PYTHON3 python3 REQUIRED)

set(staff "${WORK}/kadry.xlsx")
execute_process(COMMAND ${PYTHON3} -c [=[
import sys, zipfile
rows = [("Nr", "Imię", "Nazwisko", "Urlop należny", "Urlop zaległy", "Hasło", "Wybrane"),
        ("PL-1", "Łucja", "Żak", "26", "0", "Źdźbło-1", "07-13..07-24"),
        ("PL-2", "Grzegorz", "Brzęczyszczykiewicz", "20", "4", "Gęś-2", ""),
        ("PL-3", "Ewa", "Ćwik", "26", "2", "Ósemka-3", "12-28..12-31")]
def cell(text):
    text = text.replace("&", "&amp;").replace("<", "&lt;")
    return '<c t="inlineStr"><is><t>%s</t></is></c>' % text
sheet = "<worksheet><sheetData>" + "".join(
    '<row r="%d">%s</row>' % (i + 1, "".join(cell(t) for t in row)) for i, row in enumerate(rows)) + \
    "</sheetData></worksheet>"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/workbook.xml", '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
               '<sheet name="Lista" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
               'relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", sheet.encode("utf-8"))
]=] "${staff}" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "python3 made no workbook")
endif()

function(batch out)
  execute_process(COMMAND ${ARGN} new-batch "${staff}" --out-dir "${out}" --year 2027 RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} new-batch failed (${result}): ${output}${errors}")
  endif()
endfunction()
batch("${WORK}/Załoga 2027" ${EMULATOR} ${WINDOWS_TOOL})
batch("${WORK}/linux" ${LINUX_TOOL})

file(GLOB made RELATIVE "${WORK}/linux" "${WORK}/linux/*")
list(SORT made)
file(GLOB made_on_windows RELATIVE "${WORK}/Załoga 2027" "${WORK}/Załoga 2027/*")
list(SORT made_on_windows)
if(NOT made STREQUAL "PL-1.kwgu;PL-2.kwgu;PL-3.kwgu;passwords.csv" OR NOT made STREQUAL made_on_windows)
  message(FATAL_ERROR "the batches hold different files: ${made} / ${made_on_windows}")
endif()
foreach(name IN LISTS made)
  file(SHA256 "${WORK}/linux/${name}" linux_sum)
  file(SHA256 "${WORK}/Załoga 2027/${name}" windows_sum)
  if(NOT linux_sum STREQUAL windows_sum)
    message(FATAL_ERROR "${name} differs between the Windows and the Linux batch")
  endif()
endforeach()

foreach(pair "PL-1;Źdźbło-1;Żak" "PL-2;Gęś-2;Brzęczyszczykiewicz" "PL-3;Ósemka-3;Ćwik")
  list(GET pair 0 id)
  list(GET pair 1 password)
  list(GET pair 2 surname)
  file(WRITE "${WORK}/password.txt" "${password}\n")
  execute_process(COMMAND ${LINUX_TOOL} show "${WORK}/Załoga 2027/${id}.kwgu" --json --password-stdin
                  INPUT_FILE "${WORK}/password.txt" RESULT_VARIABLE result OUTPUT_VARIABLE shown ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT shown MATCHES "\"surname\": \"${surname}\"")
    message(FATAL_ERROR "the Linux tool does not read ${id}.kwgu as made: ${shown}${errors}")
  endif()
endforeach()
message(STATUS "new-batch on Windows from an .xlsx list made the Linux tool's plans, byte for byte")
