#pragma once

// The maker's web site, set at build time (CMake cache variable ZK417_SITE_URL):
// the update check asks it for the current version and the help menu opens its pages.
#ifndef ZK417_SITE_URL
 #error "ZK417_SITE_URL must be defined by the build"
#endif

constexpr const char* makerSiteUrl = ZK417_SITE_URL;

// The plug-in code that the site's pages take as their PID.
constexpr const char* makerProductId = "WPL4";
