// Checks that the data files in data/ load in SDL_ttf and SDL_image and come
// out as designed: the font at 18 points draws every font pixel as a solid
// 2x2 block with no blended edges, and the logo is 398x198 with hard-edged
// paint on a transparent ground, clean at half size.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "look.hpp"

namespace {

const std::string font_path = std::string(MW_SOURCE_DIR) + "/data/" + font_file;
const std::string logo_path = std::string(MW_SOURCE_DIR) + "/data/" + logo_file;

constexpr int font_pixel = 2;                  // screen pixels per font pixel at 18 points
constexpr int ascent = 7 * font_pixel;         // cap height and ascender
constexpr int descent = 2 * font_pixel;        // room below the baseline
constexpr int glyph_advance = 6 * font_pixel;  // 5 columns of ink and 1 of space

// What an RGBA picture holds, read from its alpha channel.
struct AlphaSummary {
  int width = 0;
  int height = 0;
  long ink = 0;                                        // pixels with alpha 255
  long transparent = 0;                                // pixels with alpha 0
  long partial = 0;                                    // anything in between
  int min_x = -1, max_x = -1, min_y = -1, max_y = -1;  // bounds of non-zero alpha
  long uneven_blocks = 0;  // 2x2 blocks at even coordinates that are not one colour
};

AlphaSummary summarize(SDL_Surface *source) {
  AlphaSummary s;
  SDL_Surface *rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) {
    ADD_FAILURE() << "SDL_ConvertSurfaceFormat: " << SDL_GetError();
    return s;
  }
  s.width = rgba->w;
  s.height = rgba->h;
  const auto *bytes = static_cast<const std::uint8_t *>(rgba->pixels);
  const auto pixel = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch) +
                           static_cast<std::size_t>(x) * 4U;
    return bytes + at;  // R, G, B, A in memory order for RGBA32
  };
  for (int y = 0; y < rgba->h; ++y) {
    for (int x = 0; x < rgba->w; ++x) {
      const std::uint8_t a = pixel(x, y)[3];
      if (a == 0) {
        ++s.transparent;
        continue;
      }
      if (a == 255) {
        ++s.ink;
      } else {
        ++s.partial;
      }
      if (s.min_x < 0 || x < s.min_x) s.min_x = x;
      if (x > s.max_x) s.max_x = x;
      if (s.min_y < 0) s.min_y = y;
      s.max_y = y;
    }
  }
  for (int y = 0; y + 1 < rgba->h; y += 2) {
    for (int x = 0; x + 1 < rgba->w; x += 2) {
      const std::uint8_t *p = pixel(x, y);
      for (const std::uint8_t *q : {pixel(x + 1, y), pixel(x, y + 1), pixel(x + 1, y + 1)}) {
        if (q[3] != p[3] || (p[3] != 0 && (q[0] != p[0] || q[1] != p[1] || q[2] != p[2]))) {
          ++s.uneven_blocks;
          break;
        }
      }
    }
  }
  SDL_FreeSurface(rgba);
  return s;
}

class AssetFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    font_ = TTF_OpenFont(font_path.c_str(), font_points);
    ASSERT_NE(font_, nullptr) << font_path << ": " << TTF_GetError();
  }
  void TearDown() override {
    if (font_ != nullptr) TTF_CloseFont(font_);
    TTF_Quit();
    SDL_Quit();
  }
  TTF_Font *font_ = nullptr;
};

TEST_F(AssetFont, OpensAt18PointsWithTheDesignedLineMetrics) {
  EXPECT_EQ(TTF_FontAscent(font_), ascent);
  EXPECT_EQ(TTF_FontDescent(font_), -descent);
  EXPECT_EQ(TTF_FontHeight(font_), ascent + descent);
  EXPECT_EQ(TTF_FontLineSkip(font_), ascent + descent);
  EXPECT_TRUE(TTF_FontFaceIsFixedWidth(font_));
  const char *family = TTF_FontFaceFamilyName(font_);
  ASSERT_NE(family, nullptr);
  EXPECT_STREQ(family, "Main Windows Pixel");
}

