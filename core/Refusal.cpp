/*
 * A Refusal holds either a plain message or a TrackFault. A fault's text is built with the path
 * only when Message asks for it. About fills in a path only when none is set yet, so the first
 * path given is kept.
 */
#include "Refusal.h"

#include "TrackShape.h"

Refusal::Refusal(std::string message, std::string path)
    : message_(std::move(message)), path_(std::move(path)) {}

Refusal::Refusal(const TrackFault& fault, std::string path)
    : path_(std::move(path)), fault_(fault) {}

std::string Refusal::Message() const {
    return fault_ ? TrackFaultText(*fault_, path_) : message_;
}

Refusal& Refusal::About(const std::string& path) {
    if (path_.empty())
        path_ = path;
    return *this;
}
