// The push buttons of the windows that edit a grid (the GP4info editor, the
// magic data editor): named as the design names its controls, and never the
// dialog's default button, so that Enter commits the cell being edited and
// does not press a button.
#pragma once

class QPushButton;
class QWidget;

QPushButton* MakeGridButton(const char* caption, const char* name, QWidget* parent);
