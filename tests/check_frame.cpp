// Checks a screenshot of the program's window, taken by whatever means, against
// the frame its drawing code makes: for the builds that run elsewhere (another
// platform, a browser) and are photographed from outside.
//
//   check_frame SHOT.png [REFERENCE.png]
//   check_frame --size
//   check_frame --look
//
// Exits 0 when SHOT matches, 1 when it does not, 3 when SHOT is a picture of
// another size than the window, 2 when it cannot tell otherwise (SHOT is no
// picture it can read, or the reference cannot be drawn); says how many
// pixels differ. With REFERENCE, also saves the reference frame there.
// --size prints the frame's size, as 320x480; --look every value of
// src/look.hpp as one JSON object, for the scripts and the tests that are
// not C++.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "frame_pixels.hpp"

namespace {

struct PictureSize {
  int w = 0, h = 0;
};

std::optional<PictureSize> picture_size(const char *path) {
  SDL_Surface *picture = IMG_Load(path);
  if (picture == nullptr) {
    return std::nullopt;
  }
  const PictureSize size{picture->w, picture->h};
  SDL_FreeSurface(picture);
  return size;
}

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

void print_look() {
  std::printf(
      "{\"window_width\": %d, \"window_height\": %d, \"font_file\": %s, \"font_points\": %d, \"logo_file\": "
      "%s,\n"
      " \"logo\": [%d, %d, %d, %d], \"caption\": %s, \"caption_at\": [%d, %d], \"caption_rgb\": [%d, %d, "
      "%d],\n"
      " \"readout_at\": [%d, %d], \"readout_rgb\": [%d, %d, %d]}\n",
      window_width, window_height, json_string(font_file).c_str(), font_points,
      json_string(logo_file).c_str(), logo_x, logo_y, logo_w, logo_h, json_string(caption).c_str(), caption_x,
      caption_y, caption_r, caption_g, caption_b, readout_x, readout_y, readout_r, readout_g, readout_b);
}

}  // namespace

int main(int argc, char *argv[]) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--size") {
    std::printf("%dx%d\n", window_width, window_height);
    return 0;
  }
  if (argc == 2 && first == "--look") {
    print_look();
    return 0;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: check_frame SHOT.png [REFERENCE.png] | --size | --look\n");
    return 2;
  }
  const std::optional<PictureSize> size = picture_size(argv[1]);
  if (!size) {
    std::fprintf(stderr, "check_frame: %s is not a picture it can read: %s\n", argv[1], SDL_GetError());
    return 2;
  }
  if (size->w != window_width || size->h != window_height) {
    std::fprintf(stderr, "check_frame: %s is %dx%d, not the window's %dx%d\n", argv[1], size->w, size->h,
                 window_width, window_height);
    return 3;
  }
  const Pixels shown = load_frame(argv[1]);
  const Pixels want = reference_frame(8);
  if (want.empty()) {
    std::fprintf(stderr, "check_frame: cannot draw the reference frame: %s\n", SDL_GetError());
    return 2;
  }
  if (argc == 3 && !save_png(want, argv[2])) {
    std::fprintf(stderr, "check_frame: cannot save %s: %s\n", argv[2], SDL_GetError());
    return 2;
  }
  const FrameCheck check = check_frame(shown, want);
  std::printf("%d pixels differ from the reference; %d magenta pixels in the read-out's digits\n",
              check.wrong, check.magenta_digits);
  return check.matches() ? 0 : 1;
}
