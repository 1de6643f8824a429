#pragma once
// Small plan files for the window tests, made in-process with the storage
// library, each in a fresh temporary folder.

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "UWorkingWithSimpleXml.h"
#include "uPlanCipher.h"

// The fields of a plan file as stored (Checksum is the stored counter).
struct TPlanFields {
    std::int32_t IdYear = 2009;
    std::string IdEmployee = "17";
    std::string Name = "Jan";
    std::string Surname = "Kowalski";
    std::string Pwd = "Tajne";
    std::int32_t ThisYearDays = 20;
    std::int32_t LastYearDays = 6;
    std::int32_t Checksum = 41;
    std::vector<std::string> FreeDays = {"20090101", "20090413"};
    std::string Comment;
    bool CheckRange = true;
    std::vector<std::string> SelectedDays = {"20090706", "20090707", "20090708", "20090709"};
    std::vector<std::string> UnchangeableDays = {"20090706"};
};

inline std::string PlanFileBytes(const TPlanFields& f)
{
    TWorkingWithSingleXML plan;
    plan.PlanData.IdYear = f.IdYear;
    plan.PlanData.CheckRange = f.CheckRange;
    plan.PlanData.Comment = f.Comment;
    plan.PlanData.FreeDays = f.FreeDays;
    plan.EmployeeData.IdEmployee = f.IdEmployee;
    plan.EmployeeData.Name = f.Name;
    plan.EmployeeData.Surname = f.Surname;
    plan.EmployeeData.Pwd = f.Pwd;
    plan.EmployeeData.ThisYearDays = f.ThisYearDays;
    plan.EmployeeData.LastYearDays = f.LastYearDays;
    plan.EmployeeData.Checksum = f.Checksum - 1;  // the document writes its counter raised by one
    plan.EmployeeData.SelectedDays = f.SelectedDays;
    plan.EmployeeData.UnchangeableDays = f.UnchangeableDays;
    return EncryptText(plan.BuildDocument(), PlanKey);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes.data(), qint64(bytes.size()));
}

// A plan file in its own temporary folder.
class TPlanFile {
public:
    explicit TPlanFile(const TPlanFields& fields = {}) : Path(Dir.filePath(QStringLiteral("plan.kwgu")))
    {
        WriteBytes(Path, PlanFileBytes(fields));
        Original = ReadBytes(Path);
    }

    QTemporaryDir Dir;
    QString Path;
    QByteArray Original;

    bool Untouched() const { return ReadBytes(Path) == Original; }

    // The plan as the file now holds it; `loaded` false when it does not load.
    TWorkingWithSingleXML Load(bool& loaded) const
    {
        TWorkingWithSingleXML plan;
        plan.Inform = [](const std::string&, const std::string&) {};
        loaded = plan.LoadPlan(QFile::encodeName(Path).toStdString());
        return plan;
    }
};
