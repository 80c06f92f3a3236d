// The name GoogleTest shows for a row of a table of cases: its description
// with each word capitalised and everything but letters and digits dropped.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

inline std::string case_name(std::string_view what) {
  std::string name;
  bool word_starts = true;
  for (const char c : what) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'') {
      continue;  // "logo's" is one word
    }
    if (std::isalnum(u) == 0) {
      word_starts = true;
      continue;
    }
    name += word_starts ? static_cast<char>(std::toupper(u)) : c;
    word_starts = false;
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: each row named by its member what.
struct NamedByWhat {
  template <typename Info>
  std::string operator()(const Info &info) const {
    return case_name(info.param.what);
  }
};
