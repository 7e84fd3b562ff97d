// Replacing a record file whole: see replace_file.hpp.
#include "qir42/common/replace_file.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qir42 {

std::unique_ptr<sequential_file> replace_file(const std::string& path,
                                              const std::function<bool(sequential_file&)>& write) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::unique_ptr<sequential_file> file = sequential_file::open(temporary, file_mode::write);
    std::error_code error;
    bool ok = false;
    if (file) {
        try {
            ok = write(*file);
        } catch (...) {
            file.reset();
            std::filesystem::remove(temporary, error);
            throw;
        }
        ok = file->flush() && ok;
    }
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        file.reset();
        std::filesystem::remove(temporary, error);
        return nullptr;
    }
    return file;
}

}  // namespace qir42
