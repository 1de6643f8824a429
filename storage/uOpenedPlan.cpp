#include "uOpenedPlan.h"

#include <cerrno>
#include <sys/stat.h>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

TPlanLoad TOpenedPlan::Load(TKWTools& tools, const std::string& path, const TOpenOptions& options,
                            TWorkingWithSingleXML& plan)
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
        if (TKWTools().LoadTextFromFile(copy, TKWTools::BackupPath(opened))) {
            std::string document = DecryptText(copy, PlanKey);
            if (plan.ParsePlan(document)) {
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
    const std::string bytes = EncryptText(plan.BuildDocument(), PlanKey);
    // The plan's own file, chosen again under the same or another name.
    struct stat st {};
    if (IsOpen() && ::stat(path.c_str(), &st) == 0 && st.st_dev == Handle.Device && st.st_ino == Handle.Inode)
        return tools.ReplacePlan(Handle, bytes, TSaveMode::Overwrite);

    TPlanFileHandle saved;
    std::string old;
    TFileResult result = tools.OpenPlan(path, {}, saved, old);
    if (result) {
        result = tools.ReplacePlan(saved, bytes, TSaveMode::Overwrite);
    } else if (result.Status == TFileStatus::NotFound) {
        result = tools.CreatePlan(path, bytes);
        // Opened and locked as a loaded plan is; should that fail, no later
        // save goes to the plan left behind.
        if (result) tools.OpenPlan(path, {}, saved, old);
    }
    if (result) Handle = std::move(saved);
    return result;
}
