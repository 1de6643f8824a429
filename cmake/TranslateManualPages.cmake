# Makes the translated manual pages at build time (cmake -P): po4a translates
# the English pages through po/man/LANG.po without touching the catalogue, then
# each page gets the version and is compressed as Debian wants it. A page that
# po4a leaves out for being under its threshold is not installed (an older copy
# is removed), and the build says so.
#
#   cmake -DPO4A=... -DGZIP=... -DSOURCE_DIR=... -DOUT_DIR=... -DLANGUAGES=pl
#         -DPAGES=wakanto;wakanto-plan -DPROJECT_VERSION=... -P TranslateManualPages.cmake
set(work ${OUT_DIR}/po4a)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${PO4A} --no-update --force --srcdir ${SOURCE_DIR} --destdir ${work}
                        ${SOURCE_DIR}/po/man/po4a.cfg
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "po4a failed:\n${output}")
endif()
foreach(lang ${LANGUAGES})
  file(MAKE_DIRECTORY ${OUT_DIR}/${lang})
  foreach(page ${PAGES})
    set(translated ${work}/man/${lang}/${page}.1)
    set(out ${OUT_DIR}/${lang}/${page}.1)
    if(NOT EXISTS ${translated})
      file(REMOVE ${out} ${out}.gz)
      message(WARNING "The ${lang} manual page ${page}(1) is not installed, too little of it is "
                      "translated; translate the new entries of po/man/${lang}.po:\n${output}")
      continue()
    endif()
    configure_file(${translated} ${out} @ONLY)
    execute_process(COMMAND ${GZIP} -9nc ${out} OUTPUT_FILE ${out}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endforeach()
