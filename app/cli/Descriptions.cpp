/*
 * Loads the descriptions from the --ini file when one was given, raising kFileNotFound if that
 * file is absent; otherwise it calls LoadSettings.
 */
#include "app/cli/Commands.h"

#include "core/Settings.h"
#include "core/base/IoError.h"
#include "core/file/FileIO.h"

void LoadDescriptions(const std::optional<std::string>& iniPath) {
    if (!iniPath) {
        LoadSettings();
        return;
    }
    if (!fileio::FileExists(*iniPath))
        throw IoError(IoError::kFileNotFound, *iniPath);
    LoadSettingsFrom(*iniPath);
}
