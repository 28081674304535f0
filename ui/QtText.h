// Text between the core and the windows: the core's strings are UTF-8, Qt's
// are QString. Every conversion in the windows goes through this one pair.
#pragma once

#include <QString>

#include <string>

inline QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's fixed texts (core/Messages.h) and other UTF-8 literals.
inline QString ToQt(const char* text) {
    return QString::fromUtf8(text);
}

inline std::string FromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
