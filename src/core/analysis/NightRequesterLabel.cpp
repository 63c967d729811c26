/*
 * Maps wake-requester identifiers to localized display names through a function-local static
 * table, falling back to the identifier itself.
 */
#include "core/analysis/NightRequesterLabel.h"

#include "core/text/Strings.h"

namespace vantorel {

const std::map<std::string, std::string>& NightRequesterLabel::names() {
    static const std::map<std::string, std::string> table{
        {"com.apple.searchd", Strings::nightRequesterSpotlight()},
        {"com.apple.FileProvider", Strings::nightRequesterCloudFiles()},
        {"com.apple.filevault", Strings::nightRequesterFilevault()},
        {"com.apple.chronod", Strings::nightRequesterWidgets()},
        {"com.apple.calaccessd", Strings::nightRequesterCalendar()},
        {"com.apple.dataaccess", Strings::nightRequesterAccounts()},
        {"com.apple.mediaanalysisd", Strings::nightRequesterPhotos()},
        {"com.apple.osanalytics", Strings::nightRequesterDiagnostics()},
        {"powerd", Strings::nightRequesterPower()},
    };
    return table;
}

std::string NightRequesterLabel::display(const std::string& requester) {
    const auto& table = names();
    auto it = table.find(requester);
    // The lookup is an exact, case-sensitive match, and any identifier not in the table is
    // returned exactly as given.
    return it == table.end() ? requester : it->second;
}

} // namespace vantorel
