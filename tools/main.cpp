// wakanto-plan: makes and inspects plan files.

#include <iostream>

#include "PlanTool.h"
#include "TerminalPassword.h"

int main(int argc, char** argv)
{
    TToolIO io{std::cin, std::cout, std::cerr, TTerminalPassword::Ask};
    const int status = TPlanTool::Run({argv + 1, argv + argc}, io);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wakanto-plan: cannot write standard output\n";
        return 1;
    }
    return status;
}
