#include "Commands.h"

#include "IoError.h"
#include "PathRules.h"

#include <cstdio>

int RunGuarded(CliUi& ui, const std::function<int()>& step) {
    try {
        return step();
    } catch (const Error& e) {
        // What was printed for the files before comes first.
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitFileProblem;
    }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || paths::IsSeparator(folder.back()))
        return folder + name;
    return folder + paths::kPreferredSeparator + name;
}
