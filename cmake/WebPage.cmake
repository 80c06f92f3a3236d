# The program as a web page: main_windows.html on the project's own page, with
# main_windows.js, main_windows.wasm and the data folder packed into
# main_windows.data, fetched beside the page.

set(MAIN_WINDOWS_WEB_DATA "${PROJECT_SOURCE_DIR}/data" CACHE PATH "The folder packed into the page as data/")

# The page's canvas and its words take the window's size and caption from src/look.hpp.
set(MW_SHELL "${CMAKE_CURRENT_BINARY_DIR}/shell.html")
configure_file("${PROJECT_SOURCE_DIR}/web/shell.html" "${MW_SHELL}" @ONLY)
# The app's manifest, beside the page in the build folder, with the description.
configure_file("${PROJECT_SOURCE_DIR}/web/manifest.webmanifest" "${PROJECT_BINARY_DIR}/manifest.webmanifest" @ONLY)
file(GLOB MW_WEB_DATA_FILES CONFIGURE_DEPENDS "${MAIN_WINDOWS_WEB_DATA}/*")
set_target_properties(main_windows PROPERTIES SUFFIX .html LINK_DEPENDS "${MW_SHELL};${MW_WEB_DATA_FILES}")
target_link_options(main_windows PRIVATE
  "SHELL:--shell-file ${MW_SHELL}"
  "SHELL:--preload-file ${MAIN_WINDOWS_WEB_DATA}@/data"
  # So that exit() reaches the page's Module.onExit.
  -sEXIT_RUNTIME=1
  # No WebGL extension enabled up front: SDL's renderer draws with WebGL 1's
  # core, and enabling every one the browser offers (GL.initExtensions) is a
  # large part of the start-up's longest task.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  # Emscripten 3.1.6's HTML minifier fails on Debian.
  -sMINIFY_HTML=0)
