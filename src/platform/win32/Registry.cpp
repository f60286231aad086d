/*
 * Implements TRegistry on the system registry; its only state is a root and a list of path parts.
 * ResolvePath builds the full path for every argument, and TKeyHandle closes each key opened along
 * the way. Key listings are sorted without regard to case, while value listings keep the
 * registry's order. Missing keys or values give false or empty results, whereas failed writes and
 * deletions throw ERegistryError.
 */
#include "platform/Registry.h"
#include "platform/RegistryPath.h"

#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

// The system registry itself. The open key is remembered as its path, and each call opens the
// key it needs, so a key deleted by another program is noticed on the next call.

namespace orbis
{

namespace
{

// Local machine is also the answer for any value outside the enum.
HKEY RootHandle(TRegistryRoot aRoot)
{
    switch (aRoot)
    {
    case TRegistryRoot::rrClassesRoot:
        return HKEY_CLASSES_ROOT;
    case TRegistryRoot::rrCurrentUser:
        return HKEY_CURRENT_USER;
    case TRegistryRoot::rrLocalMachine:
        break;
    }
    return HKEY_LOCAL_MACHINE;
}

// Parts are joined with backslashes and no leading one, so {Software, A} gives Software\A. No
// parts give the empty string, which names the root itself.
std::string PathText(const std::vector<std::string>& aParts)
{
    std::string text;
    for (const std::string& part : aParts)
        text += (text.empty() ? "" : "\\") + part;
    return text;
}

std::wstring JoinPath(const std::vector<std::string>& aParts)
{
    return WidePath(PathText(aParts));
}

[[noreturn]] void RaiseRegistryError(const std::string& aWhat, LONG aCode)
{
    throw ERegistryError("Реестр: " + aWhat + " (код " + std::to_string(aCode) + ")");
}

/// One opened key, closed on destruction.
class TKeyHandle
{
public:
    TKeyHandle() = default;
    ~TKeyHandle()
    {
        if (FKey)
            ::RegCloseKey(FKey);
    }
    // Copying is deleted so that each key is closed exactly once.
    TKeyHandle(const TKeyHandle&) = delete;
    TKeyHandle& operator=(const TKeyHandle&) = delete;
    HKEY* Out() { return &FKey; }
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

bool NameLess(const std::string& a, const std::string& b)
{
    // Compares byte by byte after std::tolower, so ASCII letters order without regard to case.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y)
                                        {
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

/// The names the registry lists one by one under aPath, subkeys or values as anEnumerate asks
/// for them; aLongest is the longest name the registry allows for them, in characters.
template <typename TEnumerate>
std::vector<std::string> NamesUnder(HKEY aRoot, const std::wstring& aPath, DWORD aLongest, TEnumerate anEnumerate)
{
    std::vector<std::string> names;
    TKeyHandle key;
    if (::RegOpenKeyExW(aRoot, aPath.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return names;
    std::vector<wchar_t> name(aLongest);
    for (DWORD index = 0;; ++index)
    {
        // One buffer serves every index. The length is reset on each turn because the call
        // overwrites it with the name's length.
        DWORD length = aLongest;
        // The loop ends at the first failure, whether that is the end of the list or any other
        // error.
        if (anEnumerate(key.Get(), index, name.data(), &length) != ERROR_SUCCESS)
            break;
        names.push_back(NarrowText({name.data(), length}));
    }
    return names;
}

} // namespace

// Gives the display names of the roots, using the same mapping as RootHandle.
const char* RegistryRootName(TRegistryRoot aRoot)
{
    switch (aRoot)
    {
    case TRegistryRoot::rrClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::rrCurrentUser:
        return "HKEY_CURRENT_USER";
    case TRegistryRoot::rrLocalMachine:
        break;
    }
    return "HKEY_LOCAL_MACHINE";
}

TRegistry::TRegistry(TRegistryRoot aRoot) : FRoot(aRoot) {}

std::string TRegistry::FileName()
{
    return "реестр Windows";
}

void TRegistry::CheckFile(bool) {}

void TRegistry::SetRootKey(TRegistryRoot aRoot)
{
    // The open path belongs to the old root, so it is dropped.
    CloseKey();
    FRoot = aRoot;
}

std::vector<std::string> TRegistry::ResolvePath(const std::string& aKey) const
{
    std::vector<std::string> path;
    // A relative key continues the open key's path, while a key starting with a backslash, or any
    // key while none is open, starts at the root. With {Software, A} open, B resolves to
    // {Software, A, B} if SplitKeyPath gives {B}.
    if (FKeyOpen && (aKey.empty() || aKey[0] != '\\'))
        path = FCurrentPath;
    for (std::string& part : SplitKeyPath(aKey))
        path.push_back(std::move(part));
    return path;
}

bool TRegistry::OpenKey(const std::string& aKey, bool aCanCreate)
{
    const std::vector<std::string> path = ResolvePath(aKey);
    TKeyHandle key;
    LONG result;
    // Creating asks for write access to the key, while opening asks only for reading.
    if (aCanCreate)
        result = ::RegCreateKeyExW(RootHandle(FRoot), JoinPath(path).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                   nullptr, key.Out(), nullptr);
    else
        result = ::RegOpenKeyExW(RootHandle(FRoot), JoinPath(path).c_str(), 0, KEY_READ, key.Out());
    // On failure the open path stays as it was.
    if (result != ERROR_SUCCESS)
        return false;
    // Only the path is kept; the handle is closed when this method returns.
    FCurrentPath = path;
    FKeyOpen = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FKeyOpen = false;
}

std::string TRegistry::CurrentPath() const
{
    return PathText(FCurrentPath);
}

bool TRegistry::KeyExists(const std::string& aKey) const
{
    TKeyHandle key;
    return ::RegOpenKeyExW(RootHandle(FRoot), JoinPath(ResolvePath(aKey)).c_str(), 0, KEY_READ, key.Out()) ==
           ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::string& aKey)
{
    const std::vector<std::string> path = ResolvePath(aKey);
    if (path.empty())
        return false; // a root key cannot be deleted
    const std::wstring name = JoinPath(path);
    {
        TKeyHandle key;
        if (::RegOpenKeyExW(RootHandle(FRoot), name.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
            return false;
    }
    // RegDeleteTreeW removes the key with all its subkeys and values. If that fails, RegDeleteKeyW
    // still tries the key, and a key that is already gone counts as removed.
    const LONG result = ::RegDeleteTreeW(RootHandle(FRoot), name.c_str());
    if (result != ERROR_SUCCESS)
    {
        // The key itself is left after its contents.
        const LONG removed = ::RegDeleteKeyW(RootHandle(FRoot), name.c_str());
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
            RaiseRegistryError("раздел \"" + PathText(path) + "\" не удален", removed);
    }
    return true;
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    // 256 characters hold the longest key name the registry allows, plus its terminator.
    std::vector<std::string> names = NamesUnder(RootHandle(FRoot), JoinPath(ResolvePath("")), 256,
                                                [](HKEY aKey, DWORD anIndex, wchar_t* aName, DWORD* aLength)
                                                {
                                                    return ::RegEnumKeyExW(aKey, anIndex, aName, aLength, nullptr,
                                                                           nullptr, nullptr, nullptr);
                                                });
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    // 16384 characters hold the longest value name plus its terminator; these names are not
    // sorted.
    return NamesUnder(RootHandle(FRoot), JoinPath(ResolvePath("")), 16384,
                      [](HKEY aKey, DWORD anIndex, wchar_t* aName, DWORD* aLength)
                      { return ::RegEnumValueW(aKey, anIndex, aName, aLength, nullptr, nullptr, nullptr, nullptr); });
}

bool TRegistry::ValueExists(const std::string& aName) const
{
    TKeyHandle key;
    if (::RegOpenKeyExW(RootHandle(FRoot), JoinPath(ResolvePath("")).c_str(), 0, KEY_READ, key.Out()) !=
        ERROR_SUCCESS)
        return false;
    // Asks only whether the value exists; no type, data or size is read.
    return ::RegQueryValueExW(key.Get(), WidePath(aName).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void TRegistry::WriteString(const std::string& aName, const std::string& aValue)
{
    TKeyHandle key;
    // Opened for writing; a key removed since OpenKey throws with the remembered path.
    const LONG opened =
        ::RegOpenKeyExW(RootHandle(FRoot), JoinPath(ResolvePath("")).c_str(), 0, KEY_WRITE, key.Out());
    if (opened != ERROR_SUCCESS)
        RaiseRegistryError("раздел \"" + CurrentPath() + "\" больше не существует", opened);
    const std::wstring value = WidePath(aValue);
    // The size is in bytes and includes the terminating null, so a 2-character value takes 6
    // bytes.
    const LONG result = ::RegSetValueExW(key.Get(), WidePath(aName).c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (result != ERROR_SUCCESS)
        RaiseRegistryError("значение '" + aName + "' не записано", result);
}

std::string TRegistry::ReadString(const std::string& aName) const
{
    TKeyHandle key;
    if (::RegOpenKeyExW(RootHandle(FRoot), JoinPath(ResolvePath("")).c_str(), 0, KEY_READ, key.Out()) !=
        ERROR_SUCCESS)
        return {};
    const std::wstring name = WidePath(aName);
    DWORD type = 0;
    DWORD size = 0;
    // The first query learns only the type and the byte size; a missing value gives an empty
    // string.
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    // A value of any non-string type throws rather than reading as empty.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryError("Неверный тип данных значения '" + aName + "'");
    // The buffer is one character longer than the reported size because stored data need not end
    // in a null, so 6 bytes give a buffer of 4.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &read) !=
        ERROR_SUCCESS)
        return {};
    data.resize(read / sizeof(wchar_t));
    // Trailing nulls, whether stored or padding, are dropped.
    while (!data.empty() && data.back() == L'\0')
        data.pop_back();
    return NarrowText(data);
}

bool TRegistry::DeleteValue(const std::string& aName)
{
    TKeyHandle key;
    if (::RegOpenKeyExW(RootHandle(FRoot), JoinPath(ResolvePath("")).c_str(), 0, KEY_WRITE, key.Out()) !=
        ERROR_SUCCESS)
        return false;
    // Returns false for a missing value, as for any other failure.
    return ::RegDeleteValueW(key.Get(), WidePath(aName).c_str()) == ERROR_SUCCESS;
}

} // namespace orbis
