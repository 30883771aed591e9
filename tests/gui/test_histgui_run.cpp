#include <QtTest>
class RunTest : public QObject { Q_OBJECT };
QTEST_MAIN(RunTest)
#include "test_histgui_run.moc"
