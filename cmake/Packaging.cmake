# What `cmake --install` puts where, and the zip CPack makes of it for Windows.
#
# On Windows the program, the SDL DLLs it imports and data/ sit together in
# one folder, as a user unpacks and double-clicks it. Elsewhere the usual
# tree: bin/main_windows, its data in share/main_windows/data, the licence
# in share/doc/main_windows. The program reads data/ from the folder it is
# started in.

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
install(FILES LICENSE DESTINATION ${MW_DOC_DIR})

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

set(CPACK_PACKAGE_NAME main_windows)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack would call any build with a compiler other than MSVC's win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
