# cmake -P <kit>/lib/cmake/PxSdk2/PxNew.cmake NAME [--gui]
# Writes a new plug-in project into the folder NAME: CMakeLists.txt (find_package, one
# px_add_plugin, a CTest test that validates the built file and one that drives the module
# in-process), NAME.cpp with one module and its registry (a GUI side and its panel pins too
# with --gui), NAME_test.cpp and a README with the commands that build it for Linux and
# Windows. Refuses to write over an existing folder.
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
set(PIN_COUNT 3)
if(gui)
  file(READ "${template}/gui_side.cpp.in" GUI_CLASS)
  file(READ "${template}/gui_pins.in" GUI_PINS)
  file(READ "${template}/gui_pin_rows.in" GUI_PIN_ROWS)
  file(READ "${template}/gui_test.cpp.in" GUI_TEST)
  set(PIN_COUNT 6)
  set(GUI_MAKER "&px_make_gui<GUI_${name}>")
  set(GUI_SYSTEM_INCLUDE "#include <cstdio>\n")
  set(GUI_INCLUDE "#include \"PXGUI_Pin.h\"\n#include \"PXGUI_base.h\"\n")
  set(GUI_CLOCK_INCLUDE "#include \"px_clock.h\"\n")
  set(GUI_TEST_CALL "\n        guiSide(plugin);")
else()
  foreach(part GUI_CLASS GUI_PINS GUI_PIN_ROWS GUI_TEST GUI_TEST_CALL GUI_SYSTEM_INCLUDE
               GUI_INCLUDE GUI_CLOCK_INCLUDE)
    set(${part} "")
  endforeach()
  set(GUI_MAKER "nullptr")
endif()
string(CONFIGURE "${GUI_CLASS}" GUI_CLASS @ONLY)
string(CONFIGURE "${GUI_TEST}" GUI_TEST @ONLY)
configure_file("${template}/CMakeLists.txt.in" "${project_dir}/CMakeLists.txt" @ONLY)
configure_file("${template}/module.cpp.in" "${project_dir}/${name}.cpp" @ONLY)
configure_file("${template}/test.cpp.in" "${project_dir}/${name}_test.cpp" @ONLY)
configure_file("${template}/README.md.in" "${project_dir}/README.md" @ONLY)
message(STATUS "wrote ${project_dir}: see its README.md")
