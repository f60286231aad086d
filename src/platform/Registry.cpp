/*
 * Keeps a registry tree in one text file in the .reg export format. Each TRegistry call passes a
 * lambda to WithRegistry, which takes a flock on a sibling ".lock" file, parses the whole file
 * into a TRegKey tree, and runs the lambda on that tree. When the lambda reports a change, the
 * whole tree is written to a temporary file, flushed and renamed over the original. A TRegistry
 * object holds only a root and the path of its open key, resolved afresh on every call. Key and
 * value names compare ASCII case-insensitively.
 */
#include "platform/Registry.h"
#include "platform/RegistryPath.h"

#include "platform/FileStream.h"
#include "platform/SystemErrorText.h"
#include "platform/WideString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace orbis
{

namespace
{

// Written as the first line on save; on load, either this line or "REGEDIT4" is skipped when it is
// the first line.
const char* const RegFileHeader = "Windows Registry Editor Version 5.00";

// Only ASCII letters fold, so names that differ in the case of non-ASCII characters stay distinct.
char FoldAscii(char aChar)
{
    return (aChar >= 'A' && aChar <= 'Z') ? static_cast<char>(aChar - 'A' + 'a') : aChar;
}

bool SameName(const std::string& a, const std::string& b)
{
    // For example, "Software" and "SOFTWARE" are the same name.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool NameLess(const std::string& a, const std::string& b)
{
    // Orders with the same folding as SameName, so "b" sorts before "C".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
}

// A value as stored in the tree: a string keeps its decoded text, while any other form (anything
// after '=' that is neither a quoted string nor a valid hex(1) list) keeps its raw export text and
// is written back unchanged.
struct TRegValue
{
    std::string Name; ///< "" = the default value
    std::string Data; ///< the text of a string value, else the export text after '='
    bool IsString = true;
};

/// One key with its values and subkeys. The tree's top node holds the root keys (hives).
struct TRegKey
{
    // Kept with the case it was first written with; lookups ignore case.
    std::string Name;
    std::vector<TRegValue> Values;
    // The nodes are held by pointer so that TRegKey pointers handed out (the parser's FKey,
    // FindPath results) stay valid when siblings are added.
    std::vector<std::unique_ptr<TRegKey>> SubKeys;

    TRegKey* FindKey(const std::string& aName) const
    {
        for (const auto& key : SubKeys)
            if (SameName(key->Name, aName))
                return key.get();
        return nullptr;
    }
    // aCreated is only ever set to true, never cleared, so callers start it at false and it
    // collects over a whole path.
    TRegKey* FindOrAddKey(const std::string& aName, bool& aCreated)
    {
        if (TRegKey* key = FindKey(aName))
            return key;
        SubKeys.push_back(std::make_unique<TRegKey>());
        SubKeys.back()->Name = aName;
        aCreated = true;
        return SubKeys.back().get();
    }
    // Erasing the owning pointer destroys the key's whole subtree.
    bool RemoveKey(const std::string& aName)
    {
        auto it =
            std::find_if(SubKeys.begin(), SubKeys.end(),
                         [&](const std::unique_ptr<TRegKey>& key) { return SameName(key->Name, aName); });
        if (it == SubKeys.end())
            return false;
        SubKeys.erase(it);
        return true;
    }
    TRegValue* FindValue(const std::string& aName)
    {
        for (TRegValue& value : Values)
            if (SameName(value.Name, aName))
                return &value;
        return nullptr;
    }
    bool RemoveValue(const std::string& aName)
    {
        auto it = std::find_if(Values.begin(), Values.end(),
                               [&](const TRegValue& value) { return SameName(value.Name, aName); });
        if (it == Values.end())
            return false;
        Values.erase(it);
        return true;
    }
};

// An empty path yields the top node itself. The const_cast lets read-only lookups and mutating
// callers share this walk; the node returned always belongs to the tree passed in.
TRegKey* FindPath(const TRegKey& aTree, const std::vector<std::string>& aPath)
{
    const TRegKey* key = &aTree;
    for (const std::string& part : aPath)
    {
        key = key->FindKey(part);
        if (!key)
            return nullptr;
    }
    return const_cast<TRegKey*>(key);
}

// Adds only the missing tail, e.g. {HKEY_CURRENT_USER, Software, X} with only the hive present
// adds Software and X and sets aCreated.
TRegKey* CreatePath(TRegKey& aTree, const std::vector<std::string>& aPath, bool& aCreated)
{
    TRegKey* key = &aTree;
    for (const std::string& part : aPath)
        key = key->FindOrAddKey(part, aCreated);
    return key;
}

// ---- reading the export format ----

class TRegParser
{
public:
    // The parser writes into aTree by reference, so the tree must outlive it.
    TRegParser(const std::string& aFileName, TRegKey& aTree) : FFileName(aFileName), FTree(aTree) {}

    void Parse(const std::string& aText)
    {
        std::size_t position = 0;
        if (aText.compare(0, 3, "\xEF\xBB\xBF") == 0)
            position = 3;
        bool firstLine = true;
        while (position < aText.size())
        {
            std::size_t end = aText.find('\n', position);
            if (end == std::string::npos)
                end = aText.size();
            std::string line = aText.substr(position, end - position);
            // After the last line without a newline, position passes the size and the loop ends.
            position = end + 1;
            ++FLineNumber;
            // A raw value may continue on the next lines after a trailing backslash.
            while (!line.empty() && IsRawValueLine(line) && TrimRight(line).back() == '\\' &&
                   position < aText.size())
            {
                // Trailing blanks and '\r' go before the backslash is dropped, and the next line's
                // leading blanks are cut, so "\"a\"=hex:01,\\" followed by "  02" becomes
                // "\"a\"=hex:01,02".
                line = TrimRight(line);
                line.pop_back();
                end = aText.find('\n', position);
                if (end == std::string::npos)
                    end = aText.size();
                line += TrimLeft(aText.substr(position, end - position));
                position = end + 1;
                ++FLineNumber;
            }
            line = TrimRight(line);
            // Any line other than the very first that holds the header is not skipped and fails as
            // unrecognised; a file without a header is accepted.
            if (firstLine && (line == RegFileHeader || line == "REGEDIT4"))
            {
                firstLine = false;
                continue;
            }
            firstLine = false;
            ParseLine(TrimLeft(line));
        }
    }

private:
    static std::string TrimRight(const std::string& aText)
    {
        std::size_t end = aText.size();
        // Stripping '\r' here lets files with CRLF line ends parse.
        while (end > 0 && (aText[end - 1] == '\r' || aText[end - 1] == ' ' || aText[end - 1] == '\t'))
            --end;
        return aText.substr(0, end);
    }
    static std::string TrimLeft(const std::string& aText)
    {
        std::size_t start = 0;
        while (start < aText.size() && (aText[start] == ' ' || aText[start] == '\t'))
            ++start;
        return aText.substr(start);
    }
    static bool IsRawValueLine(const std::string& aLine)
    {
        const std::string line = TrimLeft(aLine);
        if (line.empty() || (line[0] != '"' && line[0] != '@'))
            return false;
        // An unterminated name gives npos, which fails the bounds test below.
        const std::size_t equals = line[0] == '@' ? 1 : SkipQuoted(line, 0);
        // A quoted string ending in a backslash is therefore never joined with the next line; only
        // raw data is.
        return equals < line.size() && line[equals] == '=' && equals + 1 < line.size() &&
               line[equals + 1] != '"';
    }
    /// Position after the closing quote of the quoted text starting at aStart, or npos.
    static std::size_t SkipQuoted(const std::string& aLine, std::size_t aStart)
    {
        for (std::size_t i = aStart + 1; i < aLine.size(); ++i)
        {
            // The backslash skips the next character, so an escaped quote does not close the text.
            if (aLine[i] == '\\')
                ++i;
            else if (aLine[i] == '"')
                return i + 1;
        }
        return std::string::npos;
    }

    [[noreturn]] void Fail(const std::string& aWhat) const
    {
        // FLineNumber is the last physical line consumed, i.e. the last line of a joined value.
        throw ERegistryError("Файл реестра \"" + FFileName + "\", строка " + std::to_string(FLineNumber) +
                             ": " + aWhat);
    }

    std::string Unquote(const std::string& aLine, std::size_t aStart, std::size_t& anEnd) const
    {
        std::string text;
        for (std::size_t i = aStart + 1; i < aLine.size(); ++i)
        {
            if (aLine[i] == '\\' && i + 1 < aLine.size())
                text += aLine[++i];
            else if (aLine[i] == '"')
            {
                anEnd = i + 1;
                return text;
            }
            else
                text += aLine[i];
        }
        // Fail never returns, so there is no missing return after it.
        Fail("незакрытая кавычка");
    }

    void ParseLine(const std::string& aLine)
    {
        if (aLine.empty() || aLine[0] == ';')
            return;
        if (aLine[0] == '[')
        {
            if (aLine.back() != ']')
                Fail("строка раздела без закрывающей скобки");
            std::string path = aLine.substr(1, aLine.size() - 2);
            // "[-A\\B]" removes B and its subtree from A; a missing parent or key is silently
            // ignored.
            const bool remove = !path.empty() && path[0] == '-';
            if (remove)
                path.erase(0, 1);
            const std::vector<std::string> parts = SplitKeyPath(path);
            if (parts.empty())
                Fail("пустое имя раздела");
            if (remove)
            {
                // parts is non-empty here, so end() - 1 is valid.
                std::vector<std::string> parentPath(parts.begin(), parts.end() - 1);
                if (TRegKey* parent = FindPath(FTree, parentPath))
                    parent->RemoveKey(parts.back());
                // Values after a deletion header have no key and fail.
                FKey = nullptr;
                return;
            }
            bool created = false;
            // A header creates the key in memory even when it has no values; the created flag is
            // not needed while parsing.
            FKey = CreatePath(FTree, parts, created);
            return;
        }
        if (aLine[0] != '@' && aLine[0] != '"')
            Fail("нераспознанная строка");
        if (!FKey)
            Fail("значение вне раздела");
        std::string name;
        // For '@' (the default value) the '=' follows at offset 1.
        std::size_t position = 1;
        if (aLine[0] == '"')
            name = Unquote(aLine, 0, position);
        if (position >= aLine.size() || aLine[position] != '=')
            Fail("после имени значения ожидается '='");
        ++position;
        if (position < aLine.size() && aLine[position] == '"')
        {
            std::size_t end = 0;
            std::string data = Unquote(aLine, position, end);
            if (end != aLine.size())
                Fail("текст после закрывающей кавычки");
            SetValue(name, data, true);
        }
        else if (aLine.compare(position, std::string::npos, "-") == 0)
            FKey->RemoveValue(name);
        else
        {
            std::string raw = aLine.substr(position);
            if (raw.empty())
                Fail("значение без данных");
            std::string text;
            // Malformed hex(1) data is not an error; it is kept as a raw value.
            if (TryDecodeHexString(raw, text))
                SetValue(name, text, true);
            else
                SetValue(name, raw, false);
        }
    }

    // A later line for the same name overwrites the earlier one, and new names are appended in
    // file order.
    void SetValue(const std::string& aName, const std::string& aData, bool anIsString)
    {
        TRegValue* value = FKey->FindValue(aName);
        if (!value)
        {
            FKey->Values.push_back({aName, {}, true});
            value = &FKey->Values.back();
        }
        value->Data = aData;
        value->IsString = anIsString;
    }

    /// hex(1): a string value written as UTF-16LE bytes with its terminating zero.
    static bool TryDecodeHexString(const std::string& aRaw, std::string& aText)
    {
        const std::string prefix = "hex(1):";
        if (aRaw.compare(0, prefix.size(), prefix) != 0)
            return false;
        std::vector<std::uint8_t> bytes;
        std::istringstream stream(aRaw.substr(prefix.size()));
        std::string item;
        while (std::getline(stream, item, ','))
        {
            char* end = nullptr;
            const unsigned long value = std::strtoul(item.c_str(), &end, 16);
            // Each item must be one or two hex digits with nothing after them.
            if (item.empty() || item.size() > 2 || *end != 0 || value > 0xFF)
                return false;
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        if (bytes.size() % 2 != 0)
            return false;
        std::u16string text;
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        // Every trailing zero unit is dropped, so "hex(1):41,00,00,00" gives "A".
        while (!text.empty() && text.back() == 0)
            text.pop_back();
        aText = Utf16ToUtf8(text);
        return true;
    }

    std::string FFileName;
    TRegKey& FTree;
    // The current section: null before the first header and after a deletion header.
    TRegKey* FKey = nullptr;
    int FLineNumber = 0;
};

// ---- writing the export format ----

std::string Quote(const std::string& aText)
{
    // Escapes exactly what Unquote unescapes, so a quoted value survives a save and load
    // unchanged.
    std::string result = "\"";
    for (char c : aText)
    {
        if (c == '\\' || c == '"')
            result += '\\';
        result += c;
    }
    return result + '"';
}

std::string ValueText(const TRegValue& aValue)
{
    if (!aValue.IsString)
        return aValue.Data;
    // Line breaks cannot stand inside a quoted value, so such texts take the hexadecimal form.
    if (aValue.Data.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        return Quote(aValue.Data);
    // The terminating zero is appended to match what TryDecodeHexString strips, e.g. "a\nb" gives
    // hex(1):61,00,0a,00,62,00,00,00.
    std::u16string text = Utf8ToUtf16(aValue.Data);
    text += u'\0';
    std::string result = "hex(1):";
    char byte[4];
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        for (unsigned shift : {0u, 8u})
        {
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>((text[i] >> shift) & 0xFF));
            // "hex(1):" is seven characters, so a comma goes before every byte but the first.
            if (result.size() > 7)
                result += ',';
            result += byte;
        }
    }
    return result;
}

void WriteKey(std::ostream& aStream, const TRegKey& aKey, const std::string& aPath, bool aIsHive)
{
    // A hive without values gets no header line, but every other key does, even when empty, so
    // empty keys survive a save.
    if (!aIsHive || !aKey.Values.empty())
    {
        aStream << "\n[" << aPath << "]\n";
        for (const TRegValue& value : aKey.Values)
            aStream << (value.Name.empty() ? std::string("@") : Quote(value.Name)) << '=' << ValueText(value)
                    << '\n';
    }
    // Parents are written before their children, with paths joined by backslashes, which is the
    // order the parser rebuilds them in.
    for (const auto& subKey : aKey.SubKeys)
        WriteKey(aStream, *subKey, aPath + '\\' + subKey->Name, false);
}

// ---- the file ----

/// Serialises the read-change-write cycles of all processes on one registry file.
class TRegistryLock
{
public:
    TRegistryLock(const std::string& aFileName, bool anExclusive)
    {
        // A separate lock file is used because the registry file itself is replaced by rename, and
        // a lock on it would stay with the old file.
        FHandle = ::open((aFileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (FHandle < 0)
        {
            if (anExclusive)
                throw ERegistryError("Не удается заблокировать файл реестра \"" + aFileName +
                                     "\": " + SystemErrorText(errno));
            return; // a reader in a read-only folder goes on without the lock
        }
        // Only an interrupted flock is retried; readers share the lock and a writer excludes
        // everyone, and the lock is released when the destructor closes the handle.
        while (::flock(FHandle, anExclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR)
        {
        }
    }
    ~TRegistryLock()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    TRegistryLock(const TRegistryLock&) = delete;
    TRegistryLock& operator=(const TRegistryLock&) = delete;

private:
    int FHandle = -1;
};

void LoadTree(const std::string& aFileName, TRegKey& aTree)
{
    std::error_code error;
    // The error_code overload keeps exists from throwing; a missing file leaves the tree empty.
    if (!std::filesystem::exists(aFileName, error))
        return;
    std::ifstream stream(aFileName, std::ios::binary);
    if (!stream)
        throw ERegistryError("Не удается прочитать файл реестра \"" + aFileName + "\": " + SystemErrorText(errno));
    std::ostringstream text;
    text << stream.rdbuf();
    if (stream.bad())
        throw ERegistryError("Не удается прочитать файл реестра \"" + aFileName + "\"");
    TRegParser(aFileName, aTree).Parse(text.str());
}

void SaveTree(const std::string& aFileName, const TRegKey& aTree)
{
    std::ostringstream text;
    text << RegFileHeader << '\n';
    for (const auto& hive : aTree.SubKeys)
        WriteKey(text, *hive, hive->Name, true);
    const std::string content = text.str();

    // The process identifier keeps temporary names of different processes apart.
    const std::string tempName = aFileName + ".tmp." + std::to_string(::getpid());
    const auto fail = [&](const char* aWhat, int anError)
    {
        ::unlink(tempName.c_str());
        throw ERegistryError(std::string("Не удается записать файл реестра \"") + aFileName + "\" (" + aWhat +
                             "): " + SystemErrorText(anError));
    };
    const int handle = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        fail("создание", errno);
    std::size_t written = 0;
    while (written < content.size())
    {
        const ssize_t count = ::write(handle, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as a failure rather than retried forever.
        if (count <= 0)
        {
            const int error = errno;
            ::close(handle);
            fail("запись", error);
        }
        written += static_cast<std::size_t>(count);
    }
    // The data is flushed before the rename, so the name never points to a file whose content is
    // not yet on disk.
    if (::fsync(handle) != 0)
    {
        const int error = errno;
        ::close(handle);
        fail("сброс на диск", error);
    }
    ::close(handle);
    // The rename replaces the file in one step, so readers see either the old tree or the new one,
    // never a partial file.
    if (::rename(tempName.c_str(), aFileName.c_str()) != 0)
        fail("переименование", errno);
}

/// Runs aBody on the registry tree read from the file; writes the tree back when aBody reports
/// a change. Writers hold the lock exclusively from the read to the rename.
template <class TBody> auto WithRegistry(bool aWrite, TBody&& aBody)
{
    // Each call loads the file afresh, so changes made by other processes are seen.
    const std::string fileName = TRegistry::FileName();
    TRegistry::CheckFile();
    if (aWrite)
    {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
        // A writer creates the folder first, since both the lock file and the temporary file are
        // created there.
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
        if (error)
            throw ERegistryError("Не удается создать папку файла реестра \"" + fileName +
                                 "\": " + error.message());
    }
    else if (::access(fileName.c_str(), F_OK) != 0)
    {
        // A reader of a missing file works on an empty tree without taking the lock; nothing is
        // saved.
        TRegKey empty;
        bool changed = false;
        return aBody(empty, changed);
    }
    // The lock lasts until this function returns, so the load, the body and the save form one
    // cycle.
    TRegistryLock lock(fileName, aWrite);
    TRegKey tree;
    LoadTree(fileName, tree);
    bool changed = false;
    auto result = aBody(tree, changed);
    // A read-only call never saves, even if its body reports a change.
    if (changed && aWrite)
        SaveTree(fileName, tree);
    return result;
}

std::string HomeFolder()
{
    // HOME is used first, then the password database, then the current folder.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

} // namespace

const char* RegistryRootName(TRegistryRoot aRoot)
{
    switch (aRoot)
    {
    case TRegistryRoot::rrClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::rrCurrentUser:
        return "HKEY_CURRENT_USER";
    case TRegistryRoot::rrLocalMachine:
        return "HKEY_LOCAL_MACHINE";
    }
    // Reached only for a value outside the enumeration.
    return "HKEY_LOCAL_MACHINE";
}

TRegistry::TRegistry(TRegistryRoot aRoot) : FRoot(aRoot) {}

std::string TRegistry::FileName()
{
    // ORBIS_REGISTRY names the file directly; with HOME=/home/u and no usable XDG_CONFIG_HOME the
    // result is /home/u/.config/orbis/registry.reg.
    if (const char* path = std::getenv("ORBIS_REGISTRY"); path && *path)
        return path;
    std::string configFolder;
    // A relative XDG_CONFIG_HOME is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        configFolder = xdg;
    else
        configFolder = HomeFolder() + "/.config";
    return configFolder + "/orbis/registry.reg";
}

void TRegistry::CheckFile(bool aForWriting)
{
    const std::string fileName = FileName();
    try
    {
        RequireRegularFileIfPresent(fileName);
    }
    catch (const EFileOpenError& e)
    {
        // Rethrown as ERegistryError so callers catch a single error type for the registry.
        throw ERegistryError(std::string("Файл реестра ") + e.what());
    }
    // The file is replaced through a temporary file beside it, so its folder must take new files.
    const std::string folder = FolderOfFile(fileName);
    // A folder that does not exist yet passes, since WithRegistry creates it before writing.
    if (aForWriting && PathExists(folder) && !CanWriteFolder(folder))
        throw ERegistryError("Файл реестра \"" + fileName + "\" не может быть записан: нет права записи в папку \"" +
                             folder + "\"");
}

void TRegistry::SetRootKey(TRegistryRoot aRoot)
{
    // The open path belongs to the old root, so it is dropped.
    CloseKey();
    FRoot = aRoot;
}

std::vector<std::string> TRegistry::ResolvePath(const std::string& aKey) const
{
    std::vector<std::string> path{RegistryRootName(FRoot)};
    // With a key open, a relative key is appended to the open path; a key starting with a
    // backslash is resolved from the root instead. With "Software\\A" open, "B" gives {root,
    // Software, A, B}.
    if (FKeyOpen && (aKey.empty() || aKey[0] != '\\'))
        path.insert(path.end(), FCurrentPath.begin(), FCurrentPath.end());
    for (std::string& part : SplitKeyPath(aKey))
        path.push_back(std::move(part));
    return path;
}

bool TRegistry::OpenKey(const std::string& aKey, bool aCanCreate)
{
    std::vector<std::string> path = ResolvePath(aKey);
    bool exists;
    if (aCanCreate)
        exists = WithRegistry(true,
                              [&](TRegKey& aTree, bool& aChanged)
                              {
                                  // The file is rewritten only when some part of the path was
                                  // actually created.
                                  CreatePath(aTree, path, aChanged);
                                  return true;
                              });
    else
        exists = WithRegistry(false, [&](TRegKey& aTree, bool&) { return FindPath(aTree, path) != nullptr; });
    // On failure the previously open key stays open.
    if (!exists)
        return false;
    // The root name is dropped; ResolvePath adds it back on every call.
    FCurrentPath.assign(path.begin() + 1, path.end());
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
    std::string text;
    // Joined without the root name; empty when no key is open.
    for (const std::string& part : FCurrentPath)
        text += (text.empty() ? "" : "\\") + part;
    return text;
}

bool TRegistry::KeyExists(const std::string& aKey) const
{
    const std::vector<std::string> path = ResolvePath(aKey);
    return WithRegistry(false, [&](TRegKey& aTree, bool&) { return FindPath(aTree, path) != nullptr; });
}

bool TRegistry::DeleteKey(const std::string& aKey)
{
    const std::vector<std::string> path = ResolvePath(aKey);
    // Only the root name is present, e.g. an empty key with no key open.
    if (path.size() < 2)
        return false; // a root key cannot be deleted
    const std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    return WithRegistry(true,
                        [&](TRegKey& aTree, bool& aChanged)
                        {
                            TRegKey* parent = FindPath(aTree, parentPath);
                            // Removing a key removes its whole subtree; when nothing is removed
                            // the file is not rewritten.
                            aChanged = parent && parent->RemoveKey(path.back());
                            return aChanged;
                        });
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    // An empty key names the open key, or the root when none is open.
    const std::vector<std::string> path = ResolvePath("");
    std::vector<std::string> names = WithRegistry(false,
                                                  [&](TRegKey& aTree, bool&)
                                                  {
                                                      std::vector<std::string> result;
                                                      if (const TRegKey* key = FindPath(aTree, path))
                                                          for (const auto& subKey : key->SubKeys)
                                                              result.push_back(subKey->Name);
                                                      return result;
                                                  });
    // Key names are sorted ignoring case, while value names keep their order in the file.
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    const std::vector<std::string> path = ResolvePath("");
    return WithRegistry(false,
                        [&](TRegKey& aTree, bool&)
                        {
                            std::vector<std::string> result;
                            if (const TRegKey* key = FindPath(aTree, path))
                                for (const TRegValue& value : key->Values)
                                    result.push_back(value.Name);
                            return result;
                        });
}

bool TRegistry::ValueExists(const std::string& aName) const
{
    const std::vector<std::string> path = ResolvePath("");
    return WithRegistry(false,
                        [&](TRegKey& aTree, bool&)
                        {
                            TRegKey* key = FindPath(aTree, path);
                            return key && key->FindValue(aName);
                        });
}

void TRegistry::WriteString(const std::string& aName, const std::string& aValue)
{
    const std::vector<std::string> path = ResolvePath("");
    WithRegistry(true,
                 [&](TRegKey& aTree, bool& aChanged)
                 {
                     // With no key open, the path is only the root, which is created; an open key
                     // must still exist, since another process may have deleted it after OpenKey.
                     TRegKey* key =
                         path.size() == 1 ? CreatePath(aTree, path, aChanged) : FindPath(aTree, path);
                     if (!key)
                         throw ERegistryError("Раздел реестра \"" + CurrentPath() + "\" больше не существует");
                     TRegValue* value = key->FindValue(aName);
                     if (!value)
                     {
                         key->Values.push_back({aName, {}, true});
                         value = &key->Values.back();
                     }
                     value->Data = aValue;
                     value->IsString = true;
                     // The file is rewritten even when the value already held this text.
                     aChanged = true;
                     return true;
                 });
}

std::string TRegistry::ReadString(const std::string& aName) const
{
    const std::vector<std::string> path = ResolvePath("");
    return WithRegistry(false,
                        [&](TRegKey& aTree, bool&)
                        {
                            TRegKey* key = FindPath(aTree, path);
                            TRegValue* value = key ? key->FindValue(aName) : nullptr;
                            // A missing key or value gives an empty string, the same result as an
                            // empty value.
                            if (!value)
                                return std::string();
                            // A raw, non-string value cannot be read as a string.
                            if (!value->IsString)
                                throw ERegistryError("Неверный тип данных значения '" + aName + "'");
                            return value->Data;
                        });
}

bool TRegistry::DeleteValue(const std::string& aName)
{
    const std::vector<std::string> path = ResolvePath("");
    return WithRegistry(true,
                        [&](TRegKey& aTree, bool& aChanged)
                        {
                            TRegKey* key = FindPath(aTree, path);
                            // The file is rewritten only when a value was actually removed.
                            aChanged = key && key->RemoveValue(aName);
                            return aChanged;
                        });
}

} // namespace orbis
