#include "uOpenedPlan.h"

#include <cerrno>
#include <sys/stat.h>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

TPlanLoad TOpenedPlan::Load(TKWTools& tools, const std::string& path, const TOpenOptions& options,
                            TWorkingWithSingleXML& plan, const TRestoreQuestion& restore)
{
    Close();
    TPlanLoad load;
    TPlanFileHandle opened;
    std::string bytes;
    load.File = tools.OpenPlan(path, options, opened, bytes);
    if (!load.File) return load;
    load.Document = DecryptText(bytes, PlanKey);
    load.IsPlan = plan.ParsePlan(load.Document);
    if (!load.IsPlan) {
        // A save that wrote into the plan itself and was cut short left a
        // copy of the plan as it was before.
        std::string copy;
        std::int64_t copyTime = 0;
        if (tools.FindSafetyCopy(opened, bytes, copy, copyTime)) {
            std::string document = DecryptText(copy, PlanKey);
            if (plan.ParsePlan(document) && (!restore || restore(plan, copyTime))) {
                load.IsPlan = load.FromSafetyCopy = true;
                load.Document = std::move(document);
            }
        }
    }
    if (load.IsPlan) Handle = std::move(opened);
    return load;
}

TFileResult TOpenedPlan::Save(TKWTools& tools, const TWorkingWithSingleXML& plan, TSaveMode mode)
{
    if (!IsOpen()) return {TFileStatus::NotFound, ENOENT, {}};
    return tools.ReplacePlan(Handle, EncryptText(plan.BuildDocument(), PlanKey), mode);
}

TFileResult TOpenedPlan::SaveAs(TKWTools& tools, const TWorkingWithSingleXML& plan, const std::string& path)
{
    // The plan's own file, chosen again under the same or another name.
    struct stat st {};
    if (IsOpen() && ::stat(path.c_str(), &st) == 0 && st.st_dev == Handle.Device && st.st_ino == Handle.Inode)
        return tools.ReplacePlan(Handle, EncryptText(plan.BuildDocument(), PlanKey), TSaveMode::Overwrite);

    const TFileResult result = Write(tools, path, plan.BuildDocument(), true);
    if (result) {
        // Opened and locked as a loaded plan is; should that fail, no later
        // save goes to the plan left behind.
        TPlanFileHandle saved;
        std::string bytes;
        tools.OpenPlan(path, {}, saved, bytes);
        Handle = std::move(saved);
    }
    return result;
}

TFileResult TOpenedPlan::Write(TKWTools& tools, const std::string& path, const std::string& document, bool replace,
                               unsigned mode)
{
    const std::string bytes = EncryptText(document, PlanKey);
    if (replace) {
        // Opened and locked as the program opens a plan, so that one open
        // there is not replaced.
        TPlanFileHandle there;
        std::string old;
        const TFileResult opened = tools.OpenPlan(path, {}, there, old);
        if (opened) return tools.ReplacePlan(there, bytes, TSaveMode::Overwrite);
        if (opened.Status != TFileStatus::NotFound) return opened;
    }
    return tools.CreatePlan(path, bytes, mode);
}
