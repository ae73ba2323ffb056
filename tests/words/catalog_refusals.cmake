# The catalog's generator makes a table from good files and refuses each kind of bad one:
#   cmake -DGENERATOR=make_catalog.cmake -DWORK=dir -P catalog_refusals.cmake
cmake_minimum_required(VERSION 3.25)

set(header "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n")
set(undo "msgctxt \"menu.undo\"\nmsgid \"撤销(&U)\"\nmsgstr \"&Undo\"\n\n")
set(notice "#, qt-format\nmsgctxt \"notice.x\"\nmsgid \"%1 个；%2\"\nmsgstr \"%2; %1 [x]\"\n\n")
set(good "${header}${undo}${notice}")

# name, then the second file's text; the first file is always the good one.
set(cases
  good
  missing
  placeholder
  fuzzy
  untranslated
  twice
  source)
set(good_text "${good}")
set(missing_text "${header}${undo}")
set(placeholder_text "${header}${undo}#, qt-format\nmsgctxt \"notice.x\"\nmsgid \"%1 个；%2\"\nmsgstr \"%1 only\"\n\n")
set(fuzzy_text "${header}${undo}#, fuzzy, qt-format\nmsgctxt \"notice.x\"\nmsgid \"%1 个；%2\"\nmsgstr \"%2 %1\"\n\n")
set(untranslated_text "${header}${undo}msgctxt \"notice.x\"\nmsgid \"%1 个；%2\"\nmsgstr \"\"\n\n")
set(twice_text "${good}${undo}")
set(source_text "${header}${undo}msgctxt \"notice.x\"\nmsgid \"%1 个；%2 changed\"\nmsgstr \"%2 %1\"\n\n")

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/a.po" "${good}")
set(failures "")
foreach(case IN LISTS cases)
  file(WRITE "${WORK}/${case}.po" "${${case}_text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${WORK}/${case}.inc "-DPO_FILES=${WORK}/a.po;${WORK}/${case}.po"
                          -P ${GENERATOR}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(case STREQUAL "good")
    file(READ "${WORK}/${case}.inc" table)
    # The semicolon, the bracket and the order of the placeholders come through as written.
    if(NOT rc EQUAL 0 OR NOT table MATCHES "u\"%2; %1 \\[x\\]\"")
      list(APPEND failures "good files: ${rc} ${err}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${case}: made a table")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
