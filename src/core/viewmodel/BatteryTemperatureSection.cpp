/*
 * Turns the biography and current temperature into the temperature page's row and texts. Each
 * method rebuilds the model through `BatteryTemperatureModel::from`. Without a model the row is
 * absent, and the headline and verdict fall back to the good wording.
 */
#include "core/viewmodel/BatteryTemperatureSection.h"

#include "core/domain/TemperatureFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

std::optional<BatteryTemperatureModel> BatteryTemperatureSection::model() const {
    return BatteryTemperatureModel::from(biography, currentTemperature);
}

std::optional<std::string> BatteryTemperatureSection::rowValue(const LocaleContext& context) const {
    const auto m = model();
    if (!m) return std::nullopt;
    // The usual figure is the lifetime average, formatted as Celsius for the context's locale and
    // then wrapped in the "usually" phrase.
    return Strings::statsBatteryValueUsual(
        Strings::statsBatteryCelsius(TemperatureFormatter::celsius(m->averageTemperature, context)));
}

std::string BatteryTemperatureSection::headline() const {
    const auto m = model();
    // An empty model takes the good branch, since the `&&` stops before `isWarmNow` is asked.
    return m && m->isWarmNow() ? Strings::statsBatteryTempHeadlineWarm() : Strings::statsBatteryTempHeadlineGood();
}

std::string BatteryTemperatureSection::verdict() const {
    const auto m = model();
    return m && m->isWarmNow() ? Strings::statsBatteryTempVerdictWarm() : Strings::statsBatteryTempVerdictGood();
}

} // namespace vantorel
