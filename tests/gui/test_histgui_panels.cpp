#include <QtTest>
class PanelsTest : public QObject { Q_OBJECT };
QTEST_MAIN(PanelsTest)
#include "test_histgui_panels.moc"
