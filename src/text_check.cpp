// The check that an open font draws the lines the program shows.
#include "text_check.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

#include "look.hpp"

namespace {

struct FreeSurface {
  void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// Visits each pixel of surface as its red, green, blue and alpha, until
// visit returns true; whether it did.
template <typename Visit>
bool any_pixel(SDL_Surface *surface, Visit visit) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return false;
  }
  bool found = false;
  for (int y = 0; y < surface->h && !found; ++y) {
    const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(surface->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w && !found; ++x) {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
      found = visit(r, g, b, a);
    }
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  return found;
}

// Whether any pixel of surface, blended onto the black the frame is cleared
// to, is not black: transparent glyphs and glyphs in black show nothing.
bool shows_on_black(SDL_Surface *surface) {
  return any_pixel(surface,
                   [](Uint8 r, Uint8 g, Uint8 b, Uint8 a) { return a > 0 && (r > 0 || g > 0 || b > 0); });
}

// Whether two drawings of text are the same picture, pixel for pixel.
bool same_drawing(SDL_Surface *one, SDL_Surface *other) {
  if (one->w != other->w || one->h != other->h || one->format->format != other->format->format) {
    return false;
  }
  const auto row_bytes = static_cast<std::size_t>(one->w) * one->format->BytesPerPixel;
  for (int y = 0; y < one->h; ++y) {
    const auto *a = static_cast<const Uint8 *>(one->pixels) + static_cast<std::ptrdiff_t>(y) * one->pitch;
    const auto *b = static_cast<const Uint8 *>(other->pixels) + static_cast<std::ptrdiff_t>(y) * other->pitch;
    if (std::memcmp(a, b, row_bytes) != 0) {
      return false;
    }
  }
  return true;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// How "c" in "the line" reads in a refusal.
std::string in_line(char c, const std::string &line) {
  return quoted(std::string(1, c)) + " in " + quoted(line);
}

// A code point of the planes past U+FFFF, in UTF-8.
std::string utf8_of(Uint32 code_point) {
  return {static_cast<char>(0xF0 | code_point >> 18), static_cast<char>(0x80 | (code_point >> 12 & 0x3F)),
          static_cast<char>(0x80 | (code_point >> 6 & 0x3F)), static_cast<char>(0x80 | (code_point & 0x3F))};
}

// What the font draws for a character it does not have, its .notdef glyph, as
// text drawn in colour: drawn for a code point the font does not provide,
// from the end of Unicode's private planes. Nothing for a font that provides
// them all, whose .notdef cannot be drawn, or is larger than the window: a
// character as large is left to the check of the line's place.
Surface notdef_drawn(TTF_Font *font, SDL_Color colour, WindowSize window) {
  for (const Uint32 unprovided : {0x10FFFDu, 0xFFFFDu}) {
    int w = 0, h = 0;
    if (TTF_GlyphIsProvided32(font, unprovided) == 0) {
      const bool fits = TTF_SizeUTF8(font, utf8_of(unprovided).c_str(), &w, &h) == 0 && w <= window.width &&
                        h <= window.height;
      return fits ? Surface(TTF_RenderGlyph32_Blended(font, unprovided, colour)) : nullptr;
    }
  }
  return nullptr;
}

// Why the font cannot lay out the character c of line alone: its hinting
// program fails on it, when it loads without hinting, or else its glyph
// cannot be loaded at all. Nothing when it can be laid out alone.
std::optional<std::string> why_character_cannot_be_laid_out(TTF_Font *font, char c, const std::string &line) {
  const char alone[] = {c, '\0'};
  int w = 0, h = 0;
  if (TTF_SizeText(font, alone, &w, &h) == 0) {
    return std::nullopt;
  }
  const int hinting = TTF_GetFontHinting(font);
  TTF_SetFontHinting(font, TTF_HINTING_NONE);
  const bool loads_unhinted = TTF_SizeText(font, alone, &w, &h) == 0;
  TTF_SetFontHinting(font, hinting);
  if (loads_unhinted) {
    return "the font's hinting program fails on " + in_line(c, line);
  }
  return "the font cannot load its glyph for " + in_line(c, line);
}

// Why the line cannot be laid out: the first character that cannot be on its
// own, or else the font library's reason.
std::string why_line_cannot_be_laid_out(TTF_Font *font, const std::string &line) {
  const std::string library_says = SDL_GetError();
  for (const char c : line) {
    if (auto why = why_character_cannot_be_laid_out(font, c, line)) {
      return *why;
    }
  }
  return quoted(line) + " cannot be laid out: " + library_says;
}

// Why the character c of the shown line, drawn alone as the frame draws text,
// is not a glyph of the font's own that shows: it draws nothing on black, or
// the same picture as notdef. A character larger alone than the window is left
// to the check of the line's place, which refuses it without drawing it.
std::optional<std::string> why_character_is_not_drawn(TTF_Font *font, char c, const ShownText &shown,
                                                      SDL_Surface *notdef, WindowSize window) {
  const char alone[] = {c, '\0'};
  int w = 0, h = 0;
  if (TTF_SizeText(font, alone, &w, &h) != 0) {
    return why_character_cannot_be_laid_out(font, c, shown.text);
  }
  if (w > window.width || h > window.height) {
    return std::nullopt;
  }
  const Surface drawn(TTF_RenderText_Blended(font, alone, shown.colour));
  if (drawn == nullptr) {
    return quoted(alone) + " cannot be drawn: " + SDL_GetError();
  }
  if (!shows_on_black(drawn.get())) {
    return "the font draws nothing for " + in_line(c, shown.text);
  }
  if (notdef != nullptr && same_drawing(drawn.get(), notdef)) {
    return "the font has no glyph for " + in_line(c, shown.text);
  }
  return std::nullopt;
}

// The first of the line's characters but the space that the font does not draw.
std::optional<std::string> why_a_character_is_not_drawn(TTF_Font *font, const ShownText &shown,
                                                        WindowSize window) {
  const Surface notdef = notdef_drawn(font, shown.colour, window);
  for (std::size_t i = 0; i < shown.text.size(); ++i) {
    const char c = shown.text[i];
    // Each character once: the caption repeats some.
    if (c == ' ' || shown.text.find(c) < i) {
      continue;
    }
    if (auto why = why_character_is_not_drawn(font, c, shown, notdef.get(), window)) {
      return why;
    }
  }
  return std::nullopt;
}

// Why the line, w by h pixels drawn at its place, does not end within the window.
std::optional<std::string> why_line_is_out_of_the_window(const ShownText &shown, int w, int h,
                                                         WindowSize window) {
  const std::int64_t right = std::int64_t{shown.at.x} + w;
  const std::int64_t bottom = std::int64_t{shown.at.y} + h;
  if (right > window.width) {
    return quoted(shown.text) + " would end at x = " + std::to_string(right) + ", past the window's " +
           std::to_string(window.width);
  }
  if (bottom > window.height) {
    return quoted(shown.text) + " would end at y = " + std::to_string(bottom) + ", past the window's " +
           std::to_string(window.height);
  }
  return std::nullopt;
}

// Why the line's characters are not side by side: one of them, but a space,
// ends no further right than the characters before it, as when a kerning of
// minus an advance piles them all on one spot. Kerning in real fonts only
// brings a character closer to the one before it.
std::optional<std::string> why_line_is_piled_up(TTF_Font *font, const std::string &line) {
  int before = 0, h = 0;
  for (std::size_t n = 1; n <= line.size(); ++n) {
    int w = 0;
    if (TTF_SizeText(font, line.substr(0, n).c_str(), &w, &h) != 0) {
      return quoted(line) + " cannot be laid out: " + SDL_GetError();
    }
    if (n > 1 && line[n - 1] != ' ' && w <= before) {
      return "the font piles up " + quoted(line) + ": " + quoted(line.substr(n - 1, 1)) +
             " ends no further right than what is before it";
    }
    before = w;
  }
  return std::nullopt;
}

// Why the whole line, drawn, cannot be shown: no ink, or no texture made of it.
std::optional<std::string> why_line_cannot_show(TTF_Font *font, SDL_Renderer *renderer,
                                                const ShownText &shown) {
  const Surface drawn(TTF_RenderText_Blended(font, shown.text.c_str(), shown.colour));
  if (drawn == nullptr) {
    return quoted(shown.text) + " cannot be drawn: " + SDL_GetError();
  }
  if (!shows_on_black(drawn.get())) {
    return "the font draws nothing for " + quoted(shown.text);
  }
  SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, drawn.get());
  if (texture == nullptr) {
    return quoted(shown.text) + " cannot be made a texture: " + SDL_GetError();
  }
  SDL_DestroyTexture(texture);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> why_text_cannot_be_shown(TTF_Font *font, SDL_Renderer *renderer,
                                                    const ShownText &shown, WindowSize window) {
  // The size first, which lays the line out without drawing it: a line too
  // large for any window would cost gigabytes to render.
  int w = 0, h = 0;
  if (TTF_SizeText(font, shown.text.c_str(), &w, &h) != 0) {
    return why_line_cannot_be_laid_out(font, shown.text);
  }
  // Each character before the line's place: a font that lacks the letters
  // often draws its boxes too wide as well, and the boxes are what is wrong.
  if (auto why = why_a_character_is_not_drawn(font, shown, window)) {
    return why;
  }
  if (auto why = why_line_is_out_of_the_window(shown, w, h, window)) {
    return why;
  }
  if (auto why = why_line_is_piled_up(font, shown.text)) {
    return why;
  }
  return why_line_cannot_show(font, renderer, shown);
}

std::vector<ShownText> shown_lines() {
  return {{caption, {caption_r, caption_g, caption_b, SDL_ALPHA_OPAQUE}, {caption_x, caption_y}},
          {"FPS:0123456789", {readout_r, readout_g, readout_b, SDL_ALPHA_OPAQUE}, {readout_x, readout_y}}};
}
