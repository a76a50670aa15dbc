# The Windows deliverables' package (the repository's own plug-ins only).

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
    COMMAND ${CMAKE_COMMAND} -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write_sha256.cmake"
            "${package_dir}/SHA256SUMS.txt" ${files}
    DEPENDS ${ARGN} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write_sha256.cmake"
    VERBATIM)
  add_custom_target(px_checksums ALL DEPENDS "${package_dir}/SHA256SUMS.txt")

  find_program(PX_PANDOC pandoc REQUIRED)
  set(docs_dir "${PROJECT_SOURCE_DIR}/docs")
  file(GLOB docs_pages CONFIGURE_DEPENDS "${docs_dir}/*.md" "${docs_dir}/modules/*")
  add_custom_command(OUTPUT "${package_dir}/docs/index.html"
    COMMAND ${CMAKE_COMMAND} -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/render_docs.cmake" ${PX_PANDOC}
            "${docs_dir}" "${package_dir}/docs" "${PX_PRODUCT_NAME} ${PROJECT_VERSION}: the guide"
    DEPENDS ${docs_pages} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/render_docs.cmake"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/docs_html.lua"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/docs_html_style.html"
    COMMENT "Rendering the guide to HTML"
    VERBATIM)
  add_custom_target(px_guide ALL DEPENDS "${package_dir}/docs/index.html")

  string(JOIN ", " PX_PACKAGE_FILES ${names})
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/INSTALL.txt.in" "${package_dir}/INSTALL.txt" @ONLY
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
