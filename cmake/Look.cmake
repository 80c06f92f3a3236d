# Reads src/look.hpp, the one place of what the window shows and of the data
# files' names, into variables MW_LOOK_<name> (MW_LOOK_caption,
# MW_LOOK_window_width, ...), for the files the build writes. As a script it
# prints one of them, for the shell scripts:
#   cmake -DNAME=font_file -P cmake/Look.cmake
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../src/look.hpp" mw_look_lines REGEX "^constexpr ")
foreach(mw_line IN LISTS mw_look_lines)
  if(NOT mw_line MATCHES "^constexpr [a-z ]+[ *]([a-z_]+) = \"?([^\";]*)\"?;")
    message(FATAL_ERROR "src/look.hpp: not one constant on a line: ${mw_line}")
  endif()
  set(MW_LOOK_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # A build configured before a change to src/look.hpp configures itself again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../src/look.hpp")
endif()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED NAME OR NOT DEFINED MW_LOOK_${NAME})
    message(FATAL_ERROR "usage: cmake -DNAME=<a constant of src/look.hpp> -P cmake/Look.cmake")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${MW_LOOK_${NAME}}")
endif()
