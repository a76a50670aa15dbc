# cmake -P <kit>/lib/cmake/PxSdk2/PxNew.cmake NAME [--gui]
# Writes a new plug-in project into the folder NAME: CMakeLists.txt (find_package, one
# px_add_plugin, a CTest test that validates the built file), NAME.cpp with one module and
# its registry (a GUI side too with --gui) and a README with the commands that build it for
# Linux and Windows. Refuses to write over an existing folder.
set(usage "usage: cmake -P ${CMAKE_CURRENT_LIST_FILE} NAME [--gui]")
set(name "${CMAKE_ARGV3}")
set(gui OFF)
if(CMAKE_ARGC GREATER 4)
  if(NOT CMAKE_ARGV4 STREQUAL "--gui" OR CMAKE_ARGC GREATER 5)
    message(FATAL_ERROR "${usage}")
  endif()
  set(gui ON)
endif()
# The name is the target, the file and the module's class: a C++ identifier.
if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9_]*$")
  message(FATAL_ERROR "${usage}\nNAME starts with a letter and holds letters, digits and _")
endif()
get_filename_component(project_dir "${name}" ABSOLUTE)
if(EXISTS "${project_dir}")
  message(FATAL_ERROR "${project_dir} exists already; choose another NAME or folder")
endif()

set(NAME "${name}")
# The kit this script belongs to, for the README's commands.
get_filename_component(KIT_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(template "${CMAKE_CURRENT_LIST_DIR}/template")
if(gui)
  file(READ "${template}/gui_side.cpp.in" GUI_CLASS)
  set(GUI_MAKER "&px_make_gui<GUI_${name}>")
  set(GUI_INCLUDE "#include \"PXGUI_base.h\"\n")
else()
  set(GUI_CLASS "")
  set(GUI_MAKER "nullptr")
  set(GUI_INCLUDE "")
endif()
string(CONFIGURE "${GUI_CLASS}" GUI_CLASS @ONLY)
configure_file("${template}/CMakeLists.txt.in" "${project_dir}/CMakeLists.txt" @ONLY)
configure_file("${template}/module.cpp.in" "${project_dir}/${name}.cpp" @ONLY)
configure_file("${template}/README.md.in" "${project_dir}/README.md" @ONLY)
message(STATUS "wrote ${project_dir}: see its README.md")
