#pragma once
// The labour-code hints as a small panel under the year: one line per rule,
// each kept whole on one row, as many side by side as the width allows (a
// line fills the first row with room for it); a rule not yet met carries a warning sign and a dark red text, and
// says so to a screen reader.

#include <QWidget>

#include <vector>

#include "uLabourCodeHints.h"

class QLabel;

class TLabourCodePanel : public QWidget {
    Q_OBJECT
public:
    explicit TLabourCodePanel(QWidget* parent);

    void ShowHints(const std::vector<TLabourCodeHint>& hints);
    const std::vector<TLabourCodeHint>& Hints() const { return Shown; }
    // One widget per line, in the order of the hints.
    const std::vector<QWidget*>& Lines() const { return LineWidgets; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where each line goes at `width`; the height used.
    int Place(int width, std::vector<QRect>* places) const;
    std::vector<TLabourCodeHint> Shown;
    std::vector<QWidget*> LineWidgets;
};
