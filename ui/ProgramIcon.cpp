#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

#ifdef _WIN32
#include <QImage>

#include <windows.h>
#else
#include <QSvgRenderer>
#endif

namespace {

#ifdef _WIN32
// The icon resource IDI_ICON1 of the running .exe, drawn from the same SVG at build time.
QIcon DrawIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 256}) {
        auto* handle = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, 0));
        if (handle == nullptr)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        DestroyIcon(handle);
    }
    return icon;
}
#else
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
#endif

} // namespace

QIcon ProgramIcon() {
    // The resource lives in a static library: make sure it is linked in and registered.
    Q_INIT_RESOURCE(torvex4);
    static const QIcon icon = DrawIcon();
    return icon;
}
