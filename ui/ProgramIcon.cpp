#include "ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QIcon DrawIcon() {
    QSvgRenderer renderer(QStringLiteral(":/torvex4/torvex4.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon ProgramIcon() {
    // The resource lives in a static library: make sure it is linked in and registered.
    Q_INIT_RESOURCE(torvex4);
    static const QIcon icon = DrawIcon();
    return icon;
}
