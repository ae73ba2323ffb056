# The plain reference of the conversions and the small operations it is written in: the tests,
# the fuzz targets and the benchmarks hold the core to it; the program has no use for it.
add_library(marvek_reference STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reference.cpp ${CMAKE_CURRENT_LIST_DIR}/reference.h
  ${CMAKE_CURRENT_LIST_DIR}/rule_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/rule_ops.h
)
target_include_directories(marvek_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(marvek_reference PUBLIC marvek_core)
