// The parts of TKWTools that are the same on every system, above the
// system's own file layer.

#include <random>
#include <unistd.h>

#include "uKWTools.h"
#include "uPlainFile.h"
#include "uTempName.h"

// Holds the steps that need no system call of their own beyond closing a descriptor: making
// temporary names, moving and closing plan handles, and passing simple loads and writes on. A
// temporary name is Prefix followed by RandomSuffix, so "a.txt" gives ".a.txt.wakanto-save-" and
// eight more characters. Loads go through OpenPlan, and plain writes end in PutNewFile.
std::string TempName::Prefix(const std::string& name)
{
    return "." + name + ".wakanto-save-";
}

std::string TempName::RandomSuffix()
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    // The array's size counts its closing zero byte, so one is taken off: 37 - 1 = 36, and the
    // index runs from 0 to 35.
    for (int i = 0; i < 8; ++i) suffix += letters[random() % (sizeof letters - 1)];
    return suffix;
}

TPlanFileHandle& TPlanFileHandle::operator=(TPlanFileHandle&& other) noexcept
{
    if (this == &other) return *this;
    // The descriptors held so far are closed before the new ones overwrite their numbers, or they
    // would stay open with no owner.
    Close();
    FolderFd = std::exchange(other.FolderFd, -1);
    Fd = std::exchange(other.Fd, -1);
    Writable = other.Writable;
    Locked = other.Locked;
    HeldBy = other.HeldBy;
    Name = std::move(other.Name);
    Device = other.Device;
    Inode = other.Inode;
    Size = other.Size;
    Modified = other.Modified;
    Changed = other.Changed;
    Bytes = std::move(other.Bytes);
    return *this;
}

void TPlanFileHandle::Close()
{
    if (Fd >= 0) ::close(Fd);
    if (FolderFd >= 0) ::close(FolderFd);
    Fd = FolderFd = -1;
    Locked = false;
    HeldBy = TPlanHolder::Nobody;
}

bool TKWTools::LoadTextFromFile(std::string& text, const std::string& fileName)
{
    TPlanFileHandle handle;
    std::string bytes;
    if (!OpenPlan(fileName, {.ForWriting = true, .Lock = false}, handle, bytes)) return false;
    text = std::move(bytes);
    return true;
}

TFileResult WriteFileAtomically(const std::string& path, const std::string& bytes, const TPlainWrite& how)
{
    return TKWTools().WriteFile(path, bytes, how);
}

TFileResult TKWTools::WriteFileIn(int folderFd, const std::string& name, const std::string& bytes,
                                  const TPlainWrite& how)
{
    return PutNewFile(folderFd, name, bytes, how.Mode, how.Replace);
}
