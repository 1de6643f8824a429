#include "RemoteFolder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Makes one shell word of any text: a quote inside closes the word, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A port on 127.0.0.1 that nothing listens on now.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    // sin_port is still zero, so bind picks a free port and getsockname tells which. The socket is
    // closed before the return, so another process may take the port before sshd does.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// Whether a TCP connection to the port succeeds, which Start takes as the sign that sshd is
// listening.
bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// The end of a log, for a skip's reason.
std::string LastLines(const std::string& path)
{
    // Cut by bytes, so the text may begin in the middle of a line.
    const std::string text = ReadBytes(path);
    return text.size() > 400 ? text.substr(text.size() - 400) : text;
}

}  // namespace

TRemoteFolder::TRemoteFolder()
{
    mounted_ = Start();
}

// Returns false in every case, so that a caller can record the reason and give up in one return
// statement.
bool TRemoteFolder::Fail(const std::string& why)
{
    reason_ = "no remote folder here: " + why;
    return false;
}

bool TRemoteFolder::Start()
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return Fail("/dev/fuse cannot be opened");
    for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/sshfs", "/usr/bin/ssh-keygen", "/usr/bin/fusermount3"})
        if (::access(tool, X_OK) != 0) return Fail(std::string(tool) + " is missing (openssh-server, sshfs)");
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr) return Fail("this user has no name");
    const std::string userName = user->pw_name;

    const std::string log = dir_.File("log");
    const std::string hostKey = dir_.File("host_key"), userKey = dir_.File("user_key");
    const std::string keygen = "/usr/bin/ssh-keygen -q -t ed25519 -N '' -f ";
    if (std::system((keygen + Quoted(hostKey) + " >>" + Quoted(log) + " 2>&1").c_str()) != 0 ||
        std::system((keygen + Quoted(userKey) + " >>" + Quoted(log) + " 2>&1").c_str()) != 0)
        return Fail("ssh-keygen failed: " + LastLines(log));
    const std::string authorized = dir_.File("authorized_keys");
    // The new user key is the one key this server accepts, so the login needs nothing from the
    // user's own ssh folder.
    WriteBytes(authorized, ReadBytes(userKey + ".pub"));
    ::chmod(authorized.c_str(), 0600);
    ::chmod(dir_.Path().c_str(), 0755);  // other users of the tests reach the mount
    ::mkdir(Server().c_str(), 0755);
    ::mkdir(Client().c_str(), 0755);
    ::mkdir("/run/sshd", 0755);  // the server's privilege separation folder

    int port = -1;
    // A new port for each attempt, since the last one may have been taken between FreePort and
    // sshd's own bind.
    for (int attempt = 0; attempt < 3 && port < 0; ++attempt) {
        port = FreePort();
        const std::string config = dir_.File("sshd_config");
        std::ofstream(config) << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << hostKey
                              << "\nAuthorizedKeysFile " << authorized
                              << "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                 "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                                 "Subsystem sftp internal-sftp\n";
        // -D keeps sshd in the foreground, so the forked pid is the server's own and can be waited
        // for and killed later.
        sshd_ = ::fork();
        if (sshd_ == 0) {
            ::execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", config.c_str(), "-E", log.c_str(), nullptr);
            ::_exit(127);
        }
        bool listening = false;
        for (int wait = 0; wait < 600 && !listening; ++wait) {  // 30 s, for a busy machine
            int status = 0;
            // An sshd that has already ended, say over a taken port, is noticed here instead of
            // after the full 30 s. It is reaped by this call, so its pid is forgotten and no later
            // kill can hit a process that reuses the number.
            if (::waitpid(sshd_, &status, WNOHANG) == sshd_) {
                sshd_ = -1;
                break;
            }
            listening = Accepts(port);
            if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!listening && sshd_ > 0) {
            ::kill(sshd_, SIGTERM);
            ::waitpid(sshd_, nullptr, 0);
            sshd_ = -1;
        }
        if (!listening) port = -1;
    }
    if (port < 0) return Fail("sshd did not start: " + LastLines(log));

    // allow_other lets the tests' other users in; default_permissions has this
    // machine's kernel check their access as it does on a local folder.
    const std::string options = "IdentityFile=" + userKey +
                                ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes"
                                ",default_permissions" +
                                (::geteuid() == 0 ? ",allow_other" : "");
    // Kept as a member for Remount, which needs the same port and keys. The options and paths are
    // quoted because the shell reads the whole line.
    mountCommand_ = "/usr/bin/sshfs -p " + std::to_string(port) + " -o " + Quoted(options) + " " +
                    Quoted(userName + "@127.0.0.1:" + Server()) + " " + Quoted(Client()) + " >>" + Quoted(log) +
                    " 2>&1";
    if (std::system(mountCommand_.c_str()) != 0) return Fail("sshfs could not mount: " + LastLines(log));
    return true;
}

bool TRemoteFolder::Remount()
{
    mounted_ = std::system(("/usr/bin/fusermount3 -u " + Quoted(Client())).c_str()) == 0;
    if (!mounted_) return Fail("the folder is still in use and cannot be unmounted");
    mounted_ = std::system(mountCommand_.c_str()) == 0;
    return mounted_ || Fail("sshfs could not mount again: " + LastLines(dir_.File("log")));
}

// The body runs before dir_ is destroyed, so the mount is detached before the temporary folder is
// removed. -z detaches it even while something still has a file open there.
TRemoteFolder::~TRemoteFolder()
{
    // Best effort: a destructor has no one to tell of a failed unmount.
    if (mounted_ && std::system(("/usr/bin/fusermount3 -u -z " + Quoted(Client()) + " 2>/dev/null").c_str()) != 0) {
    }
    if (sshd_ > 0) {
        ::kill(sshd_, SIGTERM);
        ::waitpid(sshd_, nullptr, 0);
    }
}
