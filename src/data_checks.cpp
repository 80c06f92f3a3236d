// The checks of the data files' own structure, made before the libraries read them.
#include "data_checks.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "SDL_stdinc.h"

DataBytes in_memory(const unsigned char *data, std::size_t size) {
  return {size, [data, size](std::uint64_t at, unsigned char *into, std::size_t n) {
            if (at > size || n > size - at) {
              return false;
            }
            std::copy_n(data + static_cast<std::size_t>(at), n, into);
            return true;
          }};
}

namespace {

uint32_t big_endian_at(const unsigned char *at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

uint16_t big_endian_16_at(const unsigned char *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// The four bytes of bytes at at as one big-endian number, or nothing past its end.
std::optional<uint32_t> word_at(const DataBytes &bytes, std::uint64_t at) {
  std::array<unsigned char, 4> word{};
  if (!bytes.read(at, word.data(), word.size())) {
    return std::nullopt;
  }
  return big_endian_at(word.data());
}

// --- PNG -------------------------------------------------------------------

constexpr std::array<unsigned char, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Each chunk: its length, its four-letter name, its data, then a checksum of the name and data.
constexpr std::uint64_t chunk_frame = 12;
constexpr uint32_t longest_chunk = 0x7FFFFFFF;
constexpr uint32_t header_length = 13;

// The bit depths a colour type allows, each depth (1, 2, 4, 8, 16) as its own bit.
unsigned depths_allowed(unsigned colour_type) {
  switch (colour_type) {
    case 0:  // grey
      return 1u | 2u | 4u | 8u | 16u;
    case 3:  // palette
      return 1u | 2u | 4u | 8u;
    case 2:  // colour
    case 4:  // grey and alpha
    case 6:  // colour and alpha
      return 8u | 16u;
    default:
      return 0;
  }
}

// Whether the header chunk's data (width, height, bit depth, colour type,
// compression, filter and interlace methods) holds values a PNG file may
// have: libpng refuses others with several lines of its own, other decoders
// each in their own way.
bool header_fields_are_valid(const std::array<unsigned char, header_length> &header) {
  const uint32_t w = big_endian_at(&header[0]);
  const uint32_t h = big_endian_at(&header[4]);
  const unsigned depth = header[8];
  const bool depth_allowed = (depth & (depth - 1)) == 0 && (depths_allowed(header[9]) & depth) != 0;
  return w > 0 && h > 0 && w <= longest_chunk && h <= longest_chunk && depth_allowed && header[10] == 0 &&
         header[11] == 0 && header[12] <= 1;
}

bool all_letters(const std::string &name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Whether a chunk of this name is one that a decoder must understand to
// decode the picture (an upper-case first letter) and is none of those PNG
// has (header, palette, image data, end).
bool is_unknown_critical(const std::string &name) {
  const bool critical = name[0] >= 'A' && name[0] <= 'Z';
  return critical && name != "IHDR" && name != "PLTE" && name != "IDAT" && name != "IEND";
}

// Whether the checksum of the chunk at at, of length bytes of data, is right;
// read a piece at a time, so that a large chunk costs no more memory than a small one.
bool checksum_is_right(const DataBytes &bytes, std::uint64_t at, uint32_t length) {
  std::array<unsigned char, std::size_t{16} * 1024> piece{};
  uint32_t crc = 0;
  // The name, then the data: both lie within the file, as the caller made sure.
  std::uint64_t left = 4 + std::uint64_t{length};
  for (std::uint64_t from = at + 4; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!bytes.read(from, piece.data(), n)) {
      return false;
    }
    crc = SDL_crc32(crc, piece.data(), n);
    from += n;
    left -= n;
  }
  return word_at(bytes, at + 8 + length) == crc;
}

// --- TrueType and OpenType -------------------------------------------------

// A font's offset table (version, number of tables, three search hints), then
// one record for each table: tag, checksum, offset, length.
constexpr std::uint64_t offset_table_bytes = 12;
constexpr std::uint64_t table_record_bytes = 16;
// A collection's header: its tag, version and number of fonts, then where each font's offset table is.
constexpr std::uint64_t collection_header_bytes = 12;
constexpr uint32_t collection_tag = 0x74746366;  // ttcf
// A digital signature of the font, which no library that draws it reads.
constexpr uint32_t signature_tag = 0x44534947;  // DSIG
// WOFF files, whose header says how large the font is once inflated.
constexpr uint32_t woff_tag = 0x774F4646;   // wOFF
constexpr uint32_t woff2_tag = 0x774F4632;  // wOF2
constexpr std::uint64_t woff_inflated_size_at = 16;

// The versions of a single font that the font library opens.
bool is_sfnt_version(uint32_t version) {
  return version == 0x00010000 || version == 0x00020000 || version == 0x74727565 /* true */ ||
         version == 0x4F54544F /* OTTO */ || version == 0x74797031 /* typ1 */ ||
         version == 0xA56B6264 /* 0xA5 kbd */ || version == 0xA56C7374 /* 0xA5 lst */;
}

// Why the font whose offset table is at AT is damaged, or nothing when every
// table its directory lists lies within the file. The directory alone is read.
std::optional<std::string> face_damage(const DataBytes &bytes, std::uint64_t at) {
  std::array<unsigned char, offset_table_bytes> offset_table{};
  if (!bytes.read(at, offset_table.data(), offset_table.size())) {
    return "the file is cut short";
  }
  const std::uint64_t records = table_record_bytes * big_endian_16_at(&offset_table[4]);
  if (records > bytes.size - std::min(bytes.size, at + offset_table_bytes)) {
    return "the file is cut short";
  }
  std::vector<unsigned char> directory(static_cast<std::size_t>(records));
  if (!bytes.read(at + offset_table_bytes, directory.data(), directory.size())) {
    return "the file is cut short";
  }
  for (std::size_t record = 0; record < directory.size(); record += table_record_bytes) {
    if (big_endian_at(&directory[record]) == signature_tag) {
      continue;
    }
    // In 64 bits, so that an offset and a length near 4 GiB cannot wrap around.
    const std::uint64_t end =
        std::uint64_t{big_endian_at(&directory[record + 8])} + big_endian_at(&directory[record + 12]);
    if (end > bytes.size) {
      return "the file is cut short";
    }
  }
  return std::nullopt;
}

// Why a WOFF file is refused: it would inflate to more than a data file may
// have, which the font library would allocate and fill before anything else.
std::optional<std::string> woff_damage(const DataBytes &bytes) {
  const std::optional<uint32_t> inflated = word_at(bytes, woff_inflated_size_at);
  if (!inflated) {
    return "the file is cut short";
  }
  if (*inflated <= largest_data_file) {
    return std::nullopt;
  }
  return "the font would have " + std::to_string(*inflated) + " bytes once inflated, more than the " +
         std::to_string(largest_data_file) + " a data file may have";
}

}  // namespace

std::optional<std::string> size_over_cap(std::uint64_t size) {
  if (size <= largest_data_file) {
    return std::nullopt;
  }
  return "the file has " + std::to_string(size) + " bytes, more than the " +
         std::to_string(largest_data_file) + " a data file may have";
}

std::optional<std::string> pixels_over_cap(PictureSize size) {
  const std::uint64_t pixels = std::uint64_t{size.w} * size.h;
  if (pixels <= most_logo_pixels) {
    return std::nullopt;
  }
  return std::to_string(size.w) + "x" + std::to_string(size.h) + " is " + std::to_string(pixels) +
         " pixels, more than the " + std::to_string(most_logo_pixels) + " the logo may have";
}

std::optional<PictureSize> png_size(const DataBytes &bytes) {
  // Signature, then the header chunk's length and name, then width and height.
  constexpr unsigned char header_start[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::array<unsigned char, 24> header{};
  if (!bytes.read(0, header.data(), header.size()) ||
      std::memcmp(header.data(), header_start, sizeof header_start) != 0) {
    return std::nullopt;
  }
  return PictureSize{big_endian_at(&header[16]), big_endian_at(&header[20])};
}

std::optional<std::string> png_damage(const DataBytes &bytes) {
  // The image library decodes whatever format it finds in the file, and
  // libpng loops for ever on a chunk that runs past the end of it.
  std::array<unsigned char, png_signature.size()> signature{};
  if (!bytes.read(0, signature.data(), signature.size()) || signature != png_signature) {
    return "not a PNG file";
  }
  bool image = false;
  for (std::uint64_t at = png_signature.size();;) {
    std::array<unsigned char, 8> start{};
    if (!bytes.read(at, start.data(), start.size())) {
      return "the file is cut short";
    }
    const uint32_t length = big_endian_at(start.data());
    const std::string name(start.begin() + 4, start.end());
    if (!all_letters(name)) {
      return "a chunk's name is damaged";
    }
    const bool first = at == png_signature.size();
    if (first && name != "IHDR") {
      return "chunk IHDR is not first";
    }
    if (!first && name == "IHDR") {
      return "chunk IHDR comes twice";
    }
    if (length > longest_chunk || (name == "IHDR" && length != header_length)) {
      return "chunk " + name + " is damaged";
    }
    if (chunk_frame + length > bytes.size - at) {
      return "the file is cut short";
    }
    if (!checksum_is_right(bytes, at, length)) {
      return "chunk " + name + " is damaged";
    }
    std::array<unsigned char, header_length> header{};
    if (name == "IHDR" &&
        (!bytes.read(at + 8, header.data(), header.size()) || !header_fields_are_valid(header))) {
      return "chunk IHDR is damaged";
    }
    // Wherever it is: libpng refuses one before the image data and stops
    // reading at the data's end, stb_image refuses one anywhere.
    if (is_unknown_critical(name)) {
      return "chunk " + name + " is unknown and marked critical";
    }
    image = image || name == "IDAT";
    if (name == "IEND") {
      return image ? std::nullopt : std::optional<std::string>("there is no image data");
    }
    at += chunk_frame + length;
  }
}

std::optional<std::string> font_damage(const DataBytes &bytes) {
  // The font library takes a font's tables from where its directory says they
  // are: a file cut short opens without complaint and then draws no text.
  const std::optional<uint32_t> version = word_at(bytes, 0);
  if (version && is_sfnt_version(*version)) {
    return face_damage(bytes, 0);
  }
  if (version == woff_tag || version == woff2_tag) {
    return woff_damage(bytes);
  }
  if (version != collection_tag) {
    return std::nullopt;
  }
  // The program opens a collection's first font.
  const std::optional<uint32_t> fonts = word_at(bytes, 8);
  if (!fonts || collection_header_bytes + 4 * std::uint64_t{*fonts} > bytes.size) {
    return "the file is cut short";
  }
  if (*fonts == 0) {
    return std::nullopt;
  }
  const std::optional<uint32_t> first = word_at(bytes, collection_header_bytes);
  if (!first) {
    return "the file is cut short";
  }
  return face_damage(bytes, *first);
}
