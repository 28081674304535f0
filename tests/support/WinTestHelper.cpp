// A small Windows program of the tests that plays the other programs a user
// runs beside ours.
//
//   torvex_test_helper hold SHARING MS FILE READY
//     opens FILE for reading as the game or an editor does, sharing it with
//     others for SHARING (none, r, rw or rwd: read, write, delete), creates the
//     file READY once it holds FILE, keeps it open for MS milliseconds and
//     exits 0 (2 when FILE cannot be opened).
//   torvex_test_helper interrupt FOLDER PROGRAM ARGS...
//     starts PROGRAM in a console of its own that it shares with it, waits for
//     a temporary ("*.tmp") to appear in FOLDER, presses Ctrl+C there
//     (GenerateConsoleCtrlEvent) and exits with PROGRAM's exit status (200
//     when no temporary appeared within a minute, 201 when PROGRAM could not
//     be started or the event not sent).
//   torvex_test_helper interrupt-after MS PROGRAM ARGS...
//     the same, Ctrl+C pressed MS milliseconds after PROGRAM started.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "tests/support/WinCommandLine.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD SharingOf(const wchar_t* name) {
    if (std::wcscmp(name, L"r") == 0)
        return FILE_SHARE_READ;
    if (std::wcscmp(name, L"rw") == 0)
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (std::wcscmp(name, L"rwd") == 0)
        return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return 0;
}

int Hold(const wchar_t* sharing, const wchar_t* ms, const wchar_t* file, const wchar_t* ready) {
    HANDLE h = ::CreateFileW(file, GENERIC_READ, SharingOf(sharing), nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold: cannot open the file: error %lu\n", ::GetLastError());
        return 2;
    }
    HANDLE r = ::CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (r != INVALID_HANDLE_VALUE)
        ::CloseHandle(r);
    ::Sleep(static_cast<DWORD>(std::wcstoul(ms, nullptr, 10)));
    ::CloseHandle(h);
    return 0;
}

BOOL WINAPI Survive(DWORD) {
    return TRUE; // the Ctrl+C is meant for the program, not for us
}

bool TemporaryIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE f = ::FindFirstFileW((folder + L"\\*.tmp").c_str(), &found);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(f);
    return true;
}

// Ctrl+C is pressed once a temporary appears in folder or, with folder null,
// after ms milliseconds.
int Interrupt(const wchar_t* folder, DWORD ms, int argc, wchar_t** argv) {
    // The program's output goes where ours goes; taken before the console
    // changes, which resets the standard handles.
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    ::FreeConsole();
    if (!::AllocConsole()) {
        std::fprintf(stderr, "interrupt: no console: error %lu\n", ::GetLastError());
        return 201;
    }
    ::SetConsoleCtrlHandler(Survive, TRUE);
    std::wstring command;
    for (int i = 0; i < argc; ++i)
        command += (i ? L" " : L"") + Quoted(argv[i]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                          &pi)) {
        std::fprintf(stderr, "interrupt: cannot start the program: error %lu\n", ::GetLastError());
        return 201;
    }
    bool seen = folder == nullptr && ::WaitForSingleObject(pi.hProcess, ms) == WAIT_TIMEOUT;
    const ULONGLONG deadline = ::GetTickCount64() + (folder ? 60000 : 0);
    while (!seen && ::GetTickCount64() < deadline &&
           ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        seen = TemporaryIn(folder);
        if (!seen)
            ::Sleep(1);
    }
    int status = 200;
    if (seen && !::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "interrupt: Ctrl+C not sent: error %lu\n", ::GetLastError());
        status = 201;
    }
    if (!seen)
        ::TerminateProcess(pi.hProcess, 200);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return seen && status != 201 ? static_cast<int>(code) : status;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && std::wcscmp(argv[1], L"hold") == 0)
        return Hold(argv[2], argv[3], argv[4], argv[5]);
    if (argc >= 4 && std::wcscmp(argv[1], L"interrupt") == 0)
        return Interrupt(argv[2], 0, argc - 3, argv + 3);
    if (argc >= 4 && std::wcscmp(argv[1], L"interrupt-after") == 0)
        return Interrupt(nullptr, static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)), argc - 3,
                         argv + 3);
    std::fprintf(stderr, "usage: torvex_test_helper hold SHARING MS FILE READY\n"
                         "       torvex_test_helper interrupt FOLDER PROGRAM ARGS...\n"
                         "       torvex_test_helper interrupt-after MS PROGRAM ARGS...\n");
    return 2;
}
