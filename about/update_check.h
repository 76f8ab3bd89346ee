// The update check's rules, apart from the window and the network: which
// archive stands for the running version, and which redirects a probe
// follows.
#pragma once

#include "settings/config_keys.h"

#include <string>

namespace veltra {

// The maker's site, kept in "Config.ini" so it can move without a new
// program; only an https address is taken, anything else gives the default.
struct TMakerSite {
    std::string Address{*kMakerSiteAddress.Default}; // MakerSiteAddress, ends in "/"
    std::string Notice{*kMakerNotice.Default};       // LblLogo
};

TMakerSite ReadMakerSite(const TIniFile &ini);

// "177" for "Ver 1.77 ": every "Ver" and "." removed, blanks trimmed.
std::string VersionDigits(const std::string &versionLabel);

// The archive of this version on the maker's site.
std::string ArchiveAddress(const std::string &site, const std::string &versionLabel);

// The site sends a missing file on to its "not found" page; such a redirect
// is not followed, and the probe counts as missing.
bool RedirectAllowed(const std::string &location);

} // namespace veltra
