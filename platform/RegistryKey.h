// An open registry key, closed with its owner. Every open names its access mask, and with it
// the registry view, so that the 32-bit engine and its 64-bit twin read and write the same keys.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/lists/RegistryNames.h"
#include "core/lists/RegistryText.h"

namespace qz {

[[nodiscard]] HKEY RegistryRootKey(RegistryRoot root);

// Access for reads by probes and conditions: KEY_READ, in the 64-bit view for a 64-bit setup,
// else in the 32-bit view (the 32-bit engine's own view, named explicitly in a 64-bit build).
[[nodiscard]] REGSAM RegistryReadAccess(bool setup64Bit);

// Access for writes: KEY_ALL_ACCESS in the view an entry names ("DEFAULT" the 64-bit view for a
// 64-bit setup), the 32-bit view named explicitly wherever it is meant, so that the 64-bit twin
// writes where the 32-bit engine would; any other view text is the 32-bit view.
[[nodiscard]] REGSAM RegistryWriteAccess(RegistryViewChoice view, bool setup64Bit);

// The view of the setup's own keys (its Add/Remove Programs entry, the environment, the
// desktop) and of the record's "D" entries: KEY_WOW64_64KEY for a 64-bit setup, else
// KEY_WOW64_32KEY, named explicitly so that the 64-bit twin opens the keys the 32-bit engine would.
[[nodiscard]] REGSAM RegistrySetupView(bool setup64Bit);

// A value's type and its bytes as stored.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

// The text of a string or expandable-string value, up to its first terminator; nullopt for a
// value of another type.
[[nodiscard]] std::optional<std::wstring> StringText(const RegistryValue& value);

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // Opens an existing key; false (and the Win32 error in LastError) when it does not open.
    [[nodiscard]] bool Open(HKEY root, const std::wstring& subKey, REGSAM access);
    // Opens the key, creating it and its missing parents.
    [[nodiscard]] bool Create(HKEY root, const std::wstring& subKey, REGSAM access);
    // True when the key exists and opens with `access`.
    [[nodiscard]] static bool Exists(HKEY root, const std::wstring& subKey, REGSAM access);
    // True only when the key is really absent (ERROR_FILE_NOT_FOUND) in the view that the view
    // flags of `view` name (its other bits do not count): a key that exists but does not open,
    // for want of rights, is not missing.
    [[nodiscard]] static bool KeyMissing(HKEY root, const std::wstring& subKey, REGSAM view);

    [[nodiscard]] bool IsOpen() const { return key_ != nullptr; }
    HKEY Handle() const { return key_; }
    LONG LastError() const { return lastError_; }
    void Close();

    // An empty name is the key's default value.
    [[nodiscard]] bool ValueExists(const std::wstring& name) const;
    [[nodiscard]] std::optional<RegistryValue> ReadValue(const std::wstring& name) const;
    // String and expandable-string values, unchanged (no expansion of "%" references);
    // nullopt when the value is missing or of another type.
    [[nodiscard]] std::optional<std::wstring> ReadString(const std::wstring& name) const;
    // As ReadString, with the "%" references of an expandable-string value expanded, as the
    // shell reads such values.
    [[nodiscard]] std::optional<std::wstring> ReadExpandedString(const std::wstring& name) const;
    // Double-word values only.
    [[nodiscard]] std::optional<DWORD> ReadDword(const std::wstring& name) const;
    // Names of the direct subkeys, in the order the registry lists them.
    [[nodiscard]] std::vector<std::wstring> SubKeyNames() const;
    // True when the key holds no subkey and no value (the default value included); false also
    // when that cannot be told (LastError says why).
    [[nodiscard]] bool IsEmpty() const;

    // `type` is REG_SZ or REG_EXPAND_SZ.
    [[nodiscard]] bool WriteString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
    [[nodiscard]] bool WriteDword(const std::wstring& name, DWORD value);
    [[nodiscard]] bool WriteBinary(const std::wstring& name, const std::vector<uint8_t>& bytes);
    // Any type, the bytes as they are (a value read with ReadValue, written back).
    [[nodiscard]] bool WriteValue(const std::wstring& name, const RegistryValue& value);
    [[nodiscard]] bool DeleteValue(const std::wstring& name);
    // Deletes the subkey `name` with everything below it, in the view `view`
    // (KEY_WOW64_32KEY or KEY_WOW64_64KEY); false when it is not (entirely) deleted.
    [[nodiscard]] bool DeleteTree(const std::wstring& name, REGSAM view);
    // As DeleteValue and DeleteTree, where what is absent already is no failure: true when the
    // value or subkey is gone, also when it was not there (ERROR_FILE_NOT_FOUND); false (and the
    // Win32 error in LastError) when it is still there or the key is not open.
    [[nodiscard]] bool DeleteValueIfPresent(const std::wstring& name);
    [[nodiscard]] bool DeleteTreeIfPresent(const std::wstring& name, REGSAM view);

private:
    bool Check(LONG status) const;

    HKEY key_ = nullptr;
    mutable LONG lastError_ = ERROR_SUCCESS;
};

}  // namespace qz
