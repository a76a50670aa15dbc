# `cmake --install <build> --prefix P`: the kit others build plug-ins on. Every install rule
# of the kit is here.
#   P/include/px_sdk2/        the framework's headers (abi/ the host boundary)
#   P/share/PxSdk2/src/       the framework's sources, built in each author's own build, so
#                             that one kit serves Linux 64-bit, Linux 32-bit and Windows;
#                             testing/ those of the test harness (PxSdk2::testing)
#   P/share/PxSdk2/examples/  the worked examples (example/, example_gui/) and the example patches
#                             (patches/) the guides link to
#   P/lib/cmake/PxSdk2/       the CMake package (PxSdk2::px_sdk2, px_add_plugin,
#                             PxSdk2::pxhost), the toolchain files of the 32-bit builds and
#                             the project template (PxNew.cmake, template/)
#   P/lib/lv2/                our plug-ins as LV2 bundles, where Linux hosts look
#   P/bin/pxhost              the reference host, to try plug-ins with, stripped
#   P/bin/pxhost32            the 32-bit reference host, which loads Windows files and 32-bit
#                             Linux ones; the 64-bit one hands those to it. A native build
#                             takes it from PX_KIT_HOST32 (the linux32 preset's build); a
#                             32-bit build installs its own pxhost under this name.
#   P/lib/px-sdk2/plugins/    the plug-ins, where pxhost finds them by their bare names
#   P/share/man/man1/         pxhost.1.gz and pxhost32.1.gz, where `man pxhost` finds them
#   P/share/bash-completion/completions/pxhost
#                             pxhost's bash completion, where bash-completion loads it
#   P/share/doc/px-sdk2/      the guides to using the kit and the reference, their links
#                             into the kit, the copyright and the Debian changelog
# The Windows build installs its release package instead (PxPackage.cmake). A native build
# packs the kit as a Debian package too: `cpack -G DEB` in its build folder.
if(WIN32)
  return()