TEST_F(AssetFont, EveryPrintableAsciiCharacterHasAWholeBlockGlyph) {
  for (Uint32 ch = 32; ch <= 126; ++ch) {
    SCOPED_TRACE(testing::Message() << "character " << ch << " '" << static_cast<char>(ch) << "'");
    EXPECT_TRUE(TTF_GlyphIsProvided32(font_, ch));
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
    ASSERT_EQ(TTF_GlyphMetrics32(font_, ch, &min_x, &max_x, &min_y, &max_y, &advance), 0) << TTF_GetError();
    EXPECT_EQ(advance, glyph_advance);
    if (ch == ' ') continue;  // no ink, no box
    // Ink edges on font-pixel boundaries, inside the cell.
    for (int edge : {min_x, max_x, min_y, max_y}) EXPECT_EQ(edge % font_pixel, 0) << edge;
    EXPECT_GE(min_x, 0);
    EXPECT_LE(max_x, advance - font_pixel);
    EXPECT_LE(max_y, ascent);
    EXPECT_GE(min_y, -descent);
  }
}

TEST_F(AssetFont, CharactersOutsideTheSetFallBackToTheBox) {
  for (Uint32 ch : {0xE9U, 0x20ACU, 0x4E2DU}) {  // e acute, euro sign, a CJK ideograph
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << ch);
    EXPECT_FALSE(TTF_GlyphIsProvided32(font_, ch));
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
    ASSERT_EQ(TTF_GlyphMetrics32(font_, ch, &min_x, &max_x, &min_y, &max_y, &advance), 0);
    EXPECT_EQ(advance, glyph_advance);
    EXPECT_EQ(max_y, ascent);  // a full-height box, not an empty glyph
    EXPECT_EQ(min_y, 0);
    EXPECT_GT(max_x, min_x);
  }
}

struct TextCase {
  const char *name;
  const char *text;
  int ink_top;     // first row with ink, counted from the top of the surface
  int ink_bottom;  // last row with ink
};

// Shown in test names (CTest puts the printed value in place of the index).
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class AssetText : public AssetFont, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AssetText, RendersSharpAndSpansTheDesignedRows) {
  const TextCase &c = GetParam();
  SCOPED_TRACE(c.text);
  SDL_Surface *surface = TTF_RenderText_Blended(font_, c.text, SDL_Color{255, 0, 0, 255});
  ASSERT_NE(surface, nullptr) << TTF_GetError();
  const AlphaSummary s = summarize(surface);
  SDL_FreeSurface(surface);

  EXPECT_EQ(s.height, ascent + descent);
  EXPECT_EQ(s.width, glyph_advance * static_cast<int>(std::string(c.text).size()));
  EXPECT_GT(s.ink, 0);
  EXPECT_EQ(s.partial, 0) << "pixels with alpha between 0 and 255";
  EXPECT_EQ(s.uneven_blocks, 0) << "font pixels not drawn as whole 2x2 blocks";
  EXPECT_EQ(s.min_y, c.ink_top);
  EXPECT_EQ(s.max_y, c.ink_bottom);
  EXPECT_EQ(s.min_x, 0) << "first glyph starts at the left edge";
}

INSTANTIATE_TEST_SUITE_P(Strings, AssetText,
                         ::testing::Values(
                             // The program's own caption and read-out: capitals and digits fill
                             // exactly the 14 rows above the baseline.
                             TextCase{"Caption", caption, 0, ascent - 1},
                             TextCase{"ReadOut", "FPS:0123456789", 0, ascent - 1},
                             // x-height letters start 2 font pixels down; descenders use the
                             // whole height.
                             TextCase{"XHeight", "mnoxz", 2 * font_pixel, ascent - 1},
                             TextCase{"Descenders", "Agjpqy", 0, ascent + descent - 1}));

TEST(AssetLogo, Is398x198WithHardEdgedPaintOnTransparency) {
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
  SDL_Surface *logo = IMG_Load(logo_path.c_str());
  ASSERT_NE(logo, nullptr) << logo_path << ": " << IMG_GetError();
  EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(logo->format->format));
  const AlphaSummary s = summarize(logo);
  SDL_FreeSurface(logo);
  IMG_Quit();
  SDL_Quit();

  EXPECT_EQ(s.width, 398);
  EXPECT_EQ(s.height, 198);
  EXPECT_GT(s.transparent, 0);
  EXPECT_GT(s.ink, 0);
  EXPECT_EQ(s.partial, 0);
  // The program shows it at 199x99: whole 2x2 blocks halve without blending.
  EXPECT_EQ(s.uneven_blocks, 0);
  // Painted area keeps off the edges, so the corners are see-through.
  EXPECT_GT(s.min_x, 0);
  EXPECT_GT(s.min_y, 0);
  EXPECT_LT(s.max_x, s.width - 1);
  EXPECT_LT(s.max_y, s.height - 1);
}

}  // namespace
