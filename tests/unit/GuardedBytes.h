// Bytes that end right before an unreadable page: a parser that reads past their end crashes
// at once, where a read past an ordinary buffer would go unnoticed.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace qztest {

class GuardedBytes {
public:
    explicit GuardedBytes(std::string_view bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t dataPages = (bytes.size() + page - 1) / page;
        length_ = (dataPages + 1) * page;
        void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(map);
        char* guard = base_ + dataPages * page;
        if (mprotect(guard, page, PROT_NONE) != 0) {
            munmap(base_, length_);
            throw std::runtime_error("mprotect failed");
        }
        data_ = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { munmap(base_, length_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::string_view View() const { return {data_, size_}; }

private:
    char* base_ = nullptr;
    size_t length_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace qztest
