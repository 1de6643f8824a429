#pragma once
// The bounds of a plan, written once: the years its calendar lays out and
// the days due or carried over that the tool writes. Header only, so that
// the calendar takes the years without the rest of the plan layer.

#include <cstdint>

// A plan's year as the calendar can lay it out.
constexpr std::int32_t MinPlanYear = 1;
constexpr std::int32_t MaxPlanYear = 9999;

constexpr bool PlanYearInRange(std::int64_t year)
{
    return year >= MinPlanYear && year <= MaxPlanYear;
}

// The years a plan is made for without being told otherwise: the format
// takes any year above, but a year such as 27 is a typing mistake.
constexpr std::int32_t MinUsualPlanYear = 1900;
constexpr std::int32_t MaxUsualPlanYear = 2100;

constexpr bool PlanYearUsual(std::int64_t year)
{
    return year >= MinUsualPlanYear && year <= MaxUsualPlanYear;
}

// The most days due, or carried over, that the tool puts into a plan: far
// below any sum that would wrap in the editing window's 32-bit count.
constexpr std::int32_t MaxPlanDays = 1'000'000;
