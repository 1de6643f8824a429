#pragma once
// Another process holding a lock on a file, as a colleague's program or a
// reader does: a child that opens the file, takes the lock and waits on a
// pipe until the holder goes.
//
//   TLockHolder reader(plan, TLockKind::OfdRead);
//   ASSERT_TRUE(reader.Holds());

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

enum class TLockKind {
    OfdRead,    // a read lock of the open file, as a reader without write access can take
    OfdWrite,   // a write lock of the open file, as the program takes
    PosixRead,  // a classic fcntl read lock
    FlockShared,
    FlockExclusive,
};

inline const char* NameOf(TLockKind kind)
{
    switch (kind) {
    case TLockKind::OfdRead: return "OFD read lock";
    case TLockKind::OfdWrite: return "OFD write lock";
    case TLockKind::PosixRead: return "POSIX read lock";
    case TLockKind::FlockShared: return "flock -s";
    case TLockKind::FlockExclusive: return "flock -x";
    }
    return "?";
}

class TLockHolder {
public:
    TLockHolder(const std::string& path, TLockKind kind)
    {
        int ready[2], done[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        if (::pipe2(done, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const bool writes = kind == TLockKind::OfdWrite;
            const int fd = ::open(path.c_str(), (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = writes ? F_WRLCK : F_RDLCK;
            lock.l_whence = SEEK_SET;
            bool held = fd >= 0;
            if (held && (kind == TLockKind::OfdRead || kind == TLockKind::OfdWrite))
                held = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
            if (held && kind == TLockKind::PosixRead) held = ::fcntl(fd, F_SETLK, &lock) == 0;
            if (held && kind == TLockKind::FlockShared) held = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            if (held && kind == TLockKind::FlockExclusive) held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            char c = held ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            // Until the holder goes: end of file on the pipe.
            while (::read(done[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char c = 'n';
        if (pid_ > 0 && ::read(ready[0], &c, 1) == 1) holds_ = c == 'y';
        ::close(ready[0]);
    }
    ~TLockHolder() { Release(); }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    bool Holds() const { return holds_; }

    // The child lets go and ends; its lock is gone once this returns.
    void Release()
    {
        if (done_ >= 0) ::close(done_);
        done_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        holds_ = false;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool holds_ = false;
};
