// The yardstick for the start-up benchmark: a bare Qt program that opens one
// empty dialog and ends as soon as it has been painted.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>

#include "FirstPaintReport.h"

namespace {

class TExitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] {
                ReportFirstPaint();
                std::_Exit(0);
            });
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    TExitAfterPaint exitAfterPaint;
    dialog.installEventFilter(&exitAfterPaint);
    dialog.show();
    return app.exec();
}
