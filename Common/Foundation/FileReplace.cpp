#include "Foundation/FileReplace.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace QOR {

namespace {

// The folder part of a path, with its slash ("" for a bare name), and the name after it.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed; the last link may point to a
// file that does not exist yet. False with errno set for a loop of links.
bool FollowLinks(std::string path, std::string* file)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *file = path;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<size_t>(n));
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + target;
    }
    errno = ELOOP;
    return false;
}

// A name no other save uses at the same time: 8 letters from the process, a counter and the clock.
std::string UniqueStem()
{
    static std::atomic<uint64_t> counter{0};
    uint64_t x = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64's finaliser spreads every input bit over the name.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string stem = ".~wx";
    for (int i = 0; i < 8; ++i) {
        stem += kLetters[x % 36];
        x /= 36;
    }
    return stem;
}

// The target's extension when short enough to keep in the temporary's name (writers that pick
// their format by the name see the same one); "" otherwise.
std::string KeptExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > 16)
        return std::string();
    return name.substr(dot);
}

// The temporaries of the replacements under way in this process, by name: the file each one
// replaces and whether a failure of it was reported.
struct STemporaryUnderWay {
    std::wstring named;
    std::shared_ptr<bool> reported;
};

std::mutex& TemporariesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, STemporaryUnderWay>& Temporaries()
{
    static std::map<std::string, STemporaryUnderWay> underWay;
    return underWay;
}

bool WriteAllTo(int fd, const char* data, size_t size, int* error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

thread_local CWriteWatch* t_writeWatch = nullptr;

}  // namespace

CWriteWatch::CWriteWatch(std::function<bool(size_t bytes)> watch) : m_watch(std::move(watch)), m_kept(t_writeWatch)
{
    t_writeWatch = this;
}

CWriteWatch::~CWriteWatch()
{
    t_writeWatch = m_kept;
}

bool CWriteWatch::Pass(size_t bytes)
{
    if (!m_stopped && m_watch && !m_watch(bytes))
        m_stopped = true;
    return !m_stopped;
}

// The stream buffer of Stream(): blocks of 64 KiB through Write, which keeps the reason of a failure.
class CFileReplace::CBuffer : public std::streambuf {
public:
    explicit CBuffer(CFileReplace* owner) : m_owner(owner), m_block(1 << 16)
    {
        setp(m_block.data(), m_block.data() + m_block.size());
    }
    void SetOwner(CFileReplace* owner) { m_owner = owner; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize n) override
    {
        if (n >= static_cast<std::streamsize>(m_block.size())) {   // a large block goes out directly
            if (!Drain() || !m_owner->Write(data, static_cast<size_t>(n)))
                return 0;
            return n;
        }
        return std::streambuf::xsputn(data, n);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const size_t n = static_cast<size_t>(pptr() - pbase());
        setp(m_block.data(), m_block.data() + m_block.size());
        return n == 0 || m_owner->Write(m_block.data(), n);
    }
    CFileReplace* m_owner;
    std::vector<char> m_block;
};

CFileReplace::CFileReplace() = default;

CFileReplace::CFileReplace(const wchar_t* path, const char* function)
{
    Begin(path, function);
}

CFileReplace::~CFileReplace()
{
    RemoveTemporary();
}

CFileReplace::CFileReplace(CFileReplace&& other) noexcept
{
    *this = std::move(other);
}

CFileReplace& CFileReplace::operator=(CFileReplace&& other) noexcept
{
    if (this != &other) {
        RemoveTemporary();
        m_target = std::move(other.m_target);
        m_named = std::move(other.m_named);
        m_reported = std::move(other.m_reported);
        m_final = std::move(other.m_final);
        m_temp = std::move(other.m_temp);
        m_function = other.m_function;
        m_fd = std::exchange(other.m_fd, -1);
        m_inPlace = other.m_inPlace;
        m_failed = other.m_failed;
        m_stopped = other.m_stopped;
        m_error = other.m_error;
        m_reason = std::move(other.m_reason);
        m_streamFailed = other.m_streamFailed;
        m_buffer = std::move(other.m_buffer);
        m_stream = std::move(other.m_stream);
        if (m_buffer)
            m_buffer->SetOwner(this);
        other.m_temp.clear();
    }
    return *this;
}

