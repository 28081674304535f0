/*
 * A file-name field made of a line edit and a square browse button beside it. Text changes are
 * forwarded as Changed. The button opens the program's open-file dialog through QtUi, starting in
 * the folder of the current name when that folder exists and in the folder of the last pick
 * otherwise. AfterDialog is sent whether or not a file was chosen, carrying the chosen name or the
 * current one.
 */
#include "ui/FileNameEdit.h"

#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "ui/QtUi.h"
#include "ui/UiGuard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

FileNameEdit::FileNameEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->setAcceptDrops(false);
    browse_->setObjectName(QStringLiteral("Browse"));
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setFocusPolicy(Qt::NoFocus);
    browse_->setCursor(Qt::ArrowCursor);
    // Focus given to the composite goes to the edit, and the button takes none, so Tab never stops
    // on it.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(browse_);

    connect(edit_, &QLineEdit::textChanged, this, &FileNameEdit::Changed);
    // The dialog is the program's: a failure to open it is shown in the error box.
    ConnectGuarded(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

void FileNameEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the button square at whatever height the layout gives the widget.
    edit_->setFixedHeight(height());
    browse_->setFixedSize(height(), height());
}

QString FileNameEdit::FileName() const {
    QString text = edit_->text();
    // One pair of surrounding double quotes is stripped: a typed "C:\a b.dat" in quotes gives C:\a
    // b.dat, while a lone quote character is kept since it is shorter than two.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

std::string FileNameEdit::FileNameUtf8() const {
    return FromQt(FileName());
}

void FileNameEdit::SetFileName(const QString& name) {
    edit_->setText(name);
}

QString FileNameEdit::DialogFolder() const {
    const std::string folder = paths::ExtractFilePath(FileNameUtf8());
    // An empty or missing folder falls back to initialDir_, the folder of the last file chosen
    // here.
    if (!folder.empty() && fileio::DirectoryExists(folder))
        return ToQt(folder);
    return initialDir_;
}

void FileNameEdit::Browse() {
    const std::optional<QString> chosen =
        QtUi::Current().AskOpenFileName(window(), filter_, DialogFolder());
    // Sent before the field changes, with the chosen name or, after a cancel, the current one.
    emit AfterDialog(chosen ? *chosen : FileName());
    if (!chosen)
        return;
    SetFileName(*chosen);
    // The next dialog starts here when the name in the field no longer points at an existing
    // folder.
    initialDir_ = ToQt(paths::ExtractFilePath(FromQt(*chosen)));
}
