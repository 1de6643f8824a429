#pragma once
// The team's load under the year: the legend of the day marks with the date
// the file was made, or one quiet line saying why the team is not shown, and
// the note left by ticking a day the team has already filled. Hidden while it
// has nothing to say (no file beside the plan).

#include <QString>

#include <cstdint>
#include <optional>
#include <QWidget>

class QLabel;

class TTeamLoadPanel : public QWidget {
    Q_OBJECT
public:
    explicit TTeamLoadPanel(QWidget* parent);

    // The legend of a shown file: made on `madeAt` (dd.mm.yyyy), of a team of
    // `teamSize`, with `limit` if any; `ownGuessed`: the figures may be one off.
    void ShowLegend(const QString& madeAt, std::uint32_t teamSize, std::optional<std::uint32_t> limit,
                    bool ownGuessed);
    // Why the team is not shown; an empty text shows nothing.
    void ShowReason(const QString& reason);
    // The note under the legend; an empty text takes it away.
    void ShowNote(const QString& note);

    QLabel* Line = nullptr;
    QLabel* Note = nullptr;
    // The two samples of the legend: a day with colleagues away, a full day.
    QLabel* SampleAway = nullptr;
    QLabel* SampleFull = nullptr;
    QLabel* FullText = nullptr;

    // 0 while hidden, so that the window gives the year all its room.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

private:
    void Refit();
    // The legend is shown: the note keeps its line, empty or not, so that
    // the year does not move when a note comes or goes.
    bool LegendShown = false;
};
