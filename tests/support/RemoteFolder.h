#pragma once
// A folder on a real remote file system: an OpenSSH server started for the
// test on 127.0.0.1, with its own host and user keys, and its folder mounted
// with sshfs. Where that cannot be made here (no FUSE device, no sshd or
// sshfs, a login refused), Reason() says why and the tests skip.
//
//   TRemoteFolder remote;
//   if (!remote.Mounted()) GTEST_SKIP() << remote.Reason();
//   WriteBytes(remote.Client() + "/plan.kwgu", ...);   // through sshfs
//   ReadBytes(remote.Server() + "/plan.kwgu");          // what the server's disk holds

#include <string>
#include <sys/types.h>

#include "TempDir.h"

class TRemoteFolder {
public:
    TRemoteFolder();
    ~TRemoteFolder();
    TRemoteFolder(const TRemoteFolder&) = delete;
    TRemoteFolder& operator=(const TRemoteFolder&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    // The folder as programs on this machine see it, through the mount.
    std::string Client() const { return dir_.File("mnt"); }
    // The same folder on the server's own disk.
    std::string Server() const { return dir_.File("remote"); }
    // Unmounts and mounts again, as after this machine went down: sshfs then
    // gives the folder another device number and its files other inode numbers.
    bool Remount();

private:
    bool Start();
    bool Fail(const std::string& why);

    TempDir dir_;
    std::string mountCommand_;
    pid_t sshd_ = -1;
    bool mounted_ = false;
    std::string reason_;
};
