#pragma once

#include <cstdint>
#include <string>

#include "config_store/config_store.h"
#include "lum2wui/include/lum2wui.h"

// Reading and writing the parts of a skin file in an open configuration store.
// Section and key names are fixed by the skin files hosts already have.
namespace lum2wui {

inline constexpr const char* kSummarySection = "SUMMARY";
inline constexpr const char* kImageSection = "IMAGE";
inline constexpr const char* kFileFlagKey = "fileflag";
inline constexpr const char* kFileFlag = "KIV2DWUIENGINE";

// True when the store's "fileflag" in "SUMMARY" is exactly kFileFlag (letter case
// included); a missing or empty flag is not.
bool carriesSkinFlag(CfgHandle store);

// Writes the identification block ("summary", "fileflag", "author", "filever",
// "toolver" = toolVersion) into "SUMMARY", in that order.
void writeSummary(CfgHandle store, int toolVersion);

// "CTL<number>" and "IMG<number>" in signed decimal, formatted from the full number.
std::string controlSectionName(long long number);
std::string imageKeyName(long long number);

// A control record read from `section`: every key with its default, under its value
// rule; `id` as given; the runtime fields (sized, rgnApplied, window) clear.
_struct_ctl readControlSection(CfgHandle store, const std::string& section, std::uint16_t id);

// Which keys a control section receives.
enum class ControlKeySet {
    OnAdd,  // every key but "NEEDSETRGN"
    OnEdit, // all 22 keys
};

// Writes the record's fields into `section` in key table order. Store failures are
// not reported: the in-memory record is what the host works with.
void writeControlSection(CfgHandle store, const std::string& section, const _struct_ctl& record,
                         ControlKeySet keys);

} // namespace lum2wui
