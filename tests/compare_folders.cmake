# cmake -DEXPECTED=folder -DACTUAL=folder -P compare_folders.cmake
#
# Fails unless both folders hold the same file names with the same bytes.
# Prints "SKIPPED:" (which the test registration turns into a skip) when the
# expected folder was not made, so a cross build configured by hand without
# the Linux build's folder says so instead of passing.
if(NOT EXPECTED OR NOT IS_DIRECTORY "${EXPECTED}")
  message("SKIPPED: no folder of the Linux build to compare with ('${EXPECTED}'); tools/windows.sh test makes one")
  return()
endif()
file(GLOB expectedFiles RELATIVE "${EXPECTED}" "${EXPECTED}/*")
file(GLOB actualFiles RELATIVE "${ACTUAL}" "${ACTUAL}/*")
list(SORT expectedFiles)
list(SORT actualFiles)
if(NOT expectedFiles)
  message(FATAL_ERROR "${EXPECTED} is empty")
endif()
if(NOT expectedFiles STREQUAL actualFiles)
  message(FATAL_ERROR "file names differ:\n  ${EXPECTED}: ${expectedFiles}\n  ${ACTUAL}: ${actualFiles}")
endif()
set(different "")
foreach(name IN LISTS expectedFiles)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}/${name}" "${ACTUAL}/${name}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND different "${name}")
  endif()
endforeach()
if(different)
  message(FATAL_ERROR "bytes differ in: ${different}")
endif()
list(LENGTH expectedFiles count)
message("${count} files are byte-identical")
