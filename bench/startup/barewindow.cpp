// The yardstick of the start-up benchmark: a bare Qt Widgets window of the main window's size,
// built with the same compiler and flags.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(984, 694);
    window.show();
    return application.exec();
}