endif()

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(PX_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/PxSdk2")
set(PX_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/px_sdk2")
set(PX_INSTALL_SOURCEDIR "${CMAKE_INSTALL_DATADIR}/PxSdk2/src")
set(PX_INSTALL_EXAMPLEDIR "${CMAKE_INSTALL_DATADIR}/PxSdk2/examples")
set(PX_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/px-sdk2")
# Not LIBDIR, which may hold an architecture: pxhost looks here (kInstalledPluginFolder).
set(PX_INSTALL_PLUGINDIR "lib/px-sdk2/plugins")
set(PX_SDK_DIR "${PROJECT_SOURCE_DIR}/sdk/px_sdk2")

install(DIRECTORY "${PX_SDK_DIR}/" DESTINATION "${PX_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h" PATTERN "win32" EXCLUDE)
list(TRANSFORM PX_SDK_SOURCE_NAMES PREPEND "${PX_SDK_DIR}/" OUTPUT_VARIABLE px_sdk_sources)
install(FILES ${px_sdk_sources} DESTINATION "${PX_INSTALL_SOURCEDIR}")
install(DIRECTORY "${PX_SDK_DIR}/win32" "${PX_SDK_DIR}/lv2" DESTINATION "${PX_INSTALL_SOURCEDIR}")
list(TRANSFORM PX_SDK_TESTING_SOURCE_NAMES PREPEND "${PX_SDK_DIR}/" OUTPUT_VARIABLE px_testing_sources)
install(FILES ${px_testing_sources} DESTINATION "${PX_INSTALL_SOURCEDIR}/testing")

configure_package_config_file(cmake/PxSdk2Config.cmake.in
  "${PROJECT_BINARY_DIR}/PxSdk2Config.cmake"
  INSTALL_DESTINATION "${PX_INSTALL_CMAKEDIR}"
  PATH_VARS PX_INSTALL_INCLUDEDIR PX_INSTALL_SOURCEDIR)
# The kit holds sources only, so a 32-bit build may use a kit installed by a 64-bit one.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/PxSdk2ConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  "${PROJECT_BINARY_DIR}/PxSdk2Config.cmake"
  "${PROJECT_BINARY_DIR}/PxSdk2ConfigVersion.cmake"
  cmake/PxPlugin.cmake
  cmake/PxFramework.cmake
  cmake/PxRelease.cmake
  cmake/PxNew.cmake
  cmake/check_exports.cmake
  cmake/plugin.map
  cmake/lv2.map
  cmake/version.rc.in
  cmake/toolchain-win32.cmake
  cmake/toolchain-linux32.cmake
  DESTINATION "${PX_INSTALL_CMAKEDIR}")
install(DIRECTORY cmake/template DESTINATION "${PX_INSTALL_CMAKEDIR}")

# The examples the guides point at.
install(FILES modules/example/example.cpp DESTINATION "${PX_INSTALL_EXAMPLEDIR}/example")
install(FILES modules/example_gui/example_gui.cpp DESTINATION "${PX_INSTALL_EXAMPLEDIR}/example_gui")
install(DIRECTORY examples/patches DESTINATION "${PX_INSTALL_EXAMPLEDIR}")

# The guides, their links into the repository turned into links into the kit (the kit's
# docs/ is share/doc/px-sdk2, the examples share/PxSdk2/examples).
set(px_kit_docs "${PROJECT_BINARY_DIR}/kit-docs")
file(REMOVE_RECURSE "${px_kit_docs}")
# (Without the link's "]", which CMake's lists would take for a bracket.)
set(px_doc_links
  "(../modules/example/" "(../../PxSdk2/examples/example/"
  "(../../modules/example/" "(../../../PxSdk2/examples/example/"
  "(../modules/example_gui/" "(../../PxSdk2/examples/example_gui/"
  "(../../modules/example_gui/" "(../../../PxSdk2/examples/example_gui/"
  "(../examples/patches/" "(../../PxSdk2/examples/patches/")
file(GLOB px_doc_pages RELATIVE "${PROJECT_SOURCE_DIR}/docs" CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/docs/*.md" "${PROJECT_SOURCE_DIR}/docs/modules/*.md")
# The guides about this repository's own checks stay in the repository, and so do the
# passages of the others marked <!-- repository only -->.
list(REMOVE_ITEM px_doc_pages performance.md reliability.md)
set(px_only_begin "<!-- repository only -->\n")
set(px_only_end "<!-- end of repository only -->\n")
string(LENGTH "${px_only_end}" px_only_end_length)
foreach(page IN LISTS px_doc_pages)
  file(READ "${PROJECT_SOURCE_DIR}/docs/${page}" text)
  while(TRUE)
    string(FIND "${text}" "${px_only_begin}" begin)
    string(FIND "${text}" "${px_only_end}" end)
    if(begin EQUAL -1 AND end EQUAL -1)
      break()
    elseif(begin EQUAL -1 OR end LESS begin)
      message(FATAL_ERROR "docs/${page}: a repository-only passage's marks do not pair up")
    endif()
    string(SUBSTRING "${text}" 0 ${begin} before)
    math(EXPR after_start "${end} + ${px_only_end_length}")
    string(SUBSTRING "${text}" ${after_start} -1 after)
    set(text "${before}${after}")
  endwhile()
  set(links ${px_doc_links})
  while(links)
    list(POP_FRONT links from to)
    string(REPLACE "${from}" "${to}" text "${text}")
  endwhile()
  file(WRITE "${px_kit_docs}/${page}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/${page}")
endforeach()
install(DIRECTORY "${px_kit_docs}/" DESTINATION "${PX_INSTALL_DOCDIR}")
install(DIRECTORY docs/modules/ DESTINATION "${PX_INSTALL_DOCDIR}/modules" FILES_MATCHING
        PATTERN "*.svg")
# The guides' own pictures (the panel's screenshot).
install(DIRECTORY docs/ DESTINATION "${PX_INSTALL_DOCDIR}" FILES_MATCHING PATTERN "*.png"
        PATTERN "modules" EXCLUDE)

# px_install_strip(<file in the prefix>): no symbols or debug information, so no build path.
function(px_install_strip file)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

foreach(plugin matrixdec matrixenc utilkit)
  if(TARGET ${plugin}_lv2)
    px_install_lv2(${plugin})
    px_install_strip("lib/lv2/${plugin}.lv2/${plugin}.so")
  endif()
endforeach()

if(TARGET pxhost AND PX_HOST_PE_LOADER)
  install(PROGRAMS $<TARGET_FILE:pxhost> DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME pxhost32)
  px_install_strip("${CMAKE_INSTALL_BINDIR}/pxhost32")
  get_target_property(px_man_page pxhost PX_MAN_PAGE)
  install(FILES "${px_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
elseif(TARGET pxhost)
  install(TARGETS pxhost RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  px_install_strip("${CMAKE_INSTALL_BINDIR}/pxhost")
  # The plug-ins the example patches play, where pxhost finds them by their bare names.
  foreach(plugin matrixdec matrixenc utilkit)
    install(TARGETS ${plugin} LIBRARY DESTINATION "${PX_INSTALL_PLUGINDIR}")
    px_install_strip("${PX_INSTALL_PLUGINDIR}/$<TARGET_FILE_NAME:${plugin}>")
  endforeach()
  get_target_property(px_man_page pxhost PX_MAN_PAGE)
  install(FILES "${px_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  get_target_property(px_completion pxhost PX_COMPLETION)
  install(FILES "${px_completion}" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")

  set(PX_KIT_HOST32 "${PROJECT_SOURCE_DIR}/build/linux32/bin/pxhost" CACHE FILEPATH
      "The 32-bit pxhost the kit carries as bin/pxhost32 (the linux32 preset's)")
  install(CODE "if(NOT EXISTS \"${PX_KIT_HOST32}\")
    message(FATAL_ERROR \"the kit carries a 32-bit pxhost, and ${PX_KIT_HOST32} is missing: \"
                        \"build it first (cmake --preset linux32 && cmake --build --preset \"
                        \"linux32 --target pxhost) or set PX_KIT_HOST32\")
  endif()")
  install(PROGRAMS "${PX_KIT_HOST32}" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME pxhost32)
  px_install_strip("${CMAKE_INSTALL_BINDIR}/pxhost32")
  # Its manual page, which its build writes beside its bin/ (host/cli/CMakeLists.txt).
  cmake_path(GET PX_KIT_HOST32 PARENT_PATH px_host32_bin)
  install(FILES "${px_host32_bin}/../man/pxhost32.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  include(cmake/PxDebian.cmake)
endif()
