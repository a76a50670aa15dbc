# `cpack -G DEB` in a native build folder: the kit as a Debian package (px-sdk2), installed
# under /usr: headers, framework sources, the CMake package, both pxhosts with their manual
# pages, the plug-ins, and the guides with the copyright and the Debian changelog under
# /usr/share/doc/px-sdk2. Its dependencies are what the two pxhosts load and what an
# author's build needs; the Windows cross compiler and lv2-dev (for LV2 bundles) are
# recommended, not required.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME px-sdk2)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# A Debian revision: the package is made from the kit's own sources, packaged once.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(PX_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
# The changelog entry's date: the release's, fixed so that the package is the same each build.
set(PX_DEBIAN_DATE "Tue, 15 Dec 2026 00:00:00 +0000")
set(CPACK_PACKAGE_VENDOR "px plug-ins")
# A globally routable address, as Debian asks (not localhost).
set(CPACK_PACKAGE_CONTACT "px plug-ins maintainers <px-plugins@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "kit for building px audio plug-ins, with the reference host pxhost")
# The extended description (the summary above is its first line), in lines Debian's tools
# show unwrapped.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The framework for writing modules of px audio plug-ins in C++, its CMake
package, a project template and the toolchain files for 32-bit Linux and
Windows builds; the reference hosts pxhost and pxhost32, which list,
validate, render, play and plot plug-ins (pxhost32 loads 32-bit Windows
files); the plug-ins matrixdec, matrixenc and utilkit, and guides to using
the kit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# pxhost32 is an i386 program (run under qemu-i386 where the kernel runs no 32-bit ones):
# its libraries are named with their architecture, which needs i386 added to dpkg first
# (`dpkg --add-architecture i386`). pxhost plays live through libjack (the JACK 2 library
# or its PipeWire stand-in), resamples through libsoxr and plots through gnuplot.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libsndfile1, libsoxr0, libjack-jackd2-0 | libjack-0.125, cmake (>= 3.25), g++ (>= 4:12), ninja-build | make, libc6:i386, libstdc++6:i386, libgcc-s1:i386, libsndfile1:i386")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++-mingw-w64-i686, qemu-user, lv2-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnuplot")
set(CPACK_STRIP_FILES OFF)

# The copyright and the changelog where Debian's tools look for them, and lintian's
# overrides (pxhost32 is i386 in an amd64 package on purpose).
set(px_debian_folder "${PROJECT_BINARY_DIR}/debian")
configure_file(cmake/debian/copyright.in "${px_debian_folder}/copyright" @ONLY)
configure_file(cmake/debian/changelog.in "${px_debian_folder}/changelog.Debian" @ONLY)
execute_process(COMMAND gzip -9 -n -f "${px_debian_folder}/changelog.Debian"
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${px_debian_folder}/copyright" "${px_debian_folder}/changelog.Debian.gz"
        DESTINATION "${PX_INSTALL_DOCDIR}")
install(FILES cmake/debian/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME px-sdk2)
include(CPack)
