#pragma once

namespace kestova {

class SettingValues;

// The test cases' own choices, kept in the settings file's [Tests] section.
struct TestSettings {
    static constexpr int maxTimeLimit = 3600; // seconds

    int timeLimit = 5; // seconds a case may run
    bool exactCompare = false;

    bool operator==(const TestSettings &) const = default;
};

// A value out of its range gives the default: a time limit is 1 to
// maxTimeLimit seconds, a switch 0 or 1.
TestSettings testSettingsFrom(const SettingValues &values);
void storeTestSettings(SettingValues &values, const TestSettings &settings);

} // namespace kestova
