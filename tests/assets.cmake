# Tests of the data files in data/: that they are what assets/ builds, and
# that SDL_ttf and SDL_image read them as they were designed.

add_test(NAME assets_are_reproducible
  COMMAND "${CMAKE_COMMAND}"
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/assets-rebuilt
          -P "${CMAKE_CURRENT_SOURCE_DIR}/compare_assets.cmake")
set_tests_properties(assets_are_reproducible PROPERTIES TIMEOUT 600)

mw_add_gtest(assets_test SOURCES assets_test.cpp)
