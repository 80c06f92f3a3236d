// The checks of the data files' own structure, made before the libraries read
// them: what the libraries would hang on, crash on, or take without complaint
// and then draw nothing with. They read the bytes they need through a reader,
// so that the program can give them its opened file and the fuzz targets
// bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A data file's bytes: its size, and a read of exactly N bytes at AT into
// into, false when they cannot all be had.
struct DataBytes {
  std::uint64_t size;
  std::function<bool(std::uint64_t at, unsigned char *into, std::size_t n)> read;
};

// The size bytes at data, which must outlive what is made of them.
DataBytes in_memory(const unsigned char *data, std::size_t size);

// The most bytes a data file may have, and a font once its WOFF
// compression is undone: the real files have a few kilobytes, and the
// libraries read a whole file into memory, some of it many times over.
constexpr std::uint64_t largest_data_file = std::uint64_t{16} * 1024 * 1024;

// The most pixels the logo may have: over 200 times the real one's, and a
// picture of 64 MiB once decoded.
constexpr std::uint64_t most_logo_pixels = std::uint64_t{16} * 1024 * 1024;

// Why a data file of size bytes is refused by its size alone, or nothing.
std::optional<std::string> size_over_cap(std::uint64_t size);

struct PictureSize {
  uint32_t w;
  uint32_t h;
};

// The width and height that a PNG file declares in its header, or nothing
// when it is no PNG file.
std::optional<PictureSize> png_size(const DataBytes &bytes);

// Why a picture of size is refused by its pixel count alone, or nothing.
std::optional<std::string> pixels_over_cap(PictureSize size);

// Why a file is not a whole PNG file ("not a PNG file", "the file is cut
// short", "chunk gAMA is damaged"), or nothing when its chunks are whole: the
// header first and once, its fields ones a PNG file may have, every chunk
// within the file and its checksum right, no critical chunk that PNG does not
// have, image data, and the end chunk, after which nothing is read.
std::optional<std::string> png_damage(const DataBytes &bytes);

// Why a font file is damaged ("the file is cut short"), or nothing when the
// tables of the font that the program opens lie within it (but for a digital
// signature, which no library that draws reads), or when it is no TrueType
// or OpenType font or collection at all, which the font library then judges
// for itself. A WOFF file is refused when it would inflate to more than the
// largest data file.
std::optional<std::string> font_damage(const DataBytes &bytes);
