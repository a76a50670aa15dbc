# px_script_arguments(FIRST VAR): the arguments of a `cmake -P` script from CMAKE_ARGV<FIRST>
# on, as a list in VAR (none when there are fewer), for a script's trailing arguments such as
# the emulator a cross build runs its programs under.
function(px_script_arguments first var)
  set(arguments)
  foreach(i RANGE ${first} ${CMAKE_ARGC})
    if(i LESS CMAKE_ARGC)
      list(APPEND arguments "${CMAKE_ARGV${i}}")
    endif()
  endforeach()
  set(${var} "${arguments}" PARENT_SCOPE)
endfunction()
