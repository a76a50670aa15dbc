# cmake -P write_completion.cmake PROGRAM OUTPUT [EMULATOR...]: the bash completion of the
# built PROGRAM, from its own `help --completion bash` (the same option table as its --help).
set(program "${CMAKE_ARGV3}")
set(output "${CMAKE_ARGV4}")
include("${CMAKE_CURRENT_LIST_DIR}/script_arguments.cmake")
px_script_arguments(5 emulator)

get_filename_component(folder "${output}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${emulator} "${program}" help --completion bash OUTPUT_FILE "${output}"
                COMMAND_ERROR_IS_FATAL ANY)
