#pragma once

// The maker's lines of the About text; the help address is also the help window's link.
inline constexpr const char* MakerRightsNotice = "\u00a9 Tessaline";
inline constexpr const char* HelpAddress = "https://zumar.tessaline.example/help";
