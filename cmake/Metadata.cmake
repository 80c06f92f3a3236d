# The version and the description, each written once, in the file Debian's
# tools read before any build runs: the newest entry of debian/changelog, and
# the Description of debian/control, whose first line is the summary. Read
# before project(), which takes the version.
set(mw_debian "${CMAKE_CURRENT_LIST_DIR}/../debian")
file(STRINGS "${mw_debian}/changelog" mw_newest LIMIT_COUNT 1)
# A stable release's build adds its suffix (~deb12u1) to the base version.
if(NOT mw_newest MATCHES "^main-windows \\(([0-9]+\\.[0-9]+\\.[0-9]+)(~deb[0-9]+u[0-9]+)?\\) ")
  message(FATAL_ERROR "debian/changelog starts with '${mw_newest}', not a version MAJOR.MINOR.PATCH")
endif()
set(MW_VERSION ${CMAKE_MATCH_1})
file(STRINGS "${mw_debian}/control" mw_description REGEX "^Description: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Description: " "" MW_SUMMARY "${mw_description}")
if(MW_SUMMARY STREQUAL "")
  message(FATAL_ERROR "debian/control has no Description")
endif()
