// Errors raised by the core. Every failed file operation raises an IoError
// carrying the system error code the user is shown (2 "File not found", 100
// "Read beyond end of file", ...). Other failures that stop a command with a
// message of their own raise a plain Error: the file layer's refusals that
// arise inside an operation and have no system code (an output that would
// overwrite an input, a track replaced by another program meanwhile). Either
// may name the file it is about. A refusal that a function can give back as a
// value is no Error at all (Refusal.h).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, std::string path = {})
        : std::runtime_error(message), path_(std::move(path)) {}
    // The name printed in the batch mode's exception report.
    virtual const char* ClassName() const { return "Error"; }
    // The file the error is about; empty when it names none.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

class IoError : public Error {
  public:
    explicit IoError(int code);
    IoError(int code, const std::string& path);
    // A failure with a message of its own about the file at path.
    IoError(int code, const std::string& path, const std::string& message);
    int Code() const { return code_; }
    const char* ClassName() const override { return "IoError"; }

    static constexpr int kFileNotFound = 2;
    static constexpr int kInvalidFilename = 3;
    static constexpr int kTooManyOpenFiles = 4;
    static constexpr int kAccessDenied = 5;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;
    static constexpr int kInvalidNumeric = 106;
    static constexpr int kFileExists = 80;
    static constexpr int kTooManyLinks = 1921;

  private:
    int code_;
};

// The message shown for a system error code.
std::string IoErrorMessage(int code);

// The message of any error: its own, or "Not enough memory" for an
// allocation that failed.
std::string MessageOf(const std::exception& e);

// The text of an error box: the message with a "." appended unless it already
// ends in one.
std::string ErrorBoxText(const std::exception& e);
std::string WithFinalDot(const std::string& text);
