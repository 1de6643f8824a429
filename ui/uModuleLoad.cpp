// Where the modules lie and how they are loaded on POSIX systems: a shared
// object checked and loaded through one descriptor.

#include "uModules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "uFileDescriptor.h"

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The running program's own path, links resolved by the kernel.
QString OwnProgram()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return QFile::decodeName(QByteArray(path, int(length)));
}

// Root's or the user's, and nobody else may write it.
QString Guard(const struct stat& status, const QString& path)
{
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return QStringLiteral("%1 nie należy do administratora (root) ani do użytkownika.").arg(path);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 mogą zmieniać inni użytkownicy.").arg(path);
    return {};
}

}  // namespace

TModuleLoad TModules::LoadFrom(const QString& folder, const char* name, const char* entry)
{
    const QString file = File(folder, name);
    if (folder.isEmpty()) return {nullptr, QStringLiteral("nie można ustalić, gdzie leży program.")};
    const TFileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!dir || ::fstat(dir.Get(), &status) != 0) {
        const int error = errno;
        return {nullptr, error == ENOENT ? QStringLiteral("brak folderu modułów %1.").arg(folder)
                                         : QStringLiteral("nie można otworzyć %1 (%2).").arg(folder, SystemError(error))};
    }
    if (QString refusal = Guard(status, folder); !refusal.isEmpty()) return {nullptr, refusal};
    // The file is checked and loaded through one descriptor: nothing can be
    // put in its place between the two.
    const std::string base = std::string(name) + ".so";
    TFileDescriptor module(::openat(dir.Get(), base.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!module || ::fstat(module.Get(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT) return {nullptr, QStringLiteral("brak pliku %1.").arg(file)};
        if (error == ELOOP) return {nullptr, QStringLiteral("%1 nie jest zwykłym plikiem.").arg(file)};
        return {nullptr, QStringLiteral("nie można otworzyć %1 (%2).").arg(file, SystemError(error))};
    }
    if (!S_ISREG(status.st_mode)) return {nullptr, QStringLiteral("%1 nie jest zwykłym plikiem.").arg(file)};
    if (QString refusal = Guard(status, file); !refusal.isEmpty()) return {nullptr, refusal};
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(module.Get());
    // Never closed: objects the module made may outlive any one use.
    void* handle = ::dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {nullptr, QStringLiteral("nie można załadować %1 (%2).").arg(file, QString::fromLocal8Bit(::dlerror()))};
    // The descriptor stays open while the module is loaded, that is for good:
    // the loader knows a module by the name it was opened by, and would take
    // a later module opened through the same descriptor number for this one.
    module.Release();
    return FromEntry(reinterpret_cast<TModuleEntry>(::dlsym(handle, entry)), file);
}

QString TModules::Folder()
{
    if (!FolderForTests.isEmpty()) return FolderForTests;
    const QString program = OwnProgram();
    if (program.isEmpty()) return {};
    // A program or test of the build tree uses the tree's own modules.
    const QString tree = QStringLiteral(WAKANTO_BUILD_TREE "/");
    if (program.startsWith(tree)) return QStringLiteral(WAKANTO_BUILD_TREE "/modules");
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/" WAKANTO_MODULES_FROM_PROGRAM));
}

QString TModules::File(const char* name)
{
    return File(Folder(), name);
}

QString TModules::File(const QString& folder, const char* name)
{
    return folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".so");
}

