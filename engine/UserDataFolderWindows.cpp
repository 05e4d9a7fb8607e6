// The record folder on Windows: %APPDATA%\<name>, the roaming application
// data Windows keeps for the user alone. Takes UserDataFolder.cpp's place
// there (CMakeLists.txt).
#ifdef _WIN32
#include "UserDataFolder.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "WidePath.h"

namespace {

std::string forwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    while (path.size() > 3 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string roamingAppData(std::string& reason) {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path) == S_OK)
        folder = WidePath::utf8(path);
    CoTaskMemFree(path);
    if (folder.empty()) {
        // The variable, where the shell has no answer (a service, a stripped
        // profile).
        const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
        if (size > 1) {
            std::wstring value(size, L'\0');
            value.resize(GetEnvironmentVariableW(L"APPDATA", value.data(), size));
            folder = WidePath::utf8(value);
        }
    }
    if (folder.empty())
        reason = "no application data folder (APPDATA)";
    return forwardSlashes(folder);
}

// A junction or symbolic link: a kept file or the folder itself that leads
// elsewhere is not followed.
bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

std::string UserDataFolder::prepare(const char* name, std::string& reason,
                                    const std::vector<std::string>& keptFiles) {
    const std::string base = roamingAppData(reason);
    if (base.empty())
        return std::string();
    // Named as Windows programs name theirs, capitalised: %APPDATA%\Fathomdrift
    // (the names are not case-sensitive, so the same folder either way).
    std::string shown = name;
    if (!shown.empty() && shown[0] >= 'a' && shown[0] <= 'z')
        shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
    const std::string folder = base + "/" + shown;
    const std::wstring wide = WidePath::wide(folder);
    if (wide.empty()) {
        reason = folder + " is not a valid name";
        return std::string();
    }
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        reason = "cannot make " + folder + ": " + WidePath::errorText(GetLastError());
        return std::string();
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        isLink(attributes)) {
        reason = folder + " is not a folder";
        return std::string();
    }
    for (const std::string& kept : keptFiles) {
        const std::string path = folder + "/" + kept;
        if (isLink(GetFileAttributesW(WidePath::wide(path).c_str()))) {
            reason = path + " is a link out of the folder";
            return std::string();
        }
    }
    return folder + "/";
}
#endif
