/*
 * Wraps the Win32 registry calls in an object that owns one key handle and remembers the status of
 * its last call. Helpers first turn the setup's bitness and an entry's view into an access mask,
 * which Open or Create applies; reads, writes and deletes then work on the opened key. The
 * statuses that decide a result pass through Check, so LastError holds the code when Windows
 * refuses a call. A method called on a closed key fails without touching that status, which may
 * then still be that of an earlier call.
 */
#include "platform/RegistryKey.h"

#include "platform/ShellFolders.h"
#include "platform/SystemLibrary.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace qz {

REGSAM RegistryReadAccess(bool setup64Bit) {
    if (setup64Bit) return KEY_READ | KEY_WOW64_64KEY;
#ifdef _WIN64
    return KEY_READ | KEY_WOW64_32KEY;
#else
    // The own view of a 32-bit process is the 32-bit view; plain KEY_READ also suits
    // Windows versions that do not know the view flags.
    return KEY_READ;
#endif
}

REGSAM RegistryWriteAccess(RegistryViewChoice view, bool setup64Bit) {
    // Only Default looks at the setup: Default with a 64-bit setup gives the 64-bit view, while an
    // entry that names a view gets it whatever the setup is.
    const bool bits64 = view == RegistryViewChoice::Bits64 || (view == RegistryViewChoice::Default && setup64Bit);
    return KEY_ALL_ACCESS | (bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
}

REGSAM RegistrySetupView(bool setup64Bit) { return setup64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

HKEY RegistryRootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RegistryRoot::Users: return HKEY_USERS;
    }
    // Reached only by a value outside the enumeration.
    return HKEY_CURRENT_USER;
}

// The source is left closed, so its destructor does not close the handle a second time; it keeps
// its last error.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), lastError_(other.lastError_) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    // Without this test a self-move would close the key it is meant to keep.
    if (this != &other) {
        Close();
        key_ = std::exchange(other.key_, nullptr);
        lastError_ = other.lastError_;
    }
    return *this;
}

void RegistryKey::Close() {
    if (key_) RegCloseKey(std::exchange(key_, nullptr));
}

// Const with a mutable field, so that reads on a const key can record their status too.
bool RegistryKey::Check(LONG status) const {
    lastError_ = status;
    return status == ERROR_SUCCESS;
}

// The old key is closed first, so a failed open leaves the object closed, not on its former key.
// For the same reason `root` must not be this object's own handle.
bool RegistryKey::Open(HKEY root, const std::wstring& subKey, REGSAM access) {
    Close();
    HKEY key = nullptr;
    if (!Check(RegOpenKeyExW(root, subKey.c_str(), 0, access, &key))) return false;
    key_ = key;
    return true;
}

bool RegistryKey::Create(HKEY root, const std::wstring& subKey, REGSAM access) {
    Close();
    HKEY key = nullptr;
    if (!Check(RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &key, nullptr)))
        return false;
    key_ = key;
    return true;
}

bool RegistryKey::Exists(HKEY root, const std::wstring& subKey, REGSAM access) {
    RegistryKey key;
    return key.Open(root, subKey, access);
}

// Masking lets callers pass a full write mask: KEY_ALL_ACCESS | KEY_WOW64_64KEY is opened as
// KEY_READ | KEY_WOW64_64KEY, so missing write rights do not matter.
bool RegistryKey::KeyMissing(HKEY root, const std::wstring& subKey, REGSAM view) {
    RegistryKey key;
    return !key.Open(root, subKey, KEY_READ | (view & (KEY_WOW64_32KEY | KEY_WOW64_64KEY))) &&
           key.LastError() == ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::ValueExists(const std::wstring& name) const {
    // With no output buffers the call only tells whether the value is there.
    return key_ && Check(RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr));
}

std::optional<RegistryValue> RegistryKey::ReadValue(const std::wstring& name) const {
    if (!key_) return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    // Without a buffer the call reports the size in bytes that the first round below allocates.
    if (!Check(RegQueryValueExW(key_, name.c_str(), nullptr, &value.type, nullptr, &size)))
        return std::nullopt;
    // The value may grow between the two calls; ask again until the buffer suffices.
    for (;;) {
        value.data.resize(size);
        LONG status = RegQueryValueExW(key_, name.c_str(), nullptr, &value.type,
                                       value.data.empty() ? nullptr : value.data.data(), &size);
        // The failed call has put the needed size into `size`: a value that grew from 10 to 14
        // bytes is fetched in the next round with 14.
        if (status == ERROR_MORE_DATA) continue;
        if (!Check(status)) return std::nullopt;
        // The value may also have shrunk since its size was asked; this cuts off the unused tail.
        value.data.resize(size);
        return value;
    }
}

std::optional<std::wstring> StringText(const RegistryValue& value) {
    return RegistryStringText(value.type, value.data);
}

namespace {

std::optional<std::wstring> TextOf(const std::optional<RegistryValue>& value) {
    return value ? StringText(*value) : std::nullopt;
}

}  // namespace

