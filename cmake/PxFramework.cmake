# What every build of the framework needs, in the repository, as a subproject and in an
# installed kit alike: its sources, and the usage requirements that travel with its target
# to every plug-in that links it.

set(PX_SDK_SOURCE_NAMES
  PXModule_base.cpp
  PXPin.cpp
  PXGUI_base.cpp
  PXGUI_Pin.cpp
  PXModuleMain.cpp
  px_check.cpp
  px_clock.cpp)

# The LV2 side (lv2/): the host a bundle's binary carries, the Turtle writer the build runs,
# and the binary's entry, compiled into each bundle with its plug-in's objects.
set(PX_LV2_SOURCE_NAMES lv2/px_lv2_ports.cpp lv2/px_lv2_registry.cpp lv2/px_lv2_instance.cpp)
set(PX_LV2_WRITER_NAMES lv2/px_lv2_turtle.cpp lv2/px_lv2_ttl.cpp)
set(PX_LV2_ENTRY_NAME lv2/px_lv2_entry.cpp)

# Whether this build makes LV2 bundles: a Linux build for the machine it runs on (the
# Turtle writer loads the built plug-in), whose plug-ins resolve all their symbols, with
# Debian's lv2-dev headers (without them PX_LV2_HEADERS_MISSING is set).
set(PX_LV2_BUILDS OFF)
set(PX_LV2_HEADERS_MISSING OFF)
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND (NOT DEFINED PX_PLUGIN_NO_UNDEFINED OR PX_PLUGIN_NO_UNDEFINED))
  find_path(PX_LV2_INCLUDE_DIR lv2/core/lv2.h)
  if(PX_LV2_INCLUDE_DIR)
    set(PX_LV2_BUILDS ON)
  else()
    set(PX_LV2_HEADERS_MISSING ON)
  endif()
endif()

# px_lv2_targets(): px_lv2, the library every bundle's binary links, and px_lv2_ttl, the
# Turtle writer, from the sources in PX_SDK_SOURCE_DIR and the host boundary's headers in
# PX_ABI_INCLUDE_DIR; made by the first plug-in that asks for a bundle.
function(px_lv2_targets)
  list(TRANSFORM PX_LV2_SOURCE_NAMES PREPEND "${PX_SDK_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
  add_library(px_lv2 STATIC ${sources})
  target_include_directories(px_lv2 PUBLIC "${PX_SDK_SOURCE_DIR}/lv2" "${PX_ABI_INCLUDE_DIR}"
                             "${PX_LV2_INCLUDE_DIR}")
  set_target_properties(px_lv2 PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        POSITION_INDEPENDENT_CODE ON CXX_EXTENSIONS OFF)
  px_sdk2_requirements(px_lv2 PUBLIC)
  list(TRANSFORM PX_LV2_WRITER_NAMES PREPEND "${PX_SDK_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
  add_executable(px_lv2_ttl ${sources})
  target_link_libraries(px_lv2_ttl PRIVATE px_lv2)
  set_target_properties(px_lv2_ttl PROPERTIES CXX_EXTENSIONS OFF)
  add_library(PxSdk2::px_lv2 ALIAS px_lv2)
endfunction()

# The in-process test harness (testing/): a test program links it to drive a module as the
# host does. It runs beside the build, never inside a plug-in.
set(PX_SDK_TESTING_SOURCE_NAMES
  testing/px_test_clock.cpp
  testing/px_test_plugin.cpp
  testing/px_test_values.cpp
  testing/px_test_audio.cpp
  testing/px_test_gui.cpp)

# px_add_testing_library(<target> <source dir> <include dirs...>)
function(px_add_testing_library target source_dir)
  list(TRANSFORM PX_SDK_TESTING_SOURCE_NAMES PREPEND "${source_dir}/" OUTPUT_VARIABLE sources)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${ARGN})
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
  # The test program carries the harness's clock and exports it, where the plug-ins it
  # loads look for it: time in a test is the test's to set.
  target_link_options(${target} INTERFACE "LINKER:--undefined=px_host_clock_ms"
                      "LINKER:--export-dynamic-symbol=px_host_clock_ms")
endfunction()

# px_sdk2_requirements(<target> PUBLIC|INTERFACE)
function(px_sdk2_requirements target scope)
  target_compile_features(${target} ${scope} cxx_std_20)
  # Module arithmetic is fixed to the bit: no fused multiply-adds, ever.
  target_compile_options(${target} ${scope} "$<$<COMPILE_LANGUAGE:CXX>:-ffp-contract=off>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86|x86$")
    # x87 keeps 80-bit intermediates; SSE rounds every operation to float.
    target_compile_options(${target} ${scope} "$<$<COMPILE_LANGUAGE:CXX>:-msse2;-mfpmath=sse>")
  endif()
  if(WIN32)
    # Release files free of build paths: debug information is compiled in, then moved
    # into a file of its own after the link (px_release_plugin). With several prefix maps
    # GCC tries the last one first: the build folder may lie inside the source folder, and
    # the framework's sources inside either (in this repository) or outside both (in a kit
    # or a subproject).
    # No exception can leave a plug-in alive, and win32/lean_runtime.cpp ends the process
    # where one would be raised: the unwinder stays out of the libraries.
    set(release_options -g "-ffile-prefix-map=${PX_SDK_SOURCE_DIR}=px_sdk2"
        "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build"
        -fno-exceptions -ffunction-sections -fdata-sections)
    target_compile_options(${target} ${scope} "$<$<COMPILE_LANGUAGE:CXX>:${release_options}>")
  else()
    # GCC may make a static local of an inline function a process-wide GNU unique
    # symbol, which two plug-ins would then share; clang never does.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} ${scope} -fno-gnu-unique)
    endif()
    target_link_libraries(${target} ${scope} ${CMAKE_DL_LIBS})
  endif()
endfunction()
