/*
 * A modal prompt with one line edit and OK and Cancel buttons. The edit starts with the initial
 * text selected, so typing replaces it. Answer gives the typed text only after OK and the initial
 * text otherwise, so a caller cannot tell a cancel from an OK with the text unchanged.
 */
#include "ui/InputBox.h"

#include "core/base/Messages.h"
#include "ui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputBox::InputBox(const QString& caption, const QString& prompt, const QString& initial,
                   QWidget* parent)
    : QDialog(parent), initial_(initial), prompt_(new QLabel(prompt, this)),
      edit_(new QLineEdit(initial, this)), ok_(new QPushButton(ToQt(msg::kButtonOK), this)),
      cancel_(new QPushButton(ToQt(msg::kButtonCancel), this)) {
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->setMaxLength(kMaxLength);
    edit_->selectAll();
    // Room for about 40 average characters of the dialog's font.
    edit_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    ok_->setObjectName(QStringLiteral("OK"));
    // OK is the default button, so Enter in the edit accepts.
    ok_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString InputBox::Answer() const {
    return result() == QDialog::Accepted ? edit_->text() : initial_;
}
