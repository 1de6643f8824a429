# Makes the sample plan OUTPUT from the option lines in SOURCE with the tool
# TOOL, the password PASSWORD fed on standard input; a cross-built TOOL runs
# under EMULATOR (Wine).
file(STRINGS "${SOURCE}" lines ENCODING UTF-8)
set(options)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  list(APPEND options "${line}")
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(password_file "${folder}/sample-password.txt")
file(WRITE "${password_file}" "${PASSWORD}\n")
execute_process(
  COMMAND ${EMULATOR} "${TOOL}" new "${OUTPUT}" --force --password-stdin ${options}
  INPUT_FILE "${password_file}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "wakanto-plan could not make the sample plan from ${SOURCE}")
endif()
