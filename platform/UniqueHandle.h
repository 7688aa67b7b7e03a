// A kernel object handle (process, token, snapshot, event, file), closed with its owner.
#pragma once
#include <windows.h>

#include <memory>

namespace qz {

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace qz
