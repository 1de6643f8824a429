/*
 * Replaces Qt's accessible entry for the application object with one whose children are the shown
 * windows. Qt calls the installed factory when it needs an interface, and the factory answers for
 * the application object alone. Child count, index and lookup each rebuild the same list, so
 * nothing is cached that could go stale when a window opens or closes.
 */
#include "uAccessibleApplication.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

class TAccessibleApplication : public QAccessibleObject {
public:
    explicit TAccessibleApplication(QObject* application) : QAccessibleObject(application) {}

    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return int(Shown().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(Shown().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* child(int index) const override
    {
        // One snapshot serves both the range check and the lookup; an index left over from a
        // window since closed gives null.
        const QList<QObject*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        QWidget* active = QApplication::activeWindow();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return QGuiApplication::applicationName();
        if (t == QAccessible::Description) return QGuiApplication::applicationFilePath();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    static QList<QObject*> Shown()
    {
        QList<QObject*> shown;
        // Popups and the desktop are left out even when visible, as is a window without an
        // accessible root object.
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->type() != Qt::Popup && window->type() != Qt::Desktop)
                if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object())
                    shown << root->object();
        return shown;
    }
};

QAccessibleInterface* ApplicationEntry(const QString& className, QObject* object)
{
    if (object == qApp && className == QLatin1String("QApplication")) return new TAccessibleApplication(object);
    // Null lets Qt go on to its other factories for this object.
    return nullptr;
}

}  // namespace

void InstallAccessibleApplication()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(ApplicationEntry);
}
