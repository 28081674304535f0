/*
 * Builds refusals from a fixed message or from a function that writes the message from the path
 * held when Message is called; About and Because return *this so calls can be chained.
 */
#include "core/base/Refusal.h"

Refusal::Refusal(std::string message, std::string path)
    : message_(std::move(message)), path_(std::move(path)) {}

Refusal::Refusal(Describe describe, std::string path)
    : describe_(std::move(describe)), path_(std::move(path)) {}

std::string Refusal::Message() const {
    return describe_ ? describe_(path_) : message_;
}

Refusal& Refusal::About(const std::string& path) {
    // A path already set, by the constructor or an earlier About call, is kept.
    if (path_.empty())
        path_ = path;
    return *this;
}

Refusal& Refusal::Because(const TrackFault& fault) {
    fault_ = fault;
    return *this;
}
