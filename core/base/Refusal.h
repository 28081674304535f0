// Expected refusals: a file or an input that a command declines for a reason
// the user can act on (a file that cannot be a track file, a damaged header, a
// list the GP4info block cannot store, a bad table entry, a file too large).
// They travel as values: a Refusal holds the message and the file it is
// about, and a function with a result gives back a Refusable<T>, the result or
// the Refusal. The wrapper that talks to the user shows it through
// UserInterface::ShowRefusal (torvex4-cli prints "torvex4-cli: FILE: message").
// Failed file operations are no refusals: they raise an IoError (IoError.h).
#pragma once

#include "core/base/IoError.h"
#include "core/base/TrackFault.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

class Refusal {
  public:
    // A message for the user about the file at path. A pure function that does
    // not know the file leaves path empty, and its wrapper names it (About).
    explicit Refusal(std::string message, std::string path = {});
    // A message that names the file: written when asked for, by describe, from
    // the path named by then (TrackRefusal in TrackShape.h is one).
    using Describe = std::function<std::string(const std::string& path)>;
    Refusal(Describe describe, std::string path);

    // The text the user reads.
    std::string Message() const;
    // The file the refusal is about; empty while none is named.
    const std::string& Path() const { return path_; }
    // Why the bytes cannot be a track file, when that is the reason.
    const std::optional<TrackFault>& Fault() const { return fault_; }

    // Names the file the refusal is about, unless one is named already.
    Refusal& About(const std::string& path);
    // Records that the bytes cannot be a track file, and why.
    Refusal& Because(const TrackFault& fault);

  private:
    std::string message_;
    Describe describe_;
    std::string path_;
    std::optional<TrackFault> fault_;
};

// Either a T or the Refusal why there is none.
template <class T> class [[nodiscard]] Refusable {
  public:
    Refusable(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Refusable(Refusal refusal) : v_(std::in_place_index<1>, std::move(refusal)) {}

    // Holds a T.
    explicit operator bool() const { return v_.index() == 0; }
    // The T; refused, an Error with the refusal's message is raised, for a
    // caller that has no other way to give the refusal back.
    T& value() {
        RaiseIfRefused();
        return std::get<0>(v_);
    }
    const T& value() const {
        RaiseIfRefused();
        return std::get<0>(v_);
    }
    // The T, which must be there.
    T& operator*() { return std::get<0>(v_); }
    const T& operator*() const { return std::get<0>(v_); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    // The refusal, which must be there.
    Refusal& refusal() { return std::get<1>(v_); }
    const Refusal& refusal() const { return std::get<1>(v_); }

  private:
    void RaiseIfRefused() const {
        if (v_.index() == 1)
            throw Error(std::get<1>(v_).Message());
    }

    std::variant<T, Refusal> v_;
};
