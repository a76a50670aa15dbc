# cmake -P write_dll_exports.cmake NM IMPORT_LIBRARY DLL VARIABLE OUTPUT
# Writes a C++ source defining VARIABLE, the sorted names DLL exports on Windows, read with
# the cross toolchain's nm from its import library: each stub of the library defines one
# import-table symbol "__imp_<name>", in the i386 decoration (a leading "_", and "@<bytes>"
# after stdcall names), which Windows' export names do not carry. Other members of the
# library (static helpers of the runtime) define no such symbol of type I.
set(nm "${CMAKE_ARGV3}")
set(library "${CMAKE_ARGV4}")
set(dll "${CMAKE_ARGV5}")
set(variable "${CMAKE_ARGV6}")
set(output "${CMAKE_ARGV7}")

execute_process(COMMAND "${nm}" "${library}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${nm} ${library} failed: ${status}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ I __imp_[^\r\n]+" stubs "${symbols}")
set(names)
foreach(stub IN LISTS stubs)
  string(REGEX REPLACE "^[0-9a-f]+ I __imp__?" "" name "${stub}")
  string(REGEX REPLACE "@[0-9]+$" "" name "${name}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "no exports of ${dll} found in ${library}")
endif()

set(text "// Generated from ${library} by cmake/write_dll_exports.cmake: the ${count}\n")
string(APPEND text "// names ${dll} exports, sorted.\n")
string(APPEND text "#include \"win32_system_exports.h\"\n\n#include <array>\n\n")
string(APPEND text "namespace pxhost::win32 {\nnamespace {\n")
string(APPEND text "constexpr std::array<std::string_view, ${count}> kNames{{\n")
foreach(name IN LISTS names)
  # Escaped, so that no "??" of a C++ name can be read as a trigraph.
  string(REPLACE "?" "\\?" literal "${name}")
  string(APPEND text "    \"${literal}\",\n")
endforeach()
string(APPEND text "}};\n}  // namespace\n\n")
string(APPEND text "const std::span<const std::string_view> ${variable}(kNames);\n\n")
string(APPEND text "}  // namespace pxhost::win32\n")
file(WRITE "${output}" "${text}")
