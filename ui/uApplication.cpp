/*
 * Ends the run, pumps events and shows modal forms, either in a loop of their own or answered from
 * a queue.
 */
#include "uApplication.h"

#include <QCoreApplication>
#include <QDialog>

TApplication Application;

void TApplication::Terminate(int status)
{
    Terminated = true;
    QCoreApplication::exit(status);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

int TApplication::ShowModal(QDialog& form)
{
    if (Terminated) return QDialog::Rejected;
    if (ModalAnswers.empty()) return form.exec();

    const auto answer = std::move(ModalAnswers.front());
    // Removed before it runs, so a dialog opened by the answer takes the next entry.
    ModalAnswers.pop_front();
    form.setResult(QDialog::Rejected);
    form.show();
    answer(form);
    if (form.isVisible()) form.reject();
    return form.result();
}
