# Compiles one include line as a source of FOLDER would (the compiler reads it from standard
# input in FOLDER, where it looks first for a quoted include), with a library's flags, and
# fails unless the result is EXPECT: "compiles", or "fails" because the header is not found.
foreach(var COMPILER FLAGS INCLUDES DEFINITIONS FOLDER LINE EXPECT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compile_include.cmake needs -D${var}=...")
  endif()
endforeach()
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
list(TRANSFORM definitions PREPEND "-D")
string(RANDOM LENGTH 12 tag)
set(source "${CMAKE_CURRENT_BINARY_DIR}/include_probe_${tag}.cpp")
file(WRITE "${source}" "${LINE}\n")
execute_process(
  COMMAND ${COMPILER} ${flags} ${definitions} ${includes} -fsyntax-only -x c++ -
  INPUT_FILE "${source}"
  WORKING_DIRECTORY "${FOLDER}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE "${source}")
string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" header "${LINE}")
set(header "${CMAKE_MATCH_1}")
if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "'${LINE}' in ${FOLDER} should compile:\n${output}")
  endif()
elseif(EXPECT STREQUAL "fails")
  string(REPLACE "." "\\." header_pattern "${header}")
  if(status EQUAL 0)
    message(FATAL_ERROR "'${LINE}' in ${FOLDER} compiles: the direction is not kept")
  elseif(NOT output MATCHES "${header_pattern}['\"]?:? *(No such file|file not found)")
    message(FATAL_ERROR "'${LINE}' in ${FOLDER} failed for another reason:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is compiles or fails, not ${EXPECT}")
endif()
message(STATUS "'${LINE}' in ${FOLDER}: ${EXPECT}")
