#include "TerminalPassword.h"

#include "uWinFile.h"

namespace {

// The console whose echo is off and its mode before: a Ctrl-C or a closed
// window while the password is typed puts the mode back first, since the
// mode belongs to the console and outlives the tool.
HANDLE quietConsole = INVALID_HANDLE_VALUE;
DWORD echoMode = 0;

BOOL WINAPI RestoreEcho(DWORD)
{
    if (quietConsole != INVALID_HANDLE_VALUE) ::SetConsoleMode(quietConsole, echoMode);
    return FALSE;  // the usual handling goes on: the tool ends
}

class THandle {
public:
    explicit THandle(HANDLE handle) : Handle(handle) {}
    ~THandle()
    {
        if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Handle;
};

void Write(HANDLE output, const std::string& text)
{
    const std::wstring wide = WinFile::Wide(text);
    DWORD written = 0;
    ::WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

std::optional<std::string> TTerminalPassword::Ask(const std::string& prompt)
{
    // The console itself, as /dev/tty: standard input may be a file or pipe.
    const THandle input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    const THandle output(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD saved = 0;
    if (input.Handle == INVALID_HANDLE_VALUE || output.Handle == INVALID_HANDLE_VALUE ||
        !::GetConsoleMode(input.Handle, &saved))
        return std::nullopt;
    // Echo goes off before the prompt shows, so nothing typed after it is echoed.
    quietConsole = input.Handle;
    echoMode = saved;
    ::SetConsoleCtrlHandler(RestoreEcho, TRUE);
    ::SetConsoleMode(input.Handle, (saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                                       ENABLE_PROCESSED_INPUT);
    Write(output.Handle, prompt);

    // UTF-16 from the console, whatever its code page, turned into UTF-8.
    std::wstring line;
    bool complete = false;
    for (;;) {
        wchar_t c = 0;
        DWORD got = 0;
        if (!::ReadConsoleW(input.Handle, &c, 1, &got, nullptr) || got == 0) break;
        if (c == L'\n') {
            complete = true;
            break;
        }
        if (c == L'\x1A' && line.empty()) break;  // Ctrl-Z: the end of input
        line += c;
    }
    ::SetConsoleMode(input.Handle, saved);
    ::SetConsoleCtrlHandler(RestoreEcho, FALSE);
    quietConsole = INVALID_HANDLE_VALUE;
    Write(output.Handle, "\n");
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!complete && line.empty()) return std::nullopt;
    std::string utf8 = WinFile::Narrow(line);
    ::SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
    return utf8;
}
