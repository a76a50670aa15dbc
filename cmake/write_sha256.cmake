# cmake -P write_sha256.cmake OUTPUT FILE...
# Writes OUTPUT in the format `sha256sum --check` reads: "<hash>  <file name>" per line.
include("${CMAKE_CURRENT_LIST_DIR}/script_arguments.cmake")
px_script_arguments(4 files)
set(lines "")
foreach(file IN LISTS files)
  file(SHA256 "${file}" hash)
  get_filename_component(name "${file}" NAME)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE "${CMAKE_ARGV3}" "${lines}")
