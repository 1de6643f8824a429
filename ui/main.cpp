// wakanto: edit one employee's enciphered vacation plan.

#include "uCommandLine.h"
#include "uStartUp.h"

int main(int argc, char** argv)
{
    if (const auto status = AnswerCommandLine(argc, argv)) return *status;
    return RunWakanto(argc, argv);
}
