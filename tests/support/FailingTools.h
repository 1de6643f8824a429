#pragma once
// Whole-file access that fails one step of writing a new file (the disk full
// half way, a failed flush, link, close or rename), as the kernel reports it;
// optionally as on a file system without unnamed files.

#include <cerrno>
#include <csignal>
#include <string>

#include "uKWTools.h"

class TFailingTools : public TKWTools {
public:
    enum class Step { None, Create, Write, Sync, Link, Close, Rename };
    explicit TFailingTools(Step step, bool named = false) : step_(step), named_(named) {}

protected:
    int OpenUnnamedTempFile(int folderFd) override
    {
        if (named_) return errno = EOPNOTSUPP, -1;
        if (step_ == Step::Create) return errno = ENOSPC, -1;
        return TKWTools::OpenUnnamedTempFile(folderFd);
    }
    int CreateTempFile(int folderFd, const std::string& name) override
    {
        if (step_ == Step::Create) return errno = EDQUOT, -1;
        return TKWTools::CreateTempFile(folderFd, name);
    }
    long WriteBlock(int fd, const char* data, unsigned long size) override
    {
        // Half of the first block lands, then the disk is full.
        if (step_ == Step::Write) {
            if (!wrote_) return wrote_ = true, TKWTools::WriteBlock(fd, data, size / 2 + 1);
            return errno = ENOSPC, -1;
        }
        return TKWTools::WriteBlock(fd, data, size);
    }
    int SyncFile(int fd) override
    {
        if (step_ == Step::Sync) return errno = EIO, -1;
        return TKWTools::SyncFile(fd);
    }
    int LinkTempFile(int fd, int folderFd, const std::string& name) override
    {
        if (step_ == Step::Link) return errno = ENOSPC, -1;
        return TKWTools::LinkTempFile(fd, folderFd, name);
    }
    int CloseFile(int fd) override
    {
        const int r = TKWTools::CloseFile(fd);
        if (step_ == Step::Close) return errno = EIO, -1;
        return r;
    }
    int RenameFile(int folderFd, const std::string& from, const std::string& to) override
    {
        if (step_ == Step::Rename) return errno = EBUSY, -1;
        return TKWTools::RenameFile(folderFd, from, to);
    }

private:
    Step step_;
    bool named_;
    bool wrote_ = false;
};

// Kills its own process half way through writing the new plan over the old
// one; the first write is the safety copy.
class TToolsKilledInPlace : public TKWTools {
protected:
    long WriteBlock(int fd, const char* data, unsigned long size) override
    {
        if (++writes_ == 2) {
            TKWTools::WriteBlock(fd, data, size / 2);
            ::raise(SIGKILL);
        }
        return TKWTools::WriteBlock(fd, data, size);
    }

private:
    int writes_ = 0;
};
