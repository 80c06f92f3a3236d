# The version, the description and the licence, each written once, in the
# file Debian's tools read before any build runs: the newest entry of
# debian/changelog, the Description of debian/control, whose first line is
# the summary, and the licence of debian/copyright's first Files paragraph
# (the program's). Read before project(), which takes the version.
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
# The longer description, as AppStream's paragraphs: debian/control's
# continuation lines, " ." between paragraphs.
file(STRINGS "${mw_debian}/control" mw_control)
set(MW_DESCRIPTION_PARAGRAPHS "")
set(mw_in_description OFF)
set(mw_paragraph "")
foreach(mw_line IN LISTS mw_control)
  if(mw_line MATCHES "^Description: ")
    set(mw_in_description ON)
  elseif(mw_in_description AND mw_line MATCHES "^ (.*)$")
    set(mw_text "${CMAKE_MATCH_1}")
    if(mw_text STREQUAL ".")
      list(APPEND MW_DESCRIPTION_PARAGRAPHS "${mw_paragraph}")
      set(mw_paragraph "")
    elseif(mw_paragraph STREQUAL "")
      set(mw_paragraph "${mw_text}")
    else()
      string(APPEND mw_paragraph " ${mw_text}")
    endif()
  elseif(mw_in_description)
    break()
  endif()
endforeach()
if(NOT mw_paragraph STREQUAL "")
  list(APPEND MW_DESCRIPTION_PARAGRAPHS "${mw_paragraph}")
endif()
if(NOT MW_DESCRIPTION_PARAGRAPHS)
  message(FATAL_ERROR "debian/control's Description has no longer text")
endif()

# Debian's copyright format names the MIT licence Expat; SPDX, which
# AppStream takes, MIT.
file(STRINGS "${mw_debian}/copyright" mw_licence REGEX "^License: " LIMIT_COUNT 1)
string(REGEX REPLACE "^License: " "" MW_LICENCE_DEBIAN "${mw_licence}")
set(mw_spdx_names "Expat=MIT")
if(NOT MW_LICENCE_DEBIAN MATCHES "^[A-Za-z0-9.+-]+$")
  message(FATAL_ERROR "debian/copyright's first licence is '${MW_LICENCE_DEBIAN}'")
endif()
set(MW_LICENCE_SPDX "${MW_LICENCE_DEBIAN}")
foreach(mw_pair IN LISTS mw_spdx_names)
  if(mw_pair MATCHES "^${MW_LICENCE_DEBIAN}=(.*)$")
    set(MW_LICENCE_SPDX "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Who publishes it, as LICENSE names them: the Windows version information's
# CompanyName, the MSI's Manufacturer and Apps & features' Publisher, and
# AppStream's developer.
set(MW_PUBLISHER "the main_windows project authors")
# The publisher's and the program's reverse-DNS names, for AppStream and the
# desktop entry's file: the placeholder domain of debian/control's Maintainer
# address, reversed, with underscores for its hyphens, then the program's name.
set(MW_DEVELOPER_ID "example.c_seed_eb521db2")
set(MW_APP_ID "${MW_DEVELOPER_ID}.main_windows")
# AppStream 1.0 (Debian 13 on) wants a home page. The project has no site of
# its own yet: this is the same placeholder domain, to be replaced by the
# site's address once there is one.
set(MW_HOMEPAGE "https://c-seed-eb521db2.example/")
