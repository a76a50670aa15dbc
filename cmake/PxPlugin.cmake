# px_add_plugin(NAME <name> SOURCES <files...> [SUFFIX <ext>] [FRAMEWORK <target>]
#               [OUTPUT_DIR <dir>] [COPY_TO <dir>] [INCLUDES <dirs...>] [DESCRIPTION <text>])
#
# Builds one plug-in library <name> as a MODULE library whose only exported
# symbols are getModuleProperties and makeModule.
#   NAME        target name and file name (no "lib" prefix on any platform)
#   SOURCES     the plug-in's registry and module sources
#   SUFFIX      file extension on Windows (default ".dll"); Linux always ".so"
#   FRAMEWORK   framework library to link (default PxSdk2::px_sdk2, one library that every
#               plug-in of the project shares)
#   OUTPUT_DIR  where the file lands (default ${PX_PLUGIN_DIR} when the including project
#               sets it, else the calling folder's build folder)
#   COPY_TO     a folder the built file is copied into after each build (a host's plug-in
#               folder, for example)
#   INCLUDES    extra include directories
#   DESCRIPTION what the Windows file's version resource says it is (default: the name)
# Creates the target <name>. An argument it does not know fails the configuration; a file
# without both entry points (PX_MODULE_MAIN missing, or not extern "C") fails the build.
# The Windows file's version resource carries the calling project's version, or the
# framework's when the project has none.
#
# px_add_validation_test(<target> [<pxhost validate options>...])
# Adds the CTest test <target>_validate: the kit's pxhost validates the built file and
# writes its JUnit report to <build folder>/<target>-validate.xml. Windows files run in the
# 32-bit pxhost the kit carries. The drawn values come from the seed PX_VALIDATION_SEED
# unless the options give --seed, so every run of the test replays the same checks and a
# failure seen once is seen again.

# Support files beside this one (the export list, the version resource); cached so that
# px_add_plugin finds them from any folder of the build.
set(PX_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
set(PX_VALIDATION_SEED 1 CACHE STRING "The seed of px_add_validation_test's validate runs")
include("${CMAKE_CURRENT_LIST_DIR}/PxFramework.cmake")
if(WIN32)
  include("${CMAKE_CURRENT_LIST_DIR}/PxRelease.cmake")
endif()

function(px_add_plugin)
  set(one_value NAME SUFFIX FRAMEWORK OUTPUT_DIR COPY_TO DESCRIPTION)
  set(lists SOURCES INCLUDES)
  cmake_parse_arguments(PX "" "${one_value}" "${lists}" ${ARGN})
  # cmake_parse_arguments files a misspelt keyword under the list before it: a word in
  # capitals that names no file there is such a keyword.
  if(PX_UNPARSED_ARGUMENTS)
    list(GET PX_UNPARSED_ARGUMENTS 0 unknown)
    message(FATAL_ERROR "px_add_plugin: unknown argument \"${unknown}\"")
  endif()
  foreach(word IN LISTS PX_SOURCES PX_INCLUDES)
    if(word MATCHES "^[A-Z][A-Z0-9_]+$" AND NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${word}")
      message(FATAL_ERROR "px_add_plugin: unknown argument \"${word}\" (it knows "
                          "${one_value};${lists})")
    endif()
  endforeach()
  if(NOT PX_NAME OR NOT PX_SOURCES)
    message(FATAL_ERROR "px_add_plugin: NAME and SOURCES are required")
  endif()
  if(NOT PX_SUFFIX)
    set(PX_SUFFIX ".dll")
  endif()
  if(NOT PX_FRAMEWORK)
    set(PX_FRAMEWORK PxSdk2::px_sdk2)
  endif()
  if(NOT PX_OUTPUT_DIR)
    if(PX_PLUGIN_DIR)
      set(PX_OUTPUT_DIR "${PX_PLUGIN_DIR}")
    else()
      set(PX_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
  endif()
  if(NOT PX_DESCRIPTION)
    set(PX_DESCRIPTION "${PX_NAME}")
  endif()

  add_library(${PX_NAME} MODULE ${PX_SOURCES})
  target_include_directories(${PX_NAME} PRIVATE ${PX_INCLUDES})
  target_link_libraries(${PX_NAME} PRIVATE ${PX_FRAMEWORK})
  # Standard C++ as in this repository's own builds (the kit's target asks for C++20).
  set_target_properties(${PX_NAME} PROPERTIES
    CXX_EXTENSIONS OFF
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${PX_OUTPUT_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${PX_OUTPUT_DIR}")
  if(WIN32)
    set_target_properties(${PX_NAME} PROPERTIES SUFFIX "${PX_SUFFIX}")
    # Only Windows system DLLs may be imported.
    target_link_options(${PX_NAME} PRIVATE -static -static-libgcc -static-libstdc++
                        -Wl,--exclude-all-symbols)
    px_release_plugin(${PX_NAME} "${PX_DESCRIPTION}")
    set(export_lister "${CMAKE_OBJDUMP}")
  else()
    set_target_properties(${PX_NAME} PROPERTIES SUFFIX ".so")
    # Two plug-ins in one process must never bind each other's symbols.
    target_link_options(${PX_NAME} PRIVATE "-Wl,--version-script=${PX_CMAKE_DIR}/plugin.map")
    # Builds whose sanitizer runtimes live in the loading program switch this off.
    if(NOT DEFINED PX_PLUGIN_NO_UNDEFINED OR PX_PLUGIN_NO_UNDEFINED)
      target_link_options(${PX_NAME} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${PX_NAME} APPEND PROPERTY LINK_DEPENDS "${PX_CMAKE_DIR}/plugin.map")
    set(export_lister "${CMAKE_NM}")
  endif()
  # A library the host cannot load must not leave the build looking finished.
  add_custom_command(TARGET ${PX_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -P "${PX_CMAKE_DIR}/check_exports.cmake" "${export_lister}"
            "$<TARGET_FILE:${PX_NAME}>"
    VERBATIM)
  if(PX_COPY_TO)
    add_custom_command(TARGET ${PX_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PX_COPY_TO}"
      COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${PX_NAME}>" "${PX_COPY_TO}"
      VERBATIM)
  endif()
endfunction()

function(px_add_validation_test target)
  if(NOT TARGET PxSdk2::pxhost)
    message(FATAL_ERROR "px_add_validation_test: no pxhost in this kit (PxSdk2::pxhost)")
  endif()
  set(seed "")
  if(NOT "--seed" IN_LIST ARGN)
    set(seed --seed "${PX_VALIDATION_SEED}")
  endif()
  add_test(NAME ${target}_validate
           COMMAND PxSdk2::pxhost validate ${seed} ${ARGN}
                   --junit "${CMAKE_CURRENT_BINARY_DIR}/${target}-validate.xml"
                   "$<TARGET_FILE:${target}>")
endfunction()
