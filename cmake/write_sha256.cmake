# cmake -P write_sha256.cmake OUTPUT FILE...
# Writes OUTPUT in the format `sha256sum --check` reads: "<hash>  <file name>" per line.
set(lines "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
  set(file "${CMAKE_ARGV${i}}")
  file(SHA256 "${file}" hash)
  get_filename_component(name "${file}" NAME)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE "${CMAKE_ARGV3}" "${lines}")
