// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows desktop: the two placement values under HKCU\Control Panel\Desktop, the
// background colour, then SystemParametersInfoW shows the bitmap and stores its path.
#include "platform/Desktop.h"

#include <windows.h>
// winuser.h names a function of its own CreateDesktop.
#undef CreateDesktop

#include <stdexcept>

#include "platform/windows/Wide.h"

namespace platform {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kColoursKey[] = L"Control Panel\\Colors";

[[noreturn]] void FailRegistry(const wchar_t* key, const std::wstring& value, LSTATUS status) {
    throw std::runtime_error(
        "Der Wert \"" + detail::Narrow(value) + "\" unter HKEY_CURRENT_USER\\" +
        detail::Narrow(key) +
        " kann nicht geschrieben werden: " + detail::SystemMessage(DWORD(status)));
}

// The key is opened, never created: a profile without it is one the desktop does not read.
void WriteRegistryText(const wchar_t* key, const std::wstring& name, const std::wstring& text) {
    HKEY handle = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &handle);
    if (status != ERROR_SUCCESS) FailRegistry(key, name, status);
    status =
        RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) FailRegistry(key, name, status);
}

class WindowsDesktop : public Desktop {
  public:
    void WriteWallpaperStyle(const std::string& value) override {
        WriteRegistryText(kDesktopKey, L"WallpaperStyle", detail::Wide(value));
    }
    void WriteTileWallpaper(const std::string& value) override {
        WriteRegistryText(kDesktopKey, L"TileWallpaper", detail::Wide(value));
    }
    // For this session (SetSysColors) and the next ("R G B" in the registry).
    void WriteBackgroundColour(std::uint32_t rgb) override {
        const unsigned red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
        const int element = COLOR_DESKTOP;
        const COLORREF colour = RGB(red, green, blue);
        SetSysColors(1, &element, &colour);
        WriteRegistryText(
            kColoursKey, L"Background",
            std::to_wstring(red) + L" " + std::to_wstring(green) + L" " + std::to_wstring(blue));
    }
    void ShowWallpaper(const std::filesystem::path& bitmapFile) override {
        std::wstring path = bitmapFile.wstring();
        for (wchar_t& c : path) {
            if (c == L'/') c = L'\\';
        }
        if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(), SPIF_UPDATEINIFILE)) {
            const DWORD error = GetLastError();
            throw std::runtime_error(
                "Das Hintergrundbild \"" + detail::Narrow(path) +
                "\" kann nicht gesetzt werden: " + detail::SystemMessage(error));
        }
    }
};

}  // namespace

DesktopEnvironment CurrentDesktopEnvironment() {
    return {};
}

// Windows has one desktop.
std::string ChooseDesktopName(const DesktopEnvironment&) {
    return "windows";
}

std::unique_ptr<Desktop> CreateDesktop(const std::string& name) {
    if (name != "windows")
        throw std::runtime_error("Unbekannte Arbeitsoberfläche \"" + name + "\".");
    return std::make_unique<WindowsDesktop>();
}

}  // namespace platform
