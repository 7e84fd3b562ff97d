// The files of a run: see run_files.hpp.
#include "qir42/common/run_files.hpp"

#include <sys/stat.h>

#include <cctype>
#include <utility>
#include <vector>

namespace qir42 {
namespace {

// Both parts are needed, since inode numbers repeat from one device to another.
struct identity {
    dev_t device;
    ino_t inode;
};

std::vector<identity>& protected_files() {
    static std::vector<identity> files;
    return files;
}

bool identity_of(const std::string& path, identity& id) {
    struct stat st {};
    // stat follows links, so a symbolic link to the deck yields the deck's own identity. A name
    // with nothing behind it yields false.
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// SOMD.QIR, SOMD7.QIR, SOMD123.QIR (and the same for another stem).
bool generation_of(const std::string& name, const std::string& stem) {
    const std::string suffix = ".QIR";
    // The size test comes first so that stem and suffix cannot overlap and the length subtracted
    // below cannot wrap below zero.
    if (name.size() < stem.size() + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
    // No digits at all is accepted, which is how SOMD.QIR itself matches. SOMD1234.QIR has four
    // and does not.
    if (digits.size() > 3) return false;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool in_working_directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    // For "/x" the part before the slash is empty, so the root is named outright. Comparing
    // identities lets "./x" or a full path count as the working directory.
    identity here{}, there{};
    return identity_of(".", here) && identity_of(slash == 0 ? "/" : path.substr(0, slash), there) &&
           here.device == there.device && here.inode == there.inode;
}

}  // namespace

std::string own_file_kind(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string kind;
    for (const char* scratch :
         {"TAPE11.QIR", "TAPE11.DAT", "TAPE12.QIR", "TAPEB.QIR", "TAPEBB.QIR", "TAPEC.QIR", "TAPED.QIR"})
        if (name == scratch) kind = "a scratch file of the matrix";
    if (name == "PLFIL.QIR") kind = "the plot file";
    if (generation_of(name, "SOMD")) kind = "the GN 2 ground-table file";
    if (generation_of(name, "SOMGN3D")) kind = "the GN 3 ground-table file";
    if (name == "NGFD.QIR") kind = "the numerical Green's function file";
    // The directory is looked up only once the name has matched.
    if (kind.empty() || !in_working_directory(path)) return {};
    return kind;
}

void protect_run_file(const std::string& path) {
    identity id{};
    // The file must already exist when this is called, since a missing one has no identity and is
    // not recorded.
    if (identity_of(path, id)) protected_files().push_back(id);
}

bool is_protected_run_file(const std::string& path) {
    identity id{};
    // A path where nothing stands yet is not protected, so new files can be made.
    if (!identity_of(path, id)) return false;
    for (const identity& p : protected_files())
        if (p.device == id.device && p.inode == id.inode) return true;
    return false;
}

void clear_protected_run_files() { protected_files().clear(); }

}  // namespace qir42
