/*
 * Answers every SVG request with an exception naming other formats.
 */
#include "uSvgPages.h"

#include <stdexcept>

QByteArray SvgPages(const TTeamYear&)
{
    throw std::runtime_error("this build makes no .svg pictures (it has no Qt SVG); make a .pdf or .png");
}
