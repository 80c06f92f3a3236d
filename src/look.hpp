// What the window shows and what it is drawn from: its size, the data files,
// the places and colours of the logo, the caption and the read-out. The one
// place to change them: the program, its tests and benchmarks, the web page
// and the packages' files take them from here (the build reads this file
// through cmake/Look.cmake, one definition a line, as written below).
#pragma once

constexpr int window_width = 320;
constexpr int window_height = 480;

// In the data folder; the font opened at font_points.
constexpr const char *font_file = "pf_ronda_seven.ttf";
constexpr int font_points = 18;
constexpr const char *logo_file = "SDL_logo.png";

// The logo, scaled to this rectangle.
constexpr int logo_x = 0;
constexpr int logo_y = 80;
constexpr int logo_w = 199;
constexpr int logo_h = 99;

constexpr const char *caption = "SDL ON ANDROID";
constexpr int caption_x = 100;
constexpr int caption_y = 185;
constexpr int caption_r = 255;
constexpr int caption_g = 0;
constexpr int caption_b = 0;

// The frame-rate read-out, in the top-left corner.
constexpr int readout_x = 20;
constexpr int readout_y = 20;
constexpr int readout_r = 255;
constexpr int readout_g = 0;
constexpr int readout_b = 255;
