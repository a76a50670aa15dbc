# cmake -P check_exports.cmake LISTER FILE
# Fails, removing FILE, unless the plug-in FILE exports both entry points the host looks
# up: LISTER is nm for an ELF file (its dynamic symbols), objdump for a Windows one (its
# export table). A registry without PX_MODULE_MAIN, or entry points that are not
# extern "C" (their names then mangled), is found here rather than by the host.
set(lister "${CMAKE_ARGV3}")
set(file "${CMAKE_ARGV4}")
set(entry_points getModuleProperties makeModule)

if(file MATCHES "\\.so$")
  execute_process(COMMAND "${lister}" -D --defined-only "${file}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  set(pattern " T ")
else()
  execute_process(COMMAND "${lister}" -p "${file}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  set(pattern "\\] ")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${lister} could not read ${file}")
endif()
set(missing)
foreach(name IN LISTS entry_points)
  if(NOT symbols MATCHES "${pattern}_?${name}(\n|@|$)")
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  file(REMOVE "${file}")
  string(JOIN " and " names ${missing})
  message(FATAL_ERROR "${file} does not export ${names}, so the host cannot load it: give "
                      "the registry PX_MODULE_MAIN(rows), outside any namespace")
endif()