bool CFileReplace::Begin(const wchar_t* path, const char* function)
{
    RemoveTemporary();
    m_function = function ? function : "";
    m_target = path ? path : L"";
    m_named = m_target;
    m_reported = std::make_shared<bool>(false);
    m_final.clear();
    m_temp.clear();
    m_inPlace = m_failed = m_streamFailed = m_stopped = false;
    m_error = 0;
    m_reason.clear();

    std::string name;
    if (!path || !WidePathToNarrow(path, &name) || name.empty()) {
        Report(0);
        return false;
    }
    if (!FollowLinks(name, &m_final)) {
        Report(errno);
        return false;
    }
    bool enclosed = false;
    {
        std::lock_guard<std::mutex> lock(TemporariesLock());
        const auto found = Temporaries().find(m_final);
        if (found != Temporaries().end()) {
            m_named = found->second.named;
            m_reported = found->second.reported;
            enclosed = true;
        }
    }
    // The file itself is written, not replaced.
    auto writeInPlace = [this](int flags) {
        m_fd = ::open(m_final.c_str(), O_WRONLY | O_CLOEXEC | flags);
        if (m_fd < 0) {
            Report(errno);
            return false;
        }
        m_inPlace = true;
        m_temp = m_final;
        return true;
    };
    if (enclosed)   // the enclosing replacement renames it over its file once it is complete
        return writeInPlace(O_TRUNC);
    struct stat st;
    if (::stat(m_final.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            Report(EISDIR);
            return false;
        }
        // A device or a pipe has no folder entry to replace: it takes the bytes as they come.
        return writeInPlace(0);
    }
    const std::string folder = FolderOf(m_final), extension = KeptExtension(NameOf(m_final));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + UniqueStem() + extension;
        // 0666 lets the process's umask give a new file its usual permissions.
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = candidate;
            std::lock_guard<std::mutex> lock(TemporariesLock());
            Temporaries()[m_temp] = STemporaryUnderWay{m_named, m_reported};
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    Report(errno);
    return false;
}

std::wstring CFileReplace::TempPath() const
{
    return WideFromPath(std::filesystem::path(m_temp));
}

std::ostream& CFileReplace::Stream()
{
    if (!m_stream) {
        m_buffer = std::make_unique<CBuffer>(this);
        m_stream = std::make_unique<std::ostream>(m_buffer.get());
    }
    if (!IsOpen())
        m_stream->setstate(std::ios::badbit);
    return *m_stream;
}

bool CFileReplace::Open(std::ofstream& out, std::ios::openmode mode)
{
    if (!IsOpen()) {
        out.setstate(std::ios::failbit);
        return false;
    }
    errno = 0;
    out.open(m_temp, mode | std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        m_failed = true;
        if (!m_error)
            m_error = errno;
        Report(m_error);
        return false;
    }
    return true;
}

bool CFileReplace::Write(const void* data, size_t size)
{
    if (!IsOpen() || m_failed)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (t_writeWatch) {
        // A watched save hears of a large block piece by piece, so its progress keeps moving.
        constexpr size_t kPiece = size_t(1) << 22;
        for (size_t done = 0; done < size && !m_failed;) {
            const size_t piece = std::min(kPiece, size - done);
            if (!t_writeWatch->Pass(piece)) {
                m_failed = m_stopped = true;
                return false;
            }
            if (!WriteAllTo(m_fd, bytes + done, piece, &m_error))
                m_failed = true;
            done += piece;
        }
        return !m_failed;
    }
    if (!WriteAllTo(m_fd, bytes, size, &m_error))
        m_failed = true;
    return !m_failed;
}

void CFileReplace::Abandon()
{
    RemoveTemporary();
}

bool CFileReplace::Commit(std::ofstream& out)
{
    Close(out);
    return Commit();
}

void CFileReplace::Close(std::ofstream& out)
{
    if (out.is_open()) {
        errno = 0;
        out.flush();
        if (!out && !m_error)
            m_error = errno;
        out.close();
        if (!out && !m_error)
            m_error = errno;
    }
    if (!out)
        m_streamFailed = true;
}

bool CFileReplace::Commit()
{
    if (!IsOpen())
        return false;   // Begin reported it
    if (!Prepare() || !Rename()) {
        RemoveTemporary();
        return false;
    }
    Forget();
    m_temp.clear();
    return true;
}

