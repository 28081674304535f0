/*
 * Implements the core's user interface with Qt boxes and dialogs, plus the helpers that the file
 * dialogs share. A QtUi made with the default constructor becomes both Ui() and the one Current()
 * returns, and it restores the earlier ones when destroyed, so instances nest like a stack. Once a
 * main window is attached, it supplies the backup answer, the status line, the save dialog and the
 * input box's parent. Without one, these become no, nothing, a dialog of its own and no parent.
 */
#include "ui/QtUi.h"

#include "core/base/PathRules.h"
#include "ui/InputBox.h"
#include "ui/MainWindowSeam.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStatusBar>

namespace {

// The QtUi that Current() returns, or null when none is installed.
QtUi* installed = nullptr;

} // namespace

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, and an unpaired last part is dropped. For "Tracks
    // (*.dat)|*.dat|All|*.*" this gives "Tracks (*.dat)" and, outside Windows, "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        QString pattern = parts[i + 1];
#ifndef _WIN32
        // "*.*" lists every file on Windows; elsewhere it would skip names without a dot.
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
#endif
        // A caption that already shows its pattern in brackets keeps only the real one.
        const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
        // The caption's own bracket is removed so that the pattern is not shown twice.
        if (open >= 0 && caption.endsWith(QLatin1Char(')')))
            caption = caption.left(open).trimmed();
        filters << caption + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

void FollowChosenFile(const QString& path) {
    const std::string folder = paths::ExtractFilePath(FromQt(path));
    if (!folder.empty())
        QDir::setCurrent(ToQt(folder));
}

// Members initialise in declaration order, so SetUi(this) runs first. Its result and the earlier
// value of installed are kept for the destructor to put back.
QtUi::QtUi() : previousUi_(SetUi(this)), previousQt_(installed), installedHere_(true) {
    installed = this;
}

QtUi::QtUi(NotInstalled) {}

QtUi::~QtUi() {
    // Only an installed instance restores these, so the not-installed fallback leaves Ui() and
    // installed alone.
    if (installedHere_) {
        installed = previousQt_;
        SetUi(previousUi_);
    }
    // Each SetBusy(true) pushed one override cursor, and popping the ones still pending keeps Qt's
    // cursor stack balanced.
    while (busyDepth_ > 0)
        SetBusy(false);
}

QtUi& QtUi::Current() {
    if (installed != nullptr)
        return *installed;
    // Not installed as Ui(): it only runs the real dialogs for a window that needs one.
    static struct Fallback : QtUi {
        Fallback() : QtUi(NotInstalled{}) {}
    } fallback;
    return fallback;
}

// The box shows the text alone, as the program's messages were written to be read.
void QtUi::ShowMessage(MessageType type, const std::string& text, const std::string&) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(type, text);
    ExecModal(*box);
}

void QtUi::ShowError(const std::exception& error) {
    std::unique_ptr<QMessageBox> box = MakeErrorBox(error);
    ExecModal(*box);
}

bool QtUi::BackupWanted() {
    return main_ != nullptr && main_->BackupChecked();
}

void QtUi::SetStatusText(const std::string& text) {
    if (main_ != nullptr)
        main_->SetStatusText(ToQt(text));
}

// Calls nest: busyDepth_ counts them, and a SetBusy(false) beyond that count does nothing.
void QtUi::SetBusy(bool busy) {
    if (busy) {
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

std::string QtUi::AskText(const std::string& caption, const std::string& prompt,
                          const std::string& initial) {
    InputBox box(ToQt(caption), ToQt(prompt), ToQt(initial),
                 main_ != nullptr ? main_->Window() : nullptr);
    ExecModal(box);
    return FromQt(box.Answer());
}

std::optional<std::string> QtUi::AskSaveFileName(const std::string& title,
                                                 const std::string& filter,
                                                 const std::string& defaultExt) {
    std::unique_ptr<QFileDialog> own;
    QFileDialog* dialog = main_ != nullptr ? main_->SaveDialog() : nullptr;
    // When the main window offers no save dialog, a temporary one is made here and freed when own
    // goes out of scope.
    if (dialog == nullptr) {
        own = std::make_unique<QFileDialog>();
        dialog = own.get();
    }
    ConfigureSaveDialog(*dialog, ToQt(title), ToQt(filter), ToQt(defaultExt));
    // Cancelling, or accepting with no file selected, answers nothing and leaves the current
    // folder as it was.
    if (ExecModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog->selectedFiles().first();
    FollowChosenFile(chosen);
    return FromQt(chosen);
}

std::optional<QString> QtUi::AskOpenFileName(QWidget* parent, const QString& filter,
                                             const QString& folder) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(filter));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // With native separators, on Windows the path comes back with backslashes.
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
    FollowChosenFile(chosen);
    return chosen;
}

int QtUi::ExecModal(QDialog& dialog) {
    return dialog.exec();
}

void ConfigureSaveDialog(QFileDialog& dialog, const QString& title, const QString& filter,
                         const QString& defaultExt) {
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultExt);
    // An extraction must never silently replace a file (the track file itself, say).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}
