# `cmake --install <build> --prefix P`: the kit others build plug-ins on. Every install rule
# of the kit is here.
#   P/include/px_sdk2/        the framework's headers (abi/ the host boundary)
#   P/share/PxSdk2/src/       the framework's sources, built in each author's own build, so
#                             that one kit serves Linux 64-bit, Linux 32-bit and Windows
#   P/lib/cmake/PxSdk2/       the CMake package (PxSdk2::px_sdk2, px_add_plugin) and the
#                             toolchain files of the 32-bit builds
#   P/bin/pxhost              the reference host, to try plug-ins with (a 32-bit build
#                             installs its pxhost as P/bin/pxhost32: the 64-bit one runs
#                             Windows files through it)
#   P/share/man/man1/pxhost.1 its manual page, where `man pxhost` finds it
#   P/share/doc/PxSdk2/       the framework, pxhost and patch guides
# The Windows build installs its release package instead (PxPackage.cmake).
if(WIN32)
  return()
endif()

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(PX_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/PxSdk2")
set(PX_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/px_sdk2")
set(PX_INSTALL_SOURCEDIR "${CMAKE_INSTALL_DATADIR}/PxSdk2/src")
set(PX_SDK_DIR "${PROJECT_SOURCE_DIR}/sdk/px_sdk2")

install(DIRECTORY "${PX_SDK_DIR}/" DESTINATION "${PX_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h" PATTERN "win32" EXCLUDE)
list(TRANSFORM PX_SDK_SOURCE_NAMES PREPEND "${PX_SDK_DIR}/" OUTPUT_VARIABLE px_sdk_sources)
install(FILES ${px_sdk_sources} DESTINATION "${PX_INSTALL_SOURCEDIR}")
install(DIRECTORY "${PX_SDK_DIR}/win32" DESTINATION "${PX_INSTALL_SOURCEDIR}")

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
  cmake/plugin.map
  cmake/version.rc.in
  cmake/toolchain-win32.cmake
  cmake/toolchain-linux32.cmake
  DESTINATION "${PX_INSTALL_CMAKEDIR}")

if(TARGET pxhost AND PX_HOST_PE_LOADER)
  install(PROGRAMS $<TARGET_FILE:pxhost> DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME pxhost32)
elseif(TARGET pxhost)
  install(TARGETS pxhost RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  get_target_property(px_man_page pxhost PX_MAN_PAGE)
  install(FILES "${px_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
install(FILES docs/framework.md docs/pxhost.md docs/patches.md
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/PxSdk2")
