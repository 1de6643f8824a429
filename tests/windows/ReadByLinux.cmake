# The plan the Windows tool made (WINDOWS_PLAN, from SOURCE with PASSWORD) is
# byte for byte the one the Linux tool LINUX_TOOL makes, and each tool reads
# the other's plans alike: a classic plan, and one the Windows tool sealed
# (the sealed bytes are new each time, so that one is compared as read).
# Run with WINDOWS_TOOL under EMULATOR, in the folder WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_tool out)
  execute_process(COMMAND ${ARGN} INPUT_FILE "${WORK}/password.txt" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${LINUX_TOOL} -DSOURCE=${SOURCE} -DOUTPUT=${WORK}/linux.kwgu
                        -DPASSWORD=${PASSWORD} -P ${MAKE_SAMPLE} RESULT_VARIABLE made ERROR_QUIET)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the Linux tool made no plan")
endif()
file(SHA256 "${WINDOWS_PLAN}" windows_sum)
file(SHA256 "${WORK}/linux.kwgu" linux_sum)
if(NOT windows_sum STREQUAL linux_sum)
  message(FATAL_ERROR "the Windows tool's plan differs from the Linux tool's: ${windows_sum} / ${linux_sum}")
endif()

file(WRITE "${WORK}/password.txt" "${PASSWORD}\n")
run_tool(by_linux ${LINUX_TOOL} show ${WINDOWS_PLAN} --json --password-stdin)
run_tool(by_windows ${EMULATOR} ${WINDOWS_TOOL} show ${WORK}/linux.kwgu --json --password-stdin)
if(NOT by_linux STREQUAL by_windows)
  message(FATAL_ERROR "the two tools read the plan differently:\n${by_linux}\n----\n${by_windows}")
endif()

# Sealed by the Windows tool with a new password, opened by the Linux tool.
file(COPY_FILE "${WINDOWS_PLAN}" "${WORK}/sealed.kwgu")
file(WRITE "${WORK}/password.txt" "Zażółć gęślą jaźń 2027\n")
run_tool(ignored ${EMULATOR} ${WINDOWS_TOOL} seal ${WORK}/sealed.kwgu --password-stdin)
run_tool(sealed_by_linux ${LINUX_TOOL} show ${WORK}/sealed.kwgu --json --password-stdin)
run_tool(sealed_by_windows ${EMULATOR} ${WINDOWS_TOOL} show ${WORK}/sealed.kwgu --json --password-stdin)
if(NOT sealed_by_linux STREQUAL sealed_by_windows OR NOT sealed_by_linux MATCHES "\"sealed\"")
  message(FATAL_ERROR "the sealed plan reads differently:\n${sealed_by_linux}\n----\n${sealed_by_windows}")
endif()
message(STATUS "the Windows tool's plan is the Linux tool's, byte for byte; a sealed one reads alike")
