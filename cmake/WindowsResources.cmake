# The exe's resources on Windows: its icon, its version information and its
# manifest (windows/), compiled by windres into the program.
enable_language(RC)

set(MAIN_WINDOWS_ICON "${PROJECT_SOURCE_DIR}/windows/main_windows.ico" CACHE FILEPATH
  "The exe's icon, 16 to 256 pixels, made from the logo by scripts/make-assets")
set(MW_DESCRIPTION "${MW_SUMMARY}")
# The exe's file version, which the MSI's File table gives too: Windows
# Installer compares it with an installed copy's.
set(MW_FILE_VERSION "${PROJECT_VERSION}.0")
string(REPLACE "." "," MW_FILE_VERSION_RC "${MW_FILE_VERSION}")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" MW_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

if(EXISTS "${MAIN_WINDOWS_ICON}")
  set(MW_ICON "${MAIN_WINDOWS_ICON}")
  set(MW_ICON_RESOURCE "1 ICON \"${MW_ICON}\"")
else()
  message(WARNING "${MAIN_WINDOWS_ICON} is missing: the exe is built without an icon")
endif()
set(MW_MANIFEST "${PROJECT_BINARY_DIR}/main_windows.manifest")
configure_file(windows/main_windows.manifest.in "${MW_MANIFEST}" @ONLY)
configure_file(windows/main_windows.rc.in "${PROJECT_BINARY_DIR}/main_windows.rc" @ONLY)
target_sources(main_windows PRIVATE "${PROJECT_BINARY_DIR}/main_windows.rc")
# windres reads the manifest and the icon: a change to them rebuilds it.
set_source_files_properties("${PROJECT_BINARY_DIR}/main_windows.rc" PROPERTIES
  OBJECT_DEPENDS "${MW_MANIFEST};${MW_ICON}")
