// The toolkit layer: colour values, font style sets, finding children by
// name, the clickable static text (through real window event routing), the
// classic check box and the owner-drawn grid.
#include "uToolkit.h"

#include <QFrame>
#include <QPainter>
#include <QtTest>

#include <map>
#include <utility>

class TestToolkit : public QObject {
    Q_OBJECT

private slots:
    void Colours_data();
    void Colours();
    void FontStyleSets();
    void BackgroundIgnoresInheritedRole();
    void FindComponentByNameWithoutCase();
    void StaticTextClicks_data();
    void StaticTextClicks();
    void CheckBoxFillsItsWidget();
    void DrawGridCells();
};

void TestToolkit::Colours_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<QColor>("rgb");

    QTest::newRow("clBlack") << TColor(0) << QColor(0, 0, 0);
    QTest::newRow("clRed") << TColor(255) << QColor(255, 0, 0);
    QTest::newRow("clYellow") << TColor(65535) << QColor(255, 255, 0);
    QTest::newRow("clWhite") << TColor(16777215) << QColor(255, 255, 255);
    QTest::newRow("clGray") << TColor(8421504) << QColor(128, 128, 128);
    QTest::newRow("Sunday pink") << TColor(14540287) << QColor(255, 221, 221);
    QTest::newRow("unchangeable green") << TColor(11468738) << QColor(194, 255, 174);
    QTest::newRow("title blue") << TColor(14729392) << QColor(176, 192, 224);
}

void TestToolkit::Colours()
{
    QFETCH(TColor, value);
    QFETCH(QColor, rgb);
    QCOMPARE(ToQColor(value), rgb);
    QCOMPARE(ToTColor(rgb), value);
}

void TestToolkit::FontStyleSets()
{
    QCOMPARE(unsigned(fsBold), 1u);
    for (TFontStyles styles = 0; styles < 16; ++styles) {
        QFont font = ArialFont(11, styles);
        QCOMPARE(font.pixelSize(), 11);
        QCOMPARE(FontStylesOf(font), styles);
        ApplyFontStyles(font, 0);
        QCOMPARE(FontStylesOf(font), 0u);
    }
}

void TestToolkit::BackgroundIgnoresInheritedRole()
{
    // A panel painted in its button colour: a child given a background of its
    // own must not take the parent's role and paint the button colour.
    QFrame panel;
    panel.resize(40, 40);
    panel.setBackgroundRole(QPalette::Button);
    panel.setAutoFillBackground(true);
    auto* child = new QWidget(&panel);
    child->setGeometry(10, 10, 20, 20);
    SetBackground(child, 65535);
    QCOMPARE(panel.grab().toImage().pixelColor(15, 15), QColor(255, 255, 0));
    SetFontColor(child, 255);
    QCOMPARE(child->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

void TestToolkit::FindComponentByNameWithoutCase()
{
    QObject owner;
    auto* first = new QObject(&owner);
    first->setObjectName("l2332009");
    auto* second = new QObject(&owner);
    second->setObjectName("SBZapisz");
    auto* grandchild = new QObject(first);
    grandchild->setObjectName("inner");

    QCOMPARE(FindComponent(&owner, "l2332009"), first);
    QCOMPARE(FindComponent(&owner, "L2332009"), first);
    QCOMPARE(FindComponent(&owner, "sbzapisz"), second);
    QCOMPARE(FindComponent(&owner, "inner"), nullptr);
    QCOMPARE(FindComponent(&owner, "l233200"), nullptr);
    QCOMPARE(FindComponent(&owner, ""), nullptr);
}

void TestToolkit::StaticTextClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left click") << Qt::LeftButton << QPoint(5, 5) << QPoint(5, 5) << 1;
    QTest::newRow("released elsewhere on it") << Qt::LeftButton << QPoint(2, 2) << QPoint(20, 8) << 1;
    QTest::newRow("released outside") << Qt::LeftButton << QPoint(5, 5) << QPoint(70, 5) << 0;
    QTest::newRow("right button") << Qt::RightButton << QPoint(5, 5) << QPoint(5, 5) << 0;
}

void TestToolkit::StaticTextClicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);

    // The label lies on a panel, as a day label does; the events go through
    // the window so that the press and release are routed as for a user.
    QWidget window;
    window.resize(100, 40);
    auto* panel = new QFrame(&window);
    panel->setGeometry(0, 0, 100, 40);
    auto* text = new TStaticText(panel);
    text->setGeometry(10, 10, 40, 13);
    text->setText("<b>7</b>");
    QCOMPARE(text->textFormat(), Qt::PlainText);
    int clicked = 0;
    connect(text, &TStaticText::clicked, this, [&clicked] { ++clicked; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWindow* handle = window.windowHandle();
    const QPoint origin = text->mapTo(&window, QPoint(0, 0));
    QTest::mousePress(handle, button, {}, origin + pressAt);
    QTest::mouseRelease(handle, button, {}, origin + releaseAt);
    QCOMPARE(clicked, clicks);
}

void TestToolkit::CheckBoxFillsItsWidget()
{
    QWidget window;
    window.resize(40, 40);
    auto* box = new TCheckBox(&window);
    box->setGeometry(10, 10, 13, 13);
    window.show();

    // The box is drawn whole inside 13 x 13: its right and bottom edges are
    // drawn, not cut off.
    const QImage unticked = box->grab().toImage();
    const QColor inside = unticked.pixelColor(6, 6);
    bool rightEdge = false;
    bool bottomEdge = false;
    for (int i = 2; i < 11; ++i) {
        rightEdge |= unticked.pixelColor(12, i) != inside;
        bottomEdge |= unticked.pixelColor(i, 12) != inside;
    }
    QVERIFY(rightEdge && bottomEdge);

    // A click anywhere on it, a corner included, toggles it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(12, 12));
    QVERIFY(box->isChecked());
    QVERIFY(box->grab().toImage() != unticked);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(0, 0));
    QVERIFY(!box->isChecked());
}

void TestToolkit::DrawGridCells()
{
    TDrawGrid grid;
    grid.ColCount = 7;
    grid.RowCount = 7;
    grid.DefaultColWidth = 40;
    grid.DefaultRowHeight = 20;
    grid.resize(290, 147);
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    grid.setPalette(palette);

    std::map<std::pair<int, int>, QRect> drawn;
    int calls = 0;
    grid.OnDrawCell = [&](int col, int row, const QRect& rect, QPainter& painter) {
        ++calls;
        drawn[{col, row}] = rect;
        painter.fillRect(rect, Qt::white);
    };
    const QImage image = grid.grab().toImage();

    QCOMPARE(calls, 49);
    QCOMPARE(drawn.size(), std::size_t(49));
    QCOMPARE((drawn[{0, 0}]), QRect(0, 0, 40, 20));
    QCOMPARE((drawn[{2, 3}]), QRect(82, 63, 40, 20));
    QCOMPARE((drawn[{6, 6}]), QRect(246, 126, 40, 20));
    QCOMPARE(grid.CellRect(2, 3), QRect(82, 63, 40, 20));
    // Between cells and right of the last column the grid's own colour shows.
    QCOMPARE(image.pixelColor(40, 5), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(5, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(288, 5), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(39, 19), QColor(Qt::white));
}

QTEST_MAIN(TestToolkit)
#include "test_uToolkit.moc"
