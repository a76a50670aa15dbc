# px_add_plugin(NAME <name> SOURCES <files...> [SUFFIX <ext>] [FRAMEWORK <target>]
#               [OUTPUT_DIR <dir>] [COPY_TO <dir>] [INCLUDES <dirs...>] [DESCRIPTION <text>]
#               [LV2 [LV2_URI <base>]])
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
#   LV2         also builds the LV2 bundle <name>.lv2/ beside the file: manifest.ttl, one
#               description per module whose audio side has ports (written at build time
#               from the modules' pin descriptions; the others are named with the reason)
#               and the binary <name>.so, the same module code with the LV2 host of the
#               kit (target <name>_lv2). Linux builds for the build machine only; elsewhere
#               the word is ignored. Needs Debian's lv2-dev (without it: a warning, no
#               bundle). px_install_lv2 installs it.
#   LV2_URI     the base of the plug-in URIs: a module's URI is the base followed by its id
#               (characters other than letters, digits, '-' and '_' as '_'). Default
#               "urn:px:<name>:"; set your own, for example "https://example.org/lv2/<name>/".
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
  set(one_value NAME SUFFIX FRAMEWORK OUTPUT_DIR COPY_TO DESCRIPTION LV2_URI)
  set(lists SOURCES INCLUDES)
  cmake_parse_arguments(PX "LV2" "${one_value}" "${lists}" ${ARGN})
  # cmake_parse_arguments files a misspelt keyword under the list before it: a word in
  # capitals that names no file there is such a keyword.
  if(PX_UNPARSED_ARGUMENTS)
    list(GET PX_UNPARSED_ARGUMENTS 0 unknown)
    message(FATAL_ERROR "px_add_plugin: unknown argument \"${unknown}\"")
  endif()
  foreach(word IN LISTS PX_SOURCES PX_INCLUDES)
    if(word MATCHES "^[A-Z][A-Z0-9_]+$" AND NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${word}")
      message(FATAL_ERROR "px_add_plugin: unknown argument \"${word}\" (it knows "
                          "LV2;${one_value};${lists})")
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

  if(PX_LV2 AND PX_LV2_HEADERS_MISSING)
    message(WARNING "px_add_plugin: ${PX_NAME}: no LV2 bundle without the LV2 headers "
                    "(Debian: apt-get install lv2-dev)")
  endif()
  if(PX_LV2 AND PX_LV2_BUILDS)
    # One compilation of the module code for both the plug-in and the bundle's binary.
    add_library(${PX_NAME}_objects OBJECT ${PX_SOURCES})
    target_include_directories(${PX_NAME}_objects PRIVATE ${PX_INCLUDES})
    target_link_libraries(${PX_NAME}_objects PRIVATE ${PX_FRAMEWORK})
    set_target_properties(${PX_NAME}_objects PROPERTIES CXX_EXTENSIONS OFF
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
    add_library(${PX_NAME} MODULE $<TARGET_OBJECTS:${PX_NAME}_objects>)
  else()
    add_library(${PX_NAME} MODULE ${PX_SOURCES})
    target_include_directories(${PX_NAME} PRIVATE ${PX_INCLUDES})
  endif()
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
  if(PX_LV2 AND PX_LV2_BUILDS)
    if(NOT PX_LV2_URI)
      set(PX_LV2_URI "urn:px:${PX_NAME}:")
    endif()
    px_add_lv2_bundle(${PX_NAME} "${PX_OUTPUT_DIR}/${PX_NAME}.lv2" "${PX_LV2_URI}"
                      "${PX_FRAMEWORK}")
  endif()
endfunction()

# The bundle <dir> of plug-in <name>: its binary, linked from the plug-in's objects, and its
# Turtle, written after the link from the plug-in's own file.
function(px_add_lv2_bundle name dir uri_base framework)
  if(NOT TARGET px_lv2)
    px_lv2_targets()
  endif()
  add_library(${name}_lv2 MODULE $<TARGET_OBJECTS:${name}_objects>
              "${PX_SDK_SOURCE_DIR}/${PX_LV2_ENTRY_NAME}")
  target_link_libraries(${name}_lv2 PRIVATE px_lv2 ${framework})
  target_compile_definitions(${name}_lv2 PRIVATE "PX_LV2_URI_BASE=\"${uri_base}\"")
  set_target_properties(${name}_lv2 PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX ""
    SUFFIX ".so"
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${dir}"
    PX_LV2_BUNDLE "${dir}")
  # Only lv2_descriptor is seen by the host.
  target_link_options(${name}_lv2 PRIVATE "-Wl,--version-script=${PX_CMAKE_DIR}/lv2.map"
                      -Wl,--no-undefined)
  set_property(TARGET ${name}_lv2 APPEND PROPERTY LINK_DEPENDS "${PX_CMAKE_DIR}/lv2.map")
  add_dependencies(${name}_lv2 ${name} px_lv2_ttl)
  add_custom_command(TARGET ${name}_lv2 POST_BUILD
    COMMAND px_lv2_ttl "$<TARGET_FILE:${name}>" "${uri_base}" "${name}.so" "${dir}"
    VERBATIM)
  set_target_properties(${name} PROPERTIES PX_LV2_BUNDLE "${dir}")
endfunction()

# px_install_lv2(<plug-in target> [DESTINATION <dir>]): installs the plug-in's LV2 bundle
# where Linux hosts look (default lib/lv2 under the prefix); nothing where no bundle is built.
function(px_install_lv2 target)
  cmake_parse_arguments(PX "" "DESTINATION" "" ${ARGN})
  if(NOT PX_DESTINATION)
    set(PX_DESTINATION lib/lv2)
  endif()
  get_target_property(dir ${target} PX_LV2_BUNDLE)
  if(dir)
    install(DIRECTORY "${dir}" DESTINATION "${PX_DESTINATION}")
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
