#pragma once

#include "base/Error.h"

#include <string>
#include <vector>

// The system registry. Here its keys and values live in one text file in the registry editor's
// export format (UTF-8): the path comes from ORBIS_REGISTRY, else
// $XDG_CONFIG_HOME/orbis/registry.reg, else ~/.config/orbis/registry.reg. Every change is read,
// applied and written back at once under a lock file, and the file is replaced atomically
// (temporary file, then rename), so a crash never leaves half a file and two processes never
// lose each other's keys.

namespace orbis
{

/// A registry file that cannot be read or written, or a value of the wrong kind. The message
/// names the file (and the line for unreadable text); the file is left as it was.
class ERegistryError : public EError
{
public:
    using EError::EError;
};

enum class TRegistryRoot
{
    rrClassesRoot,  ///< HKEY_CLASSES_ROOT
    rrCurrentUser,  ///< HKEY_CURRENT_USER
    rrLocalMachine, ///< HKEY_LOCAL_MACHINE
};

/// The text name of a root key ("HKEY_LOCAL_MACHINE" ...).
const char* RegistryRootName(TRegistryRoot aRoot);

/// Keys and string values under one root key, in the manner of the platform's registry object.
/// Key paths use backslashes; a path that begins with one starts at the root, any other path is
/// relative to the open key. Key and value names compare without regard to ASCII case and keep
/// the case they were created with. Texts are UTF-8. Damaged registry text raises ERegistryError
/// and nothing is written over it.
class TRegistry
{
public:
    explicit TRegistry(TRegistryRoot aRoot);

    /// The file that holds the registry (from the environment at the time of the call).
    static std::string FileName();
    /// Raises ERegistryError naming the file when its path holds a folder, a named pipe or
    /// anything else that is not a regular file (every read and write checks it first), and,
    /// with aForWriting, when its folder exists but may not be written.
    static void CheckFile(bool aForWriting = false);

    TRegistryRoot RootKey() const { return FRoot; }
    /// Changes the root and closes the open key.
    void SetRootKey(TRegistryRoot aRoot);

    /// Opens the key, creating the missing keys of the path when aCanCreate is true. False when
    /// the key does not exist and may not be created.
    bool OpenKey(const std::string& aKey, bool aCanCreate);
    void CloseKey();
    /// The open key's path below the root, without a leading backslash ("" = the root itself).
    std::string CurrentPath() const;

    bool KeyExists(const std::string& aKey) const;
    /// Deletes the key with all its subkeys and values; false when it does not exist.
    bool DeleteKey(const std::string& aKey);
    /// Names of the open key's subkeys, sorted without regard to case.
    std::vector<std::string> GetKeyNames() const;
    /// Names of the open key's values ("" is the default value).
    std::vector<std::string> GetValueNames() const;

    /// aName "" is the key's default value.
    bool ValueExists(const std::string& aName) const;
    /// Writes a string value into the open key; raises ERegistryError when the open key was
    /// deleted meanwhile or the file cannot be written.
    void WriteString(const std::string& aName, const std::string& aValue);
    /// The string value, or "" when it does not exist; raises ERegistryError when the value
    /// exists but is not a string.
    std::string ReadString(const std::string& aName) const;
    /// False when the value does not exist.
    bool DeleteValue(const std::string& aName);

private:
    std::vector<std::string> ResolvePath(const std::string& aKey) const;

    TRegistryRoot FRoot;
    std::vector<std::string> FCurrentPath;
    bool FKeyOpen = false;
};

} // namespace orbis
