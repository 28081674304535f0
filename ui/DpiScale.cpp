/*
 * Converts layout numbers given at 96 dots per inch into pixels for the primary screen's logical
 * DPI, and shrinks a window's font until chosen captions fit their controls. Scaled is the only
 * conversion; PlaceAt and FixClientSize apply it to geometry and fixed sizes, so a window laid out
 * in 96-DPI units keeps its proportions. FitFontToCaptions measures each control with the font it
 * inherits once the window font has been set, so it should run after the controls are placed and
 * sized. CenterOnScreen centres the frame, so it belongs after the size is fixed.
 */
#include "ui/DpiScale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {

// With no primary screen this falls back to 96, which makes Scaled return its input unchanged.
double DotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

// The width a caption needs inside its control, decorations included.
int NeededWidth(const QWidget* control, const QFontMetrics& fm) {
    // A check box needs its indicator, the gap after it, its text and 2 more pixels.
    if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
        const QStyle* style = check->style();
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) +
               fm.horizontalAdvance(check->text()) + 2;
    }
    // Other buttons get 4 units of padding on each side, scaled; a label needs just its text.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return fm.horizontalAdvance(button->text()) + 2 * Scaled(4);
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return fm.horizontalAdvance(label->text());
    // Any other widget needs no width, so it can fail only on height.
    return 0;
}

} // namespace

int Scaled(int x) {
    // Example: at 144 DPI, Scaled(75) = lround(75 * 144 / 96) = lround(112.5) = 113, since lround
    // rounds halves away from zero.
    return static_cast<int>(std::lround(x * DotsPerInch() / 96.0));
}

void PlaceAt(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

void FixClientSize(QWidget* window, int width, int height) {
    window->setFixedSize(Scaled(width), Scaled(height));
}

bool CaptionFits(const QWidget* control) {
    const QFontMetrics fm(control->font());
    return NeededWidth(control, fm) <= control->width() && fm.height() <= control->height();
}

void FitFontToCaptions(QWidget* window, const QList<QWidget*>& controls) {
    QFont font = QApplication::font(window);
    // Each pass sets the candidate font on the window first, so the children that inherit it are
    // measured at that size.
    for (;;) {
        window->setFont(font);
        bool all = true;
        for (const QWidget* control : controls)
            all = all && CaptionFits(control);
        const double size = font.pointSizeF();
        // Stops when every caption fits, at the 6-point floor, or at once for a font set in
        // pixels, whose pointSizeF is -1; the last font tried stays set.
        if (all || size <= 6.0 || size <= 0)
            return;
        // Example: from 9 points the tries go 8.5, 8, 7.5, 7, 6.5 and 6, then stop whether or not
        // the captions fit.
        font.setPointSizeF(std::max(6.0, size - 0.5));
    }
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window->frameGeometry();
    // The available geometry leaves out taskbars and docks; the whole frame, title bar included,
    // is centred.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
