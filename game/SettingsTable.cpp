/*
 * Finds a row by exact name; the pointer leads into the static table, so it stays valid.
 */
#include "SettingsTable.h"

const SettingRow* SettingsTable::byName(std::string_view name) {
    for (const SettingRow& r : table)
        if (name == r.name)
            return &r;
    return nullptr;
}
