// The look of the front end: style sheets and the version line.
#pragma once

#include <QString>

namespace gui_style {

// The main dialog: white page, warm group boxes, rounded buttons.
inline QString dialog()
{
    return QStringLiteral(
        "QDialog { background-color: white } "
        "QGroupBox { border-radius: 3px; margin-top : 10px ; padding-top : 15px ; "
        "background-color: rgb(255, 237, 175); font: bold 18px Comic Sans MS;} "
        "QGroupBox::title {subcontrol-position : left top} "
        "QPushButton { border-radius: 20px; background-color:rgb(250, 230, 150);"
        "border: 5px solid rgb(250, 220, 100); min-height: 40 ; min-width:60; "
        "font: bold 14px Comic Sans MS} "
        "QDoubleSpinBox {font: normal 14px Times New Roman} "
        "QComboBox {font: normal 14px Times New Roman} "
        "QCheckBox { font: normal 14px Times New Roman}");
}

// The group box of each input panel: white with a thin black frame.
inline QString panel()
{
    return QStringLiteral(
        "QGroupBox { margin-top : 10px ; border : 1px solid black ; padding-top : 15px ; "
        "background-color: white ; font: bold 14px Comic Sans MS} "
        "QListWidget {font: normal 14px Times New Roman} "
        "QDoubleSpinBox { background-color: rgb(255,237,175); border: 1px solid "
        "rgb(255, 237,175) ;font: normal 14px Times New Roman} "
        "QComboBox { background-color: rgb(255,237,175); border: 1px solid "
        "rgb(250, 220, 100) ;font: normal 14px Times New Roman} "
        "QLabel { background-color: transparent ; font: bold 13px Comic Sans MS}");
}

inline QString results()
{
    return QStringLiteral(
        "QLineEdit {background : white ; font: bold 13px Comic Sans MS} "
        "QLabel {background : transparent ; font: bold 13px Comic Sans MS}");
}

// What the simulator warned of, under the results: dark red on the page.
inline QString warnings()
{
    return QStringLiteral("QLabel {color : rgb(160, 30, 0) ; font: normal 13px Comic Sans MS}");
}

inline QString abortButton()
{
    return QStringLiteral(
        "border-radius: 7px; background-color:rgb(255, 150, 150);"
        "border: 5px solid rgb(250, 96, 67)");
}

inline QString versionLine()
{
    return QStringLiteral("Version date: ") + QStringLiteral("Apr 18, 2021") +
           QStringLiteral("    ") +
           QStringLiteral("Made with the Qt 5 toolkit, installed with CMake");
}

}  // namespace gui_style
