# The Windows plug-ins as users get them: optimised, stripped, their debug information kept
# aside in <build>/debug/, free of build paths and time stamps (two builds of one commit in
# different folders give the same bytes; the compile options come with the framework's
# target, PxFramework.cmake), carrying a version resource.

# px_release_plugin(<target> <description>)
# Called by px_add_plugin for every Windows plug-in. The version resource names the
# product PX_PRODUCT_NAME, or the calling project's name when that is not set.
function(px_release_plugin target description)
  get_target_property(file_suffix ${target} SUFFIX)
  set(PX_RC_NAME "${target}")
  set(PX_RC_FILE "${target}${file_suffix}")
  set(PX_RC_DESCRIPTION "${description}")
  if(NOT PX_PRODUCT_NAME)
    set(PX_PRODUCT_NAME "${PROJECT_NAME}")
  endif()
  # A resource version has four numbers: missing ones are 0.
  set(PX_RC_VERSION "${PROJECT_VERSION}")
  if(NOT PX_RC_VERSION)
    set(PX_RC_VERSION "${PX_SDK_VERSION}")
  endif()
  string(REPLACE "." ";" numbers "${PX_RC_VERSION}.0.0.0")
  list(SUBLIST numbers 0 3 numbers)
  string(JOIN "," PX_RC_VERSION_NUMBERS ${numbers})
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PX_CMAKE_DIR}/version.rc.in" "${rc_file}" @ONLY)

  target_sources(${target} PRIVATE "${rc_file}" "${PX_SDK_SOURCE_DIR}/win32/lean_runtime.cpp")
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp -Wl,--gc-sections)

  # objcopy writes a new PE time stamp unless SOURCE_DATE_EPOCH names one: 0, as the linker's.
  set(debug_dir "${CMAKE_BINARY_DIR}/debug")
  set(debug_file "${debug_dir}/${PX_RC_FILE}.debug")
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${debug_dir}"
    COMMAND ${objcopy} --only-keep-debug "$<TARGET_FILE:${target}>" "${debug_file}"
    COMMAND ${objcopy} --strip-all "--add-gnu-debuglink=${debug_file}" "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