bool CFileReplace::Prepare()
{
    if (m_stream && m_stream->flush().fail())
        m_failed = true;
    if ((m_streamFailed || m_failed) && !m_error && m_reason.empty() && m_fd >= 0) {
        // A file stream, or a library that wrote the file by its name, keeps no reason: one more
        // byte at the end of the temporary shows it (when it was the disk).
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && ::pwrite(m_fd, "", 1, st.st_size) < 0)
            m_error = errno;
    }
    if (m_failed || m_streamFailed) {
        Report(m_error);
        return false;
    }
    int error = 0;
    // The bytes must be on the disk before the rename makes them the file.
    if (::fsync(m_fd) != 0 && !(m_inPlace && (errno == EINVAL || errno == EROFS)))
        error = errno;
    if (!error && !m_inPlace) {
        // A replaced file keeps its permission bits.
        struct stat old;
        if (::stat(m_final.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(m_fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (::close(m_fd) != 0 && !error)
        error = errno;
    m_fd = -1;
    if (error) {
        Report(error);
        return false;
    }
    return true;
}

bool CFileReplace::Rename()
{
    if (m_inPlace)
        return true;
    if (::rename(m_temp.c_str(), m_final.c_str()) != 0) {
        Report(errno);
        return false;
    }
    return true;
}

void CFileReplace::Report(int error)
{
    // A cancelled save is no failure to tell.
    if (m_stopped)
        return;
    // One line for one file, whichever writer of it saw the failure first.
    if (m_reported && *m_reported)
        return;
    if (m_reported)
        *m_reported = true;
    std::string message = "Failed to save: " + PathText(m_named.c_str());
    if (error)
        message += " (" + std::generic_category().message(error) + ")";
    else if (!m_reason.empty())
        message += " (" + m_reason + ")";
    ReportError(m_function, message);
}

void CFileReplace::RemoveTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_stream.reset();
    m_buffer.reset();
    Forget();
    if (!m_temp.empty() && !m_inPlace)
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

void CFileReplace::Forget()
{
    if (m_temp.empty() || m_inPlace)
        return;
    std::lock_guard<std::mutex> lock(TemporariesLock());
    Temporaries().erase(m_temp);
}

bool CFileReplace::CommitTogether(const std::vector<CFileReplace*>& files)
{
    std::vector<CFileReplace*> parts;
    for (CFileReplace* file : files)
        if (file && (file->IsOpen() || !file->m_temp.empty()))
            parts.push_back(file);
    auto dropAll = [&] {
        for (CFileReplace* file : parts)
            file->RemoveTemporary();
    };
    for (CFileReplace* file : parts)
        if (!file->IsOpen() || !file->Prepare()) {
            dropAll();
            return false;
        }
    // Each file that stands there now keeps a second name until every rename has succeeded.
    std::vector<std::string> backups(parts.size());
    std::vector<char> existed(parts.size(), 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->m_inPlace)
            continue;
        struct stat st;
        if (::lstat(parts[i]->m_final.c_str(), &st) != 0)
            continue;
        existed[i] = 1;
        if (!S_ISREG(st.st_mode))
            continue;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = FolderOf(parts[i]->m_final) + UniqueStem();
            if (::link(parts[i]->m_final.c_str(), candidate.c_str()) == 0) {
                backups[i] = candidate;
                break;
            }
            if (errno != EEXIST)
                break;   // no hard links here: this file cannot be put back
        }
    }
    size_t renamed = 0;
    for (; renamed < parts.size(); ++renamed)
        if (!parts[renamed]->Rename())
            break;
    const bool ok = renamed == parts.size();
    if (!ok)
        for (size_t i = 0; i < renamed; ++i) {
            if (parts[i]->m_inPlace)
                continue;
            if (!backups[i].empty()) {
                if (::rename(backups[i].c_str(), parts[i]->m_final.c_str()) == 0)
                    backups[i].clear();
            } else if (!existed[i]) {
                ::unlink(parts[i]->m_final.c_str());   // it was new: the document's other files are the old ones
            }
        }
    for (const std::string& backup : backups)
        if (!backup.empty())
            ::unlink(backup.c_str());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (ok || i < renamed) {
            parts[i]->Forget();
            parts[i]->m_temp.clear();   // renamed: nothing left to remove
        } else {
            parts[i]->RemoveTemporary();
        }
    }
    return ok;
}

bool ReplaceFile(const wchar_t* path, const char* function, const std::function<bool(std::ostream& out)>& write)
{
    CFileReplace file;
    if (!file.Begin(path, function))
        return false;
    if (!write(file.Stream()))
        file.Fail();
    return file.Commit();
}

bool ReplaceFileByName(const wchar_t* path, const char* function,
                       const std::function<bool(const std::string& name)>& write)
{
    CFileReplace file;
    if (!file.Begin(path, function))
        return false;
    if (!write(file.TempName()))
        file.Fail();
    return file.Commit();
}

}  // namespace QOR
