// The program wakanto as the start-up benchmark runs it: the same start-up,
// except that the password dialog is confirmed as it stands and the process
// ends as soon as the editing window has been painted in full. The hook lives
// here so that the shipped program carries none.

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "FirstPaintReport.h"
#include "uApplication.h"
#include "uEditSingleCalendar.h"
#include "uPromptForm.h"
#include "uStartUp.h"

namespace {

class TEndAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Children paint in the same pass as the window; the next turn of the loop is after it.
        if (event->type() == QEvent::Paint && watched != nullptr && watched == fEditSingleCalendar)
            QTimer::singleShot(0, [] {
                ReportFirstPaint();
                std::_Exit(0);
            });
        return false;
    }
};

// Runs while the application object is made, before any window exists.
void Arm()
{
    Application.ModalAnswers.push_back([](QDialog&) { promptForm->BitBtn1Click(); });
    qApp->installEventFilter(new TEndAfterFirstPaint(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Arm)

int main(int argc, char** argv)
{
    return RunWakanto(argc, argv);
}
