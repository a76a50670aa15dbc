# `cpack -G DEB` in a native build folder: the kit as a Debian package (px-sdk2), installed
# under /usr: headers, framework sources, the CMake package, both pxhosts, the manual page
# and the guides under /usr/share. Its dependencies are what the two pxhosts load and what an
# author's build needs; the Windows cross compiler and
# lv2-dev (for LV2 bundles) are recommended, not required.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME px-sdk2)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "px plug-ins")
set(CPACK_PACKAGE_CONTACT "px plug-ins maintainers <px-plugins@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "kit for building px audio plug-ins, with the reference host pxhost")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# pxhost32 is an i386 program (run under qemu-i386 where the kernel runs no 32-bit ones),
# so its libraries are named with their architecture.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libsndfile1, cmake (>= 3.25), g++ (>= 4:12), ninja-build | make, libc6:i386, libstdc++6:i386, libsndfile1:i386")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++-mingw-w64-i686, qemu-user, lv2-dev")
set(CPACK_STRIP_FILES OFF)
include(CPack)
