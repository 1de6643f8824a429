// The yardstick for the start-up benchmark: a bare Qt program that opens one
// empty dialog and ends as soon as it has been painted; with --text the
// dialog shows one line, so that the fonts' set-up is counted too.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QTimer>

#include <cstdlib>
#include <cstring>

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
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Podaj hasło dostępu do planu.")));
    TExitAfterPaint exitAfterPaint;
    dialog.installEventFilter(&exitAfterPaint);
    dialog.show();
    return app.exec();
}
