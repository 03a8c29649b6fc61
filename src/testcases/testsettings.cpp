/*
 * Converts the two stored integers to a TestSettings and back; ranges are checked only on reading,
 * and storing writes the fields as they are.
 */
#include "testcases/testsettings.h"

#include "settings/settings.h"

namespace kestova {

TestSettings testSettingsFrom(const SettingValues &values)
{
    TestSettings settings;
    // A stored 0 or 3601 leaves the default of 5 seconds.
    if (const int limit = values.integer(Setting::TimeLimit); limit >= 1 && limit <= TestSettings::maxTimeLimit)
        settings.timeLimit = limit;
    // The default is off, so anything but 1 is.
    settings.exactCompare = values.integer(Setting::ExactCompare) == 1;
    return settings;
}

void storeTestSettings(SettingValues &values, const TestSettings &settings)
{
    values.set(Setting::TimeLimit, settings.timeLimit);
    values.set(Setting::ExactCompare, settings.exactCompare ? 1 : 0);
}

} // namespace kestova
