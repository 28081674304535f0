#include "Commands.h"

#include "IoError.h"
#include "PathRules.h"

#include <cstdio>
#include <new>

int RunGuarded(CliUi& ui, const std::function<int()>& step) {
    try {
        return step();
    } catch (const Error& e) {
        // What was printed for the files before comes first.
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitFileProblem;
    } catch (const std::bad_alloc& e) {
        // One file too large to hold in memory; the next may fit.
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitFileProblem;
    }
}
