// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The program's entry: no window of its own, no use for the command line.
#include <windows.h>

#include "run.h"

namespace {

// Users start the program in their Downloads folder, where a web page may
// have left a DLL unasked. The dialogs load DLLs by name after the start, and
// such a load looks in the program's folder first; from here on only System32
// serves it (the five imports are KnownDLLs, loaded already). Looked up at run
// time: a system without the call starts all the same, and the run goes on
// whatever it returns.
void load_dlls_from_system32_only()
{
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel32 ? GetProcAddress(kernel32, "SetDefaultDllDirectories") : nullptr;
    if (found == nullptr) {
        return;
    }
    // Through void (*)(), which GCC's -Wcast-function-type lets any function
    // pointer become without a warning.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto set_default_dll_directories =
        reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(found));
    set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    load_dlls_from_system32_only();
    return run_program();
}
