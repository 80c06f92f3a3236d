// Image and text drawing on SDL's software renderer over a memory surface,
// checked pixel by pixel.
#include "drawing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "SDL_image.h"
#include "SDL_ttf.h"
#include "app.hpp"
#include "case_name.hpp"
#include "frame_pixels.hpp"
#include "frame_timing.hpp"

namespace {

// Colours are ARGB8888 values with alpha in the top byte, the layout that argb() and Glyphs::at()
// also give, so pixels compare as whole numbers.
constexpr Uint32 black = 0xFF000000;
constexpr Uint32 red = 0xFFFF0000;
constexpr Uint32 blue = 0xFF0000FF;

// The casts are needed because braces refuse to narrow an int to a Uint8.
SDL_Color rgb(int r, int g, int b) {
  return {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), SDL_ALPHA_OPAQUE};
}

// Ignores the colour's own alpha and gives an opaque pixel: {255, 0, 128} becomes 0xFFFF0080.
Uint32 argb(SDL_Color c) { return 0xFF000000u | Uint32{c.r} << 16 | Uint32{c.g} << 8 | Uint32{c.b}; }

// GoogleTest builds a new fixture for every test, so each one draws on a frame_ of its own,
// through the global RENDER.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame_.ready()) << SDL_GetError();
    // The checks count stray pixels across the whole window, so it has to start out in one known
    // colour.
    SDL_RenderClear(RENDER);
  }

  Pixels read_back() {
    // Without the leading colons the name would find this member, which takes no argument, and the
    // call would not compile.
    Pixels pixels = ::read_back(RENDER);
    EXPECT_FALSE(pixels.empty()) << SDL_GetError();
    return pixels;
  }

  // A texture of w by h pixels, all of one colour.
  SDL_Texture *solid(int w, int h, Uint32 colour) {
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, colour);
    // The texture gets its own copy of the pixels, so the surface can go at once. The caller owns
    // the texture and destroys it.
    SDL_Texture *t = SDL_CreateTextureFromSurface(RENDER, s);
    SDL_FreeSurface(s);
    return t;
  }

  SoftwareFrame frame_;
};