std::optional<std::wstring> RegistryKey::ReadString(const std::wstring& name) const {
    return TextOf(ReadValue(name));
}

std::optional<std::wstring> RegistryKey::ReadExpandedString(const std::wstring& name) const {
    const auto value = ReadValue(name);
    auto text = TextOf(value);
    // `value` can be dereferenced because TextOf gives a text only when there is a value. Plain
    // REG_SZ text keeps its "%" signs.
    if (text && value->type == REG_EXPAND_SZ) return ExpandEnvironmentText(*text);
    return text;
}

std::optional<DWORD> RegistryKey::ReadDword(const std::wstring& name) const {
    auto value = ReadValue(name);
    // The size is checked as well, because the registry does not force a value's data to fit its
    // type; the copy below relies on exactly 4 bytes.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD result = 0;
    std::memcpy(&result, value->data.data(), sizeof result);
    return result;
}

std::vector<std::wstring> RegistryKey::SubKeyNames() const {
    std::vector<std::wstring> names;
    if (!key_) return names;
    wchar_t buffer[256];  // the longest key name has 255 characters
    for (DWORD index = 0;; ++index) {
        // Set anew in each round, since the call overwrites it with the length of the name found,
        // without the terminator.
        DWORD length = static_cast<DWORD>(std::size(buffer));
        LONG status =
            RegEnumKeyExW(key_, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            // Running out of items is the normal end and counts as success. After another error
            // the names found so far are returned, and LastError tells that the list may be
            // incomplete.
            Check(status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status);
            break;
        }
        names.emplace_back(buffer, length);
    }
    return names;
}

bool RegistryKey::WriteString(const std::wstring& name, const std::wstring& value, DWORD type) {
    if (!key_) return false;
    const std::vector<uint8_t> data = RegistryStringData(value);
    return Check(RegSetValueExW(key_, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
}

bool RegistryKey::WriteDword(const std::wstring& name, DWORD value) {
    if (!key_) return false;
    return Check(RegSetValueExW(key_, name.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&value), sizeof value));
}

bool RegistryKey::WriteBinary(const std::wstring& name, const std::vector<uint8_t>& bytes) {
    if (!key_) return false;
    return Check(RegSetValueExW(key_, name.c_str(), 0, REG_BINARY, bytes.data(),
                                static_cast<DWORD>(bytes.size())));
}

bool RegistryKey::WriteValue(const std::wstring& name, const RegistryValue& value) {
    if (!key_) return false;
    return Check(RegSetValueExW(key_, name.c_str(), 0, value.type, value.data.data(),
                                static_cast<DWORD>(value.data.size())));
}

bool RegistryKey::DeleteValue(const std::wstring& name) {
    return key_ && Check(RegDeleteValueW(key_, name.c_str()));
}

bool RegistryKey::IsEmpty() const {
    if (!key_) return false;
    DWORD subKeys = 0, values = 0;
    if (!Check(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                                nullptr, nullptr)))
        return false;
    return subKeys == 0 && values == 0;
}

// Works depth first, since Windows deletes only keys without subkeys: lists the children, deletes
// each with its own subtree, then deletes the emptied key itself.
bool RegistryKey::DeleteTree(const std::wstring& name, REGSAM view) {
    if (!key_) return false;
    {
        // The block closes the child's handle before the key is deleted; a deleted key vanishes
        // only when its last handle is closed.
        RegistryKey child;
        // Asking for DELETE makes a key that may not be deleted fail here, before its subkeys are
        // touched. The child's error is copied into this object, where DeleteTreeIfPresent looks
        // for it.
        if (!child.Open(key_, name, KEY_READ | DELETE | view)) return Check(child.LastError());
        // Listed once: deleting while enumerating would shift the indexes.
        // A subkey left behind shows below: a key with subkeys is not deleted.
        for (const std::wstring& sub : child.SubKeyNames()) (void)child.DeleteTree(sub, view);
    }
    // Windows XP's 32-bit advapi32 lacks RegDeleteKeyExW; there the view needs no naming.
    using RegDeleteKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    // Looked up once, at the first call, and kept for the life of the process.
    static const auto deleteInView =
        ProcAddress<RegDeleteKeyExWFn>(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW");
    return Check(deleteInView ? deleteInView(key_, name.c_str(), view, 0) : RegDeleteKeyW(key_, name.c_str()));
}

bool RegistryKey::DeleteValueIfPresent(const std::wstring& name) {
    // With an open key, DeleteValue has just set `lastError_`. With a closed one it may be left
    // from an earlier call, hence the test of `key_`.
    return DeleteValue(name) || (key_ && lastError_ == ERROR_FILE_NOT_FOUND);
}

bool RegistryKey::DeleteTreeIfPresent(const std::wstring& name, REGSAM view) {
    // When a key somewhere below cannot be deleted, the final delete of its parent fails with
    // another code, so a tree left in part is not taken for an absent one.
    return DeleteTree(name, view) || (key_ && lastError_ == ERROR_FILE_NOT_FOUND);
}

}  // namespace qz
