#pragma once

// The product's fixed settings: its name, the maker's contact address (shown
// in the main window's caption and used by the about window's mail link) and
// the maker's web site.
namespace kalupa {

inline constexpr const char* kProductName = "Kalupa";
inline constexpr const char* kContactEmail = "kalupa@example.com";
inline constexpr const char* kWebHost = "kalupa.example.com";

}  // namespace kalupa
