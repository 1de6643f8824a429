/*
 * Turns plan values or a ready document into a TPlanMaker that holds the finished text until it is
 * written. Both factories fail with the first problem TPlanChecker reports, except that an
 * unchecked document skips parsing and checking. Write and WriteAt pass the stored text on
 * unchanged.
 */
#include "PlanMaker.h"

#include "PlanChecker.h"
#include "PlanFile.h"
#include "ToolError.h"
#include "Translate.h"

TPlanMaker TPlanMaker::FromValues(TWorkingWithSingleXML& plan)
{
    // Every save writes the counter one higher: a new plan starts at 0.
    plan.EmployeeData.Checksum = -1;
    std::string document = plan.BuildDocument();
    const auto problems = TPlanChecker::Check(plan, document);
    if (!problems.empty()) throw TToolError::Failure(problems.front());
    return TPlanMaker(std::move(document));
}

TPlanMaker TPlanMaker::FromDocument(std::string document, TCheck check)
{
    // The plan parsed here serves the check alone and is then dropped; what gets stored is the
    // input text, not a document rebuilt from it.
    if (check == TCheck::Checked) {
        TWorkingWithSingleXML plan;
        if (!plan.ParsePlan(document))
            throw TToolError::Failure(
                _("standard input is not a plan document (give --unchecked to write it anyway)"));
        const auto problems = TPlanChecker::Check(plan, document);
        if (!problems.empty())
            throw TToolError::Failure(
                Format(_("{1} (give --unchecked to write it anyway)"), {problems.front()}));
    }
    return TPlanMaker(std::move(document));
}

void TPlanMaker::Write(const std::string& path, TExisting existing, TPlanEnvelope* envelope) const
{
    TPlanFile::Write(path, document_, existing, envelope);
}

void TPlanMaker::WriteAt(int folderFd, const std::string& name, const std::string& shown, TPlanEnvelope* envelope) const
{
    TPlanFile::WriteAt(folderFd, name, shown, document_, envelope);
}
