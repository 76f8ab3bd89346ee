/*
 * Turns the maker's site setting and a version label into the address of an archive whose presence
 * marks that version as newest, and judges redirects met on the way. These are plain functions
 * without shared state.
 */
#include "about/update_check.h"

#include "settings/config_keys.h"

namespace veltra {

TMakerSite ReadMakerSite(const TIniFile &ini)
{
    TMakerSite site;
    std::string address = Read(ini, kMakerSiteAddress);
    // The prefix test is case-sensitive, and the length test refuses the bare scheme, which is 8
    // characters long.
    if (address.rfind("https://", 0) == 0 && address.size() > 8) {
        if (address.back() != '/')
            address += '/';
        site.Address = address;
    }
    site.Notice = Read(ini, kMakerNotice);
    return site;
}

std::string VersionDigits(const std::string &label)
{
    std::string s;
    for (std::size_t i = 0; i < label.size();) {
        if (label.compare(i, 3, "Ver") == 0)
            i += 3;
        else
            s += label[i++];
    }
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    std::string digits;
    for (char c : s) {
        if (c != '.')
            digits += c;
    }
    return digits;
}

std::string ArchiveAddress(const std::string &site, const std::string &versionLabel)
{
    // "Ver 1.77 " puts "Veltra177.zip" directly after the site.
    return site + "Veltra" + VersionDigits(versionLabel) + ".zip";
}

bool RedirectAllowed(const std::string &location)
{
    return location.find("404.htm") == std::string::npos;
}

} // namespace veltra
