#pragma once
// The one way a user's file is written: into a temporary file beside it, which replaces the file
// only once every byte of it was written, checked and flushed to the disk. A save that cannot
// complete (a full disk, a folder that refuses writing, a program killed halfway) leaves the file
// that was there before exactly as it was, and the temporary is gone.
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace QOR {

// Watches the bytes this thread writes through replacements (Write), for a long save that shows
// its progress and can be cancelled: while a watch is set, every write passes its byte count to it
// first, and once it answers false that write and every later one of the thread fail without a
// failure line, so the file under way is not replaced (its temporary is removed). Text streamed
// into a stream that Open gave is not watched: a job asks for its cancel between files. A watch
// set before comes back when this one ends.
class CWriteWatch {
public:
    explicit CWriteWatch(std::function<bool(size_t bytes)> watch);
    ~CWriteWatch();
    CWriteWatch(const CWriteWatch&) = delete;
    CWriteWatch& operator=(const CWriteWatch&) = delete;

    // The watch answered false: the writes since failed.
    bool Stopped() const { return m_stopped; }

private:
    friend class CFileReplace;
    // false once the watch has stopped the writes.
    bool Pass(size_t bytes);

    std::function<bool(size_t)> m_watch;
    CWriteWatch* m_kept;
    bool m_stopped = false;
};

class CFileReplace {
public:
    CFileReplace();
    // Begins at once; IsOpen() tells whether it could.
    CFileReplace(const wchar_t* path, const char* function);
    // Removes a temporary that was not committed; the target stays as it was.
    ~CFileReplace();
    CFileReplace(const CFileReplace&) = delete;
    CFileReplace& operator=(const CFileReplace&) = delete;
    CFileReplace(CFileReplace&& other) noexcept;
    CFileReplace& operator=(CFileReplace&& other) noexcept;

    // Makes an empty temporary file in the target's folder (the folder of the file a symbolic
    // link points to), under a short name of its own that fits beside any legal name and keeps
    // the target's extension when that is short. Failures report "[function] Failed to save:
    // path (reason)"; the function name is kept for the later failures too. A target that exists
    // but is no regular file (a device such as /dev/null) cannot be replaced: it is written in
    // place. So is the temporary of another replacement under way (a writer called by name on
    // it, the image of a shape file, say): its failures name the file that one replaces, and a
    // failure of either is reported once.
    bool Begin(const wchar_t* path, const char* function);
    bool IsOpen() const { return m_fd >= 0; }

    // The file to write: its UTF-8 name for C libraries that open files themselves (libtiff,
    // libpng, libjpeg's stdio), and its wide name for the toolkit. The target's own name for a
    // target written in place.
    const std::string& TempName() const { return m_temp; }
    std::wstring TempPath() const;
    // The file that will be replaced, as given to Begin.
    const std::wstring& Target() const { return m_target; }
    // The function that later failures are reported for, for a save that goes on in other
    // functions than the one that began it.
    void SetFunction(const char* function) { m_function = function ? function : ""; }

    // A stream on the temporary's own descriptor (bytes as given, no line-end conversion): its
    // failures keep the system's reason for the failure line. Commit flushes it.
    std::ostream& Stream();
    // Opens a file stream on the temporary (mode plus out and trunc), for writers that need one;
    // a failure is reported.
    bool Open(std::ofstream& out, std::ios::openmode mode = std::ios::binary);
    // Writes the bytes to the temporary's own descriptor; false (remembered) on any error.
    bool Write(const void* data, size_t size);
    // A writer's own failure (a library that reported a write error, a value that cannot be
    // written), with the system's reason (an errno value) when the writer knows it: Commit then
    // removes the temporary and reports the failure.
    void Fail(int error = 0)
    {
        m_failed = true;
        if (!m_error)
            m_error = error;
    }
    // The same with the writer's own words for the reason (a library's message).
    void Fail(const std::string& reason)
    {
        m_failed = true;
        if (m_reason.empty())
            m_reason = reason;
    }
    // Drops the temporary without a word, for a writer that reported its failure itself.
    void Abandon();

    // Flushes the temporary to the disk, gives it the replaced file's permission bits (a new file
    // gets the process's usual ones) and renames it over the target. With a stream, first closes
    // it and checks that every write reached the file. On any failure the temporary is removed,
    // the target stays as it was and the failure is reported; false.
    bool Commit();
    bool Commit(std::ofstream& out);
    // Closes the writer's file stream and checks that every write reached the file, for a file
    // committed together with others; a failure is reported by the commit.
    void Close(std::ofstream& out);

    // Commits several files together, for a document saved as several files (an image with its
    // shape file, a figure text with its data file): every temporary is flushed first and only
    // then renamed, and a rename that fails puts back the files already replaced. All are
    // replaced, or none and false. Null entries and empty replacements are skipped.
    static bool CommitTogether(const std::vector<CFileReplace*>& files);
    static bool CommitTogether(std::initializer_list<CFileReplace*> files)
    {
        return CommitTogether(std::vector<CFileReplace*>(files));
    }

private:
    bool Prepare();           // everything before the rename
    bool Rename();            // the rename itself
    void Report(int error);   // the failure line, with the system's reason when there is one
    void RemoveTemporary();
    void Forget();            // the temporary is no longer one under way

    std::wstring m_target;    // as given
    std::wstring m_named;     // the file failures name: the target, or the one an enclosing replacement replaces
    std::shared_ptr<bool> m_reported;   // shared with the enclosing replacement: a failure was reported
    std::string m_final;      // the file that is replaced: the target, links followed
    std::string m_temp;
    const char* m_function = "";
    int m_fd = -1;
    bool m_inPlace = false;   // a device or other file that is written, not replaced
    bool m_failed = false;
    bool m_stopped = false;   // a write watch stopped the save: no failure line
    int m_error = 0;          // errno of the first failed write
    std::string m_reason;     // a writer's own reason, when there is no errno
    bool m_streamFailed = false;
    class CBuffer;
    std::unique_ptr<CBuffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

// The whole replacement around a writer of the stream (bytes as given): write returns false when
// it could not write the whole file, which is then abandoned; one failure line names the path.
bool ReplaceFile(const wchar_t* path, const char* function, const std::function<bool(std::ostream& out)>& write);
// The same around a library that writes a file by its name: write gets the temporary's UTF-8
// name and returns false when the library failed.
bool ReplaceFileByName(const wchar_t* path, const char* function,
                       const std::function<bool(const std::string& name)>& write);

}  // namespace QOR
