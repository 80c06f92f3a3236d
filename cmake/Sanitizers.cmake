# MAIN_WINDOWS_SANITIZE: every target built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and every program linked with the checker's
# defaults, which pass over what the system libraries keep for the life of
# the process.

if(NOT MAIN_WINDOWS_SANITIZE)
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
add_library(mw_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizer_defaults.cpp)
find_file(MW_GL_DRIVER swrast_dri.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
if(MW_GL_DRIVER)
  target_compile_definitions(mw_sanitizer_defaults PRIVATE MW_GL_DRIVER="${MW_GL_DRIVER}")
endif()
link_libraries(mw_sanitizer_defaults ${CMAKE_DL_LIBS})
