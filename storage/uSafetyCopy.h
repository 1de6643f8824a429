#pragma once
// The safety copy that a save writing into a plan keeps until it is done:
// where it lies, what it holds, and when it is the copy of the plan at hand.
// Not for use outside storage/.

#include <string>

#include "uFileDescriptor.h"
#include "uKWTools.h"

namespace SafetyCopy {

// Its name beside the plan: hidden, and never taken for a leftover of a save.
std::string BesideName(const std::string& planName);

// The folder for copies in the program's own state folder.
inline const std::string StateLeaf = "backups";

// Its name in the state folder, from the plan's folder and name.
std::string StateName(const TPlanFileHandle& handle);
// The same from the path of the plan's folder as the system names it.
std::string StateNameIn(const std::string& folderPath, const std::string& planName);

// What a copy holds: the plan before the save and the plan the save writes.
std::string Compose(const std::string& before, const std::string& after);
bool Parse(const std::string& content, std::string& before, std::string& after);

// Whether `now` is what writing `after` over `before` from the start leaves
// at some moment: `before` itself, part of `after` over it, or `after`.
bool LeftBy(const std::string& now, const std::string& before, const std::string& after);

// Opens the user's state folder for copies (making what is missing with
// `create`), walked one name at a time: no symbolic link anywhere on the
// way, every folder the user's own or root's, and the program's own
// folders in it the user's. `path` names it, also when it fails. With an
// empty `leaf` the program's own state folder, wakanto, that holds it.
TFileResult OpenStateFolder(bool create, TFileDescriptor& folder, std::string& path,
                            const std::string& leaf = StateLeaf);

// Reads the copy `name` in the folder, when it is a regular file of a copy's size.
bool Read(int folderFd, const std::string& name, std::string& content, std::int64_t& time);

// Removes the temporary files a killed write of `name` left in the folder.
void RemoveLeftovers(int folderFd, const std::string& name);

}  // namespace SafetyCopy
