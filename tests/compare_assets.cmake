# Rebuilds the data files and the icons into OUT_DIR with scripts/make-assets
# and fails unless each one matches the committed copy in SOURCE_DIR byte for
# byte, and make-assets wrote nothing that is not committed.
#
#   cmake -DSOURCE_DIR=<project root> -DOUT_DIR=<scratch dir> -P compare_assets.cmake

cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...) in script mode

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

include("${SOURCE_DIR}/cmake/Look.cmake")
set(linux_icons "")
foreach(size 16 24 32 48 64 96 128 256 512)
  list(APPEND linux_icons linux/icons/main_windows-${size}.png)
endforeach()
set(expected
  data/${MW_LOOK_font_file} data/${MW_LOOK_logo_file} ${linux_icons} windows/main_windows.ico
  web/icons/icon-192.png web/icons/icon-512.png web/icons/maskable-512.png
  web/icons/apple-touch-icon.png web/icons/favicon-32.png)

set(differing "")
file(GLOB_RECURSE written RELATIVE "${OUT_DIR}" "${OUT_DIR}/*")
foreach(name IN LISTS written)
  if(NOT name IN_LIST expected)
    list(APPEND differing "${name} (written by make-assets, but not checked here)")
  endif()
endforeach()
foreach(name IN LISTS expected)
  set(committed "${SOURCE_DIR}/${name}")
  set(rebuilt "${OUT_DIR}/${name}")
  if(NOT EXISTS "${committed}")
    list(APPEND differing "${name} (not committed)")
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
    "The data files or the icons do not match a fresh build of their sources:\n  ${report}\n"
    "If assets/ was changed on purpose, run scripts/make-assets and commit what it wrote; "
    "otherwise the build depends on something outside the repo.")
endif()
list(LENGTH expected count)
message(STATUS "The ${count} data files and icons match a fresh build (${OUT_DIR})")