// What the font makes of TXT on its own: the frame must show exactly this.
struct Glyphs {
  // Converts whatever format SDL_ttf returns to ARGB8888, because at() reads each pixel as one
  // Uint32. The default white does for any test that only needs the shape, since ink() looks at
  // alpha alone.
  explicit Glyphs(const char *txt, SDL_Color c = {255, 255, 255, 255}) {
    SDL_Surface *raw = TTF_RenderText_Blended(FONT, txt, c);
    surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Glyphs() { SDL_FreeSurface(surface); }
  // Two copies would free the same surface twice.
  Glyphs(const Glyphs &) = delete;
  Glyphs &operator=(const Glyphs &) = delete;
  Uint32 at(int x, int y) const {
    // The pitch is in bytes and may include padding, so a row is pitch / 4 pixels long, not
    // necessarily the width.
    return static_cast<const Uint32 *>(surface->pixels)[y * surface->pitch / 4 + x];
  }
  // Only full alpha counts as ink. The tests rely on text without soft edges: a half-covered pixel
  // would be expected to show the background and would count as wrong.
  bool ink(int x, int y) const { return (at(x, y) >> 24) == 0xFF; }
  SDL_Surface *surface = nullptr;
};

// A texture's size and the rectangle it is stretched or shrunk into, which may reach past the
// window.
struct DrawCase {
  const char *what;
  int tex_w, tex_h;
  SDL_Rect dest;
};

class DrawInto : public Drawing, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawInto, FillsExactlyItsRectangleWhateverTheTextureSize) {
  const DrawCase &c = GetParam();
  SDL_Texture *tex = solid(c.tex_w, c.tex_h, blue);
  DRAW(tex, c.dest.x, c.dest.y, c.dest.w, c.dest.h);
  const Pixels pixels = read_back();
  int wrong = 0;
  for (int y = 0; y < window_height; ++y) {
    for (int x = 0; x < window_width; ++x) {
      const SDL_Point p = {x, y};
      // SDL_PointInRect leaves out the right and bottom edges: a rectangle at x 300, 40 wide,
      // covers columns 300 to 339. The loops stop at the window's edge, so any part beyond it is
      // not compared.
      const Uint32 want = SDL_PointInRect(&p, &c.dest) ? blue : black;
      // Adds 1 for each mismatch, giving one total instead of a failure message per pixel.
      wrong += pixel_at(pixels, x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  SDL_DestroyTexture(tex);
}

INSTANTIATE_TEST_SUITE_P(
    Textures, DrawInto,
    ::testing::Values(DrawCase{"1x1 into the logo's place", 1, 1, {logo_x, logo_y, logo_w, logo_h}},
                      DrawCase{"398x198 into the logo's place", 398, 198, {logo_x, logo_y, logo_w, logo_h}},
                      DrawCase{"7x3 stretched tall", 7, 3, {13, 5, 50, 200}},
                      DrawCase{"500x600 over the corner", 500, 600, {300, 470, 40, 40}}),
    NamedByWhat());

TEST_F(Drawing, DrawScalesTheWholePicture) {
  // A 2x2 picture stretched to 200x100: each quarter of the rectangle is one of its pixels.
  const Uint32 corners[4] = {red, blue, 0xFF00FF00, 0xFFFFFFFF};
  // The surface uses the array in place, so corners must outlive it. The pitch of 8 is two pixels
  // of 4 bytes.
  SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32 *>(corners), 2, 2, 32, 8,
                                                      SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture *tex = SDL_CreateTextureFromSurface(RENDER, s);
  SDL_FreeSurface(s);
  DRAW(tex, 10, 20, 200, 100);
  const Pixels pixels = read_back();
  for (int y = 20; y < 120; ++y) {
    for (int x = 10; x < 210; ++x) {
      // Integer division picks the quarter before the row is doubled: at x 150, y 75 it is 55 / 50
      // * 2 + 140 / 100 = 3, the white pixel.
      const int corner = (y - 20) / 50 * 2 + (x - 10) / 100;
      ASSERT_EQ(pixel_at(pixels, x, y), corners[corner]) << x << "," << y;
    }
  }
  SDL_DestroyTexture(tex);
}

struct TextCase {
  const char *what;
  const char *txt;
  int x, y;
};

class TextAt : public Drawing, public ::testing::WithParamInterface<TextCase> {};

// Compares the whole window, so text that is scaled, shifted or leaves marks outside its box fails
// as well.
TEST_P(TextAt, LandsAtItsPointAtNaturalSize) {
  const TextCase &c = GetParam();
  RENDERTEXT(c.txt, c.x, c.y, 255, 0, 0);
  const Glyphs want(c.txt);
  const SDL_Rect box = {c.x, c.y, want.surface->w, want.surface->h};
  const Pixels pixels = read_back();
  int wrong = 0, inked = 0;
  for (int y = 0; y < window_height; ++y) {
    for (int x = 0; x < window_width; ++x) {
      const SDL_Point p = {x, y};
      // The box test must come first: it keeps ink() from reading outside the glyph surface.
      const bool ink = SDL_PointInRect(&p, &box) && want.ink(x - c.x, y - c.y);
      wrong += pixel_at(pixels, x, y) != (ink ? red : black);
      inked += ink;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Without this, a font that draws nothing would match an empty window and pass.
  EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextAt,
                         ::testing::Values(TextCase{"caption", caption, caption_x, caption_y},
                                           TextCase{"read-out", "FPS:1", readout_x, readout_y},
                                           TextCase{"wider than the window",
                                                    "A much longer line of text than the window is wide", 0,
                                                    300},
                                           // Latin-1 bytes: two characters, where UTF-8 would read one.
                                           TextCase{"Latin-1", "\xC3\xA9", 40, 400}),
                         NamedByWhat());

// Components as passed to RENDERTEXT, which may lie outside 0 to 255, and the colour that should
// come out.
struct ColourCase {
  const char *what;
  int r, g, b;
  SDL_Color drawn;
};

class TextColour : public Drawing, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TextColour, KeepsTheLowByteOfEachComponent) {
  const ColourCase &c = GetParam();
  const Glyphs shape("H");
  RENDERTEXT("H", 0, 0, c.r, c.g, c.b);
  const Pixels pixels = read_back();
  for (int y = 0; y < shape.surface->h; ++y) {
    for (int x = 0; x < shape.surface->w; ++x) {
      const Uint32 want = shape.ink(x, y) ? argb(c.drawn) : black;
      ASSERT_EQ(pixel_at(pixels, x, y), want) << x << "," << y;
    }
  }
}

// Only the low eight bits count: 511 is 0x1FF and gives 255, 256 gives 0, 0x180 gives 128, and
// minus 1 gives 255. Clamping would turn 256 into 255 and minus 1 into 0, and fail.
INSTANTIATE_TEST_SUITE_P(
    Components, TextColour,
    ::testing::Values(ColourCase{"red", 255, 0, 0, {255, 0, 0, 255}},
                      ColourCase{"r 256 g 511 b 255", 256, 511, 255, {0, 255, 255, 255}},
                      ColourCase{"r 511 g 256 b 0", 511, 256, 0, {255, 0, 0, 255}},
                      ColourCase{"r minus 1 g 0x1FF00 b 0x180", -1, 0x1FF00, 0x180, {255, 0, 128, 255}}),
    NamedByWhat());

TEST_F(Drawing, TextBlendsOverWhatWasDrawnBefore) {
  SDL_Texture *backdrop = solid(1, 1, blue);
  // One blue pixel stretched over the window makes a backdrop that differs from the cleared black.
  DRAW(backdrop, 0, 0, window_width, window_height);
  RENDERTEXT(caption, caption_x, caption_y, 255, 0, 0);
  const Glyphs want(caption);
  const Pixels pixels = read_back();
  for (int y = 0; y < want.surface->h; ++y) {
    for (int x = 0; x < want.surface->w; ++x) {
      // Blue between the strokes shows that the text's transparent pixels leave the backdrop alone
      // instead of painting a box.
      ASSERT_EQ(pixel_at(pixels, 100 + x, 185 + y), want.ink(x, y) ? red : blue) << x << "," << y;
    }
  }
  SDL_DestroyTexture(backdrop);
}

// Draws the same hundred texts twice and compares SDL's count of live allocations around the
// second round. Anything a call left behind would raise it.
TEST_F(Drawing, TextLeavesNoSurfaceOrTextureBehind) {
  const auto frames = [this] {
    for (int i = 0; i < 100; ++i) {
      RENDERTEXT("FPS:" + std::to_string(i), readout_x, readout_y, 255, 0, 255);
    }
    // Reading the frame makes the renderer carry out its queued draws, so both counts are taken
    // with none pending.
    read_back();
  };
  frames();  // fills SDL_ttf's glyph cache and the renderer's command buffers, which they keep
  const int before = SDL_GetNumAllocations();
  frames();
  EXPECT_EQ(SDL_GetNumAllocations(), before);
  EXPECT_EQ(FNTTEXTURE, nullptr);
}

TEST_F(Drawing, TextWithNothingToDrawDrawsNothing) {
  RENDERTEXT("", 20, 20, 255, 0, 255);  // SDL_ttf gives no surface for an empty text
  TTF_CloseFont(FONT);
  // The closed font's pointer would dangle, so it is cleared before the next call looks at it.
  FONT = nullptr;
  RENDERTEXT(caption, caption_x, caption_y, 255, 0, 0);  // nor without a font
  for (Uint32 pixel : read_back()) {
    ASSERT_EQ(pixel, black);
  }
}

// Runs one real frame, then composes the expected picture with surface blits, which do not go
// through the renderer, and compares the two over the whole window.
TEST_F(Drawing, FirstFrameShowsLogoCaptionAndFpsOneOnBlack) {
  IMAGE = IMG_LoadTexture(RENDER, source_data(logo_file).c_str());
  ASSERT_NE(IMAGE, nullptr) << SDL_GetError();
  // These are globals that outlive a test. The expected read-out "FPS:1" holds only when counting
  // starts from zero.
  TIME_ = MS_PREV_ = FPSCOUNT = LASTFPSCOUNT = 0;  // as the program starts
  run_frame();

  // The same frame built from its parts.
  SDL_Surface *want =
      SDL_CreateRGBSurfaceWithFormat(0, window_width, window_height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(want, nullptr, black);
  SDL_Surface *logo = IMG_Load(source_data(logo_file).c_str());
  // Blending lets the black ground show through the logo's transparent pixels, where a plain copy
  // would overwrite it.
  SDL_SetSurfaceBlendMode(logo, SDL_BLENDMODE_BLEND);
  SDL_Rect logo_box = {logo_x, logo_y, logo_w, logo_h};
  SDL_BlitScaled(logo, nullptr, want, &logo_box);
  // Both tuples must deduce to the same type, or the braced list does not compile.
  for (const auto &[txt, x, y, colour] :
       {std::tuple{caption, caption_x, caption_y, rgb(caption_r, caption_g, caption_b)},
        std::tuple{"FPS:1", readout_x, readout_y, rgb(readout_r, readout_g, readout_b)}}) {
    SDL_Surface *text = TTF_RenderText_Blended(FONT, txt, colour);
    // A local rectangle, because SDL_BlitSurface writes the clipped result back into it.
    SDL_Rect box = {x, y, text->w, text->h};
    SDL_BlitSurface(text, nullptr, want, &box);
    SDL_FreeSurface(text);
  }

  const Pixels pixels = read_back();
  int wrong = 0;
  for (int y = 0; y < window_height; ++y) {
    for (int x = 0; x < window_width; ++x) {
      // Setting the alpha bits makes the expected pixel opaque, so alpha left over from the blits
      // cannot count as a difference.
      wrong += pixel_at(pixels, x, y) !=
               (static_cast<const Uint32 *>(want->pixels)[y * want->pitch / 4 + x] | 0xFF000000);
    }
  }
  EXPECT_EQ(wrong, 0);
  SDL_FreeSurface(logo);
  SDL_FreeSurface(want);
}

}  // namespace
