// Where the modules lie and how they are loaded on Windows: a DLL in the
// modules folder beside the program, checked through a handle that lets
// nobody write, rename or delete it until the loader has mapped it.

#include "uModules.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>

#include "uWinFile.h"

using namespace WinFile;

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString OwnProgram()
{
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    return QDir::fromNativeSeparators(QString::fromStdWString(path));
}

// The user's, the Administrators' or the system's, and nobody else may write it.
QString Guard(HANDLE handle, const QString& path)
{
    if (!OwnedByUserOrSystem(handle))
        return QStringLiteral("%1 nie należy do administratorów ani do użytkownika.").arg(QDir::toNativeSeparators(path));
    if (!GuardedAsOwn(handle))
        return QStringLiteral("%1 mogą zmieniać inni użytkownicy.").arg(QDir::toNativeSeparators(path));
    return {};
}

// Opened for reading only, and shared for reading only: while the handle is
// held the file cannot be written, renamed or deleted, nor a folder above it
// renamed. A folder opens too (and is then told as what it is).
int OpenHeld(const std::wstring& path)
{
    return Adopt(::CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr));
}

}  // namespace

TModuleLoad TModules::LoadFrom(const QString& folder, const char* name, const char* entry)
{
    const QString file = QDir::toNativeSeparators(File(folder, name));
    const QString shownFolder = QDir::toNativeSeparators(folder);
    if (folder.isEmpty()) return {nullptr, QStringLiteral("nie można ustalić, gdzie leży program.")};
    const TFileDescriptor dir(OpenHeld(LongPath(folder.toStdString())));
    TFileInfo about;
    if (!dir || !Describe(dir.Get(), about)) {
        const int error = errno;
        return {nullptr, error == ENOENT
                             ? QStringLiteral("brak folderu modułów %1.").arg(shownFolder)
                             : QStringLiteral("nie można otworzyć %1 (%2).").arg(shownFolder, SystemError(error))};
    }
    if (IsLink(about) || !IsFolder(about))
        return {nullptr, QStringLiteral("%1 nie jest zwykłym folderem.").arg(shownFolder)};
    if (QString refusal = Guard(HandleOf(dir.Get()), folder); !refusal.isEmpty()) return {nullptr, refusal};
    // Named through the folder's handle: the path it has now, not the one given.
    const std::wstring path = PathIn(dir.Get(), std::string(name) + ".dll");
    const TFileDescriptor module(OpenHeld(path));
    if (!module || !Describe(module.Get(), about)) {
        const int error = errno;
        if (error == ENOENT) return {nullptr, QStringLiteral("brak pliku %1.").arg(file)};
        return {nullptr, QStringLiteral("nie można otworzyć %1 (%2).").arg(file, SystemError(error))};
    }
    if (IsLink(about) || IsFolder(about) || !about.IsDisk)
        return {nullptr, QStringLiteral("%1 nie jest zwykłym plikiem.").arg(file)};
    if (QString refusal = Guard(HandleOf(module.Get()), file); !refusal.isEmpty()) return {nullptr, refusal};
    // Never freed: objects the module made may outlive any one use. The
    // module's own DLLs (Qt's) come from the program's folder, searched first.
    const HMODULE handle = ::LoadLibraryW(path.c_str());
    if (handle == nullptr)
        return {nullptr, QStringLiteral("nie można załadować %1 (%2).").arg(file, SystemError(LastErrno()))};
    return FromEntry(reinterpret_cast<TModuleEntry>(reinterpret_cast<void*>(::GetProcAddress(handle, entry))), file);
}

QString TModules::Folder()
{
    if (!FolderForTests.isEmpty()) return FolderForTests;
    const QString program = OwnProgram();
    if (program.isEmpty()) return {};
    return QFileInfo(program).absolutePath() + QStringLiteral("/modules");
}

QString TModules::File(const char* name)
{
    return File(Folder(), name);
}

QString TModules::File(const QString& folder, const char* name)
{
    return folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".dll");
}
