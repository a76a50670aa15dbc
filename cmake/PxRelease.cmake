# The Windows plug-ins as users get them: optimised, stripped, their debug information kept
# aside in build/<preset>/debug/, free of build paths and time stamps (two builds of one
# commit in different folders give the same bytes), carrying a version resource, and packed
# with an install text and a SHA-256 list by the `package` target.

set(PX_DEBUG_DIR "${CMAKE_BINARY_DIR}/debug")
set(PX_PRODUCT_NAME "px plug-ins")

# Debug information is compiled in, then moved into a file of its own after the link.
# With several prefix maps GCC tries the last one first: the build folder lies inside the
# source folder in the presets.
set(px_release_flags -g "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
                     "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
# No exception can leave a plug-in alive, and sdk/px_sdk2/win32/lean_runtime.cpp ends the
# process where one would be raised: the unwinder stays out of the libraries.
list(APPEND px_release_flags -fno-exceptions -ffunction-sections -fdata-sections)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${px_release_flags}>")

# px_release_plugin(<target> <description>)
# Called by px_add_plugin for every Windows plug-in.
function(px_release_plugin target description)
  get_target_property(file_suffix ${target} SUFFIX)
  set(PX_RC_NAME "${target}")
  set(PX_RC_FILE "${target}${file_suffix}")
  set(PX_RC_DESCRIPTION "${description}")
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PX_SOURCE_ROOT}/cmake/version.rc.in" "${rc_file}" @ONLY)

  target_sources(${target} PRIVATE "${rc_file}"
                 "${PX_SOURCE_ROOT}/sdk/px_sdk2/win32/lean_runtime.cpp")
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp -Wl,--gc-sections)

  # objcopy writes a new PE time stamp unless SOURCE_DATE_EPOCH names one: 0, as the linker's.
  set(debug_file "${PX_DEBUG_DIR}/${PX_RC_FILE}.debug")
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PX_DEBUG_DIR}"
    COMMAND ${objcopy} --only-keep-debug "$<TARGET_FILE:${target}>" "${debug_file}"
    COMMAND ${objcopy} --strip-all "--add-gnu-debuglink=${debug_file}" "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()

# px_package_plugins(<target>...)
# The ZIP of `cmake --build --preset win32 --target package`: the given plug-ins, an install
# text, their SHA-256 list and the guide in HTML (docs/index.html), in a folder
# px-plugins-<version>-win32.
function(px_package_plugins)
  set(package_dir "${CMAKE_BINARY_DIR}/package")
  set(files)
  set(names)
  foreach(target IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${target}>")
    get_target_property(file_suffix ${target} SUFFIX)
    list(APPEND names "${target}${file_suffix}")
  endforeach()
  add_custom_command(OUTPUT "${package_dir}/SHA256SUMS.txt"
    COMMAND ${CMAKE_COMMAND} -P "${PX_SOURCE_ROOT}/cmake/write_sha256.cmake"
            "${package_dir}/SHA256SUMS.txt" ${files}
    DEPENDS ${ARGN} "${PX_SOURCE_ROOT}/cmake/write_sha256.cmake"
    VERBATIM)
  add_custom_target(px_checksums ALL DEPENDS "${package_dir}/SHA256SUMS.txt")

  find_program(PX_PANDOC pandoc REQUIRED)
  set(docs_dir "${PX_SOURCE_ROOT}/docs")
  file(GLOB docs_pages CONFIGURE_DEPENDS "${docs_dir}/*.md" "${docs_dir}/modules/*")
  add_custom_command(OUTPUT "${package_dir}/docs/index.html"
    COMMAND ${CMAKE_COMMAND} -P "${PX_SOURCE_ROOT}/cmake/render_docs.cmake" ${PX_PANDOC}
            "${docs_dir}" "${package_dir}/docs" "${PX_PRODUCT_NAME} ${PROJECT_VERSION}: the guide"
    DEPENDS ${docs_pages} "${PX_SOURCE_ROOT}/cmake/render_docs.cmake"
            "${PX_SOURCE_ROOT}/cmake/docs_html.lua"
    COMMENT "Rendering the guide to HTML"
    VERBATIM)
  add_custom_target(px_guide ALL DEPENDS "${package_dir}/docs/index.html")

  string(JOIN ", " PX_PACKAGE_FILES ${names})
  configure_file("${PX_SOURCE_ROOT}/cmake/INSTALL.txt.in" "${package_dir}/INSTALL.txt" @ONLY
                 NEWLINE_STYLE CRLF)

  install(TARGETS ${ARGN} LIBRARY DESTINATION . RUNTIME DESTINATION .)
  install(FILES "${package_dir}/INSTALL.txt" "${package_dir}/SHA256SUMS.txt" DESTINATION .)
  install(DIRECTORY "${package_dir}/docs" DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME px-plugins)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_FILE_NAME "px-plugins-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endfunction()
