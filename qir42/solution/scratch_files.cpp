// Direct-access scratch files: see scratch_files.hpp.
#include "qir42/solution/scratch_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop_request.hpp"

namespace qir42 {
namespace {

constexpr std::int64_t kPhysicalMax = 2047;
constexpr std::int64_t kBytesPerNumber = 16;

struct ScratchFile {
    int fd = -1;
    std::string path;
    std::int64_t slot_numbers = 0;  // complex numbers per physical slot
    std::mutex written_mutex;       // transfers of other records may run on other threads
    std::vector<bool> written;      // per physical record
    ~ScratchFile() {
        if (fd >= 0) ::close(fd);
    }
};

std::map<int, std::unique_ptr<ScratchFile>>& open_files() {
    static std::map<int, std::unique_ptr<ScratchFile>> files;
    return files;
}

[[noreturn]] void transfer_error(bool writing, int unit, std::int64_t l, std::int64_t phys, std::int64_t i1,
                                 std::int64_t i2, const char* trace) {
    const char* head = writing ? "(' RECOT: ERROR WRITING FILE',I4)" : "(' RECIN: ERROR READING FILE',I4)";
    // Standard output as always, and the listing, which is what users read.
    for (int u : {unit_numbers::standard_output, unit_numbers::listing}) {
        write(u, head, unit);
        write(u, "(' PROGRAM RECORD NO.',I5,' LOGICAL RECORD NO.',I5,' I1,I2=',2I7)", l, phys, i1, i2);
        write_line(u, std::string(" TRACE - ") + trace);
    }
    throw failed_run(writing ? "scratch file write failed" : "scratch file read failed");
}

// A name under which no scratch file may be opened: stops the run as a failure.
[[noreturn]] void refuse_scratch(const std::string& name, bool link) {
    const char* why = link ? "IS A SYMBOLIC LINK" : "IS NOT A REGULAR FILE";
    for (int u : {unit_numbers::standard_output, unit_numbers::listing})
        write_line(u, " DAOPEN: ERROR - SCRATCH FILE " + name + " " + why + "; IT IS LEFT AS IT IS");
    throw failed_run("qir42: the scratch file " + name + (link ? " is a symbolic link" : " is not a regular file") +
                     ": nothing was written to it");
}

// The physical records [first, first + count) that hold a(i1 .. i2) of logical record l.
struct Span {
    std::int64_t first_phys, count, offset, bytes;
};

Span span_of(int unit, std::int64_t i1, std::int64_t i2, std::int64_t l, const ScratchFile& f) {
    const std::int64_t p = rstruc.phys_per_logical[unit];
    const std::int64_t numbers = i2 - i1 + 1;
    Span s{};
    s.first_phys = (l - 1) * p + 1;
    s.count = numbers <= 0 ? 0 : (numbers - 1) / rstruc.phys_len_full[unit] + 1;
    s.offset = (s.first_phys - 1) * f.slot_numbers * kBytesPerNumber;
    s.bytes = std::max<std::int64_t>(numbers, 0) * kBytesPerNumber;
    return s;
}

ScratchFile* file_of(int unit) {
    auto it = open_files().find(unit);
    return it == open_files().end() ? nullptr : it->second.get();
}

}  // namespace

void daopen(int unit, const std::string& name, const std::string& /*status*/,
            const std::string& /*disposition*/, std::int64_t n) {
    const std::int64_t p = (n - 1) / kPhysicalMax + 1;
    rstruc.phys_per_logical[unit] = static_cast<int>(p);
    rstruc.phys_len_full[unit] = static_cast<int>(p == 1 ? n : kPhysicalMax);
    rstruc.phys_len_last[unit] = static_cast<int>(p == 1 ? n : n - (p - 1) * kPhysicalMax);
    daclose(unit, false);
    auto f = std::make_unique<ScratchFile>();
    f->path = name;
    f->slot_numbers = std::min(n, kPhysicalMax);
    // Never through a link (one planted in a shared directory would have the matrix
    // overwrite its target), and never blocking on a FIFO that stands under the name.
    f->fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (f->fd < 0 && errno == ELOOP) refuse_scratch(name, true);
    if (f->fd < 0) transfer_error(true, unit, 0, 0, 0, 0, ("open " + name).c_str());
    // A FIFO (anyone may make one) would take the blocks and give none back; a device
    // is left to be what it is (a full one fails the first transfer).
    struct stat st {};
    if (::fstat(f->fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) refuse_scratch(name, false);
    // The slots of an earlier run of this file are not ours: nothing counts as written.
    // A new (empty) file is not truncated: a file truncated to nothing and written again
    // is written out to disk when it is closed, as if it replaced a file, and a scratch
    // matrix of some hundred megabytes would then take longer to close than to factor.
    if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(f->fd, 0) != 0)
        transfer_error(true, unit, 0, 0, 0, 0, ("truncate " + name).c_str());
    open_files()[unit] = std::move(f);
}

void daclose(int unit, bool remove) {
    auto it = open_files().find(unit);
    if (it == open_files().end()) return;
    const std::string path = it->second->path;
    open_files().erase(it);
    if (remove) ::unlink(path.c_str());
}

std::int64_t write_record(const complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l) {
    ScratchFile* f = file_of(unit);
    if (f == nullptr) return -1;
    const Span s = span_of(unit, i1, i2, l, *f);
    const char* p = reinterpret_cast<const char*>(a + (i1 - 1));
    std::int64_t done = 0;
    while (done < s.bytes) {
        const ssize_t w =
            ::pwrite(f->fd, p + done, static_cast<std::size_t>(s.bytes - done), s.offset + done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return s.first_phys + done / (f->slot_numbers * kBytesPerNumber);
        done += w;
    }
    const std::int64_t last = s.first_phys + s.count - 1;
    const std::lock_guard<std::mutex> lock(f->written_mutex);
    if (static_cast<std::int64_t>(f->written.size()) < last + 1)
        f->written.resize(static_cast<std::size_t>(last + 1));
    for (std::int64_t r = s.first_phys; r <= last; ++r) f->written[static_cast<std::size_t>(r)] = true;
    return 0;
}

void recot(const complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l, const char* trace) {
    poll_stop_request();
    const std::int64_t failed = write_record(a, unit, i1, i2, l);
    if (failed != 0) report_transfer_failure(true, unit, i1, i2, l, failed, trace);
}

std::int64_t read_record(complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l) {
    ScratchFile* f = file_of(unit);
    if (f == nullptr) return -1;
    const Span s = span_of(unit, i1, i2, l, *f);
    {
        // A slot never written holds no block of this run: reading it is an error.
        const std::lock_guard<std::mutex> lock(f->written_mutex);
        for (std::int64_t r = s.first_phys; r < s.first_phys + s.count; ++r)
            if (r >= static_cast<std::int64_t>(f->written.size()) || !f->written[static_cast<std::size_t>(r)])
                return r;
    }
    char* p = reinterpret_cast<char*>(a + (i1 - 1));
    std::int64_t done = 0;
    while (done < s.bytes) {
        const ssize_t r = ::pread(f->fd, p + done, static_cast<std::size_t>(s.bytes - done), s.offset + done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return s.first_phys + done / (f->slot_numbers * kBytesPerNumber);
        done += r;
    }
    return 0;
}

void report_transfer_failure(bool writing, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l,
                             std::int64_t phys, const char* trace) {
    transfer_error(writing, unit, l, std::max<std::int64_t>(phys, 0), i1, i2, trace);
}

void recin(complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l, const char* trace) {
    poll_stop_request();
    const std::int64_t failed = read_record(a, unit, i1, i2, l);
    if (failed != 0) report_transfer_failure(false, unit, i1, i2, l, failed, trace);
}

}  // namespace qir42
