/*
 * Makes a window and its controls accept drags of local files as a copy, and turns a drop into the
 * Dropped signal carrying paths with native separators. Register turns on drops and installs this
 * object as an event filter on the window and on each child present at that call, so controls
 * created later are not covered. The filter answers drag-enter and drag-move itself only when
 * local files are offered. At the drop it accepts the copy and calls Deliver, which reads the
 * paths again through LocalFiles.
 */
#include "ui/FileDropTarget.h"

#include "ui/QtText.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Parented to the window, so it is destroyed with it.
FileDropTarget::FileDropTarget(QWidget* window) : QObject(window), window_(window) {}

void FileDropTarget::Register() {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
    for (QWidget* child : window_->findChildren<QWidget*>()) {
        if (child->window() != window_)
            continue; // a dialog or menu of the window is not part of it
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
}

std::vector<std::string> FileDropTarget::LocalFiles(const QMimeData& data) {
    std::vector<std::string> paths;
    if (!data.hasUrls())
        return paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            paths.push_back(FromQt(QDir::toNativeSeparators(url.toLocalFile())));
    return paths;
}

bool FileDropTarget::Deliver(const QMimeData& data) {
    const std::vector<std::string> paths = LocalFiles(data);
    if (paths.empty())
        return false;
    emit Dropped(paths);
    return true;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Returning false passes drags with no local files on to the control itself, so a text
        // drag into an edit field still works.
        if (drag->mimeData() == nullptr || LocalFiles(*drag->mimeData()).empty())
            return false;
        // A source that cannot copy is refused here and the event consumed, so the control under
        // the mouse does not take it either.
        if ((drag->possibleActions() & Qt::CopyAction) == 0) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() == nullptr || LocalFiles(*drop->mimeData()).empty())
            return false;
        if ((drop->possibleActions() & Qt::CopyAction) == 0) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Deliver(*drop->mimeData());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
