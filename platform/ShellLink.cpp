#include "platform/ShellLink.h"

#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>

#include <utility>

#include "platform/SystemLibrary.h"

namespace qz {
namespace {

// {00021401-0000-0000-C000-000000000046}
constexpr CLSID kShellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
constexpr IID kShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
constexpr IID kPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

// One reference to a COM object, released with its owner.
template <typename I>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (object_) object_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    I* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void** Out() { return reinterpret_cast<void**>(&object_); }

private:
    I* object_ = nullptr;
};

bool MakeLinkObject(ComRef<IShellLinkW>& link) {
    // Loaded once and kept: the link object's code stays mapped for the rest of the run anyway.
    static const ModuleHandle ole32 = LoadSystemLibrary(L"ole32.dll");
    static const auto create = ProcAddress<CoCreateInstanceFn>(ole32.Get(), "CoCreateInstance");
    return create && SUCCEEDED(create(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW, link.Out())) &&
           link;
}

}  // namespace

ShellLinkResult SaveShellLink(const std::wstring& path, const ShellLinkFields& fields) {
    ComRef<IShellLinkW> link;
    if (!MakeLinkObject(link)) return ShellLinkResult::NoLinkObject;
    // The setters' results are not needed: a field the object refuses shows in the saved link.
    link->SetArguments(fields.arguments.c_str());
    link->SetDescription(fields.description.c_str());
    link->SetPath(fields.target.c_str());
    if (!fields.workingFolder.empty()) link->SetWorkingDirectory(fields.workingFolder.c_str());
    if (!fields.iconFile.empty()) link->SetIconLocation(fields.iconFile.c_str(), fields.iconIndex);
    link->SetShowCmd(fields.showCommand);
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(kPersistFile, file.Out())) || !file) return ShellLinkResult::SaveFailed;
    // Not remembered as the object's file: the object is dropped right after.
    return SUCCEEDED(file->Save(path.c_str(), FALSE)) ? ShellLinkResult::Saved : ShellLinkResult::SaveFailed;
}

std::optional<ShellLinkFields> ReadShellLink(const std::wstring& path) {
    ComRef<IShellLinkW> link;
    if (!MakeLinkObject(link)) return std::nullopt;
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(kPersistFile, file.Out())) || !file) return std::nullopt;
    if (FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;
    ShellLinkFields fields;
    constexpr int kLongest = 1024;  // the shell's limit for arguments and descriptions
    wchar_t text[kLongest];
    const auto read = [&](auto getter) {
        text[0] = L'\0';
        getter();
        return std::wstring(text);
    };
    fields.target = read([&] { link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH); });
    fields.arguments = read([&] { link->GetArguments(text, kLongest); });
    fields.description = read([&] { link->GetDescription(text, kLongest); });
    fields.workingFolder = read([&] { link->GetWorkingDirectory(text, MAX_PATH); });
    fields.iconFile = read([&] { link->GetIconLocation(text, MAX_PATH, &fields.iconIndex); });
    link->GetShowCmd(&fields.showCommand);
    return fields;
}

}  // namespace qz
