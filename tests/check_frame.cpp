// Checks a screenshot of the program's window, taken by whatever means, against
// the frame its drawing code makes: for the builds that run elsewhere (another
// platform, a browser) and are photographed from outside.
//
//   check_frame SHOT.png [REFERENCE.png]
//
// Exits 0 when SHOT matches, 1 when it does not, 2 when it cannot tell; says
// how many pixels differ. With REFERENCE, also saves the reference frame there.
#include <cstdio>

#include "frame_pixels.hpp"

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: check_frame SHOT.png [REFERENCE.png]\n");
    return 2;
  }
  const Pixels shown = load_frame(argv[1]);
  if (shown.empty()) {
    std::fprintf(stderr, "check_frame: %s is not a readable %dx%d picture\n", argv[1], frame_w, frame_h);
    return 2;
  }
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
