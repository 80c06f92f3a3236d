# What `cmake --install` puts where, and the zip CPack makes of it for
# Windows. The Debian package is debhelper's, from the same install rules.
#
# On Windows the program, the SDL DLLs it imports and data/ sit together in
# one folder, as a user unpacks and double-clicks it. Elsewhere the usual
# tree: bin/main_windows, its data in share/main_windows/data, the licence
# in share/doc/main_windows, a desktop entry, its icon and a manual page.
# The program reads data/ from the folder it is started in when there is
# one there, and otherwise the one installed with it.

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

install(TARGETS main_windows RUNTIME DESTINATION ${MW_BIN_DIR})
install(FILES data/pf_ronda_seven.ttf data/SDL_logo.png DESTINATION ${MW_DATA_DIR}/data)
if(NOT MAIN_WINDOWS_DEBIAN_DOCS)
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

# The desktop icon at each size the menus ask for, drawn by scripts/make-assets.
# A tree without linux/icons/ yet has the one 96x96 icon.
function(mw_install_icons)
  set(icons ${PROJECT_SOURCE_DIR}/linux/icons)
  if(NOT EXISTS ${icons})
    install(FILES ${PROJECT_SOURCE_DIR}/linux/main_windows.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/96x96/apps)
    return()
  endif()
  foreach(size 16 24 32 48 64 96 128 256 512)
    install(FILES ${icons}/main_windows-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME main_windows.png)
  endforeach()
endfunction()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  set(MW_LINUX ${PROJECT_SOURCE_DIR}/linux)
  set(MW_MANPAGE ${PROJECT_BINARY_DIR}/main_windows.1)
  configure_file(${MW_LINUX}/main_windows.1.in ${MW_MANPAGE} @ONLY)
  mw_gzip(${MW_MANPAGE} ${MW_MANPAGE}.gz)
  install(FILES ${MW_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${MW_LINUX}/main_windows.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  mw_install_icons()
  add_custom_target(mw_compressed_docs ALL DEPENDS ${MW_MANPAGE}.gz)
endif()

if(WIN32)
  # The DLLs of the libraries found as CMake packages go beside the program.
  foreach(library SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf)
    if(TARGET ${library})
      install(IMPORTED_RUNTIME_ARTIFACTS ${library} RUNTIME DESTINATION .)
    endif()
  endforeach()
  install(FILES docs/windows-readme.txt DESTINATION . RENAME README.txt)
  set(MAIN_WINDOWS_LICENSES "" CACHE PATH
    "Folder of the libraries' licence texts, one subfolder each, shipped in licenses/")
  if(MAIN_WINDOWS_LICENSES)
    install(DIRECTORY ${MAIN_WINDOWS_LICENSES}/ DESTINATION licenses)
  endif()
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
