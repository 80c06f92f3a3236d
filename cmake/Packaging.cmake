# What `cmake --install` puts where, and the zip CPack makes of it for
# Windows. The Debian package is debhelper's, from the same install rules.
#
# On Windows the program (the SDL libraries linked in) and data/ sit together in
# one folder, as a user unpacks and double-clicks it. Elsewhere the usual
# tree: bin/main_windows, its data in share/main_windows/data, the licence
# in share/doc/main_windows, a desktop entry, its icon and a manual page.
# The program reads the data installed with it, from wherever it is started;
# data/ in the folder it is started in only when it has none of its own.

# The Debian package (debian/, built by debhelper) ships the licence as its
# copyright file, so it turns MAIN_WINDOWS_DEBIAN_DOCS on and installs no
# second copy.
if(PROJECT_IS_TOP_LEVEL AND NOT WIN32)
  option(MAIN_WINDOWS_DEBIAN_DOCS "Leave the licence to the Debian package's copyright file" OFF)
endif()

if(WIN32)
  set(MW_BIN_DIR .)
  set(MW_DATA_DIR .)
  set(MW_DOC_DIR .)
else()
  include(GNUInstallDirs)
  set(MW_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(MW_DATA_DIR ${CMAKE_INSTALL_DATADIR}/main_windows)
  set(MW_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

# For a program that cannot tell where it is. On Windows the folder is
# wherever the zip was unpacked, and the web page has no other.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  target_compile_definitions(main_windows_core PRIVATE
    MW_CONFIGURED_DATA="${CMAKE_INSTALL_FULL_DATADIR}/main_windows/data")
endif()

install(TARGETS main_windows RUNTIME DESTINATION ${MW_BIN_DIR})
install(FILES data/${MW_LOOK_font_file} data/${MW_LOOK_logo_file} DESTINATION ${MW_DATA_DIR}/data)
# Text files for Windows with CR LF line ends, which Notepad before
# Windows 10 1809 needs to show more than one line.
function(mw_crlf source output)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${output}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()

if(WIN32)
  # With its extension, so that a double-click opens it in Notepad.
  mw_crlf(LICENSE "${PROJECT_BINARY_DIR}/crlf/LICENSE.txt")
  install(FILES "${PROJECT_BINARY_DIR}/crlf/LICENSE.txt" DESTINATION ${MW_DOC_DIR})
elseif(NOT MAIN_WINDOWS_DEBIAN_DOCS)
  install(FILES LICENSE DESTINATION ${MW_DOC_DIR})
endif()

# Compressed as Debian's policy wants them: gzip -9n keeps neither the name
# nor the time, so the same text gives the same bytes.
function(mw_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  set(MW_LINUX ${PROJECT_SOURCE_DIR}/linux)
  set(MW_MANPAGE ${PROJECT_BINARY_DIR}/main_windows.1)
  configure_file(${MW_LINUX}/main_windows.1.in ${MW_MANPAGE} @ONLY)
  mw_gzip(${MW_MANPAGE} ${MW_MANPAGE}.gz)
  install(FILES ${MW_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The desktop entry's file is named for the program's AppStream id, as
  # AppStream wants; its command stays main_windows.
  configure_file(${MW_LINUX}/${MW_APP_ID}.desktop.in ${PROJECT_BINARY_DIR}/${MW_APP_ID}.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${MW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The software centres' listing: AppStream's paragraphs, each escaped for XML.
  set(MW_METAINFO_DESCRIPTION "")
  foreach(paragraph IN LISTS MW_DESCRIPTION_PARAGRAPHS)
    string(REPLACE "&" "&amp;" paragraph "${paragraph}")
    string(REPLACE "<" "&lt;" paragraph "${paragraph}")
    string(REPLACE ">" "&gt;" paragraph "${paragraph}")
    string(APPEND MW_METAINFO_DESCRIPTION "    <p>${paragraph}</p>\n")
  endforeach()
  string(STRIP "${MW_METAINFO_DESCRIPTION}" MW_METAINFO_DESCRIPTION)
  string(REPLACE "&" "&amp;" MW_METAINFO_SUMMARY "${MW_SUMMARY}")
  configure_file(${MW_LINUX}/metainfo.xml.in ${PROJECT_BINARY_DIR}/${MW_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${MW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The icon theme picks the size nearest to what the menu shows.
  foreach(size 16 24 32 48 64 96 128 256 512)
    install(FILES ${MW_LINUX}/icons/main_windows-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME main_windows.png)
  endforeach()
  add_custom_target(mw_compressed_docs ALL DEPENDS ${MW_MANPAGE}.gz)
endif()

if(WIN32)
  # The cross build links the libraries into the program; a build on Windows
  # itself against DLLs (MSYS2, vcpkg) puts them beside it.
  foreach(library SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf)
    if(TARGET ${library})
      get_target_property(mw_type ${library} TYPE)
      if(mw_type STREQUAL "SHARED_LIBRARY")
        install(IMPORTED_RUNTIME_ARTIFACTS ${library} RUNTIME DESTINATION .)
      endif()
    endif()
  endforeach()
  configure_file(docs/windows-readme.txt "${PROJECT_BINARY_DIR}/README.txt" @ONLY)
  mw_crlf("${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/crlf/README.txt")
  install(FILES "${PROJECT_BINARY_DIR}/crlf/README.txt" DESTINATION .)
  set(MAIN_WINDOWS_LICENSES "" CACHE PATH
    "Folder of the libraries' licence texts, one subfolder each, shipped in licenses/")
  if(MAIN_WINDOWS_LICENSES)
    file(GLOB_RECURSE mw_licences RELATIVE "${MAIN_WINDOWS_LICENSES}" "${MAIN_WINDOWS_LICENSES}/*")
    foreach(licence ${mw_licences})
      mw_crlf("${MAIN_WINDOWS_LICENSES}/${licence}" "${PROJECT_BINARY_DIR}/crlf/licenses/${licence}")
    endforeach()
    install(DIRECTORY "${PROJECT_BINARY_DIR}/crlf/licenses/" DESTINATION licenses)
  endif()
  # The MSI installs what the zip holds but its README, which is about the zip.
  set(MW_MSI_CONTENTS main_windows.exe LICENSE.txt data/${MW_LOOK_font_file} data/${MW_LOOK_logo_file})
  foreach(licence ${mw_licences})
    list(APPEND MW_MSI_CONTENTS "licenses/${licence}")
  endforeach()
  include(cmake/WindowsInstaller.cmake)
endif()

# CPack makes the Windows zip; the Debian package is debhelper's (debian/).
if(WIN32)
  set(CPACK_PACKAGE_NAME main_windows)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  # CPack would call any build with a compiler other than MSVC's win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  include(CPack)
endif()
