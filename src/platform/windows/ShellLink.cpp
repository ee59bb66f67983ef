// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/ShellLink.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>

#include "platform/windows/Wide.h"

namespace platform {
namespace {

// COM for this thread while it lives; a thread with COM already keeps its own.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

std::wstring SystemPath(const std::string& path) {
    std::wstring wide = detail::Wide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

bool Failed(HRESULT result, std::string& error) {
    if (SUCCEEDED(result)) return false;
    error = detail::SystemMessage(DWORD(result));
    return true;
}

// The target as the shell starts it: from the link's item list, which keeps every name in
// UTF-16. Wine answers GetPath from the link's ANSI copy of the path, where a name outside
// the code page has lost its characters.
std::string TargetOf(IShellLinkW& link) {
    wchar_t path[MAX_PATH] = {};
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link.GetIDList(&items)) && items) {
        const bool resolved = SHGetPathFromIDListW(items, path);
        CoTaskMemFree(items);
        if (resolved) return detail::Narrow(path);
    }
    if (SUCCEEDED(link.GetPath(path, int(std::size(path)), nullptr, SLGP_RAWPATH)))
        return detail::Narrow(path);
    return {};
}

}  // namespace

bool WriteShellLink(const std::string& linkPath, const ShellLinkFields& fields,
                    std::string& error) {
    const ComScope com;
    ComPtr<IShellLinkW> link;
    if (Failed(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p)),
               error)) {
        return false;
    }
    if (Failed(link->SetPath(SystemPath(fields.target).c_str()), error) ||
        Failed(link->SetArguments(detail::Wide(fields.arguments).c_str()), error) ||
        Failed(link->SetWorkingDirectory(SystemPath(fields.workingFolder).c_str()), error) ||
        Failed(link->SetDescription(detail::Wide(fields.description).c_str()), error)) {
        return false;
    }
    ComPtr<IPersistFile> file;
    if (Failed(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)), error))
        return false;
    return !Failed(file->Save(SystemPath(linkPath).c_str(), TRUE), error);
}

std::optional<ShellLinkFields> ReadShellLink(const std::string& linkPath) {
    const ComScope com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
        FAILED(file->Load(SystemPath(linkPath).c_str(), STGM_READ))) {
        return std::nullopt;
    }
    wchar_t text[INFOTIPSIZE] = {};
    const int size = int(std::size(text));
    ShellLinkFields fields;
    fields.target = TargetOf(*link.p);
    if (SUCCEEDED(link->GetArguments(text, size))) fields.arguments = detail::Narrow(text);
    text[0] = L'\0';
    if (SUCCEEDED(link->GetWorkingDirectory(text, size)))
        fields.workingFolder = detail::Narrow(text);
    text[0] = L'\0';
    if (SUCCEEDED(link->GetDescription(text, size))) fields.description = detail::Narrow(text);
    return fields;
}

}  // namespace platform
