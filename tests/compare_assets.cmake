# Rebuilds the data files and the desktop icon into OUT_DIR with
# scripts/make-assets and fails unless each one matches the committed copy in
# SOURCE_DIR/data (the icon: SOURCE_DIR/linux) byte for byte.
#
#   cmake -DSOURCE_DIR=<project root> -DOUT_DIR=<scratch dir> -P compare_assets.cmake

foreach(var SOURCE_DIR OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare_assets.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(
  COMMAND bash "${SOURCE_DIR}/scripts/make-assets" "${OUT_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scripts/make-assets failed (${status})")
endif()

set(differing "")
foreach(committed_name data/pf_ronda_seven.ttf data/SDL_logo.png linux/main_windows.png)
  get_filename_component(name "${committed_name}" NAME)
  set(committed "${SOURCE_DIR}/${committed_name}")
  set(rebuilt "${OUT_DIR}/${name}")
  if(NOT EXISTS "${committed}")
    list(APPEND differing "${committed_name} (not committed)")
    continue()
  endif()
  if(NOT EXISTS "${rebuilt}")
    list(APPEND differing "${name} (not written by make-assets)")
    continue()
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${committed}" "${rebuilt}"
    RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    file(SIZE "${committed}" committed_size)
    file(SIZE "${rebuilt}" rebuilt_size)
    list(APPEND differing "${name} (committed ${committed_size} bytes, rebuilt ${rebuilt_size} bytes)")
  endif()
endforeach()

if(differing)
  list(JOIN differing "\n  " report)
  message(FATAL_ERROR
    "data/ or the icon does not match a fresh build of its sources:\n  ${report}\n"
    "If assets/ was changed on purpose, run scripts/make-assets and commit data/ and linux/; "
    "otherwise the build depends on something outside the repo.")
endif()
message(STATUS "data/ and the icon match a fresh build (${OUT_DIR})")
