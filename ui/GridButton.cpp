/*
 * Builds a named push button that is never auto-default or default, so Enter in a grid does not
 * press it.
 */
#include "ui/GridButton.h"

#include "ui/QtText.h"

#include <QPushButton>

QPushButton* MakeGridButton(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(ToQt(caption), parent);
    button->setObjectName(ToQt(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
