// The program's entry: two arguments run the batch insertion, anything else
// the windows.
#include "app/BatchMode.h"
#include "core/base/Messages.h"
#include "core/file/Session.h"

#include <cstdio>

#include <string>
#include <vector>

#ifdef TORVEX_HAVE_UI
#include "app/Interactive.h"
#endif

int main(int argc, char** argv) {
    // As UTF-8, whatever letters the names hold (Windows: from the wide command line).
    const std::vector<std::string> args = fileio::ProgramArguments(argc, argv);
    BatchResult batch = ProcessCommandLine(args);
    if (batch.batch)
        return batch.exitStatus;
#ifdef TORVEX_HAVE_UI
    return RunInteractive(argc, argv, args);
#else
    std::fprintf(stderr, "%s\n", msg::kBatchUsage);
    return kBatchNotInserted;
#endif
}
