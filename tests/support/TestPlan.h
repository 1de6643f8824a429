#pragma once
// Plan files for tests, written by hand rather than by the plan document's own
// writer, so that a fault the document's reader and writer share still shows.
// Texts are code page 1250 bytes as a plan stores them ("\xA3ucja" is
// "Łucja"); the day lists hold their entries exactly as given, so a plan can
// carry entries that are not day codes.
//
//   TTestPlan plan;
//   plan.Name = "\xAFaneta";
//   plan.SelectedDays = {"20270705", "20270431"};
//   plan.WriteTo(dir.File("plan.kwgu"));

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"

class TWorkingWithSingleXML;

struct TTestPlan {
    std::int32_t IdYear = 2027;
    std::string IdEmployee = "0042";
    std::string Name = "Anna";
    std::string Surname = "Kowalska";
    std::string Pwd = "sekret";
    std::int32_t ThisYearDays = 26;
    std::int32_t LastYearDays = 0;
    std::int32_t Checksum = 0;  // the counter as the file stores it
    bool CheckRange = true;
    std::string Comment{};
    std::vector<std::string> FreeDays{};
    std::vector<std::string> SelectedDays{};
    std::vector<std::string> UnchangeableDays{};

    bool operator==(const TTestPlan&) const = default;

    // The plain tag document, in the order and with the escaping a plan file has.
    std::string Document() const;

    // Document() enciphered: the bytes of the plan file.
    std::string FileBytes() const;

    // Writes FileBytes() to `path`; throws when it cannot.
    void WriteTo(const std::string& path) const;

    // Enciphers any document, a broken one included, into `path`.
    static void WriteDocument(const std::string& path, const std::string& plainDocument);

    // The members of a plan document, to compare with what a test expects.
    static TTestPlan Of(const TWorkingWithSingleXML& plan);

    // Puts these members into a plan document as its loaded members
    // (Checksum as stored), for tests that start from a document in memory.
    void CopyTo(TWorkingWithSingleXML& plan) const;
};

std::ostream& operator<<(std::ostream& out, const TTestPlan& plan);

// A plan file in a fresh temporary folder of its own.
class TTestPlanFile {
public:
    explicit TTestPlanFile(const TTestPlan& plan = {});

    TempDir Dir;
    std::string Path;
    std::string Original;  // the file's bytes as written

    bool Untouched() const { return ReadBytes(Path) == Original; }

    // The plan the file now holds, read by the plan document; none when it does not load.
    std::optional<TTestPlan> Load() const;
    // The same for the plan file at `path`.
    static std::optional<TTestPlan> LoadFrom(const std::string& path);
};
