# Runs the dumper (through EMULATOR, if any) into OUT and checks the dump's digest.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${DUMPER} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "code_page_dump failed: ${rc}")
endif()
file(SHA256 ${OUT} digest)
if(NOT digest STREQUAL EXPECTED)
  message(FATAL_ERROR "The code-page tables in ${CMAKE_CURRENT_BINARY_DIR}/${OUT} differ from the "
                      "project's table (SHA-256 ${EXPECTED}, this build's ${digest}). Compare them "
                      "with the other platform's dump (scripts/build-windows --test does).")
endif()
message(STATUS "code-page tables: SHA-256 ${digest}")
