#include "app/Interactive.h"

#include "core/base/Messages.h"
#include "ui/ProgramWindows.h"
#include "ui/QtUi.h"

#include <QApplication>

int RunInteractive(int argc, char** argv, const std::vector<std::string>& args) {
    QApplication app(argc, argv);
    // The name the running program is known by outside its windows.
    QApplication::setApplicationName(ToQt(msg::kAppTitle));
    QtUi ui;
    ProgramWindows windows(ui);
    windows.FKestrum.TakeCommandLine(args);
    windows.FKestrum.show();
    return QApplication::exec();
}
