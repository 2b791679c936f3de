#pragma once

// The product's fixed settings: its name, the maker's contact address (shown
// in the main window's caption and used by the about window's mail link) and
// the maker's web site.
#include "state/version.h"

namespace kalupa {

inline constexpr const char* kProductName = "Kalupa";
inline constexpr const char* kContactEmail = KALUPA_CONTACT_EMAIL;
inline constexpr const char* kWebHost = KALUPA_WEB_HOST;
// The desktop entry's id, which the windows carry too.
inline constexpr const char* kApplicationId = KALUPA_APP_ID;

}  // namespace kalupa
