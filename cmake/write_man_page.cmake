# cmake -P write_man_page.cmake PROGRAM NAME LUA_FILTER PANDOC GZIP OUTPUT [EMULATOR...]:
# the manual page of the built PROGRAM, installed as NAME, from its own `help --manual`
# (the same texts as its --help), compressed as Debian's packages carry theirs (-n: no name
# or time inside, the same bytes each build).
set(program "${CMAKE_ARGV3}")
set(name "${CMAKE_ARGV4}")
set(filter "${CMAKE_ARGV5}")
set(pandoc "${CMAKE_ARGV6}")
set(gzip "${CMAKE_ARGV7}")
set(output "${CMAKE_ARGV8}")
include("${CMAKE_CURRENT_LIST_DIR}/script_arguments.cmake")
px_script_arguments(9 emulator)

get_filename_component(folder "${output}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
string(TOUPPER "${name}" title)
execute_process(COMMAND ${emulator} "${program}" help --manual
                OUTPUT_FILE "${folder}/${name}.md" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${pandoc}" --standalone --from markdown --to man
                        --lua-filter "${filter}" --metadata "title=${title}" --metadata section=1
                        --metadata "header=${name} manual" --output "${folder}/${name}.1"
                        "${folder}/${name}.md"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${gzip}" -9 -n -f "${folder}/${name}.1" COMMAND_ERROR_IS_FATAL ANY)
