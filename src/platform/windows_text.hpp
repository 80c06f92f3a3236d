// Text as Windows' own functions take it.
#pragma once

#include <string>

// A UTF-8 text, the program's own or the libraries', as the wide characters
// that Windows' own functions take.
std::wstring wide_of(const std::string &utf8);
