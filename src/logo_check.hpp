// The check that the logo, once decoded, shows anything at all.
#pragma once

#include <optional>
#include <string>

#include "SDL.h"

// Why the decoded logo shows nothing ("the logo has no visible pixel"): not
// one of its pixels has an alpha above 0, counting its palette's alpha and
// its colour key as the texture made of it counts them; nothing when one has.
std::optional<std::string> why_logo_shows_nothing(SDL_Surface *decoded);
