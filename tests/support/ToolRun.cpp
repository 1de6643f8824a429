/*
 * Runs the plan tool inside the test's process, with string streams in place of the standard ones,
 * and returns its status with both outputs.
 */
#include "ToolRun.h"

#include <optional>
#include <sstream>

#include "PlanTool.h"

TToolRun RunTool(const std::vector<std::string>& args, const std::string& input, TFakeTerminal* terminal,
                 const TPageDrawer* drawer)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    TToolIO io{in, out, err, [terminal](const std::string& prompt) -> std::optional<std::string> {
                   // Checked before the prompt is recorded, so Prompts gains an entry only when an
                   // answer is given.
                   if (terminal == nullptr || terminal->Answers.empty()) return std::nullopt;
                   terminal->Prompts.push_back(prompt);
                   std::string answer = terminal->Answers.front();
                   terminal->Answers.erase(terminal->Answers.begin());
                   return answer;
               }};
    const int status = TPlanTool::Run(args, io, drawer);
    return {status, out.str(), err.str()};
}
