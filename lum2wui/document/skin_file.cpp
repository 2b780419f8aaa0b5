/*
 * Moves the identification block and control records between an open store and memory, using the
 * key table for control sections.
 */
#include "lum2wui/document/skin_file.h"

#include "lum2wui/document/control_keys.h"

namespace lum2wui {

bool carriesSkinFlag(CfgHandle store) {
    // A missing key reads as "", which never equals the flag.
    return std::string(cfgGetValue(store, kSummarySection, kFileFlagKey, "")) == kFileFlag;
}

void writeSummary(CfgHandle store, int toolVersion) {
    cfgSetValue(store, kSummarySection, "summary", "Kiv平面窗口界面库");
    // The same flag that carriesSkinFlag looks for when the file is read.
    cfgSetValue(store, kSummarySection, kFileFlagKey, kFileFlag);
    cfgSetValue(store, kSummarySection, "author", "Tarlo Vesk");
    cfgSetValue(store, kSummarySection, "filever", std::int32_t{1});
    cfgSetValue(store, kSummarySection, "toolver", std::int32_t{toolVersion});
}

std::string controlSectionName(long long number) {
    // The number is formatted in full: -1 gives "CTL-1".
    return "CTL" + std::to_string(number);
}

std::string imageKeyName(long long number) {
    return "IMG" + std::to_string(number);
}

_struct_ctl readControlSection(CfgHandle store, const std::string& section, std::uint16_t id) {
    // Value-initialised, so fields the key table does not fill start at zero.
    _struct_ctl record{};
    record.id = id;
    for (const ControlKey& key : controlKeys()) {
        // A missing key takes its default (for example, "BNSTATECOUNT" gives 3), and the rule then
        // trims it: 300 for a Low8 key is stored as 44.
        setField(record, key, cfgGetValue(store, section.c_str(), key.name, key.defaultValue));
    }
    return record;
}

void writeControlSection(CfgHandle store, const std::string& section, const _struct_ctl& record,
                         ControlKeySet keys) {
    for (const ControlKey& key :
         keys == ControlKeySet::OnAdd ? controlKeysOnAdd() : controlKeys()) {
        cfgSetValue(store, section.c_str(), key.name, fieldValue(record, key));
    }
}

} // namespace lum2wui
