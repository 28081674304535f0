/*
 * Turns the numeric system codes into the texts the user sees, builds IoError from a code, a path
 * or a message of its own, and makes the text of an error box from any exception.
 */
#include "core/base/IoError.h"

#include "core/base/Format.h"
#include "core/base/Messages.h"

#include <new>

std::string IoErrorMessage(int code) {
    switch (code) {
    case IoError::kFileNotFound:
        return msg::kIoFileNotFound;
    case IoError::kInvalidFilename:
        return msg::kIoInvalidFilename;
    case IoError::kTooManyOpenFiles:
        return msg::kIoTooManyOpenFiles;
    case IoError::kAccessDenied:
        return msg::kIoAccessDenied;
    case IoError::kReadBeyondEnd:
        return msg::kIoReadBeyondEnd;
    case IoError::kDiskFull:
        return msg::kIoDiskFull;
    case IoError::kInvalidNumeric:
        return msg::kIoInvalidNumeric;
    case IoError::kFileExists:
        return msg::kIoFileExists;
    case IoError::kTooManyLinks:
        return msg::kIoTooManyLinks;
    default:
        // A code without its own text keeps its number, as in "I/O error 32".
        return Format(msg::kIoOther, code);
    }
}

IoError::IoError(int code) : Error(IoErrorMessage(code)), code_(code) {}

IoError::IoError(int code, const std::string& path)
    : Error(IoErrorMessage(code), path), code_(code) {}

// The code is still kept for Code(), but the given message replaces the table text.
IoError::IoError(int code, const std::string& path, const std::string& message)
    : Error(message, path), code_(code) {}

// An empty text becomes ".".
std::string WithFinalDot(const std::string& text) {
    if (!text.empty() && text.back() == '.')
        return text;
    return text + ".";
}

std::string MessageOf(const std::exception& e) {
    // The what() text of std::bad_alloc is set by the library, so it is replaced by the program's
    // own message.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return msg::kNotEnoughMemory;
    return e.what();
}

std::string ErrorBoxText(const std::exception& e) {
    return WithFinalDot(MessageOf(e));
}
