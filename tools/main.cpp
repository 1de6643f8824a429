// wakanto-plan: makes and inspects plan files.

#include <iostream>

#include "PlanTool.h"
#include "TerminalPassword.h"

#ifdef WAKANTO_DRAWS_PAGES
#include "uPageFiles.h"
#endif

int main(int argc, char** argv)
{
    TToolIO io{std::cin, std::cout, std::cerr, TTerminalPassword::Ask};
#ifdef WAKANTO_DRAWS_PAGES
    const TOffscreenPageDrawer drawer;
    const TPageDrawer* pages = &drawer;
#else
    const TPageDrawer* pages = nullptr;
#endif
    const int status = TPlanTool::Run({argv + 1, argv + argc}, io, pages);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wakanto-plan: cannot write standard output\n";
        return 1;
    }
    return status;
}
