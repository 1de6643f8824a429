// wakanto: edit one employee's enciphered vacation plan.

#include "uStartUp.h"

int main(int argc, char** argv)
{
    return RunWakanto(argc, argv);
}
