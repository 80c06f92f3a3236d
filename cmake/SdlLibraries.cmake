# Finds SDL2, SDL2_image and SDL2_ttf and gathers them in two interface targets:
#   mw_sdl       the three libraries, for anything that draws
#   mw_sdl_main  SDL2main where the package has it, for the program itself: on
#                Windows it supplies the entry point of a console program
#
# CMake config packages come first (Debian, vcpkg, Homebrew, MSYS2 all ship
# them); pkg-config is the fallback for installs that have only .pc files.

find_package(SDL2 CONFIG QUIET)
find_package(SDL2_image CONFIG QUIET)
find_package(SDL2_ttf CONFIG QUIET)

add_library(mw_sdl INTERFACE)
add_library(mw_sdl_main INTERFACE)

if(SDL2_FOUND AND SDL2_image_FOUND AND SDL2_ttf_FOUND)
  # vcpkg may offer only the static variants; Debian's shared image and ttf
  # targets do not carry SDL2 itself, so it is named explicitly.
  target_link_libraries(mw_sdl INTERFACE
    $<IF:$<TARGET_EXISTS:SDL2_image::SDL2_image>,SDL2_image::SDL2_image,SDL2_image::SDL2_image-static>
    $<IF:$<TARGET_EXISTS:SDL2_ttf::SDL2_ttf>,SDL2_ttf::SDL2_ttf,SDL2_ttf::SDL2_ttf-static>
    $<IF:$<TARGET_EXISTS:SDL2::SDL2>,SDL2::SDL2,SDL2::SDL2-static>)
  target_link_libraries(mw_sdl_main INTERFACE $<TARGET_NAME_IF_EXISTS:SDL2::SDL2main>)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL_LIBS REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)
  target_link_libraries(mw_sdl INTERFACE PkgConfig::SDL_LIBS)
endif()
